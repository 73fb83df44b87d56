// GlowmarkersPreview.exe: the stand-in game with a small scene, drawn by the real plug-in.
// It loads Glowmarkers.asi from its own folder as an .asi loader does (so the plug-in writes and
// reads the Glowmarkers.ini beside it), and calls the patched draw routines with real records.
//
//   GlowmarkersPreview.exe [--size WxH] [--at X,Y]           a window, animated; F12 saves a PNG;
//                                                            a change to Glowmarkers.ini restarts it
//   GlowmarkersPreview.exe --out FILE.png [--time SECONDS] [--frames N] [--size WxH]
//   GlowmarkersPreview.exe --check [FOLDER]                  why the markers may not show there
#include <windows.h>
#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check/folder_check.h"
#include "hooks/host_game.h"
#include "host/game_device.h"
#include "host/game_host.h"
#include "preview/live_restart.h"
#include "preview/png_file.h"
#include "preview/preview_scene.h"

namespace {

// One sweep of the marker's sweep ring: 1 / 0.52 seconds.
const double SweepSeconds = 1.0 / 0.52;

struct Options {
  unsigned width = 960;
  unsigned height = 540;
  std::string out;
  double time = 1.0;
  int frames = 0;
  bool placed = false;  // --at: where the window stands, as a restarted preview asks
  int x = 0, y = 0;
};

int Fail(int code, const char* format, const char* detail) {
  fprintf(stderr, "GlowmarkersPreview: ");
  fprintf(stderr, format, detail);
  fprintf(stderr, "\n");
  return code;
}

bool ParseSize(const char* text, unsigned* width, unsigned* height) {
  char* end;
  unsigned long w = strtoul(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  unsigned long h = strtoul(rest, &end, 10);
  if (end == rest || *end != '\0') return false;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  *width = static_cast<unsigned>(w);
  *height = static_cast<unsigned>(h);
  return true;
}

// 0 on success, else the exit code after the message.
int ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--size" && value != nullptr) {
      if (!ParseSize(value, &options->width, &options->height))
        return Fail(2, "bad --size '%s': expected WIDTHxHEIGHT, each from 16 to 8192", value);
      ++i;
    } else if (arg == "--at" && value != nullptr) {
      if (sscanf(value, "%d,%d", &options->x, &options->y) != 2)
        return Fail(2, "bad --at '%s': expected X,Y", value);
      options->placed = true;
      ++i;
    } else if (arg == "--out" && value != nullptr) {
      options->out = value;
      ++i;
    } else if (arg == "--time" && value != nullptr) {
      char* end;
      options->time = strtod(value, &end);
      if (end == value || *end != '\0' || !(options->time >= 0.0) || options->time > 4000000.0)
        return Fail(2, "bad --time '%s': expected seconds, 0 or more", value);
      ++i;
    } else if (arg == "--frames" && value != nullptr) {
      char* end;
      long frames = strtol(value, &end, 10);
      if (end == value || *end != '\0' || frames < 1 || frames > 1000)
        return Fail(2, "bad --frames '%s': expected 1 to 1000", value);
      options->frames = static_cast<int>(frames);
      ++i;
    } else {
      return Fail(2, "unknown or incomplete argument '%s' (use --out FILE.png, --time SECONDS, --frames N, --size WxH, or --check [FOLDER])",
                  arg.c_str());
    }
  }
  if (options->frames > 0 && options->out.empty()) return Fail(2, "%s", "--frames needs --out");
  return 0;
}

std::string OwnFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* slash = strrchr(path, '\\');
  if (slash != nullptr) *slash = '\0';
  return path;
}

uint32_t TickAt(double seconds) { return static_cast<uint32_t>(std::llround(seconds * 1000.0)); }

// FILE.png with frame number n: FILE_003.png.
std::string FramePath(const std::string& out, int n) {
  size_t dot = out.rfind('.');
  size_t slash = out.find_last_of("\\/");
  std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? out.substr(0, dot) : out;
  std::string extension = stem.size() < out.size() ? out.substr(stem.size()) : ".png";
  char number[16];
  snprintf(number, sizeof number, "_%03d", n);
  return stem + number + extension;
}

int RenderToFile(GameDevice* game, const std::string& path, uint32_t tick) {
  int undrawn = DrawPreviewFrame(game, tick);
  if (undrawn != 0) fprintf(stderr, "GlowmarkersPreview: %d marker(s) were left to the game's routine\n", undrawn);
  if (!WritePng(path, game->width, game->height, ReadBackPixels(*game)))
    return Fail(5, "cannot write %s", path.c_str());
  printf("%s\n", path.c_str());
  return 0;
}

int RunLive(GameDevice* game, const std::string& folder) {
  DWORD start = GetTickCount();
  int saved = 0;
  std::wstring settings(folder.size(), L'\0');
  settings.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, folder.c_str(), static_cast<int>(folder.size()), &settings[0],
                                                          static_cast<int>(settings.size()))));
  SettingsWatch watch = WatchSettings(settings + L"\\Glowmarkers.ini");
  DWORD looked = start;
  for (;;) {
    bool save = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return 0;
      if (message.message == WM_KEYDOWN && message.wParam == VK_F12) save = true;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!IsWindow(game->window)) return 0;
    DWORD frameStart = GetTickCount();
    // A few looks a second: the new colours show within about a second of the save.
    if (frameStart - looked >= 250) {
      looked = frameStart;
      if (SettingsChangedAndClosed(&watch) && StartFreshPreview(game->window, game->width, game->height)) return 0;
    }
    DrawPreviewFrame(game, frameStart - start + 1000);
    // Read before Present: a presented back buffer keeps nothing.
    if (save) {
      char name[64];
      snprintf(name, sizeof name, "GlowmarkersPreview-%03d.png", ++saved);
      if (WritePng(name, game->width, game->height, ReadBackPixels(*game)))
        printf("saved %s\n", name);
      else
        fprintf(stderr, "GlowmarkersPreview: cannot write %s\n", name);
    }
    game->device->Present(nullptr, nullptr, nullptr, nullptr);
    // About 60 frames a second where the display does not pace presents itself.
    DWORD spent = GetTickCount() - frameStart;
    if (spent < 16) Sleep(16 - spent);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The check takes folder names in any language: the wide command line.
  int wideCount = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
  if (wide != nullptr && IsCheckCommand(wideCount, wide)) return RunCheckCommand(wideCount, wide);

  Options options;
  if (int code = ParseOptions(argc, argv, &options)) return code;

  std::string folder = OwnFolder();
  std::string plugin = folder + "\\Glowmarkers.asi";
  if (GetFileAttributesA(plugin.c_str()) == INVALID_FILE_ATTRIBUTES)
    return Fail(2, "Glowmarkers.asi is missing: put it beside GlowmarkersPreview.exe (%s)", folder.c_str());

  PrepareGame();
  GameDevice game;
  if (!CreateGameDevice(&game, options.width, options.height, options.out.empty(), false))
    return Fail(4, "%s", "no Direct3D 9 device could be created");
  *hostDevice() = game.device;
  SetPreviewCamera(&game);

  HMODULE module = LoadPluginFrom(folder.c_str());
  if (module == nullptr) return Fail(2, "cannot load %s", plugin.c_str());
  ControlPluginClock(module);
  if (!WaitForPatches(InstallerTimeoutMs)) {
    std::string settings = folder + "\\Glowmarkers.ini";
    if (GetPrivateProfileIntA("Glowmarkers", "Enabled", 1, settings.c_str()) == 0)
      return Fail(3, "Glowmarkers is disabled (Enabled=0 in %s): set Enabled=1 to preview it", settings.c_str());
    return Fail(3, "%s", "Glowmarkers did not patch the game's draw routines within a second");
  }

  if (options.out.empty()) {
    if (options.placed) SetWindowPos(game.window, nullptr, options.x, options.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return RunLive(&game, folder);
  }
  if (options.frames == 0) return RenderToFile(&game, options.out, TickAt(options.time));
  for (int n = 0; n < options.frames; ++n) {
    double seconds = options.time + SweepSeconds * n / options.frames;
    if (int code = RenderToFile(&game, FramePath(options.out, n), TickAt(seconds))) return code;
  }
  return 0;
}
