#include "tests/held_installers.h"

#include "standin/stand_in_game.h"

namespace {

HANDLE installersGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
volatile LONG installersAsleep;
DWORD asked[16];
DWORD threads[16];

void WINAPI HeldSleep(DWORD milliseconds) {
  LONG index = InterlockedIncrement(&installersAsleep) - 1;
  if (index < 16) {
    asked[index] = milliseconds;
    threads[index] = GetCurrentThreadId();
  }
  WaitForSingleObject(installersGo, InstallerTimeoutMs);
}

}  // namespace

void HoldInstallerSleep(HMODULE copy, void*) {
  RedirectImport(copy, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(&HeldSleep));
}

bool WaitUntilInstallersAsleep(int count) {
  DWORD start = GetTickCount();
  while (installersAsleep < count && GetTickCount() - start < InstallerTimeoutMs) Sleep(1);
  return installersAsleep >= count;
}

DWORD InstallerSleepAsked(int index) { return asked[index]; }
DWORD InstallerThreadId(int index) { return threads[index]; }

void ReleaseInstallers() { SetEvent(installersGo); }
