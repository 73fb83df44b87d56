#include "check/folder_report.h"

#include <algorithm>
#include <cstring>

#include "check/exe_signature.h"
#include "check/lower.h"
#include "check/module_file.h"
#include "check/virtual_store.h"

void CheckExecutable(Report* report) {
  const std::wstring file = L"gta_sa.exe";
  std::wstring path = report->folder + L"\\" + file;
  if (IsFolder(path)) {
    Finding(report, file, L"is a folder, not the game's program", L"check the folder that holds the game's gta_sa.exe");
    return;
  }
  // Only the Steam build's executable stands here (a folder without either is no game folder).
  if (!IsFile(path)) {
    Finding(report, L"gta-sa.exe",
            L"this is the Steam build of GTA San Andreas, which Glowmarkers does not patch: the game draws its own markers",
            L"use the game with the 1.0 US executable (gta_sa.exe) to see Glowmarkers' markers");
    return;
  }
  ExeSignatureResult exe = ReadExeSignature(path);
  report->gameLoads = exe.loads;
  report->gameImports = exe.imports;
  report->virtualised = GameIsVirtualised(exe, report->folder);
  if (IsUnderProgramFiles(report->folder) && RunsAsAdministrator(path))
    Note(file, L"is set to \"Run as administrator\" in its compatibility settings: the game runs elevated, so Windows keeps "
               L"no VirtualStore copy of its files, and it reads the settings file beside Glowmarkers.asi. Start this check as "
               L"administrator too, to read the running game");
  switch (exe.kind) {
    case ExeSignature::UsBuild:
      Ok(file, L"GTA San Andreas 1.0 US, the build Glowmarkers draws in");
      break;
    case ExeSignature::NotFound:
      Finding(report, file,
              L"no 1.0 US signature in the file: another build of the game (1.0 EU, 1.01, Steam, ...), or an executable "
              L"that unpacks its code only when it runs. Glowmarkers patches only 1.0 US, and decides again in memory "
              L"when the game starts; in any other build the game draws its own markers",
              L"use the 1.0 US executable, or start the game to see whether Glowmarkers draws");
      break;
    case ExeSignature::Broken:
      Finding(report, file, exe.why, exe.other ? L"use the game's own 32-bit gta_sa.exe (1.0 US)" : L"reinstall or restore gta_sa.exe");
      break;
    case ExeSignature::Unreadable:
      Finding(report, file, L"cannot be read: " + exe.why,
              exe.error == ERROR_ACCESS_DENIED
                  ? L"give your user the right to read gta_sa.exe (Properties, Security), or start the check as administrator"
                  : exe.error == ERROR_SHARING_VIOLATION || exe.error == ERROR_LOCK_VIOLATION
                        ? L"close the program that holds it (an installer, an antivirus scan, an editor), and check again"
                        : L"check that the drive can be read, and check again");
      break;
  }
}

namespace {

// What a DLL that cannot be loaded is, in a player's words.
// The loader name to advise: dinput8.dll when the game loads it, else the first it loads.
std::wstring AdvisedLoaderName(const std::vector<std::string>& loads) {
  std::vector<std::wstring> names = NamesTheGameLoads(loads);
  for (const std::wstring& name : names)
    if (name == L"dinput8.dll") return name;
  return names.empty() ? L"dinput8.dll" : names[0];
}

// One DLL under a loader's name in the game folder: a loader that works, one that cannot, a
// broken file, or another DLL.
void CheckLoaderFile(Report* report, const wchar_t* name, bool vorbisHooked) {
  const std::wstring& game = report->folder;
  ModuleFile module = ReadModuleFile(game + L"\\" + name);
  bool loaded = GameLoads(report->gameLoads, name);
  bool vorbis = wcscmp(name, L"vorbisFile.dll") == 0;
  if (module.kind != ModuleKind::Dll32) {
    std::wstring what = WhatTheFileIs(module);
    std::wstring todo = module.kind == ModuleKind::OtherProcessor ? L"get the 32-bit (Win32, x86) download of the loader"
                        : vorbis ? L"restore vorbisFile.dll from the game's files, or install the .asi loader again"
                                 : L"download it again, or delete " + std::wstring(name);
    if (loaded)
      Finding(report, name, what + L". The game loads " + name + L" as it starts, and with this file it does not start", todo);
    else
      Finding(report, name, what + L", so it loads nothing", todo);
    return;
  }
  if (!IsLoader(module)) {
    Note(name, vorbis ? L"the game's own file, not an .asi loader"
                      : L"not an .asi loader (it looks for no .asi files): a graphics mod or another DLL under that name");
    return;
  }
  if (!loaded) {
    std::vector<std::wstring> names = NamesTheGameLoads(report->gameLoads);
    if (names.empty())
      Finding(report, name,
              L"an .asi loader, but this gta_sa.exe loads none of the names loaders take, so it loads nothing",
              L"use the game's own gta_sa.exe (1.0 US), which loads dinput8.dll and vorbisFile.dll");
    else
      Finding(report, name,
              L"an .asi loader under a name that gta_sa.exe does not load, so it loads nothing (the game loads " + List(names) + L")",
              L"rename it to " + AdvisedLoaderName(report->gameLoads));
    return;
  }
  FoundLoader loader = {name, KindOf(module), {}};
  if (loader.kind == LoaderKind::Classic && vorbis && !vorbisHooked) {
    Finding(report, name,
            L"the classic .asi loader, which loads the game's own vorbisFile.dll, kept as vorbisHooked.dll, by name; "
            L"vorbisHooked.dll is missing, so it loads no plug-in and the game's audio calls go nowhere",
            L"install the loader again with its vorbisHooked.dll, or use a loader that needs no other file (Ultimate ASI "
            L"Loader as vorbisFile.dll or dinput8.dll)");
    return;
  }
  if (loader.kind == LoaderKind::Classic && vorbis) {
    // The loader loads it before anything else; when it cannot, it loads nothing.
    ModuleFile hooked = ReadModuleFile(game + L"\\vorbisHooked.dll");
    if (hooked.kind != ModuleKind::Dll32) {
      Finding(report, L"vorbisHooked.dll",
              WhatTheFileIs(hooked) + L". The classic .asi loader in vorbisFile.dll loads this file, the game's own "
                                        L"vorbisFile.dll, before anything else; as it cannot, the loader loads no plug-in "
                                        L"and the game's audio calls go nowhere",
              L"put the game's own vorbisFile.dll there as vorbisHooked.dll again (it comes with the loader's zip), or "
              L"use a loader that needs no other file (Ultimate ASI Loader as dinput8.dll)");
      return;
    }
  }
  loader.settings = ReadLoaderSettings(game, loader.kind, name, module);
  SettingSource because;
  std::wstring setting;
  if (!LoadsPlugins(loader.kind, loader.settings, &because, &setting)) {
    report->idleLoaders.push_back({name, setting, because, L"", loader.kind, loader.settings});
    return;
  }
  if (!GameCallsLoadFromApi(loader.kind, loader.settings, report->gameImports)) {
    report->idleLoaders.push_back({name, L"LoadFromAPI=" + loader.settings.loadFromApi, loader.settings.loadFromApiSource,
                                   L", a function gta_sa.exe never calls (or one the loader does not watch), and the loader "
                                   L"loads plug-ins only when the game calls it",
                                   loader.kind, loader.settings});
    return;
  }
  Ok(name, std::wstring(L"an .asi loader (it looks for *.asi files)") +
               (loader.settings.version != 0 ? L", Ultimate ASI Loader " + VersionText(loader.settings.version) : L"") +
               (vorbis && vorbisHooked ? L", with the game's own file kept as vorbisHooked.dll" : L""));
  if ((loader.kind == LoaderKind::Ultimate || loader.kind == LoaderKind::UltimateOlder) && loader.settings.fromScriptsOnly)
    Note(name, L"loads plug-ins from scripts\\ and plugins\\ only, not from the game folder (LoadFromScriptsOnly=1 in " +
                   Where(loader.settings.fromScriptsOnlySource) + L")");
  report->loaders.push_back(loader);
}

// A loader saved a second time by a browser, "dinput8 (1).dll": the game loads no DLL of that name.
void CheckLoadersSavedTwice(Report* report) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((report->folder + L"\\* (*).dll").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring file = entry.cFileName;
    size_t open = file.rfind(L" (");
    if (open == std::wstring::npos || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::wstring meant = file.substr(0, open) + L".dll";
    const wchar_t* name = nullptr;
    for (int i = 0; i < LoaderNameCount; ++i)
      if (Lower(meant) == Lower(LoaderNames[i])) name = LoaderNames[i];
    if (name == nullptr || !IsLoader(ReadModuleFile(report->folder + L"\\" + file))) continue;
    if (IsFile(report->folder + L"\\" + name) && IsLoader(ReadModuleFile(report->folder + L"\\" + name)))
      Note(file, L"a second download of the .asi loader " + std::wstring(name) + L" (a browser adds \"" + file.substr(open + 1, file.size() - open - 5) +
                     L"\"); the game never loads this name, and it changes nothing");
    else
      Finding(report, file,
              L"an .asi loader saved under the name a browser gives a second download: the game loads " + std::wstring(name) +
                  L", never \"" + file + L"\", so it loads nothing",
              L"rename it to " + std::wstring(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

// Of several Ultimate ASI Loaders from 9.2.0 on that wait for the game to start, only the first
// whose DllMain runs hooks the game and loads plug-ins: it holds a mutex of the process, and the
// others find it held and only forward the calls of the DLL they stand in for (dllmain.cpp,
// HookIAT and Init). One that loads inside its DllMain (DontLoadFromDllMain=0) takes no part.
// The game's DLLs start in the order its executable imports them, then those it loads later.
void OnlyTheFirstUltimateLoaderStarts(Report* report) {
  const uint64_t MutexFrom = VersionNumber(9, 2, 0);
  if (report->gameLoads.empty()) return;  // the order they start in is not known
  struct Candidate {
    std::wstring name;
    size_t order;
    bool idle;
  };
  std::vector<Candidate> waiting;
  auto consider = [&](const std::wstring& name, LoaderKind kind, const LoaderSettings& settings, bool idle) {
    if (kind != LoaderKind::Ultimate || settings.version < MutexFrom || settings.loadsInDllMain) return;
    size_t order = 0;
    while (order < report->gameLoads.size() && !GameLoads({report->gameLoads[order]}, name)) ++order;
    waiting.push_back({name, order, idle});
  };
  for (const FoundLoader& loader : report->loaders) consider(loader.name, loader.kind, loader.settings, false);
  for (const Report::IdleLoader& idle : report->idleLoaders) consider(idle.file, idle.kind, idle.settings, true);
  if (waiting.size() < 2) return;
  std::stable_sort(waiting.begin(), waiting.end(), [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
  for (size_t i = 1; i < waiting.size(); ++i) {
    const std::wstring& name = waiting[i].name;
    report->loaders.erase(std::remove_if(report->loaders.begin(), report->loaders.end(), [&](const FoundLoader& l) { return l.name == name; }),
                          report->loaders.end());
    report->idleLoaders.erase(std::remove_if(report->idleLoaders.begin(), report->idleLoaders.end(),
                                             [&](const Report::IdleLoader& l) { return l.file == name; }),
                              report->idleLoaders.end());
    Note(name, L"a second Ultimate ASI Loader: " + waiting[0].name + L" starts first (the game loads it first), and of these "
               L"loaders only the first to start loads plug-ins; this one only stands in for " + name +
               (waiting[0].idle ? L", so with " + waiting[0].name + L" loading none, none load" : L""));
  }
}

}  // namespace

void CheckLoader(Report* report) {
  const std::wstring& game = report->folder;
  bool vorbisFile = IsFile(game + L"\\vorbisFile.dll"), vorbisHooked = IsFile(game + L"\\vorbisHooked.dll");
  if (!vorbisFile) {
    Finding(report, L"vorbisFile.dll",
            vorbisHooked ? L"missing, and the game does not start without it: vorbisHooked.dll beside it is the game's own "
                           L"file that the classic .asi loader keeps when it takes its place, so the loader was removed "
                           L"(an antivirus does this)"
                         : L"missing, and the game does not start without it",
            vorbisHooked ? L"install the .asi loader again (or rename vorbisHooked.dll back to vorbisFile.dll)"
                         : L"restore vorbisFile.dll from the game's files, or install an .asi loader");
  }
  // A loader file that cannot work is named as the cause: no "none found" besides it.
  int before = report->findings;
  for (int i = 0; i < LoaderNameCount; ++i)
    if (IsFile(game + L"\\" + LoaderNames[i])) CheckLoaderFile(report, LoaderNames[i], vorbisHooked);
  OnlyTheFirstUltimateLoaderStarts(report);
  for (const Report::IdleLoader& idle : report->idleLoaders) {
    std::wstring why = idle.setting + (idle.source.file.empty() ? L"" : L" in " + Where(idle.source));
    std::wstring key = idle.setting.substr(0, idle.setting.find(L'='));
    if (!report->loaders.empty())
      Note(idle.file, L"an .asi loader that loads no plug-in (" + why + idle.meaning + L"); " + report->loaders[0].name + L" loads them");
    else
      Finding(report, idle.file, L"an .asi loader that loads no plug-in: " + why + idle.meaning,
              (key == L"LoadFromAPI" ? L"delete the line LoadFromAPI" : L"set " + key + L"=1") +
                  (idle.source.file.empty() ? L"" : L" in " + Where(idle.source)));
  }
  CheckLoadersSavedTwice(report);
  bool causeNamed = report->findings > before;
  // A loader in a folder of plug-ins: the game loads DLLs from its own folder only.
  std::vector<std::wstring> misplaced;
  for (const wchar_t* folder : PluginFolders)
    for (int i = 0; *folder && i < LoaderNameCount; ++i) {
      std::wstring file = std::wstring(folder) + L"\\" + LoaderNames[i];
      if (IsFile(game + L"\\" + file) && IsLoader(ReadModuleFile(game + L"\\" + file))) misplaced.push_back(file);
    }
  for (const std::wstring& file : misplaced) {
    std::wstring what = L"an .asi loader in a folder of plug-ins: the game loads it only from the game folder";
    std::wstring todo = L"move " + file + L" into the game folder";
    if (report->loaders.empty())
      Finding(report, file, what, todo);
    else
      Note(file, what + L"; it changes nothing here");
  }
  if (report->loaders.empty() && misplaced.empty() && !causeNamed) {
    std::vector<std::wstring> names(LoaderNames, LoaderNames + LoaderNameCount);
    Finding(report, L".asi loader",
            L"none found in the game folder (no DLL that looks for .asi files under any of the names loaders take: " +
                List(names) + L"), so nothing loads Glowmarkers.asi",
            L"install an .asi loader in the game folder");
  }
}

