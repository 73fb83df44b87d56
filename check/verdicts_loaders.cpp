#include <algorithm>

#include "check/lower.h"
#include "check/verdicts.h"

namespace {

// A loader that its settings keep from loading plug-ins: a problem only when no other loads any.
struct IdleLoader {
  std::wstring file;
  CitedSetting setting;
  LoaderKind kind;
  LoaderSettings settings;
};

// The loader name to advise: dinput8.dll when the game loads it, else the first it loads.
std::wstring AdvisedLoaderName(const std::vector<std::string>& loads) {
  std::vector<std::wstring> names = NamesTheGameLoads(loads);
  for (const std::wstring& name : names)
    if (name == L"dinput8.dll") return name;
  return names.empty() ? L"dinput8.dll" : names[0];
}

// Of several Ultimate ASI Loaders from 9.2.0 on that wait for the game to start, only the first
// whose DllMain runs hooks the game and loads plug-ins: it holds a mutex of the process, and the
// others find it held and only forward the calls of the DLL they stand in for (dllmain.cpp,
// HookIAT and Init). One that loads inside its DllMain (DontLoadFromDllMain=0) takes no part.
// The game's DLLs start in the order its executable imports them, then those it loads later.
void OnlyTheFirstUltimateLoaderStarts(const std::vector<std::string>& gameLoads, std::vector<FoundLoader>* loaders,
                                      std::vector<IdleLoader>* idle, std::vector<Verdict>* out) {
  const uint64_t MutexFrom = VersionNumber(9, 2, 0);
  if (gameLoads.empty()) return;  // the order they start in is not known
  struct Candidate {
    std::wstring name;
    size_t order;
    bool idle;
  };
  std::vector<Candidate> waiting;
  auto consider = [&](const std::wstring& name, LoaderKind kind, const LoaderSettings& settings, bool isIdle) {
    if (kind != LoaderKind::Ultimate || settings.version < MutexFrom || settings.loadsInDllMain) return;
    size_t order = 0;
    while (order < gameLoads.size() && !GameLoads({gameLoads[order]}, name)) ++order;
    waiting.push_back({name, order, isIdle});
  };
  for (const FoundLoader& loader : *loaders) consider(loader.name, loader.kind, loader.settings, false);
  for (const IdleLoader& loader : *idle) consider(loader.file, loader.kind, loader.settings, true);
  if (waiting.size() < 2) return;
  std::stable_sort(waiting.begin(), waiting.end(), [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
  for (size_t i = 1; i < waiting.size(); ++i) {
    const std::wstring& name = waiting[i].name;
    loaders->erase(std::remove_if(loaders->begin(), loaders->end(), [&](const FoundLoader& l) { return l.name == name; }), loaders->end());
    idle->erase(std::remove_if(idle->begin(), idle->end(), [&](const IdleLoader& l) { return l.file == name; }), idle->end());
    out->push_back(Make<VerdictKind::SecondUltimateLoader>(VerdictRank::Note, name, {waiting[0].name, waiting[0].idle}));
  }
}

}  // namespace

std::vector<FoundLoader> JudgeLoaders(const FolderFacts& facts, std::vector<Verdict>* out) {
  std::vector<FoundLoader> loaders;
  std::vector<IdleLoader> idle;
  int problems = 0;
  auto add = [&](Verdict v) {
    problems += v.rank == VerdictRank::Problem;
    out->push_back(std::move(v));
  };
  if (!facts.vorbisFile) add(Make<VerdictKind::VorbisFileMissing>(VerdictRank::Problem, L"vorbisFile.dll", {facts.vorbisHooked}));
  // A loader file that cannot work is named as the cause: no "none found" besides it.
  int before = problems;
  const std::vector<std::string>& gameLoads = facts.executable.signature.loads;
  for (const LoaderFileFacts& file : facts.loaderFiles) {
    const std::wstring& name = file.name;
    bool vorbis = name == L"vorbisFile.dll";
    if (file.module.kind != ModuleKind::Dll32) {
      add(Make<VerdictKind::LoaderFileBroken>(VerdictRank::Problem, name, {file.module.kind, file.module.size, file.gameLoads}));
      continue;
    }
    if (!IsLoader(file.module)) {
      add(Make<VerdictKind::NotALoader>(VerdictRank::Note, name, {vorbis}));
      continue;
    }
    if (!file.gameLoads) {
      add(Make<VerdictKind::LoaderNotLoaded>(VerdictRank::Problem, name, {NamesTheGameLoads(gameLoads), AdvisedLoaderName(gameLoads)}));
      continue;
    }
    if (file.kind == LoaderKind::Classic && vorbis && !facts.vorbisHooked) {
      add(Make<VerdictKind::ClassicWithoutHooked>(VerdictRank::Problem, name));
      continue;
    }
    // The classic loader loads the game's own file before anything else; when it cannot, it loads nothing.
    if (file.kind == LoaderKind::Classic && vorbis && facts.vorbisHookedFile.kind != ModuleKind::Dll32) {
      add(Make<VerdictKind::HookedBroken>(VerdictRank::Problem, L"vorbisHooked.dll",
                                          {facts.vorbisHookedFile.kind, facts.vorbisHookedFile.size, false}));
      continue;
    }
    // A loader of a kind this check does not know in the game's sound library's place: the game's
    // own file kept beside it cannot load, and the game's audio calls have no library behind them.
    if (file.kind == LoaderKind::Other && vorbis && facts.vorbisHooked && facts.vorbisHookedFile.kind != ModuleKind::Dll32)
      add(Make<VerdictKind::HookedBrokenBesideUnknown>(VerdictRank::Problem, L"vorbisHooked.dll",
                                                       {facts.vorbisHookedFile.kind, facts.vorbisHookedFile.size, false}));
    CitedSetting because;
    if (!LoadsPlugins(file.kind, file.settings, &because)) {
      idle.push_back({name, because, file.kind, file.settings});
      continue;
    }
    if (!file.callsLoadFromApi) {
      idle.push_back({name, {LoaderSetting::LoadFromApi, file.settings.loadFromApi, file.settings.loadFromApiSource}, file.kind, file.settings});
      continue;
    }
    add(Make<VerdictKind::LoaderWorks>(VerdictRank::Ok, name, {file.settings.version, vorbis && facts.vorbisHooked}));
    if ((file.kind == LoaderKind::Ultimate || file.kind == LoaderKind::UltimateOlder) && file.settings.fromScriptsOnly)
      add(Make<VerdictKind::FromScriptsOnly>(VerdictRank::Note, name,
                                             {{LoaderSetting::LoadFromScriptsOnly, L"1", file.settings.fromScriptsOnlySource},
                                              FoldersSearched(file.kind, file.settings)}));
    loaders.push_back({name, file.kind, file.settings});
  }
  OnlyTheFirstUltimateLoaderStarts(gameLoads, &loaders, &idle, out);
  for (const IdleLoader& loader : idle) {
    if (loaders.empty())
      add(Make<VerdictKind::IdleLoader>(VerdictRank::Problem, loader.file, {loader.setting, L""}));
    else
      add(Make<VerdictKind::IdleLoaderBesideOther>(VerdictRank::Note, loader.file, {loader.setting, loaders[0].name}));
  }
  for (const SavedTwiceFacts& saved : facts.savedTwice) {
    if (saved.meantIsLoader)
      add(Make<VerdictKind::SavedTwiceBesideLoader>(VerdictRank::Note, saved.file, {saved.meant}));
    else
      add(Make<VerdictKind::SavedTwice>(VerdictRank::Problem, saved.file, {saved.meant}));
  }
  bool causeNamed = problems > before;
  // A loader in a folder of plug-ins: the game loads DLLs from its own folder only.
  for (const std::wstring& file : facts.misplacedLoaders)
    add(Make<VerdictKind::MisplacedLoader>(loaders.empty() ? VerdictRank::Problem : VerdictRank::Note, file));
  if (loaders.empty() && facts.misplacedLoaders.empty() && !causeNamed)
    add(Make<VerdictKind::NoLoaderFound>(VerdictRank::Problem, L"", {std::vector<std::wstring>(LoaderNames, LoaderNames + LoaderNameCount)}));
  return loaders;
}
