// A DLL that stands in for an .asi loader in the folder check's fixtures: like a loader, it
// holds the pattern of the files it would look for, as 8-bit or (LOADER_WIDE) UTF-16 text.
#include <windows.h>

#ifdef LOADER_WIDE
extern "C" __attribute__((used)) const wchar_t asiPattern[] = L"scripts\\*.asi";
#else
extern "C" __attribute__((used)) const char asiPattern[] = "scripts\\*.asi";
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
