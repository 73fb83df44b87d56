#include "hooks/host_build.h"

#include <windows.h>

#include "hooks/fault_guard.h"
#include "hooks/host_game.h"

static bool IsReadable(DWORD protection) {
  if (protection & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  return (protection & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                        PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

static __attribute__((noinline)) bool ReadGuarded(const volatile uint32_t* word, uint32_t* value) {
  FaultGuard guard;
  if (!FAULT_GUARD_ENTER(guard)) return false;
  *value = *word;
  LeaveFaultGuard(&guard);
  return true;
}

bool ReadHostWord(uintptr_t address, uint32_t* value) {
  MEMORY_BASIC_INFORMATION info;
  const void* at = reinterpret_cast<const void*>(address);
  if (VirtualQuery(at, &info, sizeof info) != sizeof info) return false;
  if (info.State != MEM_COMMIT || !IsReadable(info.Protect)) return false;
  uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  if (end - address < sizeof(uint32_t)) return false;
  return ReadGuarded(reinterpret_cast<const volatile uint32_t*>(address), value);
}

bool HasSupportedBuildSignature(HostWordReader read, void* context) {
  uint32_t word;
  if (read(HostCodeStartAddress, &word, context) && (word == HostCodeStartUs || word == HostCodeStartUsJump))
    return true;
  return read(HostBuildWordAddress, &word, context) && word == HostBuildWordUs;
}

static bool ReadThisProcess(uintptr_t address, uint32_t* value, void*) { return ReadHostWord(address, value); }

bool IsSupportedHostBuild() { return HasSupportedBuildSignature(ReadThisProcess, nullptr); }
