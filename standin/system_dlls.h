// DLLs from the system folder only. A program that runs in a game folder, where .asi loaders and
// graphics mods stand under the names of system DLLs, takes none of them.
#pragma once

#include <windows.h>

// Limits every later load by name to the system folder. SetDefaultDllDirectories is looked up
// at run time: Windows 7 has it only with its loader update (KB2533623), Vista not at all. There,
// the current folder is taken out of the search, and LoadSystemDll loads by full path.
// GLOWMARKERS_OLD_DLL_SEARCH=1 in the environment takes that path on any Windows.
void LimitDllSearchToSystemFolder();

// The system folder's DLL of that name; its own imports are looked for in the system folder
// first. Null when it cannot be loaded.
HMODULE LoadSystemDll(const wchar_t* name);
