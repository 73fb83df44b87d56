// The folder check's reading of a running game, for games of many modules: the stand-in game
// runs from a folder with N DLLs loaded, and the figure is the time one reading of it takes
// (its module list, the two routines and its build). Prints "figure NAME VALUE" lines.
#include <windows.h>

#include <cstdio>
#include <string>

#include "check/running_game.h"
#include "instruments/child_process.h"
#include "standin/stand_in_game.h"

namespace {

double NowMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The fastest of a few readings of a game with about `dlls` DLLs of its own; -1 when the game did
// not start or was not read.
double ReadingMs(const std::wstring& work, int dlls) {
  std::wstring game = work + L"\\game" + std::to_wstring(dlls), mods = game + L"\\mods";
  CreateDirectoryW(game.c_str(), nullptr);
  CreateDirectoryW(mods.c_str(), nullptr);
  const std::wstring bin = OwnFolder();
  if (!CopyFileW((bin + L"\\StandInGame.exe").c_str(), (game + L"\\gta_sa.exe").c_str(), FALSE)) return -1;
  // Copies, not links: a loader takes one file under two names for one module.
  for (int i = 0; i < dlls; ++i)
    if (!CopyFileW((bin + L"\\idle_module.dll").c_str(), (mods + L"\\mod" + std::to_wstring(i) + L".dll").c_str(), FALSE)) return -1;
  std::wstring ready = L"Local\\GlowmarkersBenchGame." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(dlls);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
  PROCESS_INFORMATION process;
  double best = -1;
  if (event != nullptr && StartQuietly(L"\"" + game + L"\\gta_sa.exe\" --play " + ready + L" --then mods\\*.dll", game, &process)) {
    HANDLE both[2] = {event, process.hProcess};
    if (WaitForMultipleObjects(2, both, FALSE, 300000) == WAIT_OBJECT_0) {
      for (int run = 0; run < 3; ++run) {
        double start = NowMs();
        RunningGame read = ReadRunningGame(game);
        double took = NowMs() - start;
        if (read.state != RunningState::Read || read.modules.size() < static_cast<size_t>(dlls)) return -1;
        if (best < 0 || took < best) best = took;
      }
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  if (event != nullptr) CloseHandle(event);
  for (int i = 0; i < dlls; ++i) DeleteFileW((mods + L"\\mod" + std::to_wstring(i) + L".dll").c_str());
  RemoveDirectoryW(mods.c_str());
  DeleteFileW((game + L"\\gta_sa.exe").c_str());
  RemoveDirectoryW(game.c_str());
  return best;
}

}  // namespace

int main() {
  KeepStandardHandlesToOneself();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring work = std::wstring(temp) + L"glowmarkers-bench-modules";
  CreateDirectoryW(work.c_str(), nullptr);
  printf("\nThe check's reading of a running game (fastest of 3), by its number of DLLs:\n");
  int status = 0;
  for (int dlls : {500, 1000, 2000}) {
    double ms = ReadingMs(work, dlls);
    printf("figure running_game_read_ms_%d_dlls %.1f\n", dlls, ms);
    if (ms < 0) status = 1;
  }
  RemoveDirectoryW(work.c_str());
  return status;
}
