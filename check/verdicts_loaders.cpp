#include <algorithm>

#include "check/lower.h"
#include "check/verdicts.h"

namespace {

// A loader that its settings keep from loading plug-ins: a problem only when no other loads any.
struct IdleLoader {
  std::wstring file, setting;  // "LoadPlugins=0"
  SettingSource source;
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
    out->push_back(MakeVerdict(VerdictKind::SecondUltimateLoader, VerdictRank::Note, CheckRoom::Loaders, name));
    out->back().other = waiting[0].name;
    out->back().flag = waiting[0].idle;
  }
}

}  // namespace

std::vector<FoundLoader> JudgeLoaders(const FolderFacts& facts, std::vector<Verdict>* out) {
  std::vector<FoundLoader> loaders;
  std::vector<IdleLoader> idle;
  int problems = 0;
  auto add = [&](VerdictKind kind, VerdictRank rank, const std::wstring& file) {
    out->push_back(MakeVerdict(kind, rank, CheckRoom::Loaders, file));
    problems += rank == VerdictRank::Problem;
    return &out->back();
  };
  if (!facts.vorbisFile) add(VerdictKind::VorbisFileMissing, VerdictRank::Problem, L"vorbisFile.dll")->flag = facts.vorbisHooked;
  // A loader file that cannot work is named as the cause: no "none found" besides it.
  int before = problems;
  const std::vector<std::string>& gameLoads = facts.executable.signature.loads;
  for (const LoaderFileFacts& file : facts.loaderFiles) {
    const std::wstring& name = file.name;
    bool vorbis = name == L"vorbisFile.dll";
    if (file.module.kind != ModuleKind::Dll32) {
      Verdict* v = add(VerdictKind::LoaderFileBroken, VerdictRank::Problem, name);
      v->module = file.module.kind;
      v->number = file.module.size;
      v->flag = file.gameLoads;
      continue;
    }
    if (!IsLoader(file.module)) {
      add(VerdictKind::NotALoader, VerdictRank::Note, name)->flag = vorbis;
      continue;
    }
    if (!file.gameLoads) {
      Verdict* v = add(VerdictKind::LoaderNotLoaded, VerdictRank::Problem, name);
      v->names = NamesTheGameLoads(gameLoads);
      v->other = AdvisedLoaderName(gameLoads);
      continue;
    }
    if (file.kind == LoaderKind::Classic && vorbis && !facts.vorbisHooked) {
      add(VerdictKind::ClassicWithoutHooked, VerdictRank::Problem, name);
      continue;
    }
    // The classic loader loads the game's own file before anything else; when it cannot, it loads nothing.
    if (file.kind == LoaderKind::Classic && vorbis && facts.vorbisHookedFile.kind != ModuleKind::Dll32) {
      Verdict* v = add(VerdictKind::HookedBroken, VerdictRank::Problem, L"vorbisHooked.dll");
      v->module = facts.vorbisHookedFile.kind;
      v->number = facts.vorbisHookedFile.size;
      continue;
    }
    SettingSource because;
    std::wstring setting;
    if (!LoadsPlugins(file.kind, file.settings, &because, &setting)) {
      idle.push_back({name, setting, because, file.kind, file.settings});
      continue;
    }
    if (!file.callsLoadFromApi) {
      idle.push_back({name, L"LoadFromAPI=" + file.settings.loadFromApi, file.settings.loadFromApiSource, file.kind, file.settings});
      continue;
    }
    Verdict* v = add(VerdictKind::LoaderWorks, VerdictRank::Ok, name);
    v->number = file.settings.version;
    v->flag = vorbis && facts.vorbisHooked;
    if ((file.kind == LoaderKind::Ultimate || file.kind == LoaderKind::UltimateOlder) && file.settings.fromScriptsOnly)
      add(VerdictKind::FromScriptsOnly, VerdictRank::Note, name)->source = file.settings.fromScriptsOnlySource;
    loaders.push_back({name, file.kind, file.settings});
  }
  OnlyTheFirstUltimateLoaderStarts(gameLoads, &loaders, &idle, out);
  for (const IdleLoader& loader : idle) {
    Verdict* v = add(loaders.empty() ? VerdictKind::IdleLoader : VerdictKind::IdleLoaderBesideOther,
                     loaders.empty() ? VerdictRank::Problem : VerdictRank::Note, loader.file);
    v->setting = loader.setting;
    v->source = loader.source;
    if (!loaders.empty()) v->other = loaders[0].name;
  }
  for (const SavedTwiceFacts& saved : facts.savedTwice)
    add(saved.meantIsLoader ? VerdictKind::SavedTwiceBesideLoader : VerdictKind::SavedTwice,
        saved.meantIsLoader ? VerdictRank::Note : VerdictRank::Problem, saved.file)
        ->other = saved.meant;
  bool causeNamed = problems > before;
  // A loader in a folder of plug-ins: the game loads DLLs from its own folder only.
  for (const std::wstring& file : facts.misplacedLoaders)
    add(VerdictKind::MisplacedLoader, loaders.empty() ? VerdictRank::Problem : VerdictRank::Note, file);
  if (loaders.empty() && facts.misplacedLoaders.empty() && !causeNamed)
    add(VerdictKind::NoLoaderFound, VerdictRank::Problem, L"")->names.assign(LoaderNames, LoaderNames + LoaderNameCount);
  return loaders;
}
