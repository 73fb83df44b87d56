#include <gtest/gtest.h>

#include <windows.h>

#include "hooks/fault_guard.h"

namespace {

void* ExceptionChain() {
  void* head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

volatile uintptr_t unmapped = 0x10;

__attribute__((noinline)) int Fault() { return *reinterpret_cast<volatile int*>(unmapped); }

// Runs work inside a guard; true when it finished, false when the guard caught a fault.
template <typename Work>
__attribute__((noinline)) bool Guarded(Work work) {
  FaultGuard guard;
  if (FAULT_GUARD_ENTER(guard)) {
    work();
    LeaveFaultGuard(&guard);
    return true;
  }
  return false;
}

TEST(FaultGuard, NoFaultLeavesTheChainAsItWas) {
  void* before = ExceptionChain();
  int ran = 0;
  EXPECT_TRUE(Guarded([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ExceptionChain(), before);
}

TEST(FaultGuard, AccessViolationResumesAfterTheGuardWithTheChainAsItWas) {
  void* before = ExceptionChain();
  EXPECT_FALSE(Guarded([] { Fault(); }));
  EXPECT_EQ(ExceptionChain(), before);
  // And again: nothing of the first fault is left behind.
  EXPECT_FALSE(Guarded([] { RaiseException(0xE0000001, 0, 0, nullptr); }));
  EXPECT_EQ(ExceptionChain(), before);
}

TEST(FaultGuard, InnerGuardCatchesFirst) {
  void* before = ExceptionChain();
  bool innerFinished = true;
  EXPECT_TRUE(Guarded([&] { innerFinished = Guarded([] { Fault(); }); }));
  EXPECT_FALSE(innerFinished);
  EXPECT_EQ(ExceptionChain(), before);
}

// A frame of someone else's inside ours: it sees the exception first, passes it on, and is
// unwound (told so, and popped) before the guard resumes.
struct ForeignFrame {
  ForeignFrame* next;
  void* handler;
};
int foreignSearches;
int foreignUnwinds;

EXCEPTION_DISPOSITION __cdecl ForeignHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & EXCEPTION_UNWINDING)
    ++foreignUnwinds;
  else
    ++foreignSearches;
  return ExceptionContinueSearch;
}

__attribute__((noinline)) void FaultUnderForeignFrame() {
  ForeignFrame frame;
  frame.next = static_cast<ForeignFrame*>(ExceptionChain());
  frame.handler = reinterpret_cast<void*>(&ForeignHandler);
  __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
  Fault();
  __asm__ volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
}

TEST(FaultGuard, InnerForeignFrameSeesTheExceptionFirstAndIsUnwound) {
  void* before = ExceptionChain();
  foreignSearches = foreignUnwinds = 0;
  EXPECT_FALSE(Guarded([] { FaultUnderForeignFrame(); }));
  EXPECT_EQ(foreignSearches, 1);
  EXPECT_EQ(foreignUnwinds, 1);
  EXPECT_EQ(ExceptionChain(), before);
}

}  // namespace
