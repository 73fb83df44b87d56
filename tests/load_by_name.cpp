// load_by_name.exe NAME: loads a DLL by its bare name, as a program's imports are loaded, and
// ends. The tests run it in a game folder to see that Wine takes the folder's DLLs there.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  return LoadLibraryW(argv[1]) != nullptr ? 0 : 1;
}
