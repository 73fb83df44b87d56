// The stand-in game: a process whose image owns the game's addresses, with the two draw
// routines, the device pointer and the state words where the plug-in expects them, and the
// plug-in loaded as an .asi loader loads it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// What each stand-in routine returns, so a test can tell the game's result from the hook's 1.
constexpr uint32_t GameMarkerRoutineResult = 0x6D61726B;
constexpr uint32_t GameCheckpointRoutineResult = 0x63686B70;

// Written by the stand-in routines themselves each time they run.
struct GameRoutineLog {
  volatile uint32_t calls;
  volatile uint32_t lastRecord;  // ECX of the last call
};
extern GameRoutineLog gameMarkerLog;
extern GameRoutineLog gameCheckpointLog;

// The first bytes of each stand-in routine, as they are before any patch.
constexpr int GameRoutinePrologueSize = 6;
extern const uint8_t GameRoutinePrologue[GameRoutinePrologueSize];

// Places both routines (read-only executable code, as in the game), clears the device
// pointer and the state words, and writes the 1.0 US build word, so the plug-in takes this
// process for the game it was made for. Exits with a message when the image does not own the
// addresses.
void PrepareGame();
// Makes this stand-in game another build: the build word is cleared again.
void RemoveBuildSignature();

// Writes a stand-in routine at address (inside the game's range), as PrepareGame does for the
// game's two; tests use it for routines of their own.
void PlaceGameRoutine(uintptr_t address, GameRoutineLog* log, uint32_t result);

// Calls a game routine the way the game does: record in ECX.
uint32_t CallGameRoutine(uintptr_t routine, const void* record);
uint32_t CallGameMarkerRoutine(const void* record);
uint32_t CallGameCheckpointRoutine(const void* record);

bool IsRoutinePatched(uintptr_t routine);

// This program's full path and its folder, in wide characters: a folder in any language.
std::wstring OwnProgramPath();
std::wstring OwnFolder();

// Loads folder\Glowmarkers.asi by its full wide path, as an .asi loader does; the narrow form
// takes a folder in the ANSI code page. The thread the plug-in starts while it loads, its
// installer, is kept open, so that callers can wait for its end rather than for a time.
HMODULE LoadPluginFrom(const char* folder);
HMODULE LoadPluginFromWide(const wchar_t* folder);
// Loads the copies in several folders one right after the other, as a loader loads the
// plug-ins it finds, and keeps their installers. The threads the copies start begin only once
// all are loaded; before that, beforeTheirThreads (when given) sees each copy. Returns how many
// loaded; modules[i] is null for a copy that did not.
int LoadPluginsTogether(const wchar_t* const* folders, int count, HMODULE* modules,
                        void (*beforeTheirThreads)(HMODULE module, void* context), void* context);

// Waits until the installer of every plug-in loaded so far has ended: from then on nothing
// more changes in the routines, and the installer holds no handle, memory or thread any
// more. False when one still runs after timeoutMs (it is stuck).
bool WaitForInstallers(DWORD timeoutMs);
// The longest an installer may take: it sleeps 150 ms, waits up to 10 s for another copy's
// turn and patches in milliseconds. Only a stuck installer reaches it.
constexpr DWORD InstallerTimeoutMs = 30000;
// Waits for the installers, then tells whether both routines are patched.
bool WaitForPatches(DWORD timeoutMs);
// How many installer threads the loads so far have started (what WaitForInstallers waits for).
int InstallerCount();

// Calls visit for every import of a module by name, with the slot the loader filled, until it
// returns false; returns how many it visited.
int ForEachImport(HMODULE module, bool (*visit)(const char* dllName, const char* functionName, void** slot, void* context),
                  void* context);

// Points one import of a module at a replacement; returns the previous target or null when
// the module does not import that function.
void* RedirectImport(HMODULE module, const char* dllName, const char* functionName, void* replacement);

// The plug-in's clock: after ControlPluginClock its GetTickCount returns pluginTickCount.
extern volatile uint32_t pluginTickCount;
bool ControlPluginClock(HMODULE plugin);
