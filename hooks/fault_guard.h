// A structured-exception guard for the hooks: a frame on the thread's exception chain whose
// handler takes every exception and resumes at the point the hook saved.
//
//   FaultGuard guard;
//   if (FAULT_GUARD_ENTER(guard)) { ...guarded work...; LeaveFaultGuard(&guard); }
//   else { ...a fault happened: the chain is already back as it was... }
//
// Inner frames (a driver's own handlers) still see their exceptions first; the guard's frame
// is unlinked on both paths, so the chain is left exactly as it was found. On the fault path the
// x87 register stack is left empty and its control word as it was when the guard was entered:
// the faulting code may have left values pushed, and the game's own float code runs next.
#pragma once

#include <cstdint>

struct FaultGuard {
  FaultGuard* next;    // the registration record's link, as the system reads it
  void* handler;       // the registration record's handler
  void* resume[5];     // __builtin_setjmp buffer of the guarded function
  uint16_t fpuControl; // x87 control word when the guard was entered
};

// Links the frame into the chain. Called right after the resume point was saved.
void EnterFaultGuard(FaultGuard* guard);
// Unlinks the frame after guarded work that raised nothing.
void LeaveFaultGuard(FaultGuard* guard);

// True on entry into the guarded work; false when execution resumes here after a fault. The
// resume point must be saved in the function whose frame stays live during the guarded work.
#define FAULT_GUARD_ENTER(guard) \
  (__builtin_setjmp((guard).resume) == 0 ? (EnterFaultGuard(&(guard)), true) : false)
