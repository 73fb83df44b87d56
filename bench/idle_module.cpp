// A DLL that does nothing when loaded: the many modules of a crowded game in the running game's
// benchmark.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
