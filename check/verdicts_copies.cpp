#include <algorithm>

#include "check/lower.h"
#include "check/verdicts.h"

namespace {

// What the folder's loaders do with one copy: its fate under the loader that does most with it
// (loads it, takes it for another, or passes it over for a reason of its own), and that loader.
struct CopyJudged {
  CopyVerdict verdict;
  const FoundLoader* loader;  // null with no loader found: the folders every loader searches
};

std::vector<CopyJudged> FatesOfCopies(const FolderFacts& facts, const std::vector<FoundLoader>& loaders, bool modloader) {
  const std::vector<Copy>& found = facts.walk.copies;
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
  if (loaders.empty()) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(LoaderKind::Other, LoaderSettings{}, relatives);
    for (size_t i = 0; i < found.size(); ++i) judged[i].verdict = verdicts[i];
  }
  for (const FoundLoader& loader : loaders) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(loader.kind, loader.settings, relatives);
    for (size_t i = 0; i < found.size(); ++i)
      if (judged[i].loader == nullptr || rank(verdicts[i]) > rank(judged[i].verdict)) judged[i] = {verdicts[i], &loader};
  }
  // Below modloader\, modloader loads the mods, when something loads modloader, unless its
  // profile in modloader\modloader.ini skips the mod.
  for (size_t i = 0; i < found.size(); ++i) {
    if (!found[i].underModloader) continue;
    judged[i].verdict.fate = modloader ? CopyFate::Loads : CopyFate::NotSearched;
    const ModSkipped& skipped = facts.copies[i].skipped;
    if (modloader && skipped.skipped) {
      judged[i].verdict.fate = CopyFate::NotSearched;
      judged[i].verdict.reach = {Reach::No, 0, false, skipped.setting, skipped.settingText};
    }
  }
  return judged;
}

}  // namespace

std::vector<Copy> JudgeCopies(const FolderFacts& facts, const std::vector<FoundLoader>& loaders, const RunningVerdict& running,
                              std::vector<Verdict>* out, std::vector<Verdict>* rulesWrong) {
  const std::vector<Copy>& found = facts.walk.copies;
  auto add = [&](VerdictKind kind, VerdictRank rank, const std::wstring& file) {
    out->push_back(MakeVerdict(kind, rank, CheckRoom::Copies, file));
    return &out->back();
  };
  // Modloader loads the mods below it only when it is installed itself: as modloader.asi where a
  // loader looks, or in its own folder, which the newer loader loads by itself.
  bool modloaderByLoader = false;
  for (const FoundLoader& loader : loaders)
    modloaderByLoader = modloaderByLoader || (facts.modloaderInFolder && LoadsModloader(loader.kind, loader.settings));
  std::vector<CopyJudged> judged = FatesOfCopies(facts, loaders, facts.modloaderAsi || modloaderByLoader);
  auto anotherLoads = [&](size_t i) {
    for (size_t j = 0; j < found.size(); ++j)
      if (j != i && judged[j].verdict.fate == CopyFate::Loads) return true;
    return false;
  };
  auto loaded = [&](const Copy& copy) { return LoadedInTheRunningGame(running, copy.relative); };
  if (facts.walk.notPluginsFound > static_cast<int>(facts.walk.notPlugins.size()))
    add(VerdictKind::MoreNotPlugins, VerdictRank::Problem, L"Glowmarkers.asi")->number =
        static_cast<uint64_t>(facts.walk.notPluginsFound) - facts.walk.notPlugins.size();
  if (facts.walk.cut) {
    Verdict* v = add(VerdictKind::WalkCut, VerdictRank::Note, L"");
    v->number = static_cast<uint64_t>(facts.walk.entriesListed);
    v->second = static_cast<uint64_t>(facts.walk.asiRead);
    v->third = facts.walk.longestMs / 1000;
    v->fourth = found.size();
  }
  std::vector<Copy> copies;
  for (size_t i = 0; i < found.size(); ++i) {
    const Copy& copy = found[i];
    const CopyVerdict& v = judged[i].verdict;
    const FoundLoader* loader = judged[i].loader;
    bool loads = v.fate == CopyFate::Loads;
    if (loaded(copy) && !loads && v.fate != CopyFate::SameName && v.fate != CopyFate::Overloaded &&
        v.fate != CopyFate::FoundInTheGameFolder) {
      // The rules say it does not load; the running game has it.
      rulesWrong->push_back(*add(VerdictKind::LoadedAgainstRules, VerdictRank::Note, copy.relative));
      copies.push_back(copy);
      continue;
    }
    if (running.read && !loaded(copy) && loads && !facts.copies[i].newerThanTheGame)
      rulesWrong->push_back(MakeVerdict(VerdictKind::NotLoadedAgainstRules, VerdictRank::Note, CheckRoom::Copies, copy.relative));
    Verdict* said = nullptr;
    switch (v.fate) {
      case CopyFate::Loads: copies.push_back(copy); break;
      case CopyFate::SameName: said = add(VerdictKind::SameNameLoaded, VerdictRank::Note, copy.relative); break;
      case CopyFate::FoundInTheGameFolder: said = add(VerdictKind::FoundInTheGameFolder, VerdictRank::Note, copy.relative); break;
      case CopyFate::Overloaded:
        said = add(VerdictKind::Overloaded, VerdictRank::Note, copy.relative);
        said->loader = loader->name;
        break;
      case CopyFate::Excluded: {
        // The loader passes a name over once: a copy of that name further on loads.
        size_t instead = found.size();
        for (size_t j = 0; j < found.size(); ++j)
          if (j != i && judged[j].verdict.fate == CopyFate::Loads && Lower(FileName(found[j].relative)) == Lower(FileName(copy.relative)))
            instead = j;
        said = add(instead < found.size() ? VerdictKind::ExcludedBesideOther : VerdictKind::Excluded,
                   instead < found.size() ? VerdictRank::Note : VerdictRank::Problem, copy.relative);
        said->source = v.setting;
        if (instead < found.size()) said->other = found[instead].relative;
        break;
      }
      case CopyFate::FromVersion:
        said = add(VerdictKind::LoadsFromVersion, VerdictRank::Problem, copy.relative);
        said->loader = loader->name;
        said->number = v.reach.fromVersion;
        said->flag = v.reach.byExtraPlugins;
        break;
      case CopyFate::NotSearched:
        if (copy.underModloader && !v.reach.settingText.empty()) {
          said = add(VerdictKind::ModSkippedByModloader, VerdictRank::Problem, copy.relative);
          said->other = facts.copies[i].mod;
        } else if (copy.underModloader) {
          said = add(VerdictKind::ModloaderMissing, VerdictRank::Problem, copy.relative);
          said->flag = facts.modloaderInFolder;
        } else if (v.reach.settingText == L"DontLoadFromDllMain=0" && anotherLoads(i)) {
          // Beside a copy that loads, one the loader never looks for is no problem.
          said = add(VerdictKind::NotLoadedInDllMain, VerdictRank::Note, copy.relative);
          said->loader = loader->name;
        } else if (!v.reach.settingText.empty()) {
          said = add(VerdictKind::KeptOutBySetting, VerdictRank::Problem, copy.relative);
          if (loader != nullptr) said->loader = loader->name;
          said->names = {loader != nullptr ? AdvisedFolder(loader->kind, loader->settings) : std::wstring(L"scripts")};
          said->looking = loaders;
        } else {
          said = add(VerdictKind::NotSearched, VerdictRank::Problem, copy.relative);
          said->looking = loaders;
        }
        said->setting = v.reach.settingText;
        said->source = v.reach.setting;
        said->other = said->other.empty() ? FolderOf(copy.relative) : said->other;
        break;
    }
    bool takenFor = v.fate == CopyFate::SameName || v.fate == CopyFate::FoundInTheGameFolder || v.fate == CopyFate::Overloaded;
    if (takenFor && v.other < found.size()) said->other = found[v.other].relative;
  }
  // A file that is no 32-bit Windows DLL fails to load with ERROR_BAD_EXE_FORMAT, which the
  // newer loader passes over without a message (dllmain.cpp, FindFiles), and the loader goes on:
  // beside a copy that loads, it is in the way of nothing. Any other failure shows a message.
  for (const NotPlugin& bad : facts.walk.notPlugins) {
    bool quiet = !copies.empty() && bad.failsQuietly;
    Verdict* v = add(quiet ? VerdictKind::NotPluginBesideCopy : VerdictKind::NotPlugin, quiet ? VerdictRank::Note : VerdictRank::Problem,
                     bad.file);
    v->module = bad.what;
    v->number = bad.size;
    if (quiet) v->other = copies[0].relative;
  }
  // Still in the zip the release comes in: a loader loads files, not what a zip holds.
  for (const std::wstring& zip : facts.zips) add(VerdictKind::StillInZip, VerdictRank::Problem, zip);
  if (copies.empty() && found.empty() && facts.zips.empty()) {
    add(VerdictKind::NoCopy, VerdictRank::Problem, L"Glowmarkers.asi")->looking = loaders;
  } else if (copies.size() == 1) {
    add(VerdictKind::OneCopy, VerdictRank::Ok, copies[0].relative)->version = copies[0].version;
  } else if (copies.size() > 1) {
    Verdict* v = add(VerdictKind::SeveralCopies, VerdictRank::Problem, L"Glowmarkers.asi");
    v->number = copies.size();
    for (const Copy& copy : copies) {
      v->names.push_back(copy.relative);
      v->names.push_back(copy.version);
    }
  }
  return copies;
}
