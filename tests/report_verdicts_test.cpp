// The check's verdicts on given lines and running-game facts, with no folder and no process:
// what the running game shows wins over the folder's reading, and its cause comes first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/report_verdicts.h"

namespace {

const ReportLine ExeProblem = {ReportLineKind::Problem, CheckRoom::Executable, L"gta_sa.exe",
                               L"no 1.0 US signature in the file: another build", L"use the 1.0 US executable"};
const ReportLine LoaderProblem = {ReportLineKind::Problem, CheckRoom::Loaders, L".asi loader", L"none found", L"install one"};
const ReportLine CopyProblem = {ReportLineKind::Problem, CheckRoom::Copies, L"Glowmarkers.asi", L"2 copies", L"keep one"};
const ReportLine OffLine = {ReportLineKind::Problem, CheckRoom::Settings, L"scripts\\Glowmarkers.ini, line 2",
                            L"Enabled=0: Glowmarkers is off here", L"set Enabled=1"};
const ReportLine TypoLine = {ReportLineKind::Problem, CheckRoom::Settings, L"scripts\\Glowmarkers.ini, line 3",
                             L"ColorR 255 is no setting", L"write it ColorR=255"};
const ReportLine RunningSaid = {ReportLineKind::Said, CheckRoom::RunningGame, L"", L"The running game has Glowmarkers", L""};

RunningFacts Drawing() {
  RunningFacts r;
  r.read = r.loaded = r.supportedBuild = r.drawsBoth = true;
  return r;
}

RunningFacts Off() {
  RunningFacts r;
  r.read = r.loaded = r.supportedBuild = true;
  r.causeFile = L"scripts\\Glowmarkers.ini";
  r.cause = L"the running game's copy draws nothing: Enabled=0 in scripts\\Glowmarkers.ini, line 2";
  r.causeTodo = L"set Enabled=1 in scripts\\Glowmarkers.ini, line 2, then restart the game";
  r.causeLine = L"scripts\\Glowmarkers.ini, line 2";
  return r;
}

struct VerdictCase {
  const char* name;
  RunningFacts running;
  std::vector<ReportLine> said;
  int problems;
  std::wstring firstTodo;
  std::vector<ReportLineKind> kinds;  // of the lines as printed
  size_t rulesWrong;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, PutTheRunningGameFirst) {
  const VerdictCase& c = GetParam();
  ReportVerdict v = JudgeReport(c.running, c.said);
  EXPECT_EQ(v.problems, c.problems);
  EXPECT_EQ(v.firstTodo, c.firstTodo);
  std::vector<ReportLineKind> kinds;
  for (const ReportLine& line : v.lines) kinds.push_back(line.kind);
  EXPECT_EQ(kinds, c.kinds);
  EXPECT_EQ(v.rulesWrong.size(), c.rulesWrong);
}

using K = ReportLineKind;

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdicts,
    testing::Values(
        // No game runs: the folder's reading stands as it was said.
        VerdictCase{"NoGame", RunningFacts{}, {ExeProblem, LoaderProblem, TypoLine}, 3, L"use the 1.0 US executable",
                    {K::Problem, K::Problem, K::Problem}, 0},
        // It draws both kinds: what says it cannot draw is a note and a line to send in; a lost
        // setting is still a problem.
        VerdictCase{"DrawsBoth", Drawing(), {RunningSaid, ExeProblem, LoaderProblem, CopyProblem}, 0, L"",
                    {K::Said, K::Note, K::Note, K::Note}, 3},
        VerdictCase{"DrawsBothWithATypo", Drawing(), {RunningSaid, ExeProblem, TypoLine}, 1, L"write it ColorR=255",
                    {K::Said, K::Note, K::Problem}, 1},
        // Loaded but off: the line that turns it off is the first thing to do, said once; the
        // loader loaded it and the build is the one in memory; two copies are still two.
        VerdictCase{"LoadedButOff", Off(), {RunningSaid, ExeProblem, LoaderProblem, CopyProblem, OffLine}, 2,
                    L"set Enabled=1 in scripts\\Glowmarkers.ini, line 2, then restart the game",
                    {K::Said, K::Problem, K::Note, K::Note, K::Problem}, 2}),
    [](const testing::TestParamInfo<VerdictCase>& c) { return std::string(c.param.name); });

// A cause with nothing to do about it of its own (a game that is not 1.0 US in memory) leaves
// the first thing to do to the folder's lines.
TEST(Verdicts, ACauseWithoutItsOwnRemedyLeavesTheFolderFirst) {
  RunningFacts running = Off();
  running.supportedBuild = false;
  running.causeTodo = L"";
  running.causeLine = L"";
  ReportVerdict v = JudgeReport(running, {RunningSaid, ExeProblem});
  EXPECT_EQ(v.problems, 1);
  EXPECT_EQ(v.firstTodo, L"use the 1.0 US executable");
}

}  // namespace
