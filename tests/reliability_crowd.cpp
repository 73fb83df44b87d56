// The reliability cases of a crowded game process: a second copy of the plug-in, another
// patcher writing its jump at the same moment, a loader that unloads the DLL at once, other
// builds of the game, and folders named in letters the ANSI code page cannot spell.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "standin/stand_in_game.h"
#include "plugin/settings.h"
#include "instruments/null_device.h"
#include "instruments/child_process.h"
#include "tests/held_installers.h"
#include "tests/observe_settings.h"
#include "tests/reliability.h"
#include "tests/test_files.h"

namespace {

const uint8_t JmpRel32 = 0xE9;

// Where the bytes of a JMP rel32 standing at address `at` land, or 0 when they hold none.
uintptr_t JumpDestinationAt(const uint8_t* bytes, uintptr_t at) {
  if (bytes[0] != JmpRel32) return 0;
  uint32_t rel;
  memcpy(&rel, bytes + 1, 4);
  return at + 5 + rel;
}

uintptr_t JumpDestination(const uint8_t* at) { return JumpDestinationAt(at, reinterpret_cast<uintptr_t>(at)); }

// The bytes of a JMP rel32 that stands at address `at` and lands on destination.
void EncodeJumpAt(uint8_t* out, uintptr_t at, uintptr_t destination) {
  uint32_t rel = static_cast<uint32_t>(destination - at - 5);
  out[0] = JmpRel32;
  memcpy(out + 1, &rel, 4);
}

void EncodeJump(uint8_t* at, uintptr_t destination) { EncodeJumpAt(at, reinterpret_cast<uintptr_t>(at), destination); }


HMODULE ModuleAt(uintptr_t address) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(address), &module);
  return module;
}

// The plug-in's trampolines: each starts an executable, read-only private allocation.
std::vector<const uint8_t*> Trampolines() {
  std::vector<const uint8_t*> found;
  MEMORY_BASIC_INFORMATION info;
  for (uint8_t* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
       at = static_cast<uint8_t*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE && info.Protect == PAGE_EXECUTE_READ &&
        info.AllocationBase == info.BaseAddress)
      found.push_back(static_cast<const uint8_t*>(info.BaseAddress));
    if (reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize < reinterpret_cast<uintptr_t>(at)) break;
  }
  return found;
}

bool ReplaysPrologue(const uint8_t* trampoline, uintptr_t routine) {
  return memcmp(trampoline, GameRoutinePrologue, GameRoutinePrologueSize) == 0 &&
         JumpDestination(trampoline + GameRoutinePrologueSize) == routine + GameRoutinePrologueSize;
}

int CountTrampolines(bool (*matches)(const uint8_t*, uintptr_t), uintptr_t value) {
  int n = 0;
  for (const uint8_t* t : Trampolines()) n += matches(t, value);
  return n;
}

bool JumpsTo(const uint8_t* trampoline, uintptr_t destination) { return JumpDestination(trampoline) == destination; }

// routine -> one copy's hook; that copy's trampoline -> the other copy's hook; the other copy's
// trampoline -> the game's six bytes and back. Exactly one trampoline of each kind.
bool ChainedThroughBothCopies(uintptr_t routine, HMODULE a, HMODULE b) {
  uintptr_t front = JumpDestination(reinterpret_cast<const uint8_t*>(routine));
  HMODULE frontModule = ModuleAt(front);
  if (front == 0 || (frontModule != a && frontModule != b)) return false;
  HMODULE backModule = frontModule == a ? b : a;
  // Both copies are the same file, so their hooks lie at the same offset.
  uintptr_t back = reinterpret_cast<uintptr_t>(backModule) + (front - reinterpret_cast<uintptr_t>(frontModule));
  return CountTrampolines(JumpsTo, back) == 1 && CountTrampolines(ReplaysPrologue, routine) == 1;
}

// A drawable record is drawn once; a record neither copy takes reaches the game's routine once,
// with the same ECX.
bool DrawnOnceAndForwardedOnce(bool checkpointRoutine) {
  Game3dMarker marker = DrawableMarker();
  GameCheckpoint checkpoint = RaceCheckpoint();
  checkpoint.type = 1;  // no arrow: ten draws, like the marker
  GameRoutineLog& log = checkpointRoutine ? gameCheckpointLog : gameMarkerLog;
  uint32_t gameResult = checkpointRoutine ? GameCheckpointRoutineResult : GameMarkerRoutineResult;
  auto call = [&] { return checkpointRoutine ? CallGameCheckpointRoutine(&checkpoint) : CallGameMarkerRoutine(&marker); };
  const void* record = checkpointRoutine ? static_cast<const void*>(&checkpoint) : &marker;

  uint32_t calls = log.calls, draws = nullDeviceDraws;
  bool drawn = call() == 1 && nullDeviceDraws - draws == 10 && log.calls == calls;
  marker.isUsed = 0;
  checkpoint.type = 7;
  calls = log.calls;
  draws = nullDeviceDraws;
  bool forwarded = call() == gameResult && log.calls == calls + 1 && nullDeviceDraws == draws &&
                   log.lastRecord == reinterpret_cast<uint32_t>(record);
  return drawn && forwarded;
}

// Summary of many runs of a case: how many crashed, failed a check, passed.
void ReportRuns(const std::vector<ChildRun>& runs, const char* passedMeans) {
  int crashed = 0, failed = 0, passed = 0, stuck = 0, notStarted = 0;
  for (const ChildRun& run : runs) {
    crashed += Crashed(run);
    failed += run.exitCode == 1;
    passed += run.exitCode == 0;
    stuck += run.exitCode == ProcessStuck;
    notStarted += run.exitCode == RunNotStarted;
    if (run.exitCode != 0 && run.exitCode != RunNotStarted)
      printf("  a run that did not pass (exit code 0x%08lX):\n%s", run.exitCode, run.output.c_str());
  }
  Saw("%d processes: %d crashed, %d failed a check, %d hung and were stopped after %lu s (%d more not started), %d %s",
      static_cast<int>(runs.size()), crashed, failed, stuck, RunTimeoutMs / 1000, notStarted, passed, passedMeans);
  Check(crashed == 0, "no process crashes");
  Check(stuck == 0, "no process hangs");
  Check(passed == static_cast<int>(runs.size()), "every process passes");
}

}  // namespace

// ---------- two copies ----------

static const int TwoCopiesRuns = 50;

void TwoCopies() {
  Tried("%d fresh processes, each loading Glowmarkers.asi from the game folder and another copy from its scripts folder, one right after the other, both by full path; both installers wake at one moment, and each step of one's thread hold waits for the other's",
        TwoCopiesRuns);
  ReportRuns(RunChildren("two-copies", TwoCopiesRuns),
             "with both routines chained copy -> copy -> game, a drawable record drawn once and any other forwarded once");
}

namespace {

// Each copy's installer sleeps before it patches, then holds every other thread while it
// patches. Here both sleeps end at one moment, and every thread hold of one installer waits
// until the other installer has come as far (or waits for its turn to patch): their holds meet
// step by step unless the installers take turns.
volatile LONG holdsBegun[2];
volatile LONG waitingForTurn[2];

int InstallerIndex() { return GetCurrentThreadId() == InstallerThreadId(0) ? 0 : 1; }

DWORD WINAPI InstallerWait(HANDLE object, DWORD timeoutMs) {
  int self = InstallerIndex();
  InterlockedExchange(&waitingForTurn[self], 1);
  DWORD result = WaitForSingleObject(object, timeoutMs);
  InterlockedExchange(&waitingForTurn[self], 0);
  return result;
}

DWORD WINAPI InstallerHold(HANDLE thread) {
  int self = InstallerIndex(), other = 1 - self;
  LONG step = InterlockedIncrement(&holdsBegun[self]);
  // Held by the other installer, this one would wait for good: the wait has an end.
  DWORD start = GetTickCount();
  while (holdsBegun[other] < step && !waitingForTurn[other] && GetTickCount() - start < 1000) Sleep(0);
  return SuspendThread(thread);
}

void WakeTogether(HMODULE copy, void*) {
  HoldInstallerSleep(copy, nullptr);
  RedirectImport(copy, "KERNEL32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&InstallerWait));
  RedirectImport(copy, "KERNEL32.dll", "SuspendThread", reinterpret_cast<void*>(&InstallerHold));
}

}  // namespace

void TwoCopiesOnce(int) {
  std::string scripts = folder + "\\scripts";
  Check(CopyPlugin(folder) && CopyPlugin(scripts), "both copies in place");
  *GameDevicePointer() = NullDevice();
  std::wstring folders[2] = {Widen(folder), Widen(scripts)};
  const wchar_t* paths[2] = {folders[0].c_str(), folders[1].c_str()};
  HMODULE copies[2] = {};
  LoadPluginsTogether(paths, 2, copies, WakeTogether, nullptr);
  HMODULE a = copies[0], b = copies[1];
  Check(a != nullptr && b != nullptr && a != b, "two copies loaded");
  if (a == nullptr || b == nullptr || a == b) return;
  // Both installers came to their sleep through the redirection, so they start from it together.
  Check(WaitUntilInstallersAsleep(2), "both installers wait at their sleep");
  ReleaseInstallers();
  ControlPluginClock(a);
  ControlPluginClock(b);
  pluginTickCount = 0;  // no sweep ring: ten draws
  // Both installers have ended: what stands in the routines now stays.
  bool ended = WaitForInstallers(InstallerTimeoutMs) && InstallerCount() == 2;
  Check(ended, "both installers end");
  bool chained = ChainedThroughBothCopies(Game3dMarkerRender, a, b) && ChainedThroughBothCopies(GameCheckpointRender, a, b);
  bool marker = DrawnOnceAndForwardedOnce(false), checkpoint = DrawnOnceAndForwardedOnce(true);
  Saw("chained through both copies: %s; marker routine drawn once and forwarded once: %s; checkpoint routine: %s",
      chained ? "yes" : "NO", marker ? "yes" : "NO", checkpoint ? "yes" : "NO");
  Check(chained, "both routines chain through both copies");
  Check(marker && checkpoint, "drawn once, forwarded once");
}

// ---------- another patcher at the same moment ----------

namespace {

// A patcher of the stand-in game's own, as another plug-in would be: its hook counts the calls
// and goes on through its trampoline. It reads the routine and writes its jump in one locked
// compare-exchange, retried until nothing changed in between, so it chains behind whatever jump
// it finds.
struct PeerPatch {
  uint8_t* code;  // [0, 16): the hook, [16, 32): the trampoline; writable for the whole run
  volatile LONG calls;
};

PeerPatch peers[2];

uint8_t* PeerHook(PeerPatch* peer) { return peer->code; }
uint8_t* PeerTrampoline(PeerPatch* peer) { return peer->code + 16; }

void PreparePeer(PeerPatch* peer) {
  peer->code = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  uint8_t* hook = PeerHook(peer);
  hook[0] = 0xF0; hook[1] = 0xFF; hook[2] = 0x05;  // lock inc dword [calls]
  uint32_t counter = reinterpret_cast<uint32_t>(&peer->calls);
  memcpy(hook + 3, &counter, 4);
  EncodeJump(hook + 7, reinterpret_cast<uintptr_t>(PeerTrampoline(peer)));
}

void PatchLikeAPeer(PeerPatch* peer, uintptr_t routine) {
  volatile uint64_t* unit = reinterpret_cast<volatile uint64_t*>(routine);
  DWORD old;
  VirtualProtect(reinterpret_cast<void*>(routine), 8, PAGE_EXECUTE_READWRITE, &old);
  for (;;) {
    uint64_t seen = *unit;
    uint8_t bytes[8];
    memcpy(bytes, &seen, 8);
    uint8_t* trampoline = PeerTrampoline(peer);
    if (bytes[0] == JmpRel32) {
      EncodeJump(trampoline, JumpDestinationAt(bytes, routine));
    } else {
      memcpy(trampoline, bytes, GameRoutinePrologueSize);
      EncodeJump(trampoline + GameRoutinePrologueSize, routine + GameRoutinePrologueSize);
    }
    FlushInstructionCache(GetCurrentProcess(), trampoline, 16);
    uint64_t wanted = seen;
    uint8_t* out = reinterpret_cast<uint8_t*>(&wanted);
    EncodeJumpAt(out, routine, reinterpret_cast<uintptr_t>(PeerHook(peer)));
    if (bytes[0] != JmpRel32) out[5] = 0x90;
    if (__sync_bool_compare_and_swap(unit, seen, wanted)) break;
  }
  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(routine), 8);
  VirtualProtect(reinterpret_cast<void*>(routine), 8, old, &old);
}

// The peer waits for the moment the plug-in's installer wakes, seen as its turn mutex
// appearing, then a little longer in each run, so that the runs fall across the whole install.
double peerDelayUs;

DWORD WINAPI PeerThread(LPVOID) {
  char name[64];
  snprintf(name, sizeof name, "Local\\Glowmarkers.Install.%lu", GetCurrentProcessId());
  HANDLE mutex;
  DWORD start = GetTickCount();
  while ((mutex = OpenMutexA(SYNCHRONIZE, FALSE, name)) == nullptr && GetTickCount() - start < 3000) {
  }
  if (mutex != nullptr) CloseHandle(mutex);
  LARGE_INTEGER frequency, from, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&from);
  LONGLONG wait = static_cast<LONGLONG>(peerDelayUs * 1e-6 * static_cast<double>(frequency.QuadPart));
  do QueryPerformanceCounter(&now);
  while (now.QuadPart - from.QuadPart < wait);
  PatchLikeAPeer(&peers[0], Game3dMarkerRender);
  PatchLikeAPeer(&peers[1], GameCheckpointRender);
  return 0;
}

// 1: the plug-in is in front of the peer, 2: behind it, 0: neither chain is whole.
int ChainOrder(uintptr_t routine, PeerPatch* peer, HMODULE plugin) {
  uintptr_t front = JumpDestination(reinterpret_cast<const uint8_t*>(routine));
  uintptr_t peerHook = reinterpret_cast<uintptr_t>(PeerHook(peer));
  const uint8_t* peerTrampoline = PeerTrampoline(peer);
  if (ModuleAt(front) == plugin)
    return CountTrampolines(JumpsTo, peerHook) == 1 && ReplaysPrologue(peerTrampoline, routine) ? 1 : 0;
  if (front == peerHook)
    return ModuleAt(JumpDestination(peerTrampoline)) == plugin && CountTrampolines(ReplaysPrologue, routine) == 1 ? 2 : 0;
  return 0;
}

const int PeerPatcherRuns = 40;

}  // namespace

void PeerPatcher() {
  Tried("%d fresh processes: another patcher's thread writes its jump to both routines 0 to %.1f ms after the plug-in's installer wakes (its turn mutex appears)",
        PeerPatcherRuns, 0.75 * (PeerPatcherRuns - 1));
  std::vector<ChildRun> runs = RunChildren("peer-patcher", PeerPatcherRuns);
  auto count = [](const std::string& text, const char* what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  int front = 0, behind = 0;
  for (const ChildRun& run : runs) {
    front += count(run.output, "plug-in in front");
    behind += count(run.output, "plug-in behind");
  }
  Saw("of %d routines patched by both, the plug-in's jump came first on %d, the other patcher's on %d",
      2 * PeerPatcherRuns, behind, front);
  ReportRuns(runs, "with both routines chained through both patchers, a drawable record drawn once and any other forwarded through both once");
}

void PeerPatcherOnce(int index) {
  Check(CopyPlugin(folder), "the plug-in in place");
  *GameDevicePointer() = NullDevice();
  PreparePeer(&peers[0]);
  PreparePeer(&peers[1]);
  // The peer thread exists before the plug-in loads, as a game's threads do.
  peerDelayUs = 750.0 * index;
  HANDLE thread = CreateThread(nullptr, 0, PeerThread, nullptr, 0, nullptr);
  HMODULE plugin = LoadPluginFrom(folder.c_str());
  Check(plugin != nullptr, "the plug-in loads");
  if (plugin == nullptr) return;
  ControlPluginClock(plugin);
  pluginTickCount = 0;
  Check(WaitForSingleObject(thread, ThreadTimeoutMs) == WAIT_OBJECT_0, "the peer thread ends (an installer left it held?)");
  Check(WaitForInstallers(InstallerTimeoutMs) && InstallerCount() == 1, "the installer ends");
  int marker = ChainOrder(Game3dMarkerRender, &peers[0], plugin);
  int checkpoint = ChainOrder(GameCheckpointRender, &peers[1], plugin);
  bool markerWorks = DrawnOnceAndForwardedOnce(false);
  bool checkpointWorks = DrawnOnceAndForwardedOnce(true);
  // A forwarded record passes the peer's hook once whichever is in front; a drawn one passes it
  // only when the peer is in front.
  bool peersCalled = peers[0].calls == (marker == 2 ? 2 : 1) && peers[1].calls == (checkpoint == 2 ? 2 : 1);
  Saw("peer %.1f ms after the installer woke: marker routine: plug-in %s, checkpoint routine: plug-in %s; drawn once and forwarded once: %s, %s; peer hooks called %ld, %ld",
      peerDelayUs / 1000, marker == 1 ? "in front" : marker == 2 ? "behind" : "CHAIN BROKEN",
      checkpoint == 1 ? "in front" : checkpoint == 2 ? "behind" : "CHAIN BROKEN", markerWorks ? "yes" : "NO",
      checkpointWorks ? "yes" : "NO", peers[0].calls, peers[1].calls);
  Check(marker != 0 && checkpoint != 0, "each routine chains through both patchers");
  Check(markerWorks && checkpointWorks, "drawn once, forwarded once");
  Check(peersCalled, "the other patcher's hooks see what reaches them");
}

// ---------- unloaded before the installer woke ----------

void EarlyUnload(int index) {
  bool enabled = index == 0;
  Tried("LoadLibrary and FreeLibrary at once, before the installer wakes, with the plug-in %s", enabled ? "enabled" : "disabled");
  CopyPlugin(folder);
  if (!enabled) WriteWholeFile(Widen(folder) + L"\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n");
  *GameDevicePointer() = NullDevice();
  HMODULE plugin = LoadPluginFrom(folder.c_str());
  BOOL freed = plugin != nullptr && FreeLibrary(plugin);
  // Once the installer has ended: patched (and so pinned) or unloaded.
  DWORD start = GetTickCount();
  bool ended = WaitForInstallers(InstallerTimeoutMs) && InstallerCount() == 1;
  DWORD waited = GetTickCount() - start;
  bool mapped = GetModuleHandleA("Glowmarkers.asi") != nullptr;
  bool patched = IsRoutinePatched(Game3dMarkerRender) && IsRoutinePatched(GameCheckpointRender);
  if (mapped) ControlPluginClock(plugin);
  pluginTickCount = 0;
  bool works = !patched || (DrawnOnceAndForwardedOnce(false) && DrawnOnceAndForwardedOnce(true));
  Game3dMarker forwarded = {};
  bool unpatchedForwards = patched || CallGameMarkerRoutine(&forwarded) == GameMarkerRoutineResult;
  Saw("FreeLibrary returned %d; the installer ended %lu ms later; the plug-in is %s and the routines %s; drawing %s",
      freed, waited, mapped ? "mapped" : "unloaded", patched ? "patched" : "untouched",
      patched ? (works ? "works" : "BROKEN") : (unpatchedForwards ? "is the game's" : "BROKEN"));
  Check(plugin != nullptr && freed, "loaded and freed");
  Check(ended, "the installer ends");
  Check(patched == mapped, "a working plug-in or an unloaded one");
  Check(works && unpatchedForwards, "every record drawn or reaching the game");
  if (enabled) Check(patched, "enabled, it still patches: the installer held the DLL");
  else Check(!mapped, "disabled, the DLL goes once its installer ends");
}

// ---------- other builds of the game ----------

namespace {

struct BuildCase {
  const char* name;
  uintptr_t address;  // 0: no signature at all
  uint8_t bytes[4];
  bool patches;
};

const BuildCase BuildCases[] = {
    {"another build: no signature", 0, {}, false},
    {"1.0 US, common executable: code starts 55 8B EC 53", GameCodeSection,
     {GameCodeStartCommon[0], GameCodeStartCommon[1], GameCodeStartCommon[2], GameCodeStartCommon[3]}, true},
    {"1.0 US, the executable whose code starts with a jump: E9 7B 19 16", GameCodeSection,
     {GameCodeStartJump[0], GameCodeStartJump[1], GameCodeStartJump[2], GameCodeStartJump[3]}, true},
    {"1.0 US, original executable: BF 94 at 0x82457C", GameOriginalMarkAddress,
     {GameOriginalMark[0], GameOriginalMark[1], GameOriginalMark[2], GameOriginalMark[3]}, true},
    {"another build: a near miss of the bytes at 0x82457C", GameOriginalMarkAddress,
     {static_cast<uint8_t>(GameOriginalMark[0] + 1), GameOriginalMark[1], GameOriginalMark[2], GameOriginalMark[3]}, false},
};
}  // namespace

extern const int BuildCaseCount = sizeof BuildCases / sizeof BuildCases[0];

namespace {

void WriteBytes(uintptr_t address, const uint8_t (&bytes)[4]) {
  DWORD old;
  VirtualProtect(reinterpret_cast<void*>(address), 4, PAGE_EXECUTE_READWRITE, &old);
  memcpy(reinterpret_cast<void*>(address), bytes, 4);
  VirtualProtect(reinterpret_cast<void*>(address), 4, old, &old);
}

}  // namespace

void OtherBuilds(int index) {
  const BuildCase& c = BuildCases[index];
  Tried("the plug-in in a stand-in game of this build: %s", c.name);
  RemoveBuildSignature();
  // The stand-in game's own first code bytes (an empty handler, never called here) stand in
  // for the game's.
  if (c.address != 0) WriteBytes(c.address, c.bytes);
  uint8_t markerBefore[8], checkpointBefore[8];
  memcpy(markerBefore, reinterpret_cast<const void*>(Game3dMarkerRender), 8);
  memcpy(checkpointBefore, reinterpret_cast<const void*>(GameCheckpointRender), 8);
  CopyPlugin(folder);
  HMODULE plugin = LoadPluginFrom(folder.c_str());
  bool patched = WaitForPatches(InstallerTimeoutMs);
  bool untouched = memcmp(markerBefore, reinterpret_cast<const void*>(Game3dMarkerRender), 8) == 0 &&
                   memcmp(checkpointBefore, reinterpret_cast<const void*>(GameCheckpointRender), 8) == 0;
  bool settingsWritten = GetFileAttributesA((folder + "\\Glowmarkers.ini").c_str()) != INVALID_FILE_ATTRIBUTES;
  Saw("loaded %s; routines %s; settings file %s", plugin ? "yes" : "no",
      patched ? "patched" : untouched ? "keep their bytes" : "CHANGED", settingsWritten ? "written" : "missing");
  Check(plugin != nullptr, "the plug-in loads");
  Check(settingsWritten, "the settings file is written in any build");
  if (c.patches) Check(patched, "this build is patched");
  else Check(!patched && untouched, "both routines keep their bytes");
}

// ---------- folder names ----------

namespace {

bool CopyPluginWide(const std::wstring& into) {
  CreateDirectoryW(into.c_str(), nullptr);
  return CopyFileW((OwnFolder() + L"\\Glowmarkers.asi").c_str(), (into + L"\\Glowmarkers.asi").c_str(), FALSE) != 0;
}

struct FolderCase {
  const char* name;
  const wchar_t* pluginFolder;   // where the DLL lies
  const wchar_t* sibling;        // a folder beside it whose ANSI spelling the DLL's may collapse to
  bool ownFile;                  // the player's own settings file beside the DLL
};

const FolderCase FolderCases[] = {
    {"a Cyrillic folder, no settings file yet", L"\u0418\u0433\u0440\u044B_GTA", nullptr, false},
    {"a Cyrillic folder with the player's own settings file", L"\u0418\u0433\u0440\u044B_GTA", nullptr, true},
    {"GTA_\u015Eehir beside GTA_Sehir, no settings file yet", L"GTA_\u015Eehir", L"GTA_Sehir", false},
    {"GTA_\u015Eehir beside GTA_Sehir, each with a settings file", L"GTA_\u015Eehir", L"GTA_Sehir", true},
};
}  // namespace

extern const int FolderCaseCount = sizeof FolderCases / sizeof FolderCases[0];

namespace {

// What stands in a folder other than the plug-in's own copy.
std::vector<std::wstring> FilesIn(const std::wstring& dir) {
  std::vector<std::wstring> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
    names.push_back(entry.path().filename().wstring());
  return names;
}

}  // namespace

void FolderNames(int index) {
  const FolderCase& c = FolderCases[index];
  Tried("the plug-in loaded by its wide path from %s (ANSI code page %u)", c.name, GetACP());
  std::wstring root = Widen(folder);
  std::wstring own = root + L"\\" + c.pluginFolder;
  Check(AnsiCannotSpell(own), "the code page cannot spell the folder (else this case shows nothing)");
  Check(CopyPluginWide(own), "the plug-in in place");
  const std::string playerFile = "[Glowmarkers]\r\nShowRaceArrow=0\r\nColorR=10\r\nColorG=20\r\nColorB=30\r\n";
  const std::string siblingFile = "[Glowmarkers]\r\nEnabled=0\r\n";
  std::wstring siblingPath;
  if (c.sibling != nullptr) {
    std::wstring sibling = root + L"\\" + c.sibling;
    CreateDirectoryW(sibling.c_str(), nullptr);
    siblingPath = sibling + L"\\Glowmarkers.ini";
    if (c.ownFile) WriteWholeFile(siblingPath, siblingFile);
  }
  if (c.ownFile) WriteWholeFile(own + L"\\Glowmarkers.ini", playerFile);

  *GameDevicePointer() = nullptr;
  ObservedSettings seen = ObserveSettingsWide(own);
  std::string ownText = ReadWholeFile(own + L"\\Glowmarkers.ini");
  std::vector<std::wstring> rootNames = FilesIn(root), ownNames = FilesIn(own);
  std::vector<std::wstring> siblingNames = c.sibling ? FilesIn(root + L"\\" + c.sibling) : std::vector<std::wstring>();
  bool ownFileRight = c.ownFile ? ownText == playerFile : ownText == DefaultSettingsFileText();
  bool siblingRight = c.sibling == nullptr ||
                      (c.ownFile ? ReadWholeFile(siblingPath) == siblingFile && siblingNames.size() == 1 : siblingNames.empty());
  bool nothingElse = rootNames.size() == (c.sibling ? 2u : 1u) && ownNames.size() == 2;
  Saw("patched %s, arrow %s, body colour %06X; settings file beside the DLL %s; sibling folder %s; %u entries beside the game folders, %u in the DLL's",
      seen.patched ? "yes" : "no", seen.arrow ? "yes" : "no", seen.bodyRgb,
      ownFileRight ? (c.ownFile ? "read and unchanged" : "written with the defaults") : "WRONG",
      c.sibling == nullptr ? "none" : siblingRight ? "untouched" : "TOUCHED", static_cast<unsigned>(rootNames.size()),
      static_cast<unsigned>(ownNames.size()));
  Check(seen.loaded && seen.patched, "the plug-in loads and patches");
  Check(ownFileRight, "the settings file is the DLL's own");
  Check(siblingRight && nothingElse, "nothing appears anywhere else");
  if (c.ownFile) Check(!seen.arrow && seen.bodyRgb == 0x0A141E, "the player's own settings are read");
  else Check(seen.arrow && seen.bodyRgb == 0x8B5CF6, "the default settings");
}
