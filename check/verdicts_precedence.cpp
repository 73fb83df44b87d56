#include "check/verdicts.h"

namespace {

// What the running game shows against a room's problems, if anything: the executable's build is
// the one in memory, the loaders' work is a copy loaded, the copies' is both kinds drawn. The
// settings files' problems are values the player meant and lost, whatever the game draws.
Overruled ShownOtherwise(const RunningVerdict& running, CheckRoom room) {
  if (!running.read) return Overruled::No;
  switch (room) {
    case CheckRoom::Executable: return running.supportedBuild ? Overruled::ByTheBuildInMemory : Overruled::No;
    case CheckRoom::Loaders: return running.loaded ? Overruled::ByACopyLoaded : Overruled::No;
    case CheckRoom::Copies: return running.drawsBoth ? Overruled::ByBothDrawn : Overruled::No;
    default: return Overruled::No;
  }
}

bool SameLine(const SettingSource& a, const SettingSource& b) { return a.line > 0 && a.line == b.line && a.file == b.file; }

}  // namespace

FolderJudgement JudgeAgainstTheRunningGame(const RunningVerdict& running, const std::vector<Verdict>& found,
                                           std::vector<Verdict> rulesWrong) {
  FolderJudgement judgement;
  judgement.running = running;
  judgement.rulesWrong = std::move(rulesWrong);
  auto add = [&](const Verdict& v) {
    judgement.verdicts.push_back(v);
    if (v.rank != VerdictRank::Problem) return;
    if (judgement.problems++ == 0) judgement.firstProblem = judgement.verdicts.size() - 1;
  };
  // The running game's verdicts first, and its cause as the first problem.
  for (const Verdict& v : found)
    if (v.room == CheckRoom::RunningGame) add(v);
  bool causeSaid = running.read && !running.drawsBoth && running.hasCause;
  if (causeSaid) add(running.cause);
  for (const Verdict& v : found) {
    if (v.room == CheckRoom::RunningGame) continue;
    if (v.rank == VerdictRank::Problem) {
      // The settings line that is the running cause is said once, as that cause.
      if (causeSaid && v.room == CheckRoom::Settings && SameLine(running.cause.source, v.source)) continue;
      Overruled shown = ShownOtherwise(running, v.room);
      if (shown != Overruled::No) {
        Verdict note = v;
        note.rank = VerdictRank::Note;
        note.overruled = shown;
        add(note);
        judgement.rulesWrong.push_back(note);
        continue;
      }
    }
    add(v);
  }
  return judgement;
}

FolderJudgement JudgeFolder(const FolderFacts& facts) {
  std::vector<Verdict> found, rulesWrong;
  RunningVerdict running;
  if (!facts.holdsAGame) {
    // No install advice for a folder that is not a game folder: name the one nearby.
    found.push_back(MakeVerdict(VerdictKind::NotAGameFolder, VerdictRank::Problem, CheckRoom::Folder, L"gta_sa.exe"));
    found.back().other = facts.nearbyGame;
  } else {
    running = JudgeRunningGame(facts, &found);
    JudgeExecutable(facts, &found);
    std::vector<FoundLoader> loaders = JudgeLoaders(facts, &found);
    std::vector<Copy> copies = JudgeCopies(facts, loaders, running, &found, &rulesWrong);
    JudgeSettings(facts, copies, running, &found);
  }
  return JudgeAgainstTheRunningGame(running, found, rulesWrong);
}
