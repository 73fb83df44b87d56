#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "standin/stand_in_game.h"
#include "plugin/detour.h"

namespace {

std::vector<uint8_t> Bytes(const uint8_t* data, size_t n) { return std::vector<uint8_t>(data, data + n); }

TEST(EncodeDetour, WorkedExample) {
  uint8_t patch[DetourPatchSize];
  uint8_t trampoline[TrampolineSize];
  EncodeDetour(0x007223D0, 0x6A001230, 0x02D40000, GameRoutinePrologue, patch, trampoline);
  EXPECT_EQ(Bytes(patch, 6), (std::vector<uint8_t>{0xE9, 0x5B, 0xEE, 0x8D, 0x69, 0x90}));
  EXPECT_EQ(Bytes(trampoline, 6), Bytes(GameRoutinePrologue, 6));
  EXPECT_EQ(Bytes(trampoline + 6, 5), (std::vector<uint8_t>{0xE9, 0xCB, 0x23, 0x9E, 0xFD}));
}

TEST(EncodeDetour, TargetAlreadyDetouredChainsToTheOtherHook) {
  // Another plug-in's jump at 0x007223D0 to 0x10000000, followed by its byte 5.
  const uint8_t original[DetourPatchSize] = {0xE9, 0x2B, 0xDC, 0x8D, 0x0F, 0x5A};
  uint8_t patch[DetourPatchSize];
  uint8_t trampoline[TrampolineSize];
  EncodeDetour(0x007223D0, 0x6A001230, 0x02D40000, original, patch, trampoline);
  EXPECT_EQ(Bytes(patch, 6), (std::vector<uint8_t>{0xE9, 0x5B, 0xEE, 0x8D, 0x69, 0x5A}));
  // 0x10000000 - 0x02D40000 - 5 = 0x0D2BFFFB
  EXPECT_EQ(Bytes(trampoline, 5), (std::vector<uint8_t>{0xE9, 0xFB, 0xFF, 0x2B, 0x0D}));
}

// Routines of these tests' own, inside the game's range, one per test: a patch is for good.
constexpr uintptr_t AlignedRoutine = 0x730000;
constexpr uintptr_t UnalignedRoutine = 0x730104;  // 4 mod 8: the plain-store path
constexpr uintptr_t NullHookRoutine = 0x730200;
constexpr uintptr_t ChainedRoutine = 0x730300;
constexpr uint32_t RoutineResult = 0x12345678;

GameRoutineLog routineLog;
void* hookTrampoline;
uint32_t hookCalls;
const void* hookRecord;

uint32_t __attribute__((thiscall)) TestHook(const void* record) {
  ++hookCalls;
  hookRecord = record;
  return CallGameRoutine(reinterpret_cast<uintptr_t>(hookTrampoline), record) + 1;
}

DWORD ProtectionOf(const void* address) {
  MEMORY_BASIC_INFORMATION info;
  VirtualQuery(address, &info, sizeof info);
  return info.Protect;
}

class InstallDetourAt : public testing::TestWithParam<uintptr_t> {};

TEST_P(InstallDetourAt, PatchesSixBytesAndKeepsTheRest) {
  uintptr_t target = GetParam();
  PlaceGameRoutine(target, &routineLog, RoutineResult);
  const uint8_t* code = reinterpret_cast<const uint8_t*>(target);
  std::vector<uint8_t> tailBefore = Bytes(code + 6, 26);
  DWORD protectionBefore = ProtectionOf(code);

  hookTrampoline = nullptr;
  ASSERT_TRUE(InstallDetour(target, reinterpret_cast<const void*>(&TestHook), &hookTrampoline));
  ASSERT_NE(hookTrampoline, nullptr);

  EXPECT_EQ(code[0], 0xE9);
  EXPECT_EQ(code[5], 0x90);
  int32_t rel;
  memcpy(&rel, code + 1, 4);
  EXPECT_EQ(target + 5 + static_cast<uint32_t>(rel), reinterpret_cast<uintptr_t>(&TestHook));
  EXPECT_EQ(Bytes(code + 6, 26), tailBefore);
  EXPECT_EQ(ProtectionOf(code), protectionBefore);
  EXPECT_EQ(ProtectionOf(hookTrampoline), static_cast<DWORD>(PAGE_EXECUTE_READ));

  // The trampoline is the routine as it was.
  int record = 0;
  uint32_t callsBefore = routineLog.calls;
  EXPECT_EQ(CallGameRoutine(reinterpret_cast<uintptr_t>(hookTrampoline), &record), RoutineResult);
  EXPECT_EQ(routineLog.calls, callsBefore + 1);
  EXPECT_EQ(routineLog.lastRecord, reinterpret_cast<uint32_t>(&record));

  // The routine now enters the hook, with the same record.
  hookCalls = 0;
  EXPECT_EQ(CallGameRoutine(target, &record), RoutineResult + 1);
  EXPECT_EQ(hookCalls, 1u);
  EXPECT_EQ(hookRecord, &record);
  EXPECT_EQ(routineLog.calls, callsBefore + 2);
}

INSTANTIATE_TEST_SUITE_P(Alignments, InstallDetourAt, testing::Values(AlignedRoutine, UnalignedRoutine));

// Counts the patcher's allocations and releases through its own imports.
int allocations;
int releases;
decltype(&VirtualAlloc) realVirtualAlloc;
decltype(&VirtualFree) realVirtualFree;
LPVOID WINAPI CountingVirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  ++allocations;
  return realVirtualAlloc(address, size, type, protect);
}
BOOL WINAPI CountingVirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  if (type == MEM_RELEASE) ++releases;
  return realVirtualFree(address, size, type);
}

class CountedAllocations : public testing::Test {
 protected:
  void SetUp() override {
    HMODULE self = GetModuleHandleA(nullptr);
    realVirtualAlloc = reinterpret_cast<decltype(&VirtualAlloc)>(
        RedirectImport(self, "KERNEL32.dll", "VirtualAlloc", reinterpret_cast<void*>(&CountingVirtualAlloc)));
    realVirtualFree = reinterpret_cast<decltype(&VirtualFree)>(
        RedirectImport(self, "KERNEL32.dll", "VirtualFree", reinterpret_cast<void*>(&CountingVirtualFree)));
    ASSERT_NE(realVirtualAlloc, nullptr);
    ASSERT_NE(realVirtualFree, nullptr);
    allocations = releases = 0;
  }
  void TearDown() override {
    HMODULE self = GetModuleHandleA(nullptr);
    RedirectImport(self, "KERNEL32.dll", "VirtualAlloc", reinterpret_cast<void*>(realVirtualAlloc));
    RedirectImport(self, "KERNEL32.dll", "VirtualFree", reinterpret_cast<void*>(realVirtualFree));
  }
};

TEST_F(CountedAllocations, NullHookChangesNothing) {
  PlaceGameRoutine(NullHookRoutine, &routineLog, RoutineResult);
  std::vector<uint8_t> before = Bytes(reinterpret_cast<const uint8_t*>(NullHookRoutine), 32);
  void* slot = reinterpret_cast<void*>(0x5107);
  EXPECT_FALSE(InstallDetour(NullHookRoutine, nullptr, &slot));
  EXPECT_EQ(slot, reinterpret_cast<void*>(0x5107));
  EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(NullHookRoutine), 32), before);
  EXPECT_EQ(allocations, 0);
}

TEST_F(CountedAllocations, TargetWhoseProtectionCannotChangeIsLeftAloneAndNothingLeaks) {
  // A read-only view of a read-only mapping can be read but never made writable.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  uint8_t* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4096));
  ASSERT_NE(view, nullptr);
  DWORD probe;
  if (VirtualProtect(view, 6, PAGE_EXECUTE_READWRITE, &probe)) GTEST_SKIP() << "this system lets the view be made writable";

  void* slot = nullptr;
  EXPECT_FALSE(InstallDetour(reinterpret_cast<uintptr_t>(view), reinterpret_cast<const void*>(&TestHook), &slot));
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(Bytes(view, 6), std::vector<uint8_t>(6, 0));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

// What another plug-in's hook may leave at the start of a routine. A first instruction that
// leads somewhere relative to where it stands would lead elsewhere from the trampoline: the
// routine is left alone. Absolute forms run the same anywhere and are copied as they stand.
struct FirstBytesCase {
  const char* what;
  uint8_t bytes[DetourPatchSize];
  bool patched;
};

void WriteCode(uintptr_t at, const uint8_t* bytes, size_t n) {
  DWORD old;
  VirtualProtect(reinterpret_cast<void*>(at), n, PAGE_EXECUTE_READWRITE, &old);
  memcpy(reinterpret_cast<void*>(at), bytes, n);
  VirtualProtect(reinterpret_cast<void*>(at), n, PAGE_EXECUTE_READ, &old);
  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(at), n);
}

constexpr uintptr_t FirstBytesRoutines = 0x731000;  // one per case, 0x40 apart
constexpr uintptr_t AbsoluteDestination = 0x731F00;
uint32_t absolutePointer = AbsoluteDestination;  // what jmp [abs] reads

TEST_F(CountedAllocations, RelativeFirstInstructionsAreLeftAloneAbsoluteOnesChain) {
  auto byte = [](uint32_t value, int n) { return static_cast<uint8_t>(value >> (8 * n)); };
  const uint32_t destination = AbsoluteDestination, pointer = reinterpret_cast<uint32_t>(&absolutePointer);
  const uint8_t d0 = byte(destination, 0), d1 = byte(destination, 1), d2 = byte(destination, 2);
  const uint8_t p0 = byte(pointer, 0), p1 = byte(pointer, 1), p2 = byte(pointer, 2), p3 = byte(pointer, 3);
  const FirstBytesCase cases[] = {
      {"jmp short", {0xEB, 0x10, 0x90, 0x90, 0x90, 0x90}, false},
      {"call rel32", {0xE8, 0x00, 0x01, 0x00, 0x00, 0x90}, false},
      {"jz short", {0x74, 0x10, 0x90, 0x90, 0x90, 0x90}, false},
      {"jo short (0x70)", {0x70, 0x10, 0x90, 0x90, 0x90, 0x90}, false},
      {"jg short (0x7F)", {0x7F, 0x10, 0x90, 0x90, 0x90, 0x90}, false},
      {"jecxz", {0xE3, 0x10, 0x90, 0x90, 0x90, 0x90}, false},
      {"loop", {0xE2, 0x10, 0x90, 0x90, 0x90, 0x90}, false},
      {"jo near (0F 80)", {0x0F, 0x80, 0x00, 0x01, 0x00, 0x00}, false},
      {"jnz near (0F 85)", {0x0F, 0x85, 0x00, 0x01, 0x00, 0x00}, false},
      {"jg near (0F 8F)", {0x0F, 0x8F, 0x00, 0x01, 0x00, 0x00}, false},
      {"push imm32; ret", {0x68, d0, d1, d2, 0x00, 0xC3}, true},
      {"jmp [abs32]", {0xFF, 0x25, p0, p1, p2, p3}, true},
  };
  PlaceGameRoutine(AbsoluteDestination, &routineLog, RoutineResult);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const FirstBytesCase& c = cases[i];
    uintptr_t target = FirstBytesRoutines + 0x40 * i;
    PlaceGameRoutine(target, &routineLog, RoutineResult);
    WriteCode(target, c.bytes, DetourPatchSize);
    std::vector<uint8_t> before = Bytes(reinterpret_cast<const uint8_t*>(target), 32);
    DWORD protectionBefore = ProtectionOf(reinterpret_cast<const void*>(target));
    int allocationsBefore = allocations, releasesBefore = releases;
    hookTrampoline = reinterpret_cast<void*>(0x5107);
    bool patched = InstallDetour(target, reinterpret_cast<const void*>(&TestHook), &hookTrampoline);
    EXPECT_EQ(patched, c.patched) << c.what;
    if (!c.patched) {
      EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(target), 32), before) << c.what;
      // The patcher made the bytes writable to read them; a refusal gives the page its old protection.
      EXPECT_EQ(ProtectionOf(reinterpret_cast<const void*>(target)), protectionBefore) << c.what;
      EXPECT_EQ(hookTrampoline, reinterpret_cast<void*>(0x5107)) << c.what;
      EXPECT_EQ(allocations - allocationsBefore, releases - releasesBefore) << c.what << ": the trampoline is left allocated";
      continue;
    }
    if (!patched) continue;
    // The trampoline replays the absolute instruction and so reaches its destination.
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(hookTrampoline), DetourPatchSize), Bytes(c.bytes, DetourPatchSize)) << c.what;
    int record = 0;
    hookCalls = 0;
    uint32_t callsBefore = routineLog.calls;
    EXPECT_EQ(CallGameRoutine(target, &record), RoutineResult + 1) << c.what;
    EXPECT_EQ(hookCalls, 1u) << c.what;
    EXPECT_EQ(routineLog.calls, callsBefore + 1) << c.what;
    EXPECT_EQ(routineLog.lastRecord, reinterpret_cast<uint32_t>(&record)) << c.what;
  }
}

// Another plug-in got there first: its jump leads to its hook, which calls its own trampoline.
void* otherTrampoline;
uint32_t otherCalls;
uint32_t __attribute__((thiscall)) OtherPluginHook(const void* record) {
  ++otherCalls;
  return CallGameRoutine(reinterpret_cast<uintptr_t>(otherTrampoline), record) + 0x100;
}

TEST(InstallDetour, ChainsBehindAnotherPluginsDetour) {
  PlaceGameRoutine(ChainedRoutine, &routineLog, RoutineResult);
  ASSERT_TRUE(InstallDetour(ChainedRoutine, reinterpret_cast<const void*>(&OtherPluginHook), &otherTrampoline));
  hookTrampoline = nullptr;
  ASSERT_TRUE(InstallDetour(ChainedRoutine, reinterpret_cast<const void*>(&TestHook), &hookTrampoline));

  int record = 0;
  hookCalls = otherCalls = 0;
  uint32_t callsBefore = routineLog.calls;
  // Ours first, then the other plug-in's, then the game's routine.
  EXPECT_EQ(CallGameRoutine(ChainedRoutine, &record), RoutineResult + 0x100 + 1);
  EXPECT_EQ(hookCalls, 1u);
  EXPECT_EQ(otherCalls, 1u);
  EXPECT_EQ(routineLog.calls, callsBefore + 1);
  EXPECT_EQ(routineLog.lastRecord, reinterpret_cast<uint32_t>(&record));
}

// A thread that stopped right after the routine's first instruction (push ebp) when the patch
// lands is moved into the trampoline and finishes the routine as it was.
constexpr uintptr_t HeldThreadRoutine = 0x730400;
volatile uint32_t heldThreadResult;
volatile uint32_t heldThreadRecord;

extern "C" void __stdcall HeldThreadFinish(uint32_t result) {
  heldThreadResult = result;
  ExitThread(0);
}

// Where the routine returns to: hands its EAX on.
__asm__(
    ".text\n"
    "_HeldThreadReturn:\n"
    "  pushl %eax\n"
    "  call _HeldThreadFinish@4\n");
extern "C" void HeldThreadReturn();

// Says it runs, then spins until it is suspended and sent elsewhere.
volatile LONG spinning;
DWORD WINAPI Spin(LPVOID) {
  InterlockedExchange(&spinning, 1);
  for (volatile int forever = 1; forever;) {
  }
  return 1;
}

TEST(InstallDetour, ThreadStoppedInsideTheReplacedBytesFinishesThroughTheTrampoline) {
  PlaceGameRoutine(HeldThreadRoutine, &routineLog, RoutineResult);
  uint8_t* stack = static_cast<uint8_t*>(VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(stack, nullptr);
  // As if the game had called the routine with a record and it had run `push ebp`.
  uint32_t* sp = reinterpret_cast<uint32_t*>(stack + 65536 - 256);
  sp[0] = 0;                                                  // the pushed EBP
  sp[1] = reinterpret_cast<uint32_t>(&HeldThreadReturn);      // the return address
  int record = 0;
  spinning = 0;
  HANDLE thread = CreateThread(nullptr, 0, Spin, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Stopped in its loop, not before it has begun: that is the thread the installer meets.
  while (spinning == 0) SwitchToThread();
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_FULL;
  ASSERT_TRUE(GetThreadContext(thread, &context));
  context.Eip = HeldThreadRoutine + 1;
  context.Esp = reinterpret_cast<DWORD>(sp);
  context.Ebp = reinterpret_cast<DWORD>(sp);
  context.Ecx = reinterpret_cast<DWORD>(&record);
  ASSERT_TRUE(SetThreadContext(thread, &context));

  hookTrampoline = nullptr;
  ASSERT_TRUE(InstallDetour(HeldThreadRoutine, reinterpret_cast<const void*>(&TestHook), &hookTrampoline));
  context.ContextFlags = CONTEXT_CONTROL;
  ASSERT_TRUE(GetThreadContext(thread, &context));
  EXPECT_EQ(context.Eip, reinterpret_cast<DWORD>(hookTrampoline) + 1);

  heldThreadResult = 0;
  uint32_t calls = routineLog.calls;
  ResumeThread(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(heldThreadResult, RoutineResult);
  EXPECT_EQ(routineLog.calls, calls + 1);
  EXPECT_EQ(routineLog.lastRecord, reinterpret_cast<uint32_t>(&record));
}

}  // namespace
