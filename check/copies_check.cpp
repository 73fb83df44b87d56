#include "check/folder_report.h"

#include <algorithm>
#include <cstring>

#include "check/lower.h"
#include "check/module_file.h"

namespace {

// Where the loaders found here look, in a player's words; with none found, the folders every
// known kind searches.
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

// The mod a copy below modloader\ belongs to: the folder right below modloader\.
std::wstring ModOfCopy(const std::wstring& relative) {
  size_t start = relative.find(L'\\') + 1;
  return relative.substr(start, relative.find(L'\\', start) - start);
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
  // Loads first, then the reasons that name another copy or a setting, then the folder alone.
  auto rank = [](const CopyVerdict& verdict) {
    switch (verdict.fate) {
      case CopyFate::Loads: return 6;
      case CopyFate::Overloaded: return 5;
      case CopyFate::SameName:
      case CopyFate::FoundInTheGameFolder: return 4;
      case CopyFate::FromVersion: return 3;
      case CopyFate::Excluded: return 2;
      case CopyFate::NotSearched: break;
    }
    return verdict.reach.setting.file.empty() ? 0 : 1;
  };
  if (report.loaders.empty()) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(LoaderKind::Other, LoaderSettings{}, relatives);
    for (size_t i = 0; i < found.size(); ++i) judged[i].verdict = verdicts[i];
  }
  for (const FoundLoader& loader : report.loaders) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(loader.kind, loader.settings, relatives);
    for (size_t i = 0; i < found.size(); ++i)
      if (judged[i].loader == nullptr || rank(verdicts[i]) > rank(judged[i].verdict)) judged[i] = {verdicts[i], &loader};
  }
  // Below modloader\, modloader loads the mods, when something loads modloader.
  for (size_t i = 0; i < found.size(); ++i) {
    if (!found[i].underModloader) continue;
    judged[i].verdict.fate = modloader ? CopyFate::Loads : CopyFate::NotSearched;
    // ... unless its profile in modloader\modloader.ini skips the mod.
    ModSkipped skipped = modloader ? ModloaderSkips(report.folder, ModOfCopy(found[i].relative)) : ModSkipped{false, L"", {}};
    if (skipped.skipped) {
      judged[i].verdict.fate = CopyFate::NotSearched;
      judged[i].verdict.reach = {Reach::No, 0, false, skipped.setting, skipped.settingText};
    }
  }
  return judged;
}

}  // namespace

std::vector<Copy> CheckCopies(Report* report) {
  std::vector<Copy> found = WalkForCopies(report);
  // Modloader loads the mods below it only when it is installed itself: as modloader.asi where a
  // loader looks, or in its own folder, which the newer loader loads by itself.
  bool modloaderInFolder = IsFile(report->folder + L"\\modloader\\modloader.asi"), modloaderByLoader = false;
  for (const FoundLoader& loader : report->loaders)
    modloaderByLoader = modloaderByLoader || (modloaderInFolder && LoadsModloader(loader.kind, loader.settings));
  bool modloader = IsFile(report->folder + L"\\modloader.asi") || modloaderByLoader;
  std::vector<CopyJudged> judged = JudgeCopies(*report, found, modloader);

  auto anotherLoads = [&](size_t i) {
    for (size_t j = 0; j < found.size(); ++j)
      if (j != i && judged[j].verdict.fate == CopyFate::Loads) return true;
    return false;
  };
  std::vector<Copy> copies;
  for (size_t i = 0; i < found.size(); ++i) {
    const Copy& copy = found[i];
    const CopyVerdict& v = judged[i].verdict;
    const FoundLoader* loader = judged[i].loader;
    bool loads = v.fate == CopyFate::Loads;
    bool loaded = IsLoadedInTheRunningGame(*report, copy.relative);
    if (loaded && !loads && v.fate != CopyFate::SameName && v.fate != CopyFate::Overloaded && v.fate != CopyFate::FoundInTheGameFolder) {
      // The rules below say it does not load; the running game has it.
      Note(copy.relative, L"loaded in the running game, although this check's reading of the folder says nothing loads it");
      report->rulesWrong.push_back(L"loaded, rules said not: " + copy.relative);
      copies.push_back(copy);
      continue;
    }
    if (report->gameRead && !loaded && loads && !NewerThanTheGame(*report, copy.relative))
      report->rulesWrong.push_back(L"not loaded, rules said loaded: " + copy.relative);
    std::wstring name = FileName(copy.relative);
    switch (v.fate) {
      case CopyFate::Loads:
        copies.push_back(copy);
        break;
      case CopyFate::SameName:
        Note(copy.relative,
             L"not a second copy: the classic .asi loader loads plug-ins by their name, and Windows hands back the " +
                 found[v.other].relative + L" it loaded first under that name");
        break;
      case CopyFate::FoundInTheGameFolder:
        Note(copy.relative, L"not loaded itself: the classic .asi loader loads plug-ins by their bare name, and Windows looks in "
                            L"the game folder first, where it finds " + found[v.other].relative + L", so that one loads in its place");
        break;
      case CopyFate::Overloaded:
        Note(copy.relative, L"taken from " + found[v.other].relative + L": " + loader->name +
                                L" loads a file of the game folder from its update folder when one of that name stands there");
        break;
      case CopyFate::Excluded: {
        // The loader passes a name over once: a copy of that name further on loads.
        size_t instead = found.size();
        for (size_t j = 0; j < found.size(); ++j)
          if (j != i && judged[j].verdict.fate == CopyFate::Loads && Lower(FileName(found[j].relative)) == Lower(name))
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
        if (copy.underModloader && !v.reach.settingText.empty()) {
          Finding(report, copy.relative,
                  L"is not loaded: " + v.reach.settingText + L" in " + Where(v.reach.setting) + L" has modloader skip the mod " +
                      ModOfCopy(copy.relative),
                  L"change that line in " + v.reach.setting.file + L" (or move Glowmarkers.asi into the game folder's scripts folder)");
        } else if (copy.underModloader) {
          Finding(report, copy.relative,
                  L"nothing loads it: modloader is not installed (no modloader.asi in the game folder" +
                      std::wstring(modloaderInFolder ? L", and no loader here loads modloader\\modloader.asi" : L"") + L")",
                  L"install modloader, or move Glowmarkers.asi into the game folder or its scripts folder");
        } else if (v.reach.settingText == L"DontLoadFromDllMain=0" && anotherLoads(i)) {
          // Beside a copy that loads, one the loader never looks for is no problem.
          Note(copy.relative, L"not loaded: " + v.reach.settingText + L" in " + Where(v.reach.setting) + L" has " + loader->name +
                                  L" load plug-ins inside its start, where it never sets up " + FolderShown(copy.relative) +
                                  L"\\; the other copy loads");
        } else if (!v.reach.settingText.empty()) {
          Finding(report, copy.relative,
                  L"is not loaded: " + v.reach.settingText + L" in " + Where(v.reach.setting) + L" keeps " +
                      (loader != nullptr ? loader->name : std::wstring(L"the loader")) + L" out of " + FolderShown(copy.relative) +
                      L" (" + WhereLoadersLook(*report) + L")",
                  L"move it into " +
                      (loader != nullptr ? AdvisedFolder(loader->kind, loader->settings) : std::wstring(L"scripts")) +
                      L"\\, or change that line");
        } else {
          Finding(report, copy.relative,
                  L"no .asi loader here looks in " + (FolderOf(copy.relative).empty() ? std::wstring(L"the game folder") : FolderOf(copy.relative)) +
                      L" (" + WhereLoadersLook(*report) + L"), so it does not load",
                  L"move it into scripts\\");
        }
        break;
    }
  }
  // A file that is no 32-bit Windows DLL fails to load with ERROR_BAD_EXE_FORMAT, which the
  // newer loader passes over without a message (dllmain.cpp, FindFiles), and the loader goes on:
  // beside a copy that loads, it is in the way of nothing. Any other failure shows a message.
  for (const Report::NotPlugin& bad : report->notPluginFiles) {
    if (!copies.empty() && bad.failsQuietly)
      Note(bad.file, L"is not the Glowmarkers plug-in: " + bad.what + L"; a loader fails to load it and goes on, and " +
                         copies[0].relative + L" loads");
    else
      Finding(report, bad.file, L"is not the Glowmarkers plug-in: " + bad.what, L"delete it and download Glowmarkers.asi again");
  }
  // Still in the zip the release comes in: a loader loads files, not what a zip holds.
  std::vector<std::wstring> zips;
  if (copies.empty() && found.empty())
    for (const wchar_t* sub : PluginFolders) {
      std::wstring folder = *sub ? report->folder + L"\\" + sub : report->folder;
      for (const std::wstring& zip : ZipsOfGlowmarkers(folder))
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

