// What every case of the reliability suite shares: its report lines, its checks, its folder and
// the records it draws.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "standin/game_image.h"
#include "instruments/child_process.h"

void Tried(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Saw(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Counts a failure, with a FAILED line, when ok is false.
void Check(bool ok, const char* what);

// How long a thread of a case may take to end once it is told to, one run of a case that runs
// many times (about a second each), a case of one run (a second or so) and one that runs many
// (ten seconds): only a hang reaches them, and then the case fails with what it said so far.
constexpr unsigned long ThreadTimeoutMs = 10000;
constexpr unsigned long RunTimeoutMs = 20000;
constexpr unsigned long CaseTimeoutMs = 30000;
constexpr unsigned long ManyRunsCaseTimeoutMs = 120000;

// The case's own folder, empty when it starts.
extern std::string folder;

bool CopyPlugin(const std::string& into);
Game3dMarker DrawableMarker();
GameCheckpoint RaceCheckpoint();

// One run of a case in a stand-in game process of its own.
struct ChildRun {
  unsigned long exitCode;
  std::string output;
};
// Runs `--case name folder\name-i index` for index 0..count-1, a few at a time, and returns
// what each printed and how it ended.
std::vector<ChildRun> RunChildren(const std::string& name, int count);
// The exit code of a run left out because an earlier one hung (ProcessStuck).
constexpr unsigned long RunNotStarted = 0xDEAD0002;
// An exit code that is neither a pass (0) nor a failed check (1) nor a hang: the process crashed.
inline bool Crashed(const ChildRun& run) {
  return run.exitCode != 0 && run.exitCode != 1 && run.exitCode != ProcessStuck && run.exitCode != RunNotStarted;
}

// The crowded-process cases (another copy, another patcher, an early unload, another build of
// the game, folder names in other scripts); each takes the index of its run.
extern const int BuildCaseCount;
extern const int FolderCaseCount;
void TwoCopies();
void TwoCopiesOnce(int index);
void PeerPatcher();
void PeerPatcherOnce(int index);
void EarlyUnload(int index);
void OtherBuilds(int index);
void FolderNames(int index);
