// The DLL entry point and the one thread that patches the game's two draw routines.
#include <windows.h>

#include <cstdio>

#include "hooks/host_build.h"
#include "hooks/marker_hooks.h"
#include "plugin/detour.h"
#include "plugin/settings.h"

static HMODULE moduleHandle;
static HANDLE installThread;
static volatile LONG shutdownRequested;

// How long an installer waits for another copy of the plug-in in this process to finish its
// own patching; it takes a few milliseconds, so running out means that copy is stuck.
static const DWORD InstallTurnTimeoutMs = 10000;

// Patched code jumps into this DLL for the rest of the process, so it must stay mapped.
static void PinModule() {
  HMODULE pinned;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&PinModule), &pinned);
}

// Copies of the plug-in in one process (one in the game folder, an old one in scripts\) patch
// in turn: two installers holding each other's threads at once would both stop for good. The
// mutex's name carries the process id, so it is shared by the copies and by no other process.
// Null when no turn could be had; then this copy patches nothing.
static HANDLE TakeInstallTurn() {
  char name[64];
  snprintf(name, sizeof name, "Local\\Glowmarkers.Install.%lu", GetCurrentProcessId());
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return nullptr;
  DWORD waited = WaitForSingleObject(mutex, InstallTurnTimeoutMs);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
  CloseHandle(mutex);
  return nullptr;
}

static void EndInstallTurn(HANDLE mutex) {
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

static void InstallHooks() {
  if (shutdownRequested != 0) return;
  if (!PluginSettings.Enabled) return;
  // In any other build of the game these addresses hold other code.
  if (!IsSupportedHostBuild()) return;
  HANDLE turn = TakeInstallTurn();
  if (turn == nullptr) return;
  // Pinned before the first jump can appear: the game may unload the DLL the moment it does.
  PinModule();
  InstallDetour(HostDrawMarker, reinterpret_cast<const void*>(&MarkerHook), &markerTrampoline);
  InstallDetour(HostDrawCheckpoint, reinterpret_cast<const void*>(&CheckpointHook), &checkpointTrampoline);
  EndInstallTurn(turn);
}

// The thread owns a reference to the DLL, taken at attach, so a host that unloads the DLL at
// once cannot unmap the code this thread sleeps in. It drops that reference as it ends: an
// unpatched plug-in then unloads, a patched one stays pinned.
static DWORD WINAPI HookInstallThread(LPVOID) {
  Sleep(150);
  InstallHooks();
  FreeLibraryAndExitThread(moduleHandle, 0);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleHandle = module;
    DisableThreadLibraryCalls(moduleHandle);
    LoadSettings(moduleHandle);
    HMODULE threadReference;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&HookInstallThread),
                           &threadReference)) {
      installThread = CreateThread(nullptr, 0, HookInstallThread, nullptr, 0, nullptr);
      if (installThread == nullptr) FreeLibrary(threadReference);  // not the last reference
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    InterlockedExchange(&shutdownRequested, 1);
    if (installThread != nullptr) {
      CloseHandle(installThread);
      installThread = nullptr;
    }
  }
  return TRUE;
}
