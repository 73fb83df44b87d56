#include <algorithm>

#include "check/lower.h"
#include "check/verdicts.h"

namespace {

Verdict Running(VerdictKind kind, VerdictRank rank) { return MakeVerdict(kind, rank, CheckRoom::RunningGame, L""); }

// Why a loaded copy left both routines to the game: another build of the game in memory, Enabled=0
// on a line of its settings file, or a file changed since the game started.
Verdict WhyALoadedCopyDrawsNothing(const FolderFacts& facts, const std::wstring& copy) {
  const SettingsFileFacts& settings = facts.runningCopySettings;
  const std::wstring file = InGameFolder(facts.folder, settings.read.reads);
  Verdict v = MakeVerdict(VerdictKind::CauseUnpatched, VerdictRank::Problem, CheckRoom::RunningGame, file);
  v.other = copy;
  if (!facts.game.supportedBuild) {
    v.kind = VerdictKind::CauseNotTheBuild;
  } else if (!settings.lint.settings.Enabled) {
    v.kind = VerdictKind::CauseOff;
    v.source = {file, 0};
    for (const SettingsFinding& f : settings.lint.findings)
      if (f.kind == SettingsFindingKind::Off && f.line > 0) {
        v.source.line = f.line;
        v.flag = settings.changedSinceTheGameStarted;
        break;
      }
  } else if (settings.changedSinceTheGameStarted) {
    v.kind = VerdictKind::CauseChanged;
  }
  return v;
}

}  // namespace

bool LoadedInTheRunningGame(const RunningVerdict& running, const std::wstring& relative) {
  return std::find(running.loadedCopies.begin(), running.loadedCopies.end(), Lower(relative)) != running.loadedCopies.end();
}

// What the running game of the folder really loaded and draws with: the report's first lines.
// Its reading wins over the folder's rules.
RunningVerdict JudgeRunningGame(const FolderFacts& facts, std::vector<Verdict>* out) {
  const RunningGame& game = facts.game;
  RunningVerdict running;
  const size_t listed = 10;
  for (size_t i = 0; i < game.otherGames.size() && i < listed; ++i) {
    out->push_back(Running(VerdictKind::OtherGameRuns, VerdictRank::Note));
    out->back().other = game.otherGames[i];
  }
  if (game.otherGames.size() > listed) {
    out->push_back(Running(VerdictKind::MoreOtherGames, VerdictRank::Note));
    out->back().number = game.otherGames.size() - listed;
  }
  if (game.state == RunningState::NoGame) return running;
  if (game.state == RunningState::Denied || game.state == RunningState::Ended) {
    out->push_back(Running(game.state == RunningState::Denied ? VerdictKind::GameNotReadable : VerdictKind::GameEnded, VerdictRank::Note));
    out->back().number = game.processId;
    return running;
  }
  running.read = true;
  running.supportedBuild = game.supportedBuild;
  if (game.gamesOfFolder > 1) {
    out->push_back(Running(VerdictKind::SeveralGamesOfFolder, VerdictRank::Note));
    out->back().number = static_cast<uint64_t>(game.gamesOfFolder);
    out->back().second = game.processId;
  }
  // Its copies of Glowmarkers and its .asi loader, by their files, as the folder reading knows them.
  std::vector<size_t> copies;
  std::vector<std::wstring> copyNames;  // version, then file, of each
  for (size_t i = 0; i < facts.modules.size(); ++i) {
    const RunningModuleFacts& module = facts.modules[i];
    if (!module.read) continue;
    if (module.file.kind == ModuleKind::Dll32 && module.file.productName == L"Glowmarkers") {
      copies.push_back(i);
      running.loadedCopies.push_back(Lower(module.relative));
      copyNames.push_back(module.file.productVersion);
      copyNames.push_back(module.relative);
    } else if (module.inFolder && module.relative.find(L'\\') == std::wstring::npos && IsLoader(module.file) &&
               running.loaderLoaded.empty()) {
      running.loaderLoaded = module.relative + (module.file.productVersion.empty() ? L"" : L" " + module.file.productVersion);
    }
  }
  if (copies.empty()) {
    out->push_back(Running(VerdictKind::RunningHasNoCopy, VerdictRank::Said));
    out->back().loader = running.loaderLoaded;
    return running;
  }
  running.loaded = true;
  auto ofACopy = [&](const RunningRoutine& r) {
    return r.leads == RoutineLeads::IntoModule && std::find(copies.begin(), copies.end(), r.module) != copies.end();
  };
  // Glowmarkers draws only where a jump ends in the code of a copy that was started: a jump into
  // its header or data, or into a copy mapped without its start, runs none of its hook.
  auto isCopy = [&](const RunningRoutine& r) { return ofACopy(r) && r.intoCode && game.modules[r.module].started; };
  // What a routine that is no copy's leads into.
  auto leadsInto = [&](const RunningRoutine& r, Verdict* v) {
    if (r.leads != RoutineLeads::IntoModule) {
      v->redirect = Redirect::OutsideModules;
      return;
    }
    v->other = FileName(game.modules[r.module].path);
    v->redirect = !ofACopy(r) ? Redirect::AnotherMod
                  : game.modules[r.module].started ? Redirect::IntoACopysData
                                                   : Redirect::IntoACopyNotStarted;
  };
  bool marker = isCopy(game.marker), checkpoint = isCopy(game.checkpoint);
  bool markerOther = !marker && game.marker.leads != RoutineLeads::GamesOwn && game.marker.leads != RoutineLeads::Unreadable;
  bool checkpointOther =
      !checkpoint && game.checkpoint.leads != RoutineLeads::GamesOwn && game.checkpoint.leads != RoutineLeads::Unreadable;
  running.drawsBoth = marker && checkpoint;
  // Another mod on a routine: the first thing to do is about that mod.
  auto redirected = [&](const RunningRoutine& r, MarkerKinds kinds) {
    Verdict cause = MakeVerdict(VerdictKind::CauseRedirected, VerdictRank::Problem, CheckRoom::RunningGame,
                                r.leads == RoutineLeads::IntoModule ? facts.modules[r.module].relative : std::wstring());
    leadsInto(r, &cause);
    cause.kinds = kinds;
    running.cause = cause;
    running.hasCause = r.leads == RoutineLeads::IntoModule;  // code outside modules: nothing to take out
  };
  if (marker && checkpoint) {
    out->push_back(Running(VerdictKind::RunningDrawsBoth, VerdictRank::Said));
    out->back().names = copyNames;
  } else if (marker || checkpoint) {
    bool otherMod = marker ? checkpointOther : markerOther;
    Verdict v = Running(VerdictKind::RunningDrawsOne, VerdictRank::Said);
    v.names = copyNames;
    v.flag = marker;
    v.number = otherMod;
    if (otherMod) leadsInto(marker ? game.checkpoint : game.marker, &v);
    out->push_back(v);
    if (otherMod) redirected(marker ? game.checkpoint : game.marker, marker ? MarkerKinds::Checkpoints : MarkerKinds::Markers3D);
  } else if (markerOther || checkpointOther) {
    MarkerKinds kinds = markerOther && checkpointOther ? MarkerKinds::Both : markerOther ? MarkerKinds::Markers3D : MarkerKinds::Checkpoints;
    Verdict v = Running(VerdictKind::RunningRedirected, VerdictRank::Said);
    v.names = copyNames;
    v.kinds = kinds;
    leadsInto(markerOther ? game.marker : game.checkpoint, &v);
    out->push_back(v);
    redirected(markerOther ? game.marker : game.checkpoint, kinds);
  } else {
    Verdict cause = WhyALoadedCopyDrawsNothing(facts, facts.modules[copies[0]].relative);
    Verdict v = Running(VerdictKind::RunningDrawsNothing, VerdictRank::Said);
    v.names = copyNames;
    v.because = {cause};
    out->push_back(v);
    running.cause = cause;
    running.hasCause = cause.kind == VerdictKind::CauseOff || cause.kind == VerdictKind::CauseChanged;
  }
  out->push_back(Running(VerdictKind::RunningLoader, VerdictRank::Note));
  out->back().loader = running.loaderLoaded;
  return running;
}
