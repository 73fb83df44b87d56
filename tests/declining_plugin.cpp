// A plug-in that patches the game's two draw routines and then declines every record: its hook
// returns at once, as a plug-in does that leaves a marker undrawn. Copied into a folder as
// Glowmarkers.asi, it shows what the preview does with markers nobody drew. Built with
// ONLY_CHECKPOINTS, it is another mod that takes the checkpoints' routine over after Glowmarkers.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "standin/game_image.h"

// A member routine that draws nothing (record in ECX, nothing on the stack), in this module's
// own code, where a mod's hook stands.
extern "C" __attribute__((thiscall, noinline, used)) uint32_t DeclineRecord(const void*) { return 0; }

static void Decline(uintptr_t routine) {
  uint8_t jump[5] = {0xE9};
  uint32_t rel = reinterpret_cast<uint32_t>(&DeclineRecord) - static_cast<uint32_t>(routine) - 5;
  memcpy(jump + 1, &rel, 4);
  DWORD old;
  if (!VirtualProtect(reinterpret_cast<void*>(routine), 5, PAGE_EXECUTE_READWRITE, &old)) return;
  memcpy(reinterpret_cast<void*>(routine), jump, 5);
  VirtualProtect(reinterpret_cast<void*>(routine), 5, old, &old);
  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(routine), 5);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
#ifndef ONLY_CHECKPOINTS
  Decline(Game3dMarkerRender);
#endif
  Decline(GameCheckpointRender);
  return TRUE;
}
