#include "check/folder_check.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <cwctype>
#include <vector>

#include "check/console_text.h"
#include "check/exe_signature.h"
#include "check/loader_rules.h"
#include "check/lower.h"
#include "check/module_file.h"
#include "check/running_game.h"
#include "check/settings_lint.h"
#include "check/virtual_store.h"

namespace {

void Out(const std::wstring& text) { PrintLine(text); }

struct FoundLoader {
  std::wstring name;
  LoaderKind kind;
  LoaderSettings settings;
};

struct Report {
  std::wstring folder;
  int findings;
  std::wstring firstTodo;
  bool virtualised;  // Windows keeps the game's writes below the folder in the VirtualStore
  std::vector<std::string> gameLoads;    // the DLLs gta_sa.exe loads from its folder; empty when unknown
  std::vector<FoundLoader> loaders;      // the loaders that load plug-ins
  // Loaders that their settings keep from loading plug-ins: a problem only when no other loads any.
  struct IdleLoader {
    std::wstring file, setting;  // "LoadPlugins=0"
    SettingSource source;
  };
  std::vector<IdleLoader> idleLoaders;
  bool severalCopies;                    // more than one copy loads
  // The running game of the folder, when one was read: the copies it loaded (relative to the
  // game folder, in lower case), when it started, and where its reading and the rules disagree.
  bool gameRead;
  std::vector<std::wstring> loadedCopies;
  FILETIME gameStarted;
  std::wstring loaderLoaded;  // the .asi loader module it loaded, with its version
  std::vector<std::wstring> rulesWrong;
  // The walk of the folders: each file and folder once, by its volume and file index, whichever
  // path reaches it, and no more of them than a game folder holds many times over.
  std::set<std::pair<DWORD, uint64_t>> seen;
  int entriesListed = 0, asiRead = 0, notPlugins = 0;
  bool walkCut = false;
};

void Ok(const std::wstring& file, const std::wstring& what) { Out(L"ok       " + file + L": " + what); }
void Note(const std::wstring& file, const std::wstring& what) { Out(L"note     " + file + L": " + what); }

void Finding(Report* report, const std::wstring& file, const std::wstring& what, const std::wstring& todo) {
  Out(L"PROBLEM  " + file + L": " + what);
  Out(L"         what to do: " + todo);
  if (report->findings++ == 0) report->firstTodo = todo;
}

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
bool IsFile(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFolder(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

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
  report->virtualised = GameIsVirtualised(exe, report->folder);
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

std::wstring List(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += (list.empty() ? L"" : L", ") + name;
  return list;
}

// A setting's file and line, as the report names them.
std::wstring Where(const SettingSource& source) {
  if (source.file.empty()) return L"";
  return source.file + (source.line > 0 ? L", line " + std::to_wstring(source.line) : L"");
}

// What a DLL that cannot be loaded is, in a player's words.
std::wstring WhyItCannotLoad(const ModuleFile& module) {
  switch (module.kind) {
    case ModuleKind::Empty: return L"0 bytes, no DLL at all";
    case ModuleKind::NotWindows: return L"no Windows DLL at all (a web page or a text saved under the name?)";
    case ModuleKind::CutShort: return L"cut short (" + std::to_wstring(module.size) + L" bytes): a download that did not finish";
    case ModuleKind::OtherProcessor: return L"a 64-bit DLL, which the 32-bit game cannot load";
    case ModuleKind::Other: return L"a Windows program, but no DLL";
    case ModuleKind::Unreadable: return L"cannot be read";
    case ModuleKind::Dll32: break;
  }
  return L"";
}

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
    std::wstring what = WhyItCannotLoad(module);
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
    Finding(report, name,
            L"an .asi loader under a name that gta_sa.exe does not load, so it loads nothing (the game loads " +
                List(NamesTheGameLoads(report->gameLoads)) + L")",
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
              WhyItCannotLoad(hooked) + L". The classic .asi loader in vorbisFile.dll loads this file, the game's own "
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
    report->idleLoaders.push_back({name, setting, because});
    return;
  }
  Ok(name, std::wstring(L"an .asi loader (it looks for *.asi files)") +
               (loader.settings.version != 0 ? L", Ultimate ASI Loader " + VersionText(loader.settings.version) : L"") +
               (vorbis && vorbisHooked ? L", with the game's own file kept as vorbisHooked.dll" : L""));
  if ((loader.kind == LoaderKind::Ultimate || loader.kind == LoaderKind::UltimateOlder) && loader.settings.fromScriptsOnly)
    Note(name, L"loads plug-ins from scripts\\ and plugins\\ only, not from the game folder (LoadFromScriptsOnly=1 in " +
                   loader.settings.fromScriptsOnlySource.file +
                   (loader.settings.fromScriptsOnlySource.line > 0 ? L", line " + std::to_wstring(loader.settings.fromScriptsOnlySource.line) : L"") +
                   L")");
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
  for (const Report::IdleLoader& idle : report->idleLoaders) {
    std::wstring why = idle.setting + (idle.source.file.empty() ? L"" : L" in " + Where(idle.source));
    std::wstring key = idle.setting.substr(0, idle.setting.find(L'='));
    if (!report->loaders.empty())
      Note(idle.file, L"an .asi loader that loads no plug-in (" + why + L"); " + report->loaders[0].name + L" loads them");
    else
      Finding(report, idle.file, L"an .asi loader that loads no plug-in: " + why,
              L"set " + key + L"=1" + (idle.source.file.empty() ? L"" : L" in " + Where(idle.source)));
  }
  CheckLoadersSavedTwice(report);
  bool causeNamed = report->findings > before;
  // A loader in a folder of plug-ins: the game loads DLLs from its own folder only.
  std::vector<std::wstring> misplaced;
  for (const wchar_t* folder : {L"scripts", L"plugins"})
    for (int i = 0; i < LoaderNameCount; ++i) {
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

// A folder tree is walked this deep at most: real mod trees are far shallower.
constexpr int DeepestFolder = 8;
// What the walk lists and reads at most: a game folder with its mods holds a small part of it.
constexpr int MostEntriesListed = 20000;
constexpr int MostAsiRead = 400;
// Of files named Glowmarkers that are not the plug-in, this many are named one by one.
constexpr int MostNotPluginsNamed = 10;

// A file or folder by its volume and index: one file, whatever link or junction reaches it.
bool FirstVisit(Report* report, const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return true;
  return report->seen.insert({info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow}).second;
}

// The names of the entries of folder that match pattern and pass keep(attributes, name).
template <typename Keep>
std::vector<std::wstring> EntriesOf(const std::wstring& folder, const wchar_t* pattern, Keep keep) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = entry.cFileName;
    if (keep(entry.dwFileAttributes, name)) names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// The folders in folder. Links and junctions count as the folders they lead to, wherever that
// is: a loader lists a folder through a junction as any other.
std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  return EntriesOf(folder, L"*", [](DWORD attributes, const std::wstring& name) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
  });
}

// The .asi files in folder. The pattern also matches longer endings (".asix") by their short
// names.
std::vector<std::wstring> AsiFiles(const std::wstring& folder) {
  return EntriesOf(folder, L"*.asi", [](DWORD attributes, const std::wstring& name) {
    return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() > 4 && Lower(name.substr(name.size() - 4)) == L".asi";
  });
}

struct Copy {
  std::wstring relative;  // path below the game folder
  std::wstring version;
  bool underModloader;
};

std::wstring FolderOf(const std::wstring& relative) {
  size_t slash = relative.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : relative.substr(0, slash + 1);
}

// Every .asi in folder (and in the folders levelsBelow levels under it) that is Glowmarkers by
// its version resource; one named Glowmarkers that is not is a finding.
void FindCopies(Report* report, const std::wstring& relative, int levelsBelow, bool underModloader,
                std::vector<Copy>* copies) {
  std::wstring folder = relative.empty() ? report->folder : report->folder + L"\\" + relative;
  if (report->walkCut || !FirstVisit(report, folder)) return;
  std::vector<std::wstring> asi = AsiFiles(folder);
  report->entriesListed += static_cast<int>(asi.size()) + 1;
  for (const std::wstring& name : asi) {
    std::wstring file = relative.empty() ? name : relative + L"\\" + name;
    if (!FirstVisit(report, folder + L"\\" + name)) continue;
    if (++report->asiRead > MostAsiRead || report->entriesListed > MostEntriesListed) {
      report->walkCut = true;
      return;
    }
    ModuleFile module = ReadModuleFile(folder + L"\\" + name);
    if (module.kind == ModuleKind::Dll32 && module.productName == L"Glowmarkers") {
      copies->push_back({file, module.productVersion, underModloader});
      continue;
    }
    if (Lower(name).find(L"glowmarkers") == std::wstring::npos) continue;  // another plug-in
    std::wstring what;
    switch (module.kind) {
      case ModuleKind::Empty: what = L"0 bytes: a download that did not finish"; break;
      case ModuleKind::NotWindows: what = L"no Windows DLL at all (a web page or a text saved under the name?)"; break;
      case ModuleKind::CutShort: what = L"cut short: a download that did not finish"; break;
      case ModuleKind::Other: what = L"a Windows program, but not a 32-bit DLL"; break;
      case ModuleKind::OtherProcessor: what = L"a 64-bit DLL, which the 32-bit game cannot load"; break;
      case ModuleKind::Unreadable: what = L"cannot be read"; break;
      case ModuleKind::Dll32: what = L"a DLL, but not Glowmarkers (its version resource names no Glowmarkers)"; break;
    }
    if (++report->notPlugins <= MostNotPluginsNamed)
      Finding(report, file, L"is not the Glowmarkers plug-in: " + what, L"delete it and download Glowmarkers.asi again");
  }
  if (levelsBelow <= 0) return;
  std::vector<std::wstring> folders = Subfolders(folder);
  report->entriesListed += static_cast<int>(folders.size());
  for (const std::wstring& name : folders) {
    if (report->entriesListed > MostEntriesListed) report->walkCut = true;
    if (report->walkCut) return;
    FindCopies(report, relative + L"\\" + name, levelsBelow - 1, underModloader, copies);
  }
}

// Where players put copies by mistake lies near the top: the game folder and two folders below.
constexpr int DeepestMistake = 2;

// Whether a loader of the folder loads .asi files from this folder (relative to the game
// folder). With none found, the folders every loader searches.
std::wstring WhereLoadersLook(const Report& report) {
  std::wstring text;
  for (const FoundLoader& loader : report.loaders)
    text += (text.empty() ? L"" : L"; ") + loader.name + L" looks in " + FoldersSearchedText(loader.kind, loader.settings);
  return text.empty() ? L"loaders look in " + FoldersSearchedText(LoaderKind::Other, LoaderSettings{}) : text;
}

bool IsLoadedInTheRunningGame(const Report& report, const std::wstring& relative) {
  return std::find(report.loadedCopies.begin(), report.loadedCopies.end(), Lower(relative)) != report.loadedCopies.end();
}

// A file put there after the game started: the game could not have loaded it.
bool NewerThanTheGame(const Report& report, const std::wstring& relative) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return !GetFileAttributesExW((report.folder + L"\\" + relative).c_str(), GetFileExInfoStandard, &data) ||
         CompareFileTime(&data.ftLastWriteTime, &report.gameStarted) > 0 ||
         CompareFileTime(&data.ftCreationTime, &report.gameStarted) > 0;
}

std::wstring FolderShown(const std::wstring& relative) {
  std::wstring folder = FolderOf(relative);
  return folder.empty() ? std::wstring(L"the game folder") : folder;
}

// What the folder's loaders do with one copy: its fate under the loader that does most with it
// (loads it, takes it for another, or passes it over for a reason of its own), and that loader.
struct CopyJudged {
  CopyVerdict verdict;
  const FoundLoader* loader;  // null with no loader found: the folders every loader searches
};

std::vector<CopyJudged> JudgeCopies(const Report& report, const std::vector<Copy>& found, bool modloader) {
  std::vector<std::wstring> relatives;
  for (const Copy& copy : found) relatives.push_back(copy.relative);
  std::vector<CopyJudged> judged(found.size(), CopyJudged{{CopyFate::NotSearched, std::wstring::npos, {}, {}}, nullptr});
  // Loads first, then the reasons that name a setting or another copy, then the folder.
  auto rank = [](CopyFate fate) {
    switch (fate) {
      case CopyFate::Loads: return 5;
      case CopyFate::Overloaded: return 4;
      case CopyFate::SameName: return 3;
      case CopyFate::FromVersion: return 2;
      case CopyFate::Excluded: return 1;
      case CopyFate::NotSearched: break;
    }
    return 0;
  };
  if (report.loaders.empty()) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(LoaderKind::Other, LoaderSettings{}, relatives);
    for (size_t i = 0; i < found.size(); ++i) judged[i].verdict = verdicts[i];
  }
  for (const FoundLoader& loader : report.loaders) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(loader.kind, loader.settings, relatives);
    for (size_t i = 0; i < found.size(); ++i)
      if (judged[i].loader == nullptr || rank(verdicts[i].fate) > rank(judged[i].verdict.fate) ||
          (verdicts[i].fate == CopyFate::NotSearched && judged[i].verdict.reach.setting.file.empty() &&
           !verdicts[i].reach.setting.file.empty() && judged[i].verdict.fate == CopyFate::NotSearched))
        judged[i] = {verdicts[i], &loader};
  }
  // Below modloader\, modloader loads the mods, when something loads modloader.
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i].underModloader) judged[i].verdict.fate = modloader ? CopyFate::Loads : CopyFate::NotSearched;
  return judged;
}

std::vector<Copy> CheckCopies(Report* report) {
  std::vector<Copy> found;
  // Every copy near the top of the game folder, the folders no loader searches included.
  FindCopies(report, L"", 0, false, &found);
  for (const std::wstring& name : Subfolders(report->folder))
    if (Lower(name) != L"modloader") FindCopies(report, name, DeepestMistake - 1, false, &found);
  // Modloader loads the mods in the folders below it, not files beside it, and only when it is
  // installed itself: as modloader.asi where a loader looks, or in its own folder, which the
  // newer loader loads by itself.
  for (const std::wstring& name : Subfolders(report->folder + L"\\modloader"))
    FindCopies(report, L"modloader\\" + name, DeepestFolder - 1, true, &found);
  bool modloaderInFolder = IsFile(report->folder + L"\\modloader\\modloader.asi"), modloaderByLoader = false;
  for (const FoundLoader& loader : report->loaders)
    modloaderByLoader = modloaderByLoader || (modloaderInFolder && LoadsModloader(loader.kind, loader.settings));
  bool modloader = IsFile(report->folder + L"\\modloader.asi") || modloaderByLoader;
  if (report->notPlugins > MostNotPluginsNamed)
    Finding(report, L"Glowmarkers.asi",
            std::to_wstring(report->notPlugins - MostNotPluginsNamed) + L" more files named Glowmarkers that are not the plug-in, "
                                                                         L"like the ones above, are not listed",
            L"delete them and download Glowmarkers.asi again");
  if (report->walkCut)
    Note(L"game folder", L"the walk of its folders stopped after " + std::to_wstring(report->entriesListed) + L" files and folders and " +
                             std::to_wstring(report->asiRead) + L" .asi files: what lies beyond them was not looked at (" +
                             std::to_wstring(found.size()) + L" copies found so far)");
  std::vector<CopyJudged> judged = JudgeCopies(*report, found, modloader);

  std::vector<Copy> copies;
  for (size_t i = 0; i < found.size(); ++i) {
    const Copy& copy = found[i];
    const CopyVerdict& v = judged[i].verdict;
    const FoundLoader* loader = judged[i].loader;
    bool loads = v.fate == CopyFate::Loads;
    bool loaded = IsLoadedInTheRunningGame(*report, copy.relative);
    if (loaded && !loads && v.fate != CopyFate::SameName && v.fate != CopyFate::Overloaded) {
      // The rules below say it does not load; the running game has it.
      Note(copy.relative, L"loaded in the running game, although this check's reading of the folder says nothing loads it");
      report->rulesWrong.push_back(L"loaded, rules said not: " + copy.relative);
      copies.push_back(copy);
      continue;
    }
    if (report->gameRead && !loaded && loads && !NewerThanTheGame(*report, copy.relative))
      report->rulesWrong.push_back(L"not loaded, rules said loaded: " + copy.relative);
    std::wstring name = copy.relative.substr(copy.relative.rfind(L'\\') + 1);
    switch (v.fate) {
      case CopyFate::Loads:
        copies.push_back(copy);
        break;
      case CopyFate::SameName:
        Note(copy.relative,
             L"not a second copy: the classic .asi loader loads plug-ins by their name, and Windows hands back the " +
                 found[v.other].relative + L" it loaded first under that name");
        break;
      case CopyFate::Overloaded:
        Note(copy.relative, L"taken from " + found[v.other].relative + L": " + loader->name +
                                L" loads a file of the game folder from its update folder when one of that name stands there");
        break;
      case CopyFate::Excluded: {
        // The loader passes a name over once: a copy of that name further on loads.
        size_t instead = found.size();
        for (size_t j = 0; j < found.size(); ++j)
          if (j != i && judged[j].verdict.fate == CopyFate::Loads && Lower(found[j].relative.substr(found[j].relative.rfind(L'\\') + 1)) == Lower(name))
            instead = j;
        std::wstring what = L"is not loaded: " + Where(v.setting) + L", names it under [excludes]";
        if (instead < found.size())
          Note(copy.relative, what + L", which passes a name over once: " + found[instead].relative + L" loads in its place");
        else
          Finding(report, copy.relative, what, L"delete the line " + name + L" below [excludes] in " + v.setting.file);
        break;
      }
      case CopyFate::FromVersion:
        Finding(report, copy.relative,
                loader->name + L" loads it only from Ultimate ASI Loader " + VersionText(v.reach.fromVersion) +
                    L" on, which searches the folders right below scripts\\ and plugins\\; this " + loader->name +
                    L" tells no version, and an older one does not load it",
                L"move it into scripts\\ (every version loads it there)");
        break;
      case CopyFate::NotSearched:
        if (copy.underModloader) {
          Finding(report, copy.relative,
                  L"nothing loads it: modloader is not installed (no modloader.asi in the game folder" +
                      std::wstring(modloaderInFolder ? L", and no loader here loads modloader\\modloader.asi" : L"") + L")",
                  L"install modloader, or move Glowmarkers.asi into the game folder or its scripts folder");
        } else if (!v.reach.settingText.empty()) {
          Finding(report, copy.relative,
                  L"is not loaded: " + v.reach.settingText + L" in " + Where(v.reach.setting) + L" keeps " +
                      (loader != nullptr ? loader->name : std::wstring(L"the loader")) + L" out of " + FolderShown(copy.relative) +
                      L" (" + WhereLoadersLook(*report) + L")",
                  L"move it into " +
                      std::wstring(loader != nullptr && loader->kind == LoaderKind::Classic && loader->settings.classicExclusive == 0
                                       ? L"scripts\\gta_sa\\"
                                       : L"scripts\\") +
                      L", or change that line");
        } else {
          Finding(report, copy.relative,
                  L"no .asi loader here looks in " + (FolderOf(copy.relative).empty() ? std::wstring(L"the game folder") : FolderOf(copy.relative)) +
                      L" (" + WhereLoadersLook(*report) + L"), so it does not load",
                  L"move it into scripts\\");
        }
        break;
    }
  }
  // Still in the zip the release comes in: a loader loads files, not what a zip holds.
  std::vector<std::wstring> zips;
  if (copies.empty() && found.empty())
    for (const wchar_t* sub : {L"", L"scripts", L"plugins"}) {
      std::wstring folder = *sub ? report->folder + L"\\" + sub : report->folder;
      for (const std::wstring& zip : EntriesOf(folder, L"*.zip", [](DWORD attributes, const std::wstring& name) {
             return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && Lower(name).find(L"glowmarkers") != std::wstring::npos;
           }))
        zips.push_back(*sub ? std::wstring(sub) + L"\\" + zip : zip);
    }
  for (const std::wstring& zip : zips)
    Finding(report, zip, L"Glowmarkers.asi is still inside this zip, and a loader loads only the files beside it",
            L"open the zip and copy Glowmarkers.asi out of it into scripts\\");
  auto versionText = [](const Copy& copy) {
    std::wstring text = L"Glowmarkers " + (copy.version.empty() ? std::wstring(L"of an unknown version") : copy.version);
    if (copy.version != GLOWMARKERS_VERSION_W) text += L" (this check is " GLOWMARKERS_VERSION_W L")";
    return text;
  };
  if (copies.empty() && found.empty() && zips.empty()) {
    Finding(report, L"Glowmarkers.asi", L"no copy where .asi loaders look (" + WhereLoadersLook(*report) + L")",
            L"copy Glowmarkers.asi into the game folder's scripts folder");
  } else if (copies.size() == 1) {
    Ok(copies[0].relative, L"the one copy: " + versionText(copies[0]));
  } else if (copies.size() > 1) {
    std::wstring list;
    const size_t listed = 10;
    for (size_t i = 0; i < copies.size() && i < listed; ++i)
      list += (list.empty() ? L"" : L", ") + copies[i].relative + L" (" + versionText(copies[i]) + L")";
    if (copies.size() > listed) list += L" and " + std::to_wstring(copies.size() - listed) + L" more";
    Finding(report, L"Glowmarkers.asi",
            std::to_wstring(copies.size()) + L" copies: " + list +
                L". All of them load, each with the Glowmarkers.ini beside it, and the settings you edit may not be the "
                L"ones that show",
            L"keep one copy and delete the others");
  }
  return copies;
}

std::wstring Summary(const PluginSettingsRecord& s) {
  return L"Enabled=" + std::to_wstring(s.Enabled) + L", ShowRaceArrow=" + std::to_wstring(s.ShowRaceArrow) +
         L", OverrideRedColor=" + std::to_wstring(s.OverrideRedColor) + L", colour " + std::to_wstring(s.ColorR) + L", " +
         std::to_wstring(s.ColorG) + L", " + std::to_wstring(s.ColorB);
}

// The plug-in reads its settings by a path of at most 259 characters: a longer one is cut, and
// the file of the cut name is the one it reads (and writes with the defaults when missing).
constexpr size_t LongestSettingsPath = 259;

void ReportSettings(Report* report, const std::wstring& file, const std::wstring& path);
bool IsLoadedInTheRunningGame(const Report& report, const std::wstring& relative);

// A file written after the game started, other than by the plug-in's own first start (it writes
// the file with the defaults it then reads, and never again): the game read it as it was before.
bool ChangedSinceTheGameStarted(const Report& report, const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (CompareFileTime(&data.ftLastWriteTime, &report.gameStarted) <= 0) return false;
  auto ticks = [](const FILETIME& t) { return ULONGLONG{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
  bool writtenByThePlugin = CompareFileTime(&data.ftCreationTime, &report.gameStarted) > 0 &&
                            ticks(data.ftLastWriteTime) - ticks(data.ftCreationTime) < 20000000;  // 2 s
  return !writtenByThePlugin;
}

// The settings file a copy loaded in the running game reads, and whether the values below are
// the ones it draws with: it read them when the game started.
void SayWhatTheRunningCopyReads(const Report& report, const Copy& copy, const std::wstring& file, const std::wstring& path) {
  if (!report.gameRead || !IsLoadedInTheRunningGame(report, copy.relative)) return;
  if (ChangedSinceTheGameStarted(report, path))
    Note(file, L"the running game's copy " + copy.relative + L" reads this file, but it was changed after the game "
               L"started: the game draws with the values it had then. Restart the game to see the ones below");
  else
    Note(file, L"the running game's copy " + copy.relative + L" reads this file, and draws with the values below");
}

void CheckSettings(Report* report, const Copy& copy) {
  std::wstring file = FolderOf(copy.relative) + L"Glowmarkers.ini";
  std::wstring path = report->folder + L"\\" + file;
  if (path.size() > LongestSettingsPath) {
    std::wstring cut = path.substr(0, LongestSettingsPath);
    std::wstring cutFile = cut.size() > report->folder.size() + 1 ? cut.substr(report->folder.size() + 1) : cut;
    Finding(report, file,
            L"is not read: its path is " + std::to_wstring(path.size()) +
                L" characters long, and Glowmarkers reads its settings by the first 259 of them, from \"" + cutFile + L"\"",
            L"move the game to a folder with a shorter path");
    path = cut;
    file = cutFile;
  }
  DWORD a = Attributes(path);
  std::wstring stored = report->virtualised ? VirtualStorePath(path) : L"";
  if (!stored.empty() && IsFile(stored)) {
    Finding(report, file,
            L"is not the file the game reads: the game folder is under Program Files, where Windows keeps what the game "
            L"writes in the VirtualStore, and from then on the game reads that copy, " + stored + L". Edits to " + file +
                L" do nothing",
            L"edit " + stored + L", or move the game out of Program Files (started as administrator, the game reads " + file +
                L" again, not the copy)");
    SayWhatTheRunningCopyReads(*report, copy, stored, stored);
    ReportSettings(report, stored, stored);
    return;
  }
  if (a == INVALID_FILE_ATTRIBUTES) {
    if (!stored.empty())
      Ok(file, L"not there yet; the game folder is under Program Files, so Windows puts the file Glowmarkers writes at the "
               L"first start in the VirtualStore, " + stored + L", and the game reads it there");
    else
      Ok(file, L"not there yet; Glowmarkers writes it with the defaults at the first start");
    return;
  }
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    Finding(report, file, L"is a folder, so Glowmarkers can neither write nor read its settings and uses the defaults",
            L"delete the folder " + file);
    return;
  }
  if (!stored.empty())
    Note(file, L"the game folder is under Program Files: the game reads this file as long as Windows keeps no copy of it in "
               L"the VirtualStore (" + stored + L")");
  SayWhatTheRunningCopyReads(*report, copy, file, path);
  ReportSettings(report, file, path);
}

// What the plug-in takes from one settings file, and what in it works otherwise than written.
void ReportSettings(Report* report, const std::wstring& file, const std::wstring& path) {
  SettingsLint lint = LintSettingsFile(path);
  std::wstring takes = L"Glowmarkers takes " + Summary(lint.settings);
  if (lint.settings.Enabled)
    Ok(file, takes);
  else
    Note(file, takes);
  for (const SettingsFinding& f : lint.findings) {
    std::wstring where = file + (f.line > 0 ? L", line " + std::to_wstring(f.line) : L"");
    if (f.note)
      Note(where, f.what);
    else if (f.kind == SettingsFindingKind::Off && report->severalCopies)
      // The other copy draws; switched on, this one would draw every marker a second time.
      Finding(report, where,
              L"Enabled=0: this copy is off, and another copy loads and draws the markers",
              L"keep one copy and delete the other");
    else
      Finding(report, where, f.what, f.todo);
  }
}

// A settings file where no copy reads it.
// Settings files saved under a name the plug-in never reads: they hold the player's values, which
// the game does not see. Looked for beside each copy and where players put the file.
void CheckMisnamedSettings(Report* report, const std::vector<Copy>& copies, const std::wstring& read) {
  struct Misnamed {
    const wchar_t* name;
    const wchar_t* why;
  };
  const Misnamed names[] = {{L"Glowmarkers.ini.txt", L" (Windows hides the .txt at the end of the name)"},
                            {L"Glowmarkers.ini.ini", L" (Windows hides the second .ini at the end of the name)"},
                            {L"Glowmarkers.txt", L", not a text file of another name"}};
  std::vector<std::wstring> folders = {L"", L"scripts\\", L"plugins\\"};
  for (const Copy& copy : copies)
    if (std::find(folders.begin(), folders.end(), Lower(FolderOf(copy.relative))) == folders.end())
      folders.push_back(Lower(FolderOf(copy.relative)));
  for (const std::wstring& folder : folders) {
    bool beside = false;
    std::wstring folderShown = folder;
    for (const Copy& copy : copies)
      if (Lower(FolderOf(copy.relative)) == Lower(folder)) {
        beside = true;
        folderShown = FolderOf(copy.relative);
      }
    for (const Misnamed& m : names) {
      std::wstring file = folderShown + m.name;
      if (!IsFile(report->folder + L"\\" + file)) continue;
      std::wstring ini = folderShown + L"Glowmarkers.ini";
      std::wstring todo = beside ? L"rename it to Glowmarkers.ini" + std::wstring(IsFile(report->folder + L"\\" + ini)
                                                                         ? L", in place of the Glowmarkers.ini there"
                                                                         : L"")
                        : read.empty() ? std::wstring(L"rename it to Glowmarkers.ini and keep it beside Glowmarkers.asi")
                                       : L"make your changes in " + read + L", or rename this file to Glowmarkers.ini there";
      Finding(report, file,
              L"is not read: Glowmarkers reads only a file named Glowmarkers.ini" + std::wstring(m.why) +
                  (beside ? L", here " + ini : read.empty() ? L"" : L", beside each copy: " + read),
              todo);
    }
  }
}

void CheckStraySettings(Report* report, const std::vector<Copy>& copies) {
  std::wstring read;
  for (const Copy& copy : copies) read += (read.empty() ? L"" : L", ") + FolderOf(copy.relative) + L"Glowmarkers.ini";
  CheckMisnamedSettings(report, copies, read);
  for (const wchar_t* folder : {L"", L"scripts\\", L"plugins\\"}) {
    std::wstring file = std::wstring(folder) + L"Glowmarkers.ini";
    if (!IsFile(report->folder + L"\\" + file)) continue;
    bool beside = false;
    for (const Copy& copy : copies) beside = beside || Lower(FolderOf(copy.relative)) == Lower(folder);
    if (!beside && !copies.empty())
      Finding(report, file,
              L"is not read: each copy of Glowmarkers reads the Glowmarkers.ini beside itself, here " + read,
              L"make your changes in " + read + L", or delete this file");
  }
}

// A path as the report names it: below the game folder, relative to it.
std::wstring InGameFolder(const Report& report, const std::wstring& path) {
  const std::wstring& game = report.folder;
  if (path.size() > game.size() + 1 && Lower(path.substr(0, game.size())) == Lower(game) && path[game.size()] == L'\\')
    return path.substr(game.size() + 1);
  return path;
}

std::wstring FileName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Why a loaded copy left both routines to the game: Enabled=0 on a line of its settings file, a
// file changed since the game started, or another build of the game in memory.
std::wstring WhyALoadedCopyDrawsNothing(const Report& report, const RunningGame& game, const std::wstring& copy) {
  std::wstring settings = FolderOf(copy) + L"Glowmarkers.ini";
  std::wstring path = report.folder + L"\\" + settings;
  bool changed = ChangedSinceTheGameStarted(report, path);
  if (!game.supportedBuild) return L"the game in memory is not the 1.0 US build, so Glowmarkers changes nothing in it";
  SettingsLint lint = LintSettingsFile(path);
  if (!lint.settings.Enabled) {
    for (const SettingsFinding& f : lint.findings)
      if (f.kind == SettingsFindingKind::Off && f.line > 0)
        return L"Enabled=0 in " + settings + L", line " + std::to_wstring(f.line) + (changed ? L" (changed since the game started)" : L"");
    return L"Enabled=0 in " + settings;
  }
  if (changed) return settings + L" was changed after the game started; the game read it as it was then (Enabled=0?)";
  return L"its routines were taken back or never patched (another mod?)";
}

// What the running game of the folder really loaded and draws with: the report's first lines,
// in a player's words. Its reading wins over the folder's rules below.
void ReportRunningGame(Report* report, const RunningGame& game) {
  const size_t listed = 10;
  for (size_t i = 0; i < game.otherGames.size() && i < listed; ++i)
    Note(L"running game", L"a game runs from another folder, " + game.otherGames[i] + L": it is not this folder's game");
  if (game.otherGames.size() > listed)
    Note(L"running game", L"and " + std::to_wstring(game.otherGames.size() - listed) + L" more games from other folders");
  if (game.state == RunningState::NoGame) return;
  const std::wstring who = L"gta_sa.exe (process " + std::to_wstring(game.processId) + L")";
  if (game.state == RunningState::Denied) {
    Note(L"running game", who + L" runs from this folder, but this check may not read it: the game runs as administrator "
                          L"or as another user. Start the check the way you start the game, as administrator, to see what "
                          L"it loaded; until then the folder's files tell");
    return;
  }
  if (game.state == RunningState::Ended) {
    Note(L"running game", who + L" ended while it was read: the folder's files tell");
    return;
  }
  report->gameRead = true;
  report->gameStarted = game.started;
  if (game.gamesOfFolder > 1)
    Note(L"running game", std::to_wstring(game.gamesOfFolder) + L" games run from this folder; this reads the one started "
                          L"last, process " + std::to_wstring(game.processId));
  // Its copies of Glowmarkers and its .asi loader, by their files, as the folder reading knows them.
  std::vector<size_t> copies;
  for (size_t i = 0; i < game.modules.size(); ++i) {
    const RunningModule& module = game.modules[i];
    std::wstring relative = InGameFolder(*report, module.path);
    bool inFolder = relative != module.path;
    if (!inFolder && Lower(module.path).find(L"glowmarkers") == std::wstring::npos) continue;
    ModuleFile file = ReadModuleFile(module.path);
    if (file.kind == ModuleKind::Dll32 && file.productName == L"Glowmarkers") {
      copies.push_back(i);
      report->loadedCopies.push_back(Lower(relative));
    } else if (inFolder && relative.find(L'\\') == std::wstring::npos && IsLoader(file) && report->loaderLoaded.empty()) {
      report->loaderLoaded = relative + (file.productVersion.empty() ? L"" : L" " + file.productVersion);
    }
  }
  auto copyText = [&](size_t i) {
    ModuleFile file = ReadModuleFile(game.modules[i].path);
    return L"Glowmarkers " + (file.productVersion.empty() ? std::wstring(L"of an unknown version") : file.productVersion) +
           L" from " + InGameFolder(*report, game.modules[i].path);
  };
  auto isCopy = [&](const RunningRoutine& r) {
    return r.leads == RoutineLeads::IntoModule && std::find(copies.begin(), copies.end(), r.module) != copies.end();
  };
  auto other = [&](const RunningRoutine& r) {
    return r.leads == RoutineLeads::IntoModule ? L"another mod (" + FileName(game.modules[r.module].path) + L")"
                                               : std::wstring(L"another mod (code outside any module)");
  };
  if (copies.empty()) {
    Out(L"The running game has not loaded Glowmarkers (" +
        (report->loaderLoaded.empty() ? std::wstring(L"it has no .asi loader of this folder loaded")
                                      : L"its .asi loader is " + report->loaderLoaded) +
        L"). What follows is what this folder's files say about why.");
    return;
  }
  std::wstring has = L"The running game has " + copyText(copies[0]);
  for (size_t i = 1; i < copies.size(); ++i) has += L" and " + copyText(copies[i]);
  bool marker = isCopy(game.marker), checkpoint = isCopy(game.checkpoint);
  bool markerOther = !marker && game.marker.leads != RoutineLeads::GamesOwn && game.marker.leads != RoutineLeads::Unreadable;
  bool checkpointOther =
      !checkpoint && game.checkpoint.leads != RoutineLeads::GamesOwn && game.checkpoint.leads != RoutineLeads::Unreadable;
  if (marker && checkpoint)
    Out(has + L", and it draws both kinds of marker.");
  else if (marker || checkpoint)
    Out(has + L", and it draws " + (marker ? L"3D markers" : L"checkpoints") + L", but " +
        ((marker ? checkpointOther : markerOther) ? other(marker ? game.checkpoint : game.marker) + L" redirects "
                                                  : std::wstring(L"the game draws its own ")) +
        (marker ? L"checkpoints." : L"3D markers."));
  else if (markerOther || checkpointOther)
    Out(has + L" loaded, but " + other(markerOther ? game.marker : game.checkpoint) + L" redirects " +
        (markerOther && checkpointOther ? L"both kinds of marker." : markerOther ? L"3D markers." : L"checkpoints."));
  else
    Out(has + L" loaded, but it draws nothing, and the game draws its own markers: " +
        WhyALoadedCopyDrawsNothing(*report, game, InGameFolder(*report, game.modules[copies[0]].path)) + L".");
  Note(L"running game", report->loaderLoaded.empty() ? std::wstring(L"no .asi loader of this folder is loaded in it; "
                                                                     L"something else loaded Glowmarkers")
                                                     : L"its .asi loader is " + report->loaderLoaded);
}

// Everything a game folder holds that keeps Glowmarkers from drawing.
void CheckGame(Report* report) {
  CheckExecutable(report);
  CheckLoader(report);
  std::vector<Copy> copies = CheckCopies(report);
  report->severalCopies = copies.size() > 1;
  // Copies side by side read the one settings file beside them: it is checked once.
  std::vector<std::wstring> checked;
  for (const Copy& copy : copies) {
    std::wstring folderOfCopy = Lower(FolderOf(copy.relative));
    if (std::find(checked.begin(), checked.end(), folderOfCopy) != checked.end()) continue;
    checked.push_back(folderOfCopy);
    CheckSettings(report, copy);
  }
  CheckStraySettings(report, copies);
}

// A game stands in the folder: its executable (the Steam build's too), or a folder of that name.
bool HoldsAGame(const std::wstring& folder) {
  return Attributes(folder + L"\\gta_sa.exe") != INVALID_FILE_ATTRIBUTES || IsFile(folder + L"\\gta-sa.exe");
}

// The game folder just above or just below: started beside a copy in scripts\, or in the
// folder that holds the game's.
std::wstring GameFolderNear(const std::wstring& folder) {
  size_t slash = folder.rfind(L'\\');
  if (slash != std::wstring::npos && slash > 2 && HoldsAGame(folder.substr(0, slash))) return folder.substr(0, slash);
  for (const std::wstring& name : Subfolders(folder))
    if (HoldsAGame(folder + L"\\" + name)) return folder + L"\\" + name;
  return L"";
}

}  // namespace

int CheckGameFolder(const std::wstring& given) {
  std::wstring folder = given;
  // A folder completed by PowerShell ends in \" and arrives with a stray quote.
  while (!folder.empty() && folder.back() == L'"') folder.pop_back();
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(folder.c_str(), 32768, full, nullptr);
  if (n > 0 && n < 32768) folder = full;
  Out(L"Glowmarkers " GLOWMARKERS_VERSION_W L": checking the game folder " + folder);
  if (IsFile(folder)) {
    Out(L"cannot check: " + folder + L" is a file, not a folder. Drop the game folder (the one that holds gta_sa.exe)");
    return CheckCannot;
  }
  if (!IsFolder(folder)) {
    Out(L"cannot check: there is no folder " + folder);
    return CheckCannot;
  }
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    Out(L"cannot check: the folder cannot be read (error " + std::to_wstring(GetLastError()) + L")");
    return CheckCannot;
  }
  FindClose(find);

  Report report = {folder, 0, L"", false, {}, {}, {}, false, false, {}, {}, L"", {}, {}, 0, 0, 0, false};
  if (!HoldsAGame(folder)) {
    // No install advice for a folder that is not a game folder: name the one nearby.
    std::wstring nearby = GameFolderNear(folder);
    if (nearby.empty())
      Finding(&report, L"gta_sa.exe", L"missing: this is not a GTA San Andreas folder, and none stands just above or below it",
              L"check the folder that holds gta_sa.exe (drop that folder onto GlowmarkersPreview.exe)");
    else
      Finding(&report, L"gta_sa.exe", L"missing: this is not the game folder; the game folder is " + nearby,
              L"check that one: drop " + nearby + L" onto GlowmarkersPreview.exe");
  } else {
    ReportRunningGame(&report, ReadRunningGame(folder));
    CheckGame(&report);
  }
  if (!report.rulesWrong.empty()) {
    Out(L"The running game did otherwise than this folder's files say, and the running game is right. Please send us "
        L"this line, so that the check learns it:");
    std::wstring line;
    for (const std::wstring& what : report.rulesWrong) line += (line.empty() ? L"" : L"; ") + what;
    Out(L"  Glowmarkers " GLOWMARKERS_VERSION_W L" check: loader " +
        (report.loaderLoaded.empty() ? std::wstring(L"none loaded") : report.loaderLoaded) + L"; " + line);
  }
  if (report.findings == 0)
    Out(L"Everything looks right: start the game, and Glowmarkers draws the markers.");
  else if (report.findings == 1)
    Out(L"Next: " + report.firstTodo + L". Then run the check again.");
  else
    Out(L"Next: mend the " + std::to_wstring(report.findings) + L" problems above, starting with the first (" +
        report.firstTodo + L"). Then run the check again.");
  if (report.findings > 0 && !report.gameRead && HoldsAGame(folder))
    Out(L"Start the game, then run the check: while the game runs, the check tells what it really loaded.");
  return report.findings == 0 ? CheckClean : CheckFound;
}

bool IsCheckCommand(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"--check") == 0) return true;
  return argc == 2 && wcsncmp(argv[1], L"--", 2) != 0;
}

int RunCheckCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  int first = wcscmp(argv[1], L"--check") == 0 ? 2 : 1;
  int status;
  if (argc - first > 1) {
    Out(L"cannot check: give one game folder at most (GlowmarkersPreview.exe --check [FOLDER])");
    status = CheckCannot;
  } else {
    // A check that runs out of memory or meets what it cannot handle still ends as a check.
    try {
      status = CheckGameFolder(argc - first == 1 ? std::wstring(argv[first]) : ownFolder);
    } catch (const std::exception& e) {
      Out(L"cannot check: the check itself failed (" + std::wstring(e.what(), e.what() + strlen(e.what())) + L")");
      status = CheckCannot;
    }
  }
  if (HasOwnConsole()) WaitForEnter();
  return status;
}
