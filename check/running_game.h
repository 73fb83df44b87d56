// What a running game of the checked folder really loaded, read from the process itself: its
// modules, and where the first instruction of each of the two draw routines leads. Read only:
// the process is opened for limited queries and memory reads, nothing more; nothing is written
// to it, run in it or suspended.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct RunningModule {
  std::wstring path;
  uintptr_t base;
  uint32_t size;
  bool started;  // its DllMain has run for the process: a DLL loaded, not only mapped
};

enum class RoutineLeads {
  GamesOwn,        // its first instruction is no jump: the game's own drawing
  IntoModule,      // a jump into one of the process's modules
  OutsideModules,  // a jump into memory no module holds
  Unreadable,
};

struct RunningRoutine {
  RoutineLeads leads;
  size_t module;          // into modules, when it leads into one
  uintptr_t destination;  // where its jumps end
  bool intoCode;          // there is code of that module (an executable section), not its header or data
};

enum class RunningState {
  NoGame,      // no game of this folder runs
  Read,
  Denied,      // one runs, and may not be read (elevated, or another user's)
  Ended,       // it ended while it was read
};

struct RunningGame {
  RunningState state = RunningState::NoGame;
  DWORD processId = 0;
  std::wstring program;         // its executable's full path
  FILETIME started = {};
  int gamesOfFolder = 0;        // games of this folder that run; the one started last is read
  std::vector<std::wstring> otherGames;  // executables of games that run from other folders
  std::vector<RunningModule> modules;
  RunningRoutine marker = {RoutineLeads::Unreadable, 0, 0, false}, checkpoint = {RoutineLeads::Unreadable, 0, 0, false};
  bool supportedBuild = false;  // the 1.0 US build signature in its memory
};

// The game (gta_sa.exe, or the Steam build's gta-sa.exe) that runs from folder, if any.
RunningGame ReadRunningGame(const std::wstring& folder);
// One process read as above, through a handle opened for PROCESS_QUERY_LIMITED_INFORMATION |
// PROCESS_VM_READ.
RunningGame ReadGameProcess(HANDLE process);
// Where a routine's first instruction (code, its first six bytes at routine) jumps: jmp rel32,
// jmp rel8, jmp [abs32] (read through process), push imm32; ret. False for anything else.
bool JumpDestination(HANDLE process, uintptr_t routine, const uint8_t code[6], uintptr_t* destination);
// Where a routine's start leads, its jumps followed to where they end (a few hops at most, no
// loop): into a module (its code, or its header or data), outside every module, or the game's
// own code (no jump, or one that leads back into the module that holds the routine).
RunningRoutine ReadRoutine(HANDLE process, uintptr_t routine, const std::vector<RunningModule>& modules);
