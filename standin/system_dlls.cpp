#include "standin/system_dlls.h"

#include <string>

static bool searchLimited;

void LimitDllSearchToSystemFolder() {
  typedef BOOL(WINAPI * SetDefaultDirectories)(DWORD flags);
  typedef BOOL(WINAPI * SetDirectory)(LPCWSTR path);
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  wchar_t old[4] = {};
  bool forceOld = GetEnvironmentVariableW(L"GLOWMARKERS_OLD_DLL_SEARCH", old, 4) == 1 && old[0] == L'1';
  SetDefaultDirectories setDefault = reinterpret_cast<SetDefaultDirectories>(
      reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
  if (!forceOld && setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    searchLimited = true;
    return;
  }
  SetDirectory setDirectory =
      reinterpret_cast<SetDirectory>(reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDllDirectoryW")));
  if (setDirectory != nullptr) setDirectory(L"");
  // The application's folder stays first in the search for a DLL loaded by name. What the
  // preview's system DLLs load by name is loaded here by full path, each before the DLLs that
  // load it: a DLL of a name already loaded is taken as it is, from wherever it came. imm32 and
  // uxtheme (the window's input and theme) and dwmapi (Direct3D 9's desktop composition) come
  // before user32, which loads at the first call to it.
  for (const wchar_t* name : {L"imm32.dll", L"uxtheme.dll", L"dwmapi.dll", L"user32.dll"}) LoadSystemDll(name);
}

HMODULE LoadSystemDll(const wchar_t* name) {
  if (searchLimited) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring path = std::wstring(folder) + L"\\" + name;
  // With a full path, the DLL's own folder is searched first for what it imports.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
