// StandInGame.exe: starts the stand-in game, loads Glowmarkers.asi from a game folder the way an
// .asi loader does, and reports what the plug-in did: its settings file, its patches and where
// each kind of record ended.
//
//   StandInGame.exe [--folder FOLDER]
//   StandInGame.exe --play READY [--load FOLDER]... [--then DLL]... [--map FOLDER]... [--system DLL]...
//
// --play is a game that keeps running, as the folder check meets one: it loads
// FOLDER\Glowmarkers.asi for each --load (below its own folder, one right after the other, as a
// loader loads the plug-ins it finds), waits for their installers, loads each --then DLL (another
// mod that comes later; FOLDER\*.dll loads every DLL of that folder, for a game of a thousand
// modules), maps FOLDER\Glowmarkers.asi for each --map without starting it (its DllMain never
// runs), loads each --system DLL from the system folder (as Wine's own dinput8.dll takes the place
// of the game folder's), sets the event READY and runs until it is stopped (two minutes at most,
// so that none is left behind).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"

static void PrintFile(const std::wstring& path) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) {
    printf("  (no file)\n");
    return;
  }
  char line[512];
  while (fgets(line, sizeof line, file) != nullptr) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    printf("  | %s\n", line);
  }
  fclose(file);
}

static std::wstring Wide(const char* text) {
  wchar_t wide[MAX_PATH * 4];
  return MultiByteToWideChar(CP_ACP, 0, text, -1, wide, MAX_PATH * 4) != 0 ? std::wstring(wide) : std::wstring();
}

static int Play(int argc, char** argv) {
  std::wstring own = OwnFolder();
  std::vector<std::wstring> folders, later, mapped, system;
  wchar_t systemFolder[MAX_PATH];
  if (GetSystemDirectoryW(systemFolder, MAX_PATH) == 0) return 2;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::wstring path = own + L"\\" + Wide(argv[i + 1]);
    if (strcmp(argv[i], "--load") == 0) folders.push_back(path);
    else if (strcmp(argv[i], "--then") == 0) later.push_back(path);
    else if (strcmp(argv[i], "--map") == 0) mapped.push_back(path + L"\\Glowmarkers.asi");
    else if (strcmp(argv[i], "--system") == 0) system.push_back(std::wstring(systemFolder) + L"\\" + Wide(argv[i + 1]));
    else return 2;
  }
  PrepareGame();
  std::vector<const wchar_t*> names;
  for (const std::wstring& folder : folders) names.push_back(folder.c_str());
  std::vector<HMODULE> modules(folders.size() + 1);
  if (LoadPluginsTogether(names.data(), static_cast<int>(names.size()), modules.data(), nullptr, nullptr) !=
      static_cast<int>(names.size()))
    return 3;
  if (!WaitForInstallers(InstallerTimeoutMs)) return 4;
  for (const std::wstring& dll : later) {
    size_t star = dll.find(L'*');
    if (star == std::wstring::npos) {
      if (LoadLibraryW(dll.c_str()) == nullptr) return 5;
      continue;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(dll.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 5;
    do {
      if (LoadLibraryW((dll.substr(0, dll.rfind(L'\\', star) + 1) + found.cFileName).c_str()) == nullptr) return 5;
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  for (const std::wstring& dll : mapped)
    if (LoadLibraryExW(dll.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES) == nullptr) return 7;
  for (const std::wstring& dll : system)
    if (LoadLibraryW(dll.c_str()) == nullptr) return 8;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(argv[2]).c_str());
  if (ready == nullptr || !SetEvent(ready)) return 6;
  CloseHandle(ready);
  Sleep(120000);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "--play") == 0) return Play(argc, argv);
  std::wstring folder = OwnFolder();
  if (argc >= 3 && strcmp(argv[1], "--folder") == 0) {
    wchar_t given[MAX_PATH * 4];
    if (MultiByteToWideChar(CP_ACP, 0, argv[2], -1, given, MAX_PATH * 4) == 0) return 2;
    folder = given;
  }

  PrepareGame();
  HMODULE plugin = LoadPluginFromWide(folder.c_str());
  if (plugin == nullptr) {
    fprintf(stderr, "StandInGame: cannot load %ls\\Glowmarkers.asi (error %lu)\n", folder.c_str(), GetLastError());
    return 2;
  }
  DWORD loaded = GetTickCount();
  bool patched = WaitForPatches(InstallerTimeoutMs);
  DWORD waited = GetTickCount() - loaded;

  std::wstring settings = folder + L"\\Glowmarkers.ini";
  printf("Glowmarkers.asi loaded from %ls\n", folder.c_str());
  printf("settings file %ls:\n", settings.c_str());
  PrintFile(settings);
  printf("marker routine 0x%08X: %s\n", static_cast<unsigned>(Game3dMarkerRender),
         IsRoutinePatched(Game3dMarkerRender) ? "patched" : "not patched");
  printf("checkpoint routine 0x%08X: %s\n", static_cast<unsigned>(GameCheckpointRender),
         IsRoutinePatched(GameCheckpointRender) ? "patched" : "not patched");
  if (patched) printf("both routines patched %lu ms after loading\n", waited);

  Game3dMarker marker = {};
  marker.type = 1;
  marker.isUsed = 1;
  marker.size = 4.0f;
  GameCheckpoint checkpoint = {};
  checkpoint.type = 0;
  checkpoint.isUsed = 1;
  checkpoint.size = 4.0f;
  uint32_t markerResult = CallGameMarkerRoutine(&marker);
  uint32_t checkpointResult = CallGameCheckpointRoutine(&checkpoint);
  // This stand-in game has no Direct3D device, so the plug-in hands every record back.
  printf("3D marker record: %s\n", markerResult == 1 ? "drawn by Glowmarkers" : "forwarded to the game's routine (no device)");
  printf("checkpoint record: %s\n", checkpointResult == 1 ? "drawn by Glowmarkers" : "forwarded to the game's routine (no device)");
  return patched ? 0 : 1;
}
