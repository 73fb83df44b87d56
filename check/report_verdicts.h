// The check's verdicts, judged once all its rooms have read what they read: the rooms' lines
// are kept, not printed, and one pure function puts the running game's word over the folder's
// rules before any of them is printed. What the running game shows wins: a folder problem about
// whether Glowmarkers draws is no problem while the game draws both kinds of marker, and the
// running cause of a game that draws nothing comes first.
#pragma once

#include <string>
#include <vector>

// The room that said a line: what the line speaks of.
enum class CheckRoom {
  Folder,       // the folder itself (no game here)
  RunningGame,  // the running game's reading
  Executable,   // gta_sa.exe
  Loaders,      // the .asi loaders
  Copies,       // the copies of Glowmarkers.asi
  Settings,     // the settings files
};

enum class ReportLineKind { Said, Ok, Note, Problem };

struct ReportLine {
  ReportLineKind kind;
  CheckRoom room;
  std::wstring file, what, todo;  // Said: what alone
};

// What the running game of the folder showed, when one was read.
struct RunningFacts {
  bool read = false;
  bool loaded = false;              // a copy of Glowmarkers is loaded in it
  bool supportedBuild = false;      // the 1.0 US build in memory
  bool drawsBoth = false;           // both routines lead into a copy of Glowmarkers
  std::wstring causeFile, cause;    // why it draws less: Enabled=0 on a line, another mod, ...
  std::wstring causeTodo;           // what to do about it; empty when the folder's lines tell
  std::wstring causeLine;           // the settings line the cause is, as the settings room names it
};

struct ReportVerdict {
  std::vector<ReportLine> lines;   // as they are printed, in order
  int problems = 0;
  std::wstring firstTodo;          // of the first problem
  std::vector<std::wstring> rulesWrong;  // where the running game and the folder's rules disagree
};

// The rooms' lines in the order they were said, judged against the running game.
ReportVerdict JudgeReport(const RunningFacts& running, const std::vector<ReportLine>& said);
