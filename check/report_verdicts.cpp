#include "check/report_verdicts.h"

#include <algorithm>

namespace {

// What the running game shows against a room's problems, if anything: the executable's build is
// the one in memory, the loaders' work is a copy loaded, the copies' is both kinds drawn. The
// settings files' problems are values the player meant and lost, whatever the game draws.
const wchar_t* ShownOtherwise(const RunningFacts& running, CheckRoom room) {
  if (!running.read) return nullptr;
  switch (room) {
    case CheckRoom::Executable: return running.supportedBuild ? L"the running game is the 1.0 US build in memory" : nullptr;
    case CheckRoom::Loaders: return running.loaded ? L"the running game has Glowmarkers loaded" : nullptr;
    case CheckRoom::Copies:
      return running.drawsBoth ? L"the running game draws both kinds of marker with Glowmarkers" : nullptr;
    default: return nullptr;
  }
}

// A finding's first clause, for the line to send in.
std::wstring FirstClause(const std::wstring& what) {
  size_t end = std::min(what.find(L": "), what.find(L"; "));
  return end == std::wstring::npos ? what : what.substr(0, end);
}

}  // namespace

ReportVerdict JudgeReport(const RunningFacts& running, const std::vector<ReportLine>& said) {
  ReportVerdict verdict;
  auto add = [&](const ReportLine& line) {
    verdict.lines.push_back(line);
    if (line.kind != ReportLineKind::Problem) return;
    if (verdict.problems++ == 0) verdict.firstTodo = line.todo;
  };
  // The running game's lines first, and its cause as the first problem.
  for (const ReportLine& line : said)
    if (line.room == CheckRoom::RunningGame) add(line);
  bool causeSaid = running.read && !running.drawsBoth && !running.cause.empty() && !running.causeTodo.empty();
  if (causeSaid) add({ReportLineKind::Problem, CheckRoom::RunningGame, running.causeFile, running.cause, running.causeTodo});
  for (const ReportLine& line : said) {
    if (line.room == CheckRoom::RunningGame) continue;
    if (line.kind == ReportLineKind::Problem) {
      // The settings line that is the running cause is said once, as that cause.
      if (causeSaid && line.room == CheckRoom::Settings && !running.causeLine.empty() && line.file == running.causeLine) continue;
      if (const wchar_t* shown = ShownOtherwise(running, line.room)) {
        add({ReportLineKind::Note, line.room, line.file,
             line.what + L" (so this check reads it, yet " + shown + L": the running game is right)", L""});
        verdict.rulesWrong.push_back(std::wstring(L"runs, rules said ") + line.file + L": " + FirstClause(line.what));
        continue;
      }
    }
    add(line);
  }
  return verdict;
}
