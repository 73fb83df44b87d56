#include "check/folder_report.h"

#include <algorithm>
#include <cstring>

#include "check/lower.h"
#include "check/module_file.h"

namespace {
// A folder tree is walked this deep at most: real mod trees are far shallower.
constexpr int DeepestFolder = 8;
// What the walk lists and reads at most: a game folder with its mods holds a small part of it.
constexpr int MostEntriesListed = 20000;
constexpr DWORD LongestWalkMs = 4000;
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

}  // namespace

// The folders in folder. Links and junctions count as the folders they lead to, wherever that
// is: a loader lists a folder through a junction as any other.
std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  return EntriesOf(folder, L"*", [](DWORD attributes, const std::wstring& name) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
  });
}

namespace {

// One listing of a folder, as the walk takes it: its .asi files (by the long name's ending, as
// loaders take them) and its folders. Every entry counts against the walk's bound, and so does
// the time the walk has taken.
struct Listing {
  std::vector<std::wstring> asi, folders;
};

Listing ListFolder(Report* report, const std::wstring& folder) {
  Listing listing;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return listing;
  do {
    if (++report->entriesListed > MostEntriesListed || GetTickCount() - report->walkStarted > LongestWalkMs) {
      report->walkCut = true;
      break;
    }
    std::wstring name = entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name != L"." && name != L"..") listing.folders.push_back(name);
    } else if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == L".asi") {
      listing.asi.push_back(name);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return listing;
}

// Every .asi in folder (and in the folders levelsBelow levels under it) that is Glowmarkers by
// its version resource; one named Glowmarkers that is not is a finding.
void FindCopies(Report* report, const std::wstring& relative, int levelsBelow, bool underModloader,
                std::vector<Copy>* copies) {
  std::wstring folder = relative.empty() ? report->folder : report->folder + L"\\" + relative;
  if (report->walkCut || !FirstVisit(report, folder)) return;
  Listing listing = ListFolder(report, folder);
  for (const std::wstring& name : listing.asi) {
    std::wstring file = relative.empty() ? name : relative + L"\\" + name;
    if (!FirstVisit(report, folder + L"\\" + name)) continue;
    if (++report->asiRead > MostAsiRead) {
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
  for (const std::wstring& name : listing.folders) {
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

}  // namespace

std::vector<Copy> CheckCopies(Report* report) {
  std::vector<Copy> found;
  report->walkStarted = GetTickCount();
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
    Note(L"game folder", L"the walk of its folders stopped at its bounds (" + std::to_wstring(report->entriesListed) +
                             L" files and folders listed, " + std::to_wstring(report->asiRead) +
                             L" .asi files read, at most " + std::to_wstring(LongestWalkMs / 1000) +
                             L" seconds): what lies beyond was not looked at (" + std::to_wstring(found.size()) +
                             L" copies found so far)");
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
                loader->name + L" loads it only from Ultimate ASI Loader " + VersionText(v.reach.fromVersion) + L" on, " +
                    (v.reach.byExtraPlugins ? L"which loads what LoadExtraPlugins names"
                                            : L"which searches the folders right below scripts\\ and plugins\\") +
                    L"; this " + loader->name + L" tells no version, and an older one does not load it",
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

