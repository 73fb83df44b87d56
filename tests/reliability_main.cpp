// The reliability suite: install race, a fault at every device call, random and cut records,
// hostile settings files, a soak and an unload. Every case runs in a stand-in game process of
// its own, says what it tried and what it saw, and the suite ends with a summary table.
//
//   reliability_tests.exe                 runs every case
//   reliability_tests.exe --case NAME DIR one case, in this process, with DIR as its folder
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "standin/game_image.h"
#include "instruments/allocation_counter.h"
#include "standin/stand_in_game.h"
#include "instruments/null_device.h"
#include "instruments/process_counts.h"
#include "instruments/child_process.h"
#include "tests/hostile_settings.h"
#include "tests/observe_settings.h"
#include "tests/recording_device.h"
#include "tests/reliability.h"
#include "tests/test_files.h"

// ---------- what a case reports ----------

static int failures;

// The prefix, the message and the newline are separate writes into stdout's buffer, and the single
// flush after them sends the whole line on.
void Tried(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printf("tried: ");
  vprintf(format, args);
  printf("\n");
  va_end(args);
  // Flushed at once: a case that hangs is stopped, and what it said so far shows where.
  fflush(stdout);
}

void Saw(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printf("saw: ");
  vprintf(format, args);
  printf("\n");
  va_end(args);
  fflush(stdout);
}

// A failed check does not end the case: the code goes on, so a caller that cannot continue without
// the result has to return by itself. RunCase turns the count into exit code 1. main searches the
// output for FAILED, and for the exact line about no process hanging that ReportRuns prints, so
// this prefix and that text must change together.
void Check(bool ok, const char* what) {
  if (!ok) {
    ++failures;
    printf("FAILED: %s\n", what);
    fflush(stdout);
  }
}

// Set by main from the third argument before RunCase starts. In the process that runs the whole
// suite it stays empty, since that one works with caseFolder instead.
std::string folder;

// Missing parent folders are created too, which the near-MAX_PATH settings case and the scripts
// folder of the two-copies case need. A copy that is already there is overwritten.
bool CopyPlugin(const std::string& into) {
  std::filesystem::create_directories(into);
  return CopyFileA((BinaryFolder() + "\\Glowmarkers.asi").c_str(), (into + "\\Glowmarkers.asi").c_str(), FALSE) != 0;
}

// Gives back a handle once both the load and the wait for the patches have succeeded. A failed
// copy, a failed load and patches that do not appear in time all come back as nullptr, so callers
// test one value and stop.
static HMODULE StartPatchedPlugin() {
  if (!CopyPlugin(folder)) return nullptr;
  HMODULE plugin = LoadPluginFrom(folder.c_str());
  if (plugin == nullptr) return nullptr;
  ControlPluginClock(plugin);
  return WaitForPatches(InstallerTimeoutMs) ? plugin : nullptr;
}

// Used, and of type 1, which is one of the two types BadRecords expects the plug-in to draw.
// Callers set isUsed to 0 to turn it into a record that must reach the game's routine.
Game3dMarker DrawableMarker() {
  Game3dMarker m = {};
  m.isUsed = 1;
  m.type = 1;
  m.colour[0] = 200;
  m.colour[3] = 255;
  m.position = {1.0f, 2.0f, 3.0f};
  m.size = 4.0f;
  return m;
}

// Type 0 is the race checkpoint with an arrow; other cases change the type to 1 for no arrow, or
// to a value above 2 to have it forwarded. The direction has length 5 (9 + 16 = 25), so it is
// deliberately not a unit vector for the code that draws the arrow.
GameCheckpoint RaceCheckpoint() {
  GameCheckpoint c = {};
  c.isUsed = 1;
  c.type = 0;
  c.colour[1] = 200;
  c.colour[3] = 255;
  c.position = {1.0f, 2.0f, 3.0f};
  c.direction = {3.0f, 4.0f, 0.0f};
  c.size = 4.0f;
  return c;
}

// Six threads share one counter, and each claims the next index by incrementing it. With 50 runs
// and no hang the counter ends at 56, because every worker steps past the end once. A worker
// writes to the slot of its own index and the vector is not resized meanwhile, so the slots need
// no lock and the results come back in index order.
std::vector<ChildRun> RunChildren(const std::string& name, int count) {
  // Every slot starts as not started, so a run that no worker claims after a hang is still told
  // apart from one that passed or crashed.
  std::vector<ChildRun> runs(static_cast<size_t>(count), ChildRun{RunNotStarted, ""});
  volatile LONG next = 0, stuck = 0;
  auto worker = [&] {
    // Once one run hangs, the rest are not started: the case fails now, not after every run has hung.
    for (LONG i; !stuck && (i = InterlockedIncrement(&next) - 1) < count;) {
      // Each run gets its own folder, because runs go on side by side and each puts its own copy
      // of the plug-in there. Run 7 of two-copies works in two-copies-7 and is started as
      // two-copies:7.
      std::string dir = folder + "\\" + name + "-" + std::to_string(i);
      std::filesystem::create_directories(dir);
      ChildRun& run = runs[static_cast<size_t>(i)];
      // A case whose threads hold each other for good never ends by itself.
      run.output = RunProcess("\"" + ProgramPath() + "\" --case " + name + ":" + std::to_string(i) + " \"" + dir + "\"",
                              &run.exitCode, RunTimeoutMs);
      // The flag keeps workers from claiming further runs. Runs already going are not cut short,
      // so up to five more may still finish or hang after this one.
      if (run.exitCode == ProcessStuck) InterlockedExchange(&stuck, 1);
    }
  };
  // The worker holds references to the locals of this function, so all threads must be joined
  // before it returns.
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w) workers.emplace_back(worker);
  for (std::thread& w : workers) w.join();
  return runs;
}

namespace {

// ---------- install race ----------

volatile LONG raceStop;
// The render thread adds to these and the main thread reads them. raceCalls is raised before the
// other three, so while the thread runs their sum can lag behind it.
volatile LONG raceCalls, raceDrawn, raceForwarded, raceOther;

DWORD WINAPI RenderThread(LPVOID) {
  Game3dMarker marker = DrawableMarker();
  GameCheckpoint checkpoint = RaceCheckpoint();
  while (!raceStop) {
    uint32_t a = CallGameMarkerRoutine(&marker);
    uint32_t b = CallGameCheckpointRoutine(&checkpoint);
    InterlockedAdd(&raceCalls, 2);
    InterlockedAdd(&raceDrawn, (a == 1) + (b == 1));
    InterlockedAdd(&raceForwarded, (a == GameMarkerRoutineResult) + (b == GameCheckpointRoutineResult));
    InterlockedAdd(&raceOther, (a != 1 && a != GameMarkerRoutineResult) + (b != 1 && b != GameCheckpointRoutineResult));
  }
  return 0;
}

void InstallRace() {
  Tried("a render thread calls both routines with drawable records from before LoadLibrary until 1,000,000 calls and 200,000 drawn");
  *GameDevicePointer() = NullDevice();
  CopyPlugin(folder);
  HANDLE thread = CreateThread(nullptr, 0, RenderThread, nullptr, 0, nullptr);
  DWORD calling = GetTickCount();
  while (raceCalls < 1000 && GetTickCount() - calling < ThreadTimeoutMs) Sleep(0);
  // Without calls made before the load, the run would not show the patch going in under a routine
  // in use, and the later check for forwarded calls could fail for lack of any.
  Check(raceCalls >= 1000, "the render thread calls the routines before the plug-in loads");
  HMODULE plugin = LoadPluginFrom(folder.c_str());
  DWORD start = GetTickCount();
  while ((raceCalls < 1000000 || raceDrawn < 200000) && GetTickCount() - start < 120000) Sleep(5);
  raceStop = 1;
  // The totals are compared after this wait, because a thread in the middle of a pass may have
  // counted its two calls but not yet what became of them.
  Check(WaitForSingleObject(thread, ThreadTimeoutMs) == WAIT_OBJECT_0, "the render thread ends once told to");
  Saw("%ld calls: %ld forwarded to the game's routine, %ld drawn, %ld anything else; plug-in %s", raceCalls,
      raceForwarded, raceDrawn, raceOther, plugin ? "loaded" : "not loaded");
  Check(plugin != nullptr, "the plug-in loads");
  Check(raceCalls >= 1000000, "at least 1,000,000 calls");
  Check(raceOther == 0 && raceDrawn + raceForwarded == raceCalls, "every call drawn or forwarded");
  // A forwarded call comes from before the hook was in place and a drawn one from after it, so
  // both counts above zero show that the calling spanned the install.
  Check(raceForwarded > 0 && raceDrawn > 0, "calls on both sides of the patch");
  Check(nullDeviceStateBlocks == 0, "no state block left over");
}

// ---------- a fault at every device call ----------

void FaultAtEveryCall() {
  HMODULE plugin = StartPatchedPlugin();
  Check(plugin != nullptr, "the plug-in patches");
  if (plugin == nullptr) return;
  pluginTickCount = 1000;  // sweep ring visible: with the arrow, sixteen draws
  GameCheckpoint record = RaceCheckpoint();
  // The clean pass counts the device calls of one checkpoint, which gives the loop below its
  // range. The tick count stays fixed so that later passes make the same calls up to their fault.
  RecordingDevice* clean = NewRecordingDevice();
  *GameDevicePointer() = DeviceInterface(clean);
  Check(CallGameCheckpointRoutine(&record) == 1, "a clean pass draws");
  size_t total = clean->calls.size();
  size_t draws = Draws(*clean).size();
  Tried("an access violation inside each of the %u device calls of a %u-draw race checkpoint in turn",
        static_cast<unsigned>(total), static_cast<unsigned>(draws));
  int toGame = 0, restored = 0, captured = 0, created = 0, released = 0;
  // faultAtCall counts from 1, so k runs up to and including total. A new device for each pass
  // starts its counts and its call list afresh.
  for (size_t k = 1; k <= total; ++k) {
    RecordingDevice* device = NewRecordingDevice();
    device->faultAtCall = k;
    *GameDevicePointer() = DeviceInterface(device);
    uint32_t calls = gameCheckpointLog.calls;
    uint32_t result = CallGameCheckpointRoutine(&record);
    // A pass counts when the result is the game's, its routine ran exactly once more and it
    // received the address of this very record. A hook that returned the right value without
    // forwarding would not pass.
    toGame += result == GameCheckpointRoutineResult && gameCheckpointLog.calls == calls + 1 &&
              gameCheckpointLog.lastRecord == reinterpret_cast<uint32_t>(&record);
    created += device->stateBlocksCreated;
    released += device->stateBlocksReleased;
    // The pass that faults at the very first device call is left out of the restore count; from
    // the second call on, a captured state is expected. With 40 calls, 40 passes must reach the
    // game and 39 must restore.
    if (k >= 2) {
      ++captured;
      // The last recorded call must not be a draw, so that a state block applied earlier, with
      // drawing going on after it, does not count as restored.
      restored += device->stateBlocksApplied >= 1 && device->calls.back().call != Call::DrawPrimitiveUP;
    }
    *GameDevicePointer() = nullptr;
    // The game's device pointer is cleared before the device is deleted, so it does not point at
    // freed memory between passes.
    DeleteRecordingDevice(device);
  }
  Saw("the game's routine drew the record %d of %u times; state blocks created %d, released %d; state applied back in %d of %d captured passes",
      toGame, static_cast<unsigned>(total), created, released, restored, captured);
  // This also guards the equalities below: with no recorded calls the loop would not run, and they
  // would hold as zero against zero.
  Check(draws == 16, "the clean pass makes sixteen draws");
  Check(toGame == static_cast<int>(total), "every fault ends in the game's routine with the same record");
  Check(created == released, "no state block leaks");
  Check(restored == captured, "the captured state is applied back");
}

// ---------- what a fault leaves behind ----------

struct X87State {
  uint16_t control, status, tags;
};

X87State ReadX87() {
  uint16_t environment[14];  // fnstenv's 28-byte protected-mode layout: control, status, tags first
  // fnstenv masks all x87 exceptions once it has stored the environment. Loading the same image
  // back with fldenv undoes that, so reading the state does not change it.
  __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  // Each 16-bit word sits in a 32-bit slot, so the status word at byte 4 is element 2 and the tag
  // word at byte 8 is element 4.
  return X87State{environment[0], environment[2], environment[4]};
}

// Loads the control word alone; the register stack and its tags stay as they are, so it cannot
// hide values a fault left behind.
void SetX87Control(uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

struct FaultLeftoverCase {
  const char* what;
  bool pushX87;
  int faultingApplies;
};

void FaultLeftovers() {
  HMODULE plugin = StartPatchedPlugin();
  Check(plugin != nullptr, "the plug-in patches");
  if (plugin == nullptr) return;
  pluginTickCount = 1000;
  const FaultLeftoverCase cases[] = {
      {"a draw that faults with two x87 values pushed", true, 0},
      {"a draw that faults, then the state block's Apply faults on the fault path", false, 1},
      {"both: x87 values pushed, and Apply faulting with x87 values pushed again", true, 1},
  };
  const uint16_t gameControl = 0x027F;  // 53-bit precision, as many games set it; not the default
  for (const FaultLeftoverCase& c : cases) {
    Tried("%s, through the patched checkpoint routine with x87 control word %04X", c.what, gameControl);
    RecordingDevice* device = NewRecordingDevice();
    device->faultAtCall = 30;  // a draw of the wall
    device->pushX87BeforeFault = c.pushX87;
    device->faultingApplies = c.faultingApplies;
    *GameDevicePointer() = DeviceInterface(device);
    GameCheckpoint record = RaceCheckpoint();
    uint32_t calls = gameCheckpointLog.calls;
    // Kept so that the test's own control word can be put back after the call.
    X87State before = ReadX87();
    SetX87Control(gameControl);
    uint32_t result = CallGameCheckpointRoutine(&record);
    // Read straight after the call, before any printing, because other code that uses the x87 unit
    // could change what the fault path left.
    X87State after = ReadX87();
    SetX87Control(before.control);
    // The stack top is in bits 11 to 13 of the status word. Two values left on an empty stack move
    // it from 0 to 6, as in status 3000, where 3000 shifted right by 11 is 6.
    int top = (after.status >> 11) & 7;
    Saw("result %08X, game's routine %u more call; x87 control %04X, stack top %d, tags %04X; state blocks created %d, applied %d, released %d",
        result, gameCheckpointLog.calls - calls, after.control, top, after.tags, device->stateBlocksCreated,
        device->stateBlocksApplied, device->stateBlocksReleased);
    Check(result == GameCheckpointRoutineResult && gameCheckpointLog.calls == calls + 1, "the game's routine draws the record");
    // The tag word has two bits for each of the eight registers, and both set means empty, so FFFF
    // is an empty stack. Two ordinary nonzero values left behind would give 0FFF. Leftovers like
    // these would take stack room from the game's own x87 code.
    Check(top == 0 && after.tags == 0xFFFF, "the x87 register stack is empty");
    Check(after.control == gameControl, "the x87 control word is the game's");
    Check(device->stateBlocksApplied >= 1 && device->stateBlocksReleased == device->stateBlocksCreated,
          "the state block is applied and released");
    *GameDevicePointer() = nullptr;
    DeleteRecordingDevice(device);
  }
}

// ---------- random and cut records ----------

uint32_t rngState = 0x9E3779B9;
// A xorshift generator with a fixed start, so every run draws the same records and a mismatch can
// be repeated. The state must not be 0, since 0 would stay 0. One more call anywhere changes all
// the records after it.
uint32_t Next() {
  rngState ^= rngState << 13;
  rngState ^= rngState >> 17;
  rngState ^= rngState << 5;
  return rngState;
}

float OddFloat() {
  static const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e30f, -1e30f,
                              0.0f, -0.0f, 0.05f, 1e-30f, 3.0f, 4.0f};
  uint32_t pick = Next();
  if (pick % 4 == 0) {
    uint32_t bits = Next();
    float f;
    // The bits are copied, not converted: the pattern 7FC00000 becomes a NaN, where a conversion
    // would give a plain number of about 2.14e9.
    memcpy(&f, &bits, 4);
    return f;
  }
  return odd[pick % (sizeof odd / sizeof odd[0])];
}

void BadRecords() {
  const int count = 100000;
  Tried("%d random marker and checkpoint records: random bytes, NaN, infinities, denormals and huge values in sizes, positions and directions, one in ten cut by a no-access page",
        count);
  HMODULE plugin = StartPatchedPlugin();
  Check(plugin != nullptr, "the plug-in patches");
  if (plugin == nullptr) return;
  *GameDevicePointer() = NullDevice();
  // Two neighbouring pages, the second made unreadable below. Records are laid against the border,
  // so a read past the end of one faults at once.
  uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  DWORD old;
  VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old);
  int drawn = 0, forwarded = 0, cut = 0, mismatches = 0;
  for (int i = 0; i < count; ++i) {
    bool checkpoint = Next() & 1;
    size_t size = checkpoint ? sizeof(GameCheckpoint) : sizeof(Game3dMarker);
    // A cut record ends before the end of its size field, so a field that drawing needs is cut off.
    size_t sizeEnd = checkpoint ? offsetof(GameCheckpoint, size) + 4 : offsetof(Game3dMarker, size) + 4;
    bool isCut = Next() % 10 == 0;
    // A cut record keeps at least 1 byte and at most all but the last byte of its size field, as
    // the remainder runs from 0 to sizeEnd - 2.
    size_t readable = isCut ? 1 + Next() % (sizeEnd - 1) : size;
    // The last readable byte is the last of the first page: with 20 readable bytes the record
    // starts at offset 4076 and its byte 20 would lie at 4096, on the no-access page. Whole
    // records end there too.
    uint8_t* at = pages + 4096 - readable;
    // One buffer serves both kinds of record, so the marker type must be at least as large as the
    // checkpoint type.
    uint8_t bytes[sizeof(Game3dMarker)];
    for (size_t b = 0; b < size; ++b) bytes[b] = static_cast<uint8_t>(Next());
    bool takenShape = Next() % 2 == 0;  // half of them look like live markers
    if (checkpoint) {
      GameCheckpoint r;
      memcpy(&r, bytes, sizeof r);
      if (takenShape) {
        r.isUsed = 1;
        r.type = static_cast<uint16_t>(Next() % 3);
      }
      // Values in braces are evaluated from left to right, which keeps the sequence of random
      // numbers, and so the records, the same in every build.
      r.position = {OddFloat(), OddFloat(), OddFloat()};
      r.direction = {OddFloat(), OddFloat(), OddFloat()};
      r.size = OddFloat();
      memcpy(bytes, &r, sizeof r);
    } else {
      Game3dMarker r;
      memcpy(&r, bytes, sizeof r);
      if (takenShape) {
        r.isUsed = 1;
        r.type = static_cast<uint16_t>(1 + Next() % 2);
      }
      r.position = {OddFloat(), OddFloat(), OddFloat()};
      r.standardSize = OddFloat();
      r.size = OddFloat();
      memcpy(bytes, &r, sizeof r);
    }
    // Only the readable part is written, since one byte more would fault in the test itself.
    memcpy(at, bytes, readable);
    bool taken;
    if (checkpoint) {
      const GameCheckpoint* r = reinterpret_cast<const GameCheckpoint*>(bytes);
      // The expected answer comes from the finished record and not from takenShape, because random
      // bytes can happen to form a record the hook takes. It is worked out on the local copy,
      // which is whole even when the one in the page is cut. If the hook's accepted types change,
      // this and the marker's test below must follow.
      taken = r->isUsed != 0 && r->type <= 2;
    } else {
      const Game3dMarker* r = reinterpret_cast<const Game3dMarker*>(bytes);
      taken = r->isUsed != 0 && (r->type == 1 || r->type == 2);
    }
    taken = taken && !isCut;  // a cut record faults before it is drawn
    GameRoutineLog& log = checkpoint ? gameCheckpointLog : gameMarkerLog;
    uint32_t calls = log.calls, draws = nullDeviceDraws;
    uint32_t result = checkpoint ? CallGameCheckpointRoutine(at) : CallGameMarkerRoutine(at);
    if (taken) {
      // At least ten and not exactly ten, because a checkpoint with an arrow takes more draws.
      bool ok = result == 1 && log.calls == calls && nullDeviceDraws - draws >= 10;
      drawn += ok;
      mismatches += !ok;
    } else {
      bool ok = result == (checkpoint ? GameCheckpointRoutineResult : GameMarkerRoutineResult) &&
                log.calls == calls + 1 && log.lastRecord == reinterpret_cast<uint32_t>(at);
      forwarded += ok;
      cut += ok && isCut;
      mismatches += !ok;
    }
  }
  Saw("%d drawn (each with its draws), %d forwarded to the game's routine with the same record (%d of them cut), %d mismatches, %d state blocks left over",
      drawn, forwarded, cut, mismatches, static_cast<int>(nullDeviceStateBlocks));
  Check(mismatches == 0, "a record the hooks take draws; any other reaches the game's routine");
  Check(drawn > 0 && cut > 0, "both kinds were exercised");
  Check(nullDeviceStateBlocks == 0, "no state block left over");
}

// ---------- hostile settings files ----------

// The oracle: the platform's own profile reader on the same file, then the 0..255 clamp.
int32_t Clamp255(int32_t v) { return v > 255 ? 255 : v < 0 ? 0 : v; }
// The path has to be a full one, as Windows looks for a bare file name in its own folder. The
// unsigned result is read as signed, so FFFFFFFF becomes -1 and clamps to 0 instead of 255.
int32_t Reader(const std::string& path, const char* key, int fallback) {
  return static_cast<int32_t>(GetPrivateProfileIntA("Glowmarkers", key, fallback, path.c_str()));
}

void HostileSettings(int index) {
  HostileSettingsCase c = HostileSettingsCases()[static_cast<size_t>(index)];
  Tried("settings file: %s (%u bytes)", c.name, static_cast<unsigned>(c.text.size()));
  std::string pluginFolder = folder;
  std::string loadFrom = folder;
  if (c.place == SettingsPlace::FileNearMaxPath) {
    while (pluginFolder.size() < 240) pluginFolder += "\\" + std::string(std::min<size_t>(30, 240 - pluginFolder.size()), 'p');
    // The last step adds a backslash and at least one letter, so it can overshoot by one. From 60
    // characters the lengths go 91, 122, 153, 184, 215, 241, and the cut brings that back to 240.
    // From 239 the cut would leave a backslash at the end, which the next line replaces with a
    // letter.
    pluginFolder = pluginFolder.substr(0, 240);
    if (pluginFolder.back() == '\\') pluginFolder.back() = 'q';
    // The settings file's plain path is 240 + 16 = 256 characters, which still fits MAX_PATH with
    // its terminator. With the four-character prefix it is 260, which leaves no room for one,
    // while the test itself goes on using the plain path.
    loadFrom = "\\\\?\\" + pluginFolder;
  }
  CopyPlugin(pluginFolder);
  std::string path = pluginFolder + "\\Glowmarkers.ini";
  if (c.place == SettingsPlace::Folder) {
    CreateDirectoryA(path.c_str(), nullptr);
  } else {
    WriteWholeFile(path, c.text);
    // Set after the text is written, because a read-only file could not be opened for writing.
    // main clears the attribute again before it deletes the folder.
    if (c.place == SettingsPlace::ReadOnlyFile) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  }

  *GameDevicePointer() = nullptr;
  ObservedSettings seen = ObserveSettings(loadFrom);
  // The reader looks at the file after the plug-in has run. A plug-in that rewrote it could make
  // both sides agree, and the comparison with the original text further down is what catches that.
  bool enabled = Reader(path, "Enabled", 1) != 0;
  bool arrow = Reader(path, "ShowRaceArrow", 1) != 0;
  bool override = Reader(path, "OverrideRedColor", 1) != 0;
  // Packed as RRGGBB: the defaults 139, 92 and 246 give 8B5CF6. Clamping comes before the shifts,
  // so that no value spills into its neighbour. With the override off, plain red is expected.
  uint32_t rgb = override ? static_cast<uint32_t>(Clamp255(Reader(path, "ColorR", 139)) << 16 |
                                                  Clamp255(Reader(path, "ColorG", 92)) << 8 |
                                                  Clamp255(Reader(path, "ColorB", 246)))
                          : 0xFF0000u;
  std::string after = c.place != SettingsPlace::Folder ? ReadWholeFile(path) : "";
  bool unchanged = c.place == SettingsPlace::Folder ? (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 : after == c.text;
  Saw("loaded %s, patched %s, arrow %s, body colour %06X; the reader says Enabled %d, arrow %d, colour %06X; file %s",
      seen.loaded ? "yes" : "no", seen.patched ? "yes" : "no", seen.arrow ? "yes" : "no", seen.bodyRgb, enabled, arrow,
      rgb, unchanged ? "unchanged" : "CHANGED");
  Check(seen.loaded, "the plug-in loads");
  Check(seen.patched == enabled, "patched exactly when enabled");
  // A disabled plug-in patches nothing, so there is no drawing of its own to compare.
  if (enabled) {
    Check(seen.arrow == arrow, "the arrow follows ShowRaceArrow");
    Check(seen.bodyRgb == rgb, "the colour follows the reader's values, clamped");
  }
  Check(unchanged, "the existing file is never modified");
}

// ---------- soak ----------

void Soak() {
  const int markers = 1000000;
  const size_t bound = 64 * 1024;
  Tried("%d markers through the hooks on a device that does nothing; bound: no new handle, committed private memory within %u KiB, no allocation by the plug-in",
        markers, static_cast<unsigned>(bound / 1024));
  HMODULE plugin = StartPatchedPlugin();
  Check(plugin != nullptr, "the plug-in patches");
  if (plugin == nullptr) return;
  *GameDevicePointer() = NullDevice();
  Game3dMarker marker = DrawableMarker();
  GameCheckpoint checkpoint = RaceCheckpoint();
  // Anything set up on first use happens here, before the allocation counter and the baselines
  // below, so that it is not taken for growth per marker.
  for (int i = 0; i < 1000; ++i) CallGameCheckpointRoutine(&checkpoint);  // warm up
  int counted = CountPluginAllocations(plugin);
  // Zero allocations means something only if the counter is really in place on the imports.
  Check(counted >= 3, "the plug-in's allocation imports are counted");
  pluginAllocations = 0;
  // The installer has ended (it closes handles and its thread goes as it ends): from here on
  // only the markers can change what the process holds.
  long handlesBefore = ProcessHandleCount();
  size_t bytesBefore = CommittedPrivateBytes();
  int drawn = 0;
  // Each pass draws one marker and one checkpoint, hence the step of 2 and an even total. The
  // clock moves on with the loop, so the animation is drawn at many different moments.
  for (int i = 0; i < markers; i += 2) {
    pluginTickCount = static_cast<uint32_t>(i);
    drawn += CallGameMarkerRoutine(&marker) == 1;
    drawn += CallGameCheckpointRoutine(&checkpoint) == 1;
  }
  long handlesAfter = ProcessHandleCount();
  size_t bytesAfter = CommittedPrivateBytes();
  // Subtracted as signed numbers: if memory shrank by 4096 bytes, a 32-bit unsigned difference
  // would be 4294963200 and break the bound.
  long long grown = static_cast<long long>(bytesAfter) - static_cast<long long>(bytesBefore);
  Saw("%d drawn; handles %ld -> %ld; committed private bytes %u -> %u (%+lld); plug-in allocations %u; state blocks left %d",
      drawn, handlesBefore, handlesAfter, static_cast<unsigned>(bytesBefore),
      static_cast<unsigned>(bytesAfter), grown, static_cast<unsigned>(pluginAllocations), static_cast<int>(nullDeviceStateBlocks));
  Check(drawn == markers, "every marker drawn");
  Check(pluginAllocations == 0, "the plug-in allocates nothing per marker");
  // A count that failed the same way before and after would otherwise pass as no handle gained.
  Check(handlesBefore > 0, "the process's handles are counted");
  Check(handlesAfter == handlesBefore, "no handle gained");
  Check(grown <= static_cast<long long>(bound), "private bytes within the bound");
  Check(nullDeviceStateBlocks == 0, "no state block left over");
}

// ---------- unload ----------

void Unload() {
  Tried("FreeLibrary twice on the patched plug-in, then both routines with drawn and forwarded records");
  HMODULE plugin = StartPatchedPlugin();
  Check(plugin != nullptr, "the plug-in patches");
  if (plugin == nullptr) return;
  *GameDevicePointer() = NullDevice();
  BOOL first = FreeLibrary(plugin);
  // The load took one reference, so the first call would already unmap a module that is not
  // pinned; the second shows that a surplus release does not do it either.
  BOOL second = FreeLibrary(plugin);
  Game3dMarker marker = DrawableMarker();
  GameCheckpoint checkpoint = RaceCheckpoint();
  // Had the code been unmapped, the patched routine would jump into nothing here and the process
  // would crash, which main reports from its exit code.
  uint32_t drawnMarker = CallGameMarkerRoutine(&marker);
  uint32_t drawnCheckpoint = CallGameCheckpointRoutine(&checkpoint);
  marker.isUsed = 0;
  checkpoint.type = 9;
  uint32_t forwardedMarker = CallGameMarkerRoutine(&marker);
  uint32_t forwardedCheckpoint = CallGameCheckpointRoutine(&checkpoint);
  Saw("FreeLibrary returned %d, %d; module %s; drawn results %u, %u; forwarded results %08X, %08X", first, second,
      GetModuleHandleA("Glowmarkers.asi") ? "still mapped" : "gone", drawnMarker, drawnCheckpoint, forwardedMarker,
      forwardedCheckpoint);
  Check(GetModuleHandleA("Glowmarkers.asi") != nullptr, "the patched plug-in stays mapped");
  Check(drawnMarker == 1 && drawnCheckpoint == 1, "markers are still drawn");
  Check(forwardedMarker == GameMarkerRoutineResult && forwardedCheckpoint == GameCheckpointRoutineResult,
        "other records still reach the game");
}

// ---------- the suite ----------

int RunCase(const std::string& fullName) {
  // Comes before every case, since they call the game's routines and load the plug-in into this
  // process.
  PrepareGame();
  // name:N is run N of a case that runs many times.
  size_t colon = fullName.find(':');
  std::string name = fullName.substr(0, colon);
  int index = colon == std::string::npos ? 0 : atoi(fullName.c_str() + colon + 1);
  // For two-copies and peer-patcher the suffix decides between the two roles: two-copies starts
  // the processes and two-copies:7 is one of them. Without it each child would start children of
  // its own. Other cases, such as early-unload:1, just take the number as their index.
  bool run = colon != std::string::npos;
  if (name == "install-race") InstallRace();
  else if (name == "two-copies") run ? TwoCopiesOnce(index) : TwoCopies();
  else if (name == "peer-patcher") run ? PeerPatcherOnce(index) : PeerPatcher();
  else if (name == "early-unload") EarlyUnload(index);
  else if (name == "other-build") OtherBuilds(index);
  else if (name == "folder-name") FolderNames(index);
  else if (name == "fault-leftovers") FaultLeftovers();
  else if (name == "fault-at-every-call") FaultAtEveryCall();
  else if (name == "bad-records") BadRecords();
  else if (name == "soak") Soak();
  else if (name == "unload") Unload();
  else if (name.rfind("settings-", 0) == 0) HostileSettings(atoi(name.c_str() + 9));
  else {
    printf("FAILED: no case %s\n", name.c_str());
    // Neither 0 nor 1, so an unknown name is not taken for a pass or a failed check.
    return 2;
  }
  fflush(stdout);
  return failures == 0 ? 0 : 1;
}

struct Row {
  std::string name;
  bool passed;
  double seconds;
};

}  // namespace

// The same program plays two parts: with --case, a name and a folder it runs that case in this
// process and exits with its result; otherwise it starts itself once per case and collects the
// results.
int main(int argc, char** argv) {
  KeepStandardHandlesToOneself();
  if (argc == 4 && strcmp(argv[1], "--case") == 0) {
    folder = argv[3];
    return RunCase(argv[2]);
  }

  std::vector<std::string> cases = {"install-race", "two-copies", "peer-patcher", "early-unload:0", "early-unload:1"};
  // The counts come from the tables of cases, so a new table entry joins the suite without a
  // change here.
  for (int i = 0; i < BuildCaseCount; ++i) cases.push_back("other-build:" + std::to_string(i));
  for (int i = 0; i < FolderCaseCount; ++i) cases.push_back("folder-name:" + std::to_string(i));
  for (const char* name : {"fault-at-every-call", "fault-leftovers", "bad-records"}) cases.push_back(name);
  for (size_t i = 0; i < HostileSettingsCases().size(); ++i) cases.push_back("settings-" + std::to_string(i));
  cases.push_back("soak");
  cases.push_back("unload");

  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string root = std::string(temp) + "glowmarkers-reliability";
  std::vector<Row> rows;
  // A fault that hangs one case hangs most: after two, the rest are not run, so that the suite
  // fails in a minute with the cases that show it, not after every case has hung.
  int hung = 0;
  const int MostHung = 2;
  for (const std::string& name : cases) {
    if (hung >= MostHung) {
      printf("== %s: not run, %d cases hung before it\n", name.c_str(), hung);
      // A case that was not run counts as failed, so the suite cannot pass with cases left out.
      rows.push_back(Row{name, false, 0.0});
      continue;
    }
    // A colon cannot stand in a Windows folder name, so early-unload:1 works in early-unload-1.
    std::string caseFolder = root + "\\" + name.substr(0, name.find(':')) + (name.find(':') == std::string::npos ? "" : "-" + name.substr(name.find(':') + 1));
    std::error_code ignored;
    // Cases rely on an empty folder: FolderNames counts its entries, and a settings file left from
    // an earlier run would replace the defaults it expects.
    std::filesystem::remove_all(caseFolder, ignored);
    std::filesystem::create_directories(caseFolder);
    DWORD start = GetTickCount();
    unsigned long exitCode = 0;
    // Fifty runs on six workers take nine rounds of about a second. Both limits are longer than
    // RunTimeoutMs, so a case can stop a hung run and report it before it is stopped itself.
    const unsigned long limitMs = name == "two-copies" || name == "peer-patcher" ? ManyRunsCaseTimeoutMs : CaseTimeoutMs;
    std::string output =
        RunProcess("\"" + ProgramPath() + "\" --case " + name + " \"" + caseFolder + "\"", &exitCode, limitMs);
    double seconds = (GetTickCount() - start) / 1000.0;
    printf("== %s (%.1f s)\n%s", name.c_str(), seconds, output.c_str());
    // A case of many runs in which one hung counts as hung too.
    if (exitCode != ProcessStuck && output.find("FAILED: no process hangs") != std::string::npos) ++hung;
    if (exitCode == ProcessStuck) {
      ++hung;
      printf("FAILED: the case did not end within %lu s and was stopped; its last lines above show where it stood\n",
             limitMs / 1000);
    }
    else if (exitCode != 0 && output.find("FAILED") == std::string::npos)
      printf("FAILED: the case's process ended with 0x%08lX\n", exitCode);
    fflush(stdout);
    rows.push_back(Row{name, exitCode == 0, seconds});
    // The folder of a case that passed is removed; one that failed keeps its files until the next
    // run of the suite, for a look at what it left.
    if (exitCode == 0) {
      // A read-only file stays behind otherwise.
      for (auto& entry : std::filesystem::recursive_directory_iterator(caseFolder, ignored))
        SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
      std::filesystem::remove_all(caseFolder, ignored);
    }
  }

  int passed = 0, failed = 0;
  printf("\n%-28s %-8s %8s\n", "case", "result", "seconds");
  for (const Row& row : rows) {
    printf("%-28s %-8s %8.1f\n", row.name.c_str(), row.passed ? "pass" : "FAIL", row.seconds);
    (row.passed ? passed : failed)++;
  }
  printf("\n%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
