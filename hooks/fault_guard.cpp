#include "hooks/fault_guard.h"

#include <windows.h>

static FaultGuard* ReadExceptionList() {
  FaultGuard* head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head) : : "memory");
  return head;
}

static void WriteExceptionList(FaultGuard* head) {
  __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}

// RtlUnwind gives no guarantee for EBX, ESI and EDI on every Windows version, so the call
// saves them itself.
static void UnwindTo(FaultGuard* frame, EXCEPTION_RECORD* record) {
  void* unwind = reinterpret_cast<void*>(&RtlUnwind);
  __asm__ volatile(
      "pushl %%ebx\n\t"
      "pushl %%esi\n\t"
      "pushl %%edi\n\t"
      "pushl $0\n\t"      // ReturnValue
      "pushl %[record]\n\t"
      "pushl $0\n\t"      // TargetIp: return here
      "pushl %[frame]\n\t"
      "call *%[unwind]\n\t"
      "popl %%edi\n\t"
      "popl %%esi\n\t"
      "popl %%ebx\n\t"
      :
      : [unwind] "r"(unwind), [frame] "r"(frame), [record] "r"(record)
      : "eax", "ecx", "edx", "memory", "cc");
}

// Empties the x87 register stack, clears its flags and loads the control word given.
static void ResetX87(const uint16_t* controlWord) {
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(*controlWord) : "memory");
}

static EXCEPTION_DISPOSITION __cdecl FaultGuardHandler(EXCEPTION_RECORD* record, void* frame,
                                                      CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
    return ExceptionContinueSearch;
  FaultGuard* guard = static_cast<FaultGuard*>(frame);
  // Lets every frame inside ours clean up and pops it, the dispatcher's own included; the
  // chain then starts at our frame, which goes too before the jump back.
  UnwindTo(guard, record);
  WriteExceptionList(guard->next);
  ResetX87(&guard->fpuControl);
  __builtin_longjmp(guard->resume, 1);
}

void EnterFaultGuard(FaultGuard* guard) {
  __asm__ volatile("fnstcw %0" : "=m"(guard->fpuControl));
  guard->next = ReadExceptionList();
  guard->handler = reinterpret_cast<void*>(&FaultGuardHandler);
  WriteExceptionList(guard);
}

void LeaveFaultGuard(FaultGuard* guard) {
  WriteExceptionList(guard->next);
}
