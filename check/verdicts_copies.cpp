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
      case CopyFate::Excluded:
      case CopyFate::ShadowedByBrokenFile: return 2;
      case CopyFate::NotSearched: break;
    }
    return verdict.reach.bySetting && !verdict.reach.setting.source.file.empty() ? 1 : 0;
  };
  std::vector<std::wstring> broken;
  for (const NotPlugin& bad : facts.walk.notPlugins)
    if (bad.file.find(L'\\') == std::wstring::npos) broken.push_back(bad.file);
  if (loaders.empty()) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(LoaderKind::Other, LoaderSettings{}, relatives);
    for (size_t i = 0; i < found.size(); ++i) judged[i].verdict = verdicts[i];
  }
  for (const FoundLoader& loader : loaders) {
    std::vector<CopyVerdict> verdicts = WhatItLoads(loader.kind, loader.settings, relatives, broken);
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
      judged[i].verdict.reach = {Reach::No, 0, false, true, skipped.setting};
    }
  }
  return judged;
}

}  // namespace

std::vector<Copy> JudgeCopies(const FolderFacts& facts, const std::vector<FoundLoader>& loaders, const RunningVerdict& running,
                              std::vector<Verdict>* out, std::vector<Verdict>* rulesWrong) {
  const std::vector<Copy>& found = facts.walk.copies;
  auto add = [&](Verdict v) { out->push_back(std::move(v)); };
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
  auto oneThatLoads = [&](size_t i) {
    for (size_t j = 0; j < found.size(); ++j)
      if (j != i && judged[j].verdict.fate == CopyFate::Loads) return found[j].relative;
    return std::wstring();
  };
  auto loaded = [&](const Copy& copy) { return LoadedInTheRunningGame(running, copy.relative); };
  if (facts.walk.notPluginsFound > static_cast<int>(facts.walk.notPlugins.size()))
    add(Make<VerdictKind::MoreNotPlugins>(VerdictRank::Problem, L"Glowmarkers.asi",
                                          {static_cast<uint64_t>(facts.walk.notPluginsFound) - facts.walk.notPlugins.size()}));
  if (facts.walk.cut)
    add(Make<VerdictKind::WalkCut>(VerdictRank::Note, L"", {facts.walk.entriesListed, facts.walk.asiRead, facts.walk.longestMs / 1000, found.size()}));
  std::vector<Copy> copies;
  for (size_t i = 0; i < found.size(); ++i) {
    const Copy& copy = found[i];
    const CopyVerdict& v = judged[i].verdict;
    const FoundLoader* loader = judged[i].loader;
    bool loads = v.fate == CopyFate::Loads;
    if (loaded(copy) && !loads && v.fate != CopyFate::SameName && v.fate != CopyFate::Overloaded &&
        v.fate != CopyFate::FoundInTheGameFolder) {
      // The rules say it does not load; the running game has it.
      add(Make<VerdictKind::LoadedAgainstRules>(VerdictRank::Note, copy.relative));
      rulesWrong->push_back(out->back());
      copies.push_back(copy);
      continue;
    }
    // With no loader found, "loads" means only that a copy stands where a loader would look.
    if (running.read && !loaded(copy) && loads && !loaders.empty() && !facts.copies[i].newerThanTheGame)
      rulesWrong->push_back(Make<VerdictKind::NotLoadedAgainstRules>(VerdictRank::Note, copy.relative));
    // The copy another is taken for: the one Windows hands back, or the update folder's twin.
    const std::wstring takenFor = v.other < found.size() ? found[v.other].relative : L"";
    const std::wstring folder = FolderOf(copy.relative);
    switch (v.fate) {
      case CopyFate::Loads: copies.push_back(copy); break;
      case CopyFate::SameName: add(Make<VerdictKind::SameNameLoaded>(VerdictRank::Note, copy.relative, {takenFor, L""})); break;
      case CopyFate::FoundInTheGameFolder: add(Make<VerdictKind::FoundInTheGameFolder>(VerdictRank::Note, copy.relative, {takenFor, L""})); break;
      case CopyFate::ShadowedByBrokenFile: {
        const std::wstring name = Lower(copy.relative.substr(copy.relative.rfind(L'\\') + 1));
        NotPluginFile shadow = {ModuleKind::NotWindows, 0, L""};
        for (const NotPlugin& bad : facts.walk.notPlugins)
          if (Lower(bad.file) == name) shadow = {bad.what, bad.size, bad.file};
        add(Make<VerdictKind::ShadowedByBrokenFile>(VerdictRank::Problem, copy.relative, {loader->name, shadow}));
        break;
      }
      case CopyFate::Overloaded: add(Make<VerdictKind::Overloaded>(VerdictRank::Note, copy.relative, {takenFor, loader->name})); break;
      case CopyFate::Excluded: {
        // The loader passes a name over once: a copy of that name further on loads.
        size_t instead = found.size();
        for (size_t j = 0; j < found.size(); ++j)
          if (j != i && judged[j].verdict.fate == CopyFate::Loads && Lower(FileName(found[j].relative)) == Lower(FileName(copy.relative)))
            instead = j;
        if (instead < found.size())
          add(Make<VerdictKind::ExcludedBesideOther>(VerdictRank::Note, copy.relative, {v.setting, found[instead].relative}));
        else
          add(Make<VerdictKind::Excluded>(VerdictRank::Problem, copy.relative, {v.setting, L""}));
        break;
      }
      case CopyFate::FromVersion: {
        std::vector<SearchedFolder> below;
        for (const SearchedFolder& searched : FoldersSearched(loader->kind, loader->settings))
          if (searched.below && searched.belowFrom != 0) below.push_back(searched);
        add(Make<VerdictKind::LoadsFromVersion>(VerdictRank::Problem, copy.relative,
                                                {loader->name, v.reach.fromVersion, v.reach.byExtraPlugins, below}));
        break;
      }
      case CopyFate::NotSearched: {
        if (copy.underModloader && v.reach.bySetting) {
          add(Make<VerdictKind::ModSkippedByModloader>(VerdictRank::Problem, copy.relative, {v.reach.setting, facts.copies[i].mod}));
          break;
        }
        if (copy.underModloader) {
          NoModloader none = {facts.modloaderInFolder, std::nullopt};
          // With modloader in its folder, a LoadExtraPlugins of one's own is why the newer loader
          // does not load it: that value replaces the default modloader\modloader.asi.
          for (const FoundLoader& l : loaders)
            if (facts.modloaderInFolder && !none.extraPlugins && l.kind == LoaderKind::Ultimate && l.settings.loadPlugins &&
                !l.settings.extraPluginsSource.file.empty() && !LoadsModloader(l.kind, l.settings))
              none.extraPlugins = CitedSetting{LoaderSetting::LoadExtraPlugins, l.settings.extraPluginsText, l.settings.extraPluginsSource};
          add(Make<VerdictKind::ModloaderMissing>(VerdictRank::Problem, copy.relative, none));
          break;
        }
        KeptOut kept;
        kept.loader = loader != nullptr ? loader->name : L"";
        kept.folder = folder;
        kept.bySetting = v.reach.bySetting;
        kept.setting = v.reach.setting;
        kept.looking = LooksOf(loaders);
        kept.advised = loader != nullptr ? AdvisedFolder(loader->kind, loader->settings) : std::wstring(L"scripts");
        if (v.reach.bySetting && v.reach.setting.setting == LoaderSetting::DontLoadFromDllMain && anotherLoads(i)) {
          // Beside a copy that loads, one the loader never looks for is no problem.
          add(Make<VerdictKind::NotLoadedInDllMain>(VerdictRank::Note, copy.relative, kept));
        } else if (v.reach.bySetting) {
          add(Make<VerdictKind::KeptOutBySetting>(VerdictRank::Problem, copy.relative, kept));
        } else if (anotherLoads(i)) {
          // Likewise one in a folder no loader looks in: a stray copy left behind.
          kept.copyThatLoads = oneThatLoads(i);
          add(Make<VerdictKind::NotSearchedBesideCopy>(VerdictRank::Note, copy.relative, kept));
        } else {
          add(Make<VerdictKind::NotSearched>(VerdictRank::Problem, copy.relative, kept));
        }
        break;
      }
    }
  }
  // A file that is no 32-bit Windows DLL fails to load with ERROR_BAD_EXE_FORMAT, which the
  // newer loader passes over without a message (dllmain.cpp, FindFiles), and the loader goes on:
  // beside a copy that loads, it is in the way of nothing. Any other failure shows a message.
  for (const NotPlugin& bad : facts.walk.notPlugins) {
    bool quiet = !copies.empty() && bad.failsQuietly;
    if (quiet)
      add(Make<VerdictKind::NotPluginBesideCopy>(VerdictRank::Note, bad.file, {bad.what, bad.size, copies[0].relative}));
    else
      add(Make<VerdictKind::NotPlugin>(VerdictRank::Problem, bad.file, {bad.what, bad.size, L""}));
  }
  // Still in the zip the release comes in: a loader loads files, not what a zip holds.
  for (const std::wstring& zip : facts.zips) add(Make<VerdictKind::StillInZip>(VerdictRank::Problem, zip));
  if (copies.empty() && found.empty() && facts.zips.empty()) {
    add(Make<VerdictKind::NoCopy>(VerdictRank::Problem, L"Glowmarkers.asi", {LooksOf(loaders)}));
  } else if (copies.size() == 1) {
    add(Make<VerdictKind::OneCopy>(VerdictRank::Ok, copies[0].relative, {copies[0].version}));
  } else if (copies.size() > 1) {
    add(Make<VerdictKind::SeveralCopies>(VerdictRank::Problem, L"Glowmarkers.asi", {copies}));
  }
  return copies;
}
