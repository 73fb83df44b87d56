#include "plugin/detour.h"

#include <windows.h>

#include <cstring>

static const uint8_t JmpRel32 = 0xE9;
static const uint8_t Nop = 0x90;
static const uint8_t Int3 = 0xCC;

// A JMP rel32 at `at` that lands on `destination`, with 32-bit wrap-around.
static void EncodeJump(uint8_t* out, uint32_t at, uint32_t destination) {
  uint32_t rel = destination - at - 5;
  out[0] = JmpRel32;
  memcpy(out + 1, &rel, 4);
}

void EncodeDetour(uint32_t target, uint32_t hook, uint32_t trampoline,
                  const uint8_t original[DetourPatchSize],
                  uint8_t patch[DetourPatchSize], uint8_t trampolineCode[TrampolineSize]) {
  EncodeJump(patch, target, hook);
  if (original[0] == JmpRel32) {
    uint32_t rel;
    memcpy(&rel, original + 1, 4);
    EncodeJump(trampolineCode, trampoline, target + 5 + rel);
    memset(trampolineCode + 5, Int3, TrampolineSize - 5);
    // Whoever placed that jump may return to byte 5, so it keeps its value.
    patch[5] = original[5];
    return;
  }
  patch[5] = Nop;
  memcpy(trampolineCode, original, DetourPatchSize);
  EncodeJump(trampolineCode + DetourPatchSize, trampoline + DetourPatchSize, target + DetourPatchSize);
}

// Writes the six bytes so that a thread running the routine sees the old or the new
// instruction, never a mix: one locked 8-byte exchange when they lie in one aligned unit.
static void WritePatch(uint8_t* target, const uint8_t patch[DetourPatchSize]) {
  if ((reinterpret_cast<uintptr_t>(target) & 7) == 0) {
    volatile uint64_t* unit = reinterpret_cast<volatile uint64_t*>(target);
    uint64_t seen = *unit;
    for (;;) {
      uint64_t wanted = seen;
      memcpy(&wanted, patch, DetourPatchSize);
      uint64_t before = __sync_val_compare_and_swap(unit, seen, wanted);
      if (before == seen) return;
      seen = before;
    }
  }
  memcpy(target, patch, DetourPatchSize);
}

bool InstallDetour(uintptr_t target, const void* hook, void** trampolineSlot) {
  if (hook == nullptr) return false;

  uint8_t* trampoline = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, TrampolineSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (trampoline == nullptr) return false;

  uint8_t* code = reinterpret_cast<uint8_t*>(target);
  uint8_t original[DetourPatchSize];
  uint8_t patch[DetourPatchSize];
  memcpy(original, code, DetourPatchSize);
  EncodeDetour(static_cast<uint32_t>(target), reinterpret_cast<uint32_t>(hook),
               reinterpret_cast<uint32_t>(trampoline), original, patch, trampoline);

  DWORD oldProtection;
  if (!VirtualProtect(trampoline, TrampolineSize, PAGE_EXECUTE_READ, &oldProtection)) {
    VirtualFree(trampoline, 0, MEM_RELEASE);
    return false;
  }
  FlushInstructionCache(GetCurrentProcess(), trampoline, TrampolineSize);

  DWORD targetProtection;
  if (!VirtualProtect(code, DetourPatchSize, PAGE_EXECUTE_READWRITE, &targetProtection)) {
    VirtualFree(trampoline, 0, MEM_RELEASE);
    return false;
  }
  // Nothing can fail from here on. The slot is filled before the jump becomes visible, so a
  // hook never forwards through an empty slot; the locked write below is a full barrier.
  __atomic_store_n(trampolineSlot, static_cast<void*>(trampoline), __ATOMIC_RELEASE);
  WritePatch(code, patch);
  FlushInstructionCache(GetCurrentProcess(), code, DetourPatchSize);
  VirtualProtect(code, DetourPatchSize, targetProtection, &targetProtection);
  return true;
}
