#include "check/verdicts.h"

namespace {

// What the running game shows against a room's problems, if anything: the executable's build is
// the one in memory, the loaders' work is a copy loaded, the copies' is both kinds drawn. The
// settings files' problems are values the player meant and lost, whatever the game draws.
Overruled ShownOtherwise(const RunningVerdict& running, CheckRoom room) {
  if (!running.read) return Overruled::No;
  switch (room) {
    case CheckRoom::Executable: return running.supportedBuild ? Overruled::ByTheBuildInMemory : Overruled::No;
    case CheckRoom::Loaders: return running.outcome != Outcome::NotLoaded ? Overruled::ByACopyLoaded : Overruled::No;
    case CheckRoom::Copies: return running.outcome == Outcome::DrawsBoth ? Overruled::ByBothDrawn : Overruled::No;
    case CheckRoom::Folder:
    case CheckRoom::RunningGame:
    case CheckRoom::Settings: break;
  }
  return Overruled::No;
}

bool SameLine(const SettingSource& a, const SettingSource& b) { return a.line > 0 && a.line == b.line && a.file == b.file; }

// The running game's cause is its settings file: what the game read, or a change since.
bool CauseIsTheSettings(const RunningVerdict& running) {
  return running.cause && (running.cause->kind == VerdictKind::CauseOff || running.cause->kind == VerdictKind::CauseChanged);
}

}  // namespace

FolderJudgement JudgeAgainstTheRunningGame(const RunningVerdict& running, const std::vector<Verdict>& found,
                                           std::vector<Verdict> rulesWrong, bool holdsAGame) {
  FolderJudgement judgement;
  judgement.loaderLoaded = running.loaderLoaded;
  judgement.rulesWrong = std::move(rulesWrong);
  // The folder's verdicts as the running game leaves them.
  std::vector<Verdict> folder;
  for (const Verdict& v : found) {
    CheckRoom room = RoomOf(v.kind);
    if (room == CheckRoom::RunningGame) continue;
    if (v.rank == VerdictRank::Problem) {
      // The settings line that is the running cause is said once, as that cause.
      if (CauseIsTheSettings(running) && room == CheckRoom::Settings && SameLine(LineCited(*running.cause), LineCited(v))) continue;
      Overruled shown = ShownOtherwise(running, room);
      if (shown != Overruled::No) {
        Verdict note = v;
        note.rank = VerdictRank::Note;
        note.overruled = shown;
        folder.push_back(note);
        judgement.rulesWrong.push_back(note);
        continue;
      }
      // A change to the running copy's settings file after the game read it shows from the next
      // start; the game draws as the file said then.
      if (room == CheckRoom::Settings && running.read && running.settingsChanged && !CauseIsTheSettings(running) &&
          LineCited(v).file == running.settingsFile && !running.settingsFile.empty()) {
        Verdict note = v;
        note.rank = VerdictRank::Note;
        note.overruled = Overruled::ChangedAfterTheStart;
        folder.push_back(note);
        continue;
      }
    }
    folder.push_back(v);
  }
  bool folderProblem = false;
  for (const Verdict& v : folder) folderProblem = folderProblem || v.rank == VerdictRank::Problem;
  auto add = [&](const Verdict& v) {
    judgement.verdicts.push_back(v);
    if (v.rank != VerdictRank::Problem) return;
    if (judgement.problems++ == 0) judgement.firstProblem = judgement.verdicts.size() - 1;
    judgement.gameWillNotStart = judgement.gameWillNotStart || KeepsTheGameFromStarting(v);
  };
  // The running game's verdicts first, and its cause as the first problem. A game that runs
  // without Glowmarkers, while nothing in the folder says why, is itself the problem.
  for (const Verdict& v : found)
    if (RoomOf(v.kind) == CheckRoom::RunningGame) add(v);
  if (running.read && running.cause &&
      !(running.cause->kind == VerdictKind::CauseNotLoadedAgainstTheFiles && folderProblem))
    add(*running.cause);
  for (const Verdict& v : folder) add(v);
  judgement.outcome = running.read ? running.outcome
                      : !holdsAGame ? Outcome::CannotTell
                      : judgement.problems > 0 ? Outcome::FolderWillNotDraw
                                               : Outcome::FolderWillDraw;
  return judgement;
}

bool KeepsTheGameFromStarting(const Verdict& v) {
  if (v.rank != VerdictRank::Problem) return false;
  switch (v.kind) {
    case VerdictKind::ExeIsFolder:
    case VerdictKind::VorbisFileMissing: return true;
    case VerdictKind::ExeBroken: return RecordIn<VerdictKind::ExeBroken>(v).fault != ExeFault::OtherProcessor;
    case VerdictKind::LoaderFileBroken: return RecordIn<VerdictKind::LoaderFileBroken>(v).gameLoadsItAtStart;
    default: return false;
  }
}

bool NothingToDo(const FolderJudgement& judgement) {
  return judgement.problems == 0 && (judgement.outcome == Outcome::DrawsBoth || judgement.outcome == Outcome::FolderWillDraw);
}

FolderJudgement JudgeFolder(const FolderFacts& facts) {
  std::vector<Verdict> found, rulesWrong;
  RunningVerdict running;
  if (!facts.holdsAGame) {
    // No install advice for a folder that is not a game folder: name the one nearby.
    found.push_back(Make<VerdictKind::NotAGameFolder>(VerdictRank::Problem, L"gta_sa.exe", {facts.nearbyGame}));
  } else {
    running = JudgeRunningGame(facts, &found);
    JudgeExecutable(facts, &found);
    std::vector<FoundLoader> loaders = JudgeLoaders(facts, &found);
    std::vector<Copy> copies = JudgeCopies(facts, loaders, running, &found, &rulesWrong);
    JudgeSettings(facts, copies, running, &found);
  }
  return JudgeAgainstTheRunningGame(running, found, rulesWrong, facts.holdsAGame);
}
