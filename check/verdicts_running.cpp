#include <algorithm>

#include "check/lower.h"
#include "check/verdicts.h"

namespace {

// Why a loaded copy left both routines to the game: another build of the game in memory, Enabled=0
// on a line of its settings file, or a file changed since the game started. A settings file that
// is not there reads as the defaults, which leave Glowmarkers on.
Verdict WhyALoadedCopyDrawsNothing(const FolderFacts& facts, const std::wstring& copy) {
  const SettingsFileFacts& settings = facts.runningCopySettings;
  const std::wstring file = InGameFolder(facts.folder, settings.read.reads);
  CopyCause cause;
  cause.copy = copy;
  if (!facts.game.supportedBuild) return Make<VerdictKind::CauseNotTheBuild>(VerdictRank::Problem, copy, cause);
  if (!settings.lint.settings.Enabled) {
    cause.line = {file, 0};
    for (const SettingsFinding& f : settings.lint.findings)
      if (f.kind == SettingsFindingKind::Off && f.line > 0) {
        cause.line.line = f.line;
        cause.changedSinceTheStart = settings.changedSinceTheGameStarted;
        break;
      }
    return Make<VerdictKind::CauseOff>(VerdictRank::Problem, file, cause);
  }
  if (settings.changedSinceTheGameStarted) {
    cause.gone = !settings.readFromTheStore && settings.attributes == INVALID_FILE_ATTRIBUTES;
    return Make<VerdictKind::CauseChanged>(VerdictRank::Problem, file, cause);
  }
  return Make<VerdictKind::CauseUnpatched>(VerdictRank::Problem, copy, cause);
}

// A loader of the folder's that the game did not load, because it took a DLL of that name from
// another folder (Wine's own dinput8.dll, from its system folder, is the common one).
std::optional<Verdict> LoaderTakenFromElsewhere(const FolderFacts& facts) {
  for (const LoaderFileFacts& loader : facts.loaderFiles) {
    if (!IsLoader(loader.module)) continue;
    for (const RunningModuleFacts& module : facts.modules)
      if (!module.inFolder && Lower(FileName(module.relative)) == Lower(loader.name))
        return Make<VerdictKind::CauseSystemLoader>(VerdictRank::Problem, loader.name, {loader.name, module.relative, facts.underWine});
  }
  return std::nullopt;
}

}  // namespace

bool LoadedInTheRunningGame(const RunningVerdict& running, const std::wstring& relative) {
  return std::find(running.loadedCopies.begin(), running.loadedCopies.end(), Lower(relative)) != running.loadedCopies.end();
}

// What the running game of the folder really loaded and draws with: its outcome and the report's
// first lines. Its reading wins over the folder's rules.
RunningVerdict JudgeRunningGame(const FolderFacts& facts, std::vector<Verdict>* out) {
  const RunningGame& game = facts.game;
  RunningVerdict running;
  const size_t listed = 10;
  for (size_t i = 0; i < game.otherGames.size() && i < listed; ++i)
    out->push_back(Make<VerdictKind::OtherGameRuns>(VerdictRank::Note, L"", {game.otherGames[i]}));
  if (game.otherGames.size() > listed)
    out->push_back(Make<VerdictKind::MoreOtherGames>(VerdictRank::Note, L"", {game.otherGames.size() - listed}));
  if (game.state == RunningState::NoGame) return running;
  if (game.state == RunningState::Denied) {
    out->push_back(Make<VerdictKind::GameNotReadable>(VerdictRank::Note, L"", {game.processId}));
    return running;
  }
  if (game.state == RunningState::Ended) {
    out->push_back(Make<VerdictKind::GameEnded>(VerdictRank::Note, L"", {game.processId}));
    return running;
  }
  running.read = true;
  running.supportedBuild = game.supportedBuild;
  if (game.gamesOfFolder > 1) out->push_back(Make<VerdictKind::SeveralGamesOfFolder>(VerdictRank::Note, L"", {game.gamesOfFolder, game.processId}));
  // Its copies of Glowmarkers and its .asi loader, by their files, as the folder reading knows them.
  // A copy only mapped, whose DllMain never ran, runs nothing of Glowmarkers: it is no copy loaded.
  std::vector<size_t> glowmarkers, copies;
  std::vector<RunningCopy> named;
  std::vector<Verdict> neverStarted;
  for (size_t i = 0; i < facts.modules.size(); ++i) {
    const RunningModuleFacts& module = facts.modules[i];
    if (!module.read) continue;
    if (module.file.kind == ModuleKind::Dll32 && module.file.productName == L"Glowmarkers") {
      glowmarkers.push_back(i);
      if (!game.modules[i].started) {
        neverStarted.push_back(Make<VerdictKind::CopyNeverStarted>(VerdictRank::Note, module.relative));
        continue;
      }
      copies.push_back(i);
      running.loadedCopies.push_back(Lower(module.relative));
      named.push_back({module.file.productVersion, module.relative});
    } else if (module.inFolder && module.relative.find(L'\\') == std::wstring::npos && IsLoader(module.file) &&
               running.loaderLoaded.empty()) {
      running.loaderLoaded = module.relative + (module.file.productVersion.empty() ? L"" : L" " + module.file.productVersion);
    }
  }
  if (copies.empty()) {
    running.outcome = Outcome::NotLoaded;
    out->push_back(Make<VerdictKind::RunningHasNoCopy>(VerdictRank::Said, L"", {running.loaderLoaded}));
    out->insert(out->end(), neverStarted.begin(), neverStarted.end());
    running.cause = LoaderTakenFromElsewhere(facts);
    if (!running.cause) running.cause = Make<VerdictKind::CauseNotLoadedAgainstTheFiles>(VerdictRank::Problem, L"", {running.loaderLoaded});
    return running;
  }
  const SettingsFileFacts& settings = facts.runningCopySettings;
  running.settingsChanged = settings.changedSinceTheGameStarted;
  running.settingsFile = settings.readFromTheStore ? settings.read.writes : settings.file;
  auto ofAGlowmarkers = [&](const RunningRoutine& r) {
    return r.leads == RoutineLeads::IntoModule && std::find(glowmarkers.begin(), glowmarkers.end(), r.module) != glowmarkers.end();
  };
  // Glowmarkers draws only where a jump ends in the code of a copy that was started: a jump into
  // its header or data, or into a copy mapped without its start, runs none of its hook.
  auto isCopy = [&](const RunningRoutine& r) { return ofAGlowmarkers(r) && r.intoCode && game.modules[r.module].started; };
  // What a routine that is no copy's leads into.
  auto leadsInto = [&](const RunningRoutine& r, MarkerKinds kinds) {
    Redirection by;
    by.kinds = kinds;
    if (r.leads != RoutineLeads::IntoModule) return by;
    by.into = FileName(game.modules[r.module].path);
    by.how = !ofAGlowmarkers(r) ? Redirect::AnotherMod : game.modules[r.module].started ? Redirect::IntoACopysData : Redirect::IntoACopyNotStarted;
    return by;
  };
  // Another mod on a routine: the first thing to do is about that mod.
  auto redirected = [&](const RunningRoutine& r, MarkerKinds kinds) {
    return Make<VerdictKind::CauseRedirected>(VerdictRank::Problem, r.leads == RoutineLeads::IntoModule ? facts.modules[r.module].relative : std::wstring(),
                                              leadsInto(r, kinds));
  };
  auto leadsElsewhere = [](const RunningRoutine& r) { return r.leads != RoutineLeads::GamesOwn && r.leads != RoutineLeads::Unreadable; };
  bool marker = isCopy(game.marker), checkpoint = isCopy(game.checkpoint);
  bool markerOther = !marker && leadsElsewhere(game.marker), checkpointOther = !checkpoint && leadsElsewhere(game.checkpoint);
  RunningCopies headline;
  headline.copies = named;
  const std::wstring& first = facts.modules[copies[0]].relative;
  if (marker && checkpoint) {
    running.outcome = Outcome::DrawsBoth;
    out->push_back(Make<VerdictKind::RunningDrawsBoth>(VerdictRank::Said, L"", headline));
  } else if (marker || checkpoint) {
    running.outcome = Outcome::DrawsOne;
    const RunningRoutine& other = marker ? game.checkpoint : game.marker;
    MarkerKinds otherKind = marker ? MarkerKinds::Checkpoints : MarkerKinds::Markers3D;
    headline.drawn = marker ? MarkerKinds::Markers3D : MarkerKinds::Checkpoints;
    headline.redirected = marker ? checkpointOther : markerOther;
    if (headline.redirected) headline.by = leadsInto(other, otherKind);
    out->push_back(Make<VerdictKind::RunningDrawsOne>(VerdictRank::Said, L"", headline));
    if (headline.redirected) {
      running.cause = redirected(other, otherKind);
    } else {
      CopyCause unpatched;
      unpatched.copy = first;
      unpatched.kinds = otherKind;
      running.cause = Make<VerdictKind::CauseUnpatched>(VerdictRank::Problem, first, unpatched);
    }
  } else if (markerOther || checkpointOther) {
    running.outcome = Outcome::DrawsNothing;
    MarkerKinds kinds = markerOther && checkpointOther ? MarkerKinds::Both : markerOther ? MarkerKinds::Markers3D : MarkerKinds::Checkpoints;
    headline.by = leadsInto(markerOther ? game.marker : game.checkpoint, kinds);
    out->push_back(Make<VerdictKind::RunningRedirected>(VerdictRank::Said, L"", headline));
    running.cause = redirected(markerOther ? game.marker : game.checkpoint, kinds);
  } else {
    running.outcome = Outcome::DrawsNothing;
    Verdict cause = WhyALoadedCopyDrawsNothing(facts, first);
    headline.because = {cause};
    out->push_back(Make<VerdictKind::RunningDrawsNothing>(VerdictRank::Said, L"", headline));
    running.cause = cause;
  }
  out->insert(out->end(), neverStarted.begin(), neverStarted.end());
  out->push_back(Make<VerdictKind::RunningLoader>(VerdictRank::Note, L"", {running.loaderLoaded}));
  return running;
}
