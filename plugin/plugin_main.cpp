// The DLL entry point and the one thread that patches the game's two draw routines.
#include <windows.h>

#include "hooks/marker_hooks.h"
#include "plugin/detour.h"
#include "plugin/settings.h"

static HMODULE moduleHandle;
static HANDLE installThread;
static volatile LONG shutdownRequested;

// Patched code jumps into this DLL for the rest of the process, so it must stay mapped.
static void PinModule() {
  HMODULE pinned;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&PinModule), &pinned);
}

static DWORD WINAPI HookInstallThread(LPVOID) {
  Sleep(150);
  if (shutdownRequested != 0) return 0;
  if (!PluginSettings.Enabled) return 0;
  // Pinned before the first jump can appear: the game may unload the DLL the moment it does.
  PinModule();
  InstallDetour(HostDrawMarker, reinterpret_cast<const void*>(&MarkerHook), &markerTrampoline);
  InstallDetour(HostDrawCheckpoint, reinterpret_cast<const void*>(&CheckpointHook), &checkpointTrampoline);
  return 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleHandle = module;
    DisableThreadLibraryCalls(moduleHandle);
    LoadSettings(moduleHandle);
    installThread = CreateThread(nullptr, 0, HookInstallThread, nullptr, 0, nullptr);
  } else if (reason == DLL_PROCESS_DETACH) {
    InterlockedExchange(&shutdownRequested, 1);
    if (installThread != nullptr) {
      CloseHandle(installThread);
      installThread = nullptr;
    }
  }
  return TRUE;
}
