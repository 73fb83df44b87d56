// GlowmarkersPreview.exe: the stand-in game with a small scene, drawn by the real plug-in.
// It loads Glowmarkers.asi from its own folder as an .asi loader does (so the plug-in writes and
// reads the Glowmarkers.ini beside it), and calls the patched draw routines with real records.
// Its folder is often the game folder, which holds .asi loaders and graphics mods under the
// names of system DLLs: it imports only DLLs that Windows always takes from the system folder,
// and loads nothing from its own folder but Glowmarkers.asi, by its full path.
//
//   GlowmarkersPreview.exe [--size WxH] [--at X,Y] [--maximized]
//                                                            a window, animated; F12 saves a PNG;
//                                                            keys change the settings (F1 lists
//                                                            them); a change to Glowmarkers.ini
//                                                            restarts it
//   GlowmarkersPreview.exe --out FILE.png [--time SECONDS] [--frames N] [--size WxH]
//   GlowmarkersPreview.exe --check [FOLDER]                  why the markers may not show there
//   GlowmarkersPreview.exe --set KEY=VALUE [KEY=VALUE ...] [FOLDER]
//                                                            changes settings in the file the game
//                                                            reads for the plug-in in FOLDER
//
// The settings file shown and changed is the one the game reads: under Program Files, where
// Windows keeps the game's writes in the VirtualStore, the copy there once there is one.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <algorithm>
#include <vector>

#include "check/console_text.h"
#include "check/folder_check.h"
#include "check/folder_facts.h"
#include "check/settings_lint.h"
#include "check/words.h"
#include "standin/game_image.h"
#include "standin/game_device.h"
#include "standin/stand_in_game.h"
#include "standin/system_dlls.h"
#include "plugin/settings.h"
#include "preview/live_restart.h"
#include "preview/live_tuning.h"
#include "preview/png_file.h"
#include "preview/preview_scene.h"
#include "mend/mend_command.h"
#include "mend/mend_making.h"
#include "preview/check_window.h"
#include "preview/reading_copy.h"
#include "preview/own_icon.h"
#include "preview/window_size.h"
#include "settings_writer/settings_writer.h"

namespace {

// One sweep of the marker's sweep ring: 1 / 0.52 seconds.
const double SweepSeconds = 1.0 / 0.52;

struct Options {
  unsigned width = 960;
  unsigned height = 540;
  bool sized = false;  // --size given: that many pixels, whatever the screen's scale
  std::wstring out;
  double time = 1.0;
  int frames = 0;
  bool placed = false;  // --at: where the window stands, as a restarted preview asks
  GameWindowPlace place = {0, 0, false};
  bool keptBackup = false;  // --kept-backup: an earlier run of this window kept Glowmarkers.ini.bak
  HWND after = nullptr;     // --after: the window whose place this one takes, once it has drawn
  bool behind = false;      // --behind: that window was not in front, and this one does not come there
  std::vector<std::vector<SettingChange>> undo;  // --undo-steps: what Ctrl+Z takes back in that window
};

void Say(const std::wstring& line) { PrintLine(L"GlowmarkersPreview: " + line, true); }

// A bad command line: said where it was typed.
int Refuse(const std::wstring& message) {
  Say(message);
  return 2;
}

// Why the preview cannot draw. A live window's player may have started it from Explorer, with
// no console to read, or have just saved settings it cannot draw with: a message box says it
// too, and a console of the program's own waits for Enter before it closes.
// The live window, once there is one: the message box stands in front of it, in its place.
HWND liveWindow;

int Fail(const Options& options, int code, const std::wstring& message) {
  Say(message);
  if (options.out.empty()) {
    MessageBoxW(liveWindow, message.c_str(), L"Glowmarkers preview", MB_OK | MB_ICONWARNING);
    if (HasOwnConsole()) WaitForEnter(PressEnterLine());
  }
  return code;
}

bool ParseSize(const wchar_t* text, unsigned* width, unsigned* height) {
  wchar_t* end;
  unsigned long w = wcstoul(text, &end, 10);
  if (end == text || (*end != L'x' && *end != L'X')) return false;
  const wchar_t* rest = end + 1;
  unsigned long h = wcstoul(rest, &end, 10);
  if (end == rest || *end != L'\0') return false;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  *width = static_cast<unsigned>(w);
  *height = static_cast<unsigned>(h);
  return true;
}

// 0 on success, else the exit code after the message.
int ParseOptions(int argc, wchar_t** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    const wchar_t* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == L"--size" && value != nullptr) {
      if (!ParseSize(value, &options->width, &options->height))
        return Refuse(L"bad --size '" + std::wstring(value) + L"': expected WIDTHxHEIGHT, each from 16 to 8192");
      options->sized = true;
      ++i;
    } else if (arg == L"--at" && value != nullptr) {
      if (swscanf(value, L"%d,%d", &options->place.x, &options->place.y) != 2)
        return Refuse(L"bad --at '" + std::wstring(value) + L"': expected X,Y");
      options->placed = true;
      ++i;
    } else if (arg == L"--maximized") {
      options->place.maximized = true;
    } else if (arg == L"--kept-backup") {
      options->keptBackup = true;
    } else if (arg == L"--undo-steps" && value != nullptr) {
      if (!ReadUndoSteps(value, &options->undo)) return Refuse(L"bad --undo-steps '" + std::wstring(value) + L"'");
      ++i;
    } else if (arg == L"--behind") {
      options->behind = true;
    } else if (arg == L"--after" && value != nullptr) {
      options->after = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoul(value, nullptr, 10)));
      ++i;
    } else if (arg == L"--out" && value != nullptr) {
      options->out = value;
      ++i;
    } else if (arg == L"--time" && value != nullptr) {
      wchar_t* end;
      options->time = wcstod(value, &end);
      if (end == value || *end != L'\0' || !(options->time >= 0.0) || options->time > 4000000.0)
        return Refuse(L"bad --time '" + std::wstring(value) + L"': expected seconds, 0 or more");
      ++i;
    } else if (arg == L"--frames" && value != nullptr) {
      wchar_t* end;
      long frames = wcstol(value, &end, 10);
      if (end == value || *end != L'\0' || frames < 1 || frames > 1000)
        return Refuse(L"bad --frames '" + std::wstring(value) + L"': expected 1 to 1000");
      options->frames = static_cast<int>(frames);
      ++i;
    } else {
      return Refuse(L"unknown or incomplete argument '" + arg +
                    L"' (use --out FILE.png, --time SECONDS, --frames N, --size WxH, or --check [FOLDER])");
    }
  }
  if (options->frames > 0 && options->out.empty()) return Refuse(L"--frames needs --out");
  return 0;
}

uint32_t TickAt(double seconds) { return static_cast<uint32_t>(std::llround(seconds * 1000.0)); }

// FILE.png with frame number n: FILE_003.png.
std::wstring FramePath(const std::wstring& out, int n) {
  size_t dot = out.rfind(L'.');
  size_t slash = out.find_last_of(L"\\/");
  std::wstring stem = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? out.substr(0, dot) : out;
  std::wstring extension = stem.size() < out.size() ? out.substr(stem.size()) : L".png";
  wchar_t number[16];
  swprintf(number, 16, L"_%03d", n);
  return stem + number + extension;
}

int RenderToFile(const Options& options, GameDevice* game, const std::wstring& path, uint32_t tick) {
  int undrawn = DrawPreviewFrame(game, tick);
  // A picture without its markers shows nothing of Glowmarkers: none is written.
  if (undrawn != 0)
    return Fail(options, 6, std::to_wstring(undrawn) + L" marker(s) were left to the game's routine: no picture is written");
  if (!WritePng(path, game->width, game->height, ReadBackPixels(*game))) return Fail(options, 5, L"cannot write " + path);
  PrintLine(path);
  return 0;
}

// The next picture name that no file has yet: a restarted window never overwrites the pictures
// taken before.
std::wstring NextPictureName(int* last) {
  for (;;) {
    wchar_t name[64];
    swprintf(name, 64, L"GlowmarkersPreview-%03d.png", ++*last);
    if (GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) return name;
  }
}

// How far a window that takes another's place has come to show itself.
enum class ShowStage { Hidden, Beneath, Shown };

// One frame of the live window: drawn, saved as a picture when F12 asked for one, and shown. A
// window that takes another's place (after) shows itself beneath the other, and on top once it has
// presented frames there; then it tells the other, which closes.
struct LiveFrame {
  GameDevice* game;
  DWORD start;
  int lastPicture;
  HWND after;
  bool maximized;
  bool behind;  // shown without taking the keyboard from the window in front
  bool reclaiming = false;  // shown in front: once the window it took the place of has gone, it is in front still
  DWORD shownAt = 0;
  LiveTuning* tuning = nullptr;
  bool pictureSaid = false;  // the title names the picture just saved, for a few seconds
  DWORD pictureSaidAt = 0;
  ShowStage stage = ShowStage::Hidden;  // of a window that takes another's place
  int presentedBeneath = 0;
};

// F12, in whatever loop the window's messages are taken (its own, or a dialog's).
bool pictureAsked = false;
WNDPROC gameWindowProc = nullptr;

LRESULT CALLBACK LiveWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_F12) pictureAsked = true;
  if (message == WM_DPICHANGED) {
    FollowDpiChange(window, lParam);
    return 0;
  }
  return CallWindowProcA(gameWindowProc, window, message, wParam, lParam);
}

void DrawLiveFrame(LiveFrame* frame) {
  DrawPreviewFrame(frame->game, GetTickCount() - frame->start + 1000);
  // Read before Present: a presented back buffer keeps nothing.
  if (pictureAsked) {
    pictureAsked = false;
    std::wstring name = NextPictureName(&frame->lastPicture);
    bool written = WritePng(name, frame->game->width, frame->game->height, ReadBackPixels(*frame->game));
    if (written)
      PrintLine(L"saved " + name);
    else
      Say(L"cannot write " + name);
    // A sign in the window itself: F12 is pressed there, where no console shows.
    SetWindowTextW(frame->game->window, (written ? L"Picture saved: " + name + L" in the folder it was started from - Glowmarkers preview"
                                                 : L"Picture NOT SAVED: cannot write " + name + L" in the folder it was started from")
                                            .c_str());
    frame->pictureSaid = true;
    frame->pictureSaidAt = GetTickCount();
  }
  if (frame->pictureSaid && GetTickCount() - frame->pictureSaidAt > 3000) {
    frame->pictureSaid = false;
    if (frame->tuning != nullptr) ShowTuning(frame->game->window, *frame->tuning);
  }
  // A window that takes another's place shows in two steps. First beneath the other one, where
  // it presents frames unseen (a window shown before it has presented shows black, for a frame
  // or, while a window manager maps it, longer); then, with frames behind it, on top, presenting
  // at once, and only then is the other told to close.
  HWND window = frame->game->window;
  bool raising = false;
  if (frame->after != nullptr && frame->stage == ShowStage::Hidden) {
    HWND beneath = IsWindow(frame->after) ? frame->after : HWND_TOP;
    if (frame->maximized) {
      // Maximised as it is shown: a window maximised once shown is not dependably so under Wine
      // without a window manager. Showing it so activates it: beneath the other at once, and the
      // keyboard back to the window in front.
      HWND front = GetForegroundWindow();
      ShowWindow(window, SW_SHOWMAXIMIZED);
      SetWindowPos(window, beneath, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (front != nullptr && front != window) SetForegroundWindow(front);
    } else {
      SetWindowPos(window, beneath, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    frame->stage = ShowStage::Beneath;
    frame->shownAt = GetTickCount();
    frame->presentedBeneath = 0;
  } else if (frame->stage == ShowStage::Beneath && frame->presentedBeneath >= 3 && GetTickCount() - frame->shownAt >= 60) {
    raising = true;
    // Just above the other window: above the window in front only when the other was there.
    HWND above = IsWindow(frame->after) ? GetWindow(frame->after, GW_HWNDPREV) : nullptr;
    SetWindowPos(window, above != nullptr && above != window ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!frame->behind) SetForegroundWindow(window);
  }
  frame->game->device->Present(nullptr, nullptr, nullptr, nullptr);
  if (frame->stage == ShowStage::Beneath && !raising) ++frame->presentedBeneath;
  if (raising) {
    frame->stage = ShowStage::Shown;
    PostMessageW(frame->after, TakenOverMessage(), 0, 0);
    frame->reclaiming = !frame->behind;
    frame->shownAt = GetTickCount();
  }
  // The window closing there may hand the keyboard on (Wine's X focus goes back to whatever
  // window it finds): the fresh window, shown in front, takes it back once.
  if (frame->reclaiming && !IsWindow(frame->after)) {
    if (GetForegroundWindow() != frame->game->window) SetForegroundWindow(frame->game->window);
    frame->reclaiming = false;
  } else if (frame->reclaiming && GetTickCount() - frame->shownAt > 5000) {
    frame->reclaiming = false;
  }
}

void DrawLiveFrameOf(void* frame) { DrawLiveFrame(static_cast<LiveFrame*>(frame)); }

// The live window has been taken over by a fresh one, which removes this one's copy folder.
bool handedOver = false;

// The live window, which takes the place of after (when given) once it has drawn.
int RunLive(GameDevice* game, LiveTuning* tuning, HWND after, bool maximized, bool behind) {
  LiveFrame frame = {game, GetTickCount(), 0, after, maximized, behind, false, 0, tuning, false, 0};
  gameWindowProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(game->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LiveWindowProc)));
  tuning->drawFrame = DrawLiveFrameOf;
  tuning->frameContext = &frame;
  // The file the game reads and, under Program Files, the VirtualStore copy that may appear.
  SettingsWatch watches[2] = {WatchSettings(tuning->file.reads), WatchSettings(tuning->file.writes)};
  DWORD looked = frame.start;
  NormalPlace normal = {{0, 0}, {static_cast<LONG>(game->width), static_cast<LONG>(game->height)}};
  FollowNormalPlace(game->window, &normal);
  ShowTuning(game->window, *tuning);
  const UINT takenOver = TakenOverMessage();
  // Once a fresh preview is started: this one draws on until that one shows, or ends.
  HANDLE successor = nullptr;
  DWORD handedAt = 0;
  // The preview whose place this one took: its copy folder goes once it has ended.
  DWORD predecessorId = 0;
  if (after != nullptr) GetWindowThreadProcessId(after, &predecessorId);
  HANDLE predecessor = predecessorId != 0 ? OpenProcess(SYNCHRONIZE, FALSE, predecessorId) : nullptr;
  for (;;) {
    if (predecessor != nullptr && WaitForSingleObject(predecessor, 0) == WAIT_OBJECT_0) {
      CloseHandle(predecessor);
      predecessor = nullptr;
      RemoveReadingCopy(predecessorId);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == takenOver && successor != nullptr) {
        CloseHandle(successor);
        handedOver = true;
        return 0;
      }
      if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return 0;
      // The successor shows the settings: keys wait for it.
      if (message.message == WM_KEYDOWN && (successor != nullptr || TuneWithKey(game->window, message.wParam, tuning))) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!IsWindow(game->window)) return 0;
    FollowNormalPlace(game->window, &normal);
    DWORD frameStart = GetTickCount();
    if (successor != nullptr && (WaitForSingleObject(successor, 0) == WAIT_OBJECT_0 || frameStart - handedAt > 60000)) {
      // It failed (and says why), or never showed.
      CloseHandle(successor);
      return 0;
    }
    // A few looks a second: the new colours show within about a second of the save.
    if (successor == nullptr && frameStart - looked >= 250) {
      looked = frameStart;
      bool changed = false;
      for (SettingsWatch& watch : watches) changed = SettingsChangedAndClosed(&watch) || changed;
      if (changed) {
        successor = StartFreshPreview(game->window, normal, tuning->backupKept, UndoStepsText(tuning->undo));
        handedAt = frameStart;
      }
    }
    DrawLiveFrame(&frame);
    // About 60 frames a second where the display does not pace presents itself.
    DWORD spent = GetTickCount() - frameStart;
    if (spent < 16) Sleep(16 - spent);
  }
}

int Preview(const Options& options) {
  std::wstring folder = OwnFolder();
  std::wstring plugin = folder + L"\\Glowmarkers.asi";
  if (GetFileAttributesW(plugin.c_str()) == INVALID_FILE_ATTRIBUTES)
    return Fail(options, 2, L"Glowmarkers.asi is missing: put it beside GlowmarkersPreview.exe (" + folder + L")");
  LiveTuning tuning = {SettingsFileOfTheGame(folder), options.keptBackup, nullptr, nullptr, options.undo};
  if (tuning.file.reads != tuning.file.beside) PrintLine(L"the game reads " + tuning.file.reads + L", and so does this preview");

  PrepareGame();
  GameDevice game;
  // The live window at the screen's scale: the colour dialog and the keys' box grow with it, and
  // leave the markers in view.
  Options scaled = options;
  if (options.out.empty() && !options.sized) {
    POINT at = {options.place.x, options.place.y};
    SIZE size = DefaultWindowSize(MonitorDpi(options.placed ? &at : nullptr), options.placed ? &at : nullptr);
    scaled.width = static_cast<unsigned>(size.cx);
    scaled.height = static_cast<unsigned>(size.cy);
  }
  // A window that takes another's place shows once it has drawn.
  if (!CreateGameDevice(&game, scaled.width, scaled.height, options.out.empty() && options.after == nullptr, false,
                        options.placed ? &options.place : nullptr))
    return Fail(options, 4, L"no Direct3D 9 device could be created");
  if (options.out.empty()) {
    liveWindow = game.window;
    ShowOwnIcon(game.window);
  }
  *GameDevicePointer() = game.device;
  SetPreviewCamera(&game);

  HMODULE module = LoadPluginFromWide(FolderReadingAsTheGame(folder, tuning.file).c_str());
  if (module == nullptr) return Fail(options, 2, L"cannot load " + plugin + L" (error " + std::to_wstring(GetLastError()) + L")");
  ControlPluginClock(module);
  if (!WaitForPatches(InstallerTimeoutMs)) {
    // The plug-in's own reading of the file the game reads tells why.
    const std::wstring& settings = tuning.file.reads;
    PluginSettingsRecord read;
    ReadSettingsFile(settings.c_str(), &read);
    // Off, the live window stays: the game draws its own markers there, and E turns it on again.
    if (!read.Enabled && options.out.empty()) return RunLive(&game, &tuning, options.after, options.place.maximized, options.behind);
    if (!read.Enabled)
      return Fail(options, 3, L"Glowmarkers is disabled (Enabled=0 in " + settings + L"): set Enabled=1 to preview it");
    return Fail(options, 3, L"Glowmarkers did not patch the game's draw routines: this copy of Glowmarkers.asi does not "
                            L"draw in the stand-in game (check the folder with GlowmarkersPreview.exe --check)");
  }

  if (options.out.empty()) return RunLive(&game, &tuning, options.after, options.place.maximized, options.behind);
  if (options.frames == 0) return RenderToFile(options, &game, options.out, TickAt(options.time));
  for (int n = 0; n < options.frames; ++n) {
    double seconds = options.time + SweepSeconds * n / options.frames;
    if (int code = RenderToFile(options, &game, FramePath(options.out, n), TickAt(seconds))) return code;
  }
  return 0;
}

// The setting a word names, as typed or misspelt (ColorG, colorg, ColourG), or null.
const wchar_t* SettingNamed(const std::wstring& word) {
  const SettingKey* key = KeyNamed(word);
  return key != nullptr ? key->name : LikelySetting(word);
}

}  // namespace

// --set KEY=VALUE [KEY=VALUE ...] [FOLDER]: the window's changes from the command line, into the
// file the game reads for the plug-in in FOLDER (this program's own by default; a game folder
// with the plug-in in scripts\ is taken as the check takes it). Every change is checked before
// anything is written.
int SetCommand(int argc, wchar_t** argv) {
  std::vector<SettingChange> changes;
  std::wstring folder = OwnFolder();
  for (int i = 2; i < argc; ++i) {
    std::wstring arg = argv[i];
    // KEY = VALUE typed with blanks arrives as two or three words.
    bool spread = arg == L"=" || (arg.size() > 1 && arg.front() == L'=') ||
                  (arg.size() > 1 && arg.back() == L'=' && i + 1 < argc) ||
                  (arg.find(L'=') == std::wstring::npos && i + 1 < argc && argv[i + 1][0] == L'=');
    if (spread) {
      // The words of that one setting, joined: from its key to its value.
      std::wstring joined = arg.front() == L'=' && i > 2 ? argv[i - 1] : L"";
      for (int k = i; k < argc && (joined.find(L'=') == std::wstring::npos || joined.back() == L'='); ++k) joined += argv[k];
      return Refuse(L"write each setting with no blanks, as " + joined + L": nothing was changed");
    }
    if (i == argc - 1 && !changes.empty()) {
      // The last word names the folder: one that stands there, whatever its name holds
      // ("GTA SA=modded"), or one without '=' that names no setting. Made whole, as the check
      // takes it: "." in scripts\ has the game folder above it.
      std::wstring whole = WholeFolderPath(arg);
      DWORD attributes = GetFileAttributesW(whole.c_str());
      bool standsThere = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (!standsThere && arg.find(L'=') == std::wstring::npos && SettingNamed(arg) != nullptr)
        return Refuse(std::wstring(SettingNamed(arg)) + L" is given no value: write it as " + SettingNamed(arg) +
                      L"=VALUE, with no blanks: nothing was changed");
      if (standsThere || arg.find(L'=') == std::wstring::npos) {
        folder = whole;
        continue;
      }
    }
    SettingChange change;
    std::wstring why;
    if (!ParseSettingChange(arg, &change, &why)) return Refuse(why + L": nothing was changed");
    changes.push_back(change);
  }
  if (changes.empty()) return Refuse(L"--set needs KEY=VALUE, say --set ColorR=255 ColorG=0 ColorB=0");
  // The folder of the plug-in: the one named, or its scripts\ when it is the game folder.
  bool here = GetFileAttributesW((folder + L"\\Glowmarkers.asi").c_str()) != INVALID_FILE_ATTRIBUTES;
  bool inScripts = GetFileAttributesW((folder + L"\\scripts\\Glowmarkers.asi").c_str()) != INVALID_FILE_ATTRIBUTES;
  if (here && inScripts)
    return Refuse(L"Glowmarkers.asi stands in " + folder + L" and in its scripts folder: name the folder of the one whose "
                  L"settings to change (the check tells which one the game loads): nothing was changed");
  if (!here && !inScripts) {
    // Elsewhere in the game folder (below modloader\, say): the copy the check finds there.
    std::wstring game = GetFileAttributesW((folder + L"\\gta_sa.exe").c_str()) != INVALID_FILE_ATTRIBUTES ? folder : GameFolderAtOrAbove(folder);
    WalkFacts walk;
    if (!game.empty()) WalkForCopies(game, {}, &walk);
    if (walk.copies.size() > 1) {
      std::wstring listed;
      for (const Copy& copy : walk.copies) listed += (listed.empty() ? L"" : L", ") + copy.relative;
      return Refuse(L"the game folder " + game + L" holds " + std::to_wstring(walk.copies.size()) + L" copies of Glowmarkers.asi (" + listed +
                    L"): name the folder of the one whose settings to change (the check tells which one the game loads): nothing was changed");
    }
    if (walk.copies.empty())
      return Refuse(L"no Glowmarkers.asi in " + folder + L" or its scripts folder: name the folder that holds it: nothing was changed");
    const std::wstring& relative = walk.copies[0].relative;
    folder = game + (relative.find(L'\\') == std::wstring::npos ? L"" : L"\\" + relative.substr(0, relative.rfind(L'\\')));
  }
  if (inScripts) folder += L"\\scripts";
  GameSettingsFile file = SettingsFileOfTheGame(folder);
  std::wstring why;
  if (!WriteGameSettings(file, changes, true, &why)) {
    Say(why);
    return 1;
  }
  // What the file holds now: of a key given twice, the last value.
  struct Ends {
    std::wstring key;
    int value, given;
  };
  std::vector<Ends> ends;
  for (const SettingChange& change : changes) {
    auto same = std::find_if(ends.begin(), ends.end(), [&](const Ends& e) { return e.key == change.key; });
    if (same == ends.end())
      ends.push_back({change.key, change.value, 1});
    else
      *same = {change.key, change.value, same->given + 1};
  }
  std::wstring said;
  for (const Ends& e : ends)
    said += (said.empty() ? L"" : L", ") + e.key + L"=" + std::to_wstring(e.value) +
            (e.given > 1 ? L" (given " + std::to_wstring(e.given) + L" times: the last one counts)" : L"");
  // The plug-in reads its settings once, as the game starts.
  std::wstring game = folder.substr(0, folder.rfind(L'\\'));
  bool runs = file.ofAGame && (GameRunsIn(folder) || GameRunsIn(game));
  if (file.ofAGame)
    PrintLine(L"saved " + said + L" in " + file.writes + L", the file the game reads" +
              (runs ? L". The game runs: it shows the change once restarted, as Glowmarkers reads its settings when the game starts"
                    : L""));
  else
    PrintLine(L"saved " + said + L" in " + file.writes + L", but no game reads this file: there is no gta_sa.exe in " +
              folder + L" or the folder above. Copy GlowmarkersPreview.exe beside Glowmarkers.asi in the game's scripts "
              L"folder, or name the game folder at the end");
  return 0;
}

namespace {

const wchar_t UsageText[] =
    L"GlowmarkersPreview: the markers Glowmarkers.asi draws, without the game.\n"
    L"  GlowmarkersPreview.exe\n"
    L"      the live window; F1 in it lists its keys\n"
    L"  GlowmarkersPreview.exe --check [GAME FOLDER]\n"
    L"      what keeps Glowmarkers from drawing (or drop the game folder onto the program)\n"
    L"  GlowmarkersPreview.exe --mend [--yes] [FOLDER]\n"
    L"      makes what the check can mend, after listing it and asking (--yes: without asking)\n"
    L"  GlowmarkersPreview.exe --undo [FOLDER]\n"
    L"      puts the folder back as it was before its mends\n"
    L"  GlowmarkersPreview.exe --set KEY=VALUE [KEY=VALUE ...] [FOLDER]\n"
    L"      changes settings in the file the game reads, say --set ColorR=255 ColorG=0 ColorB=0\n"
    L"  GlowmarkersPreview.exe --out FILE.png [--size WIDTHxHEIGHT] [--time SECONDS] [--frames N]\n"
    L"      saves a picture, or N pictures of the animation";

bool AsksForHelp(int argc, wchar_t** argv) {
  return argc == 2 && (wcscmp(argv[1], L"--help") == 0 || wcscmp(argv[1], L"-h") == 0 || wcscmp(argv[1], L"/?") == 0);
}

}  // namespace

// The wide entry point: folder names in any language.
int wmain(int argc, wchar_t** argv) {
  // Whatever loads after this point (user32 at its first call, Direct3D 9, the DLLs they need)
  // comes from the system folder, never from this program's folder, which may be a game folder
  // full of mods, or the current one.
  LimitDllSearchToSystemFolder();
  int status;
  // A folder dropped onto the program arrives as its one argument: the check's window shows it.
  bool dropped = argc == 2 && wcsncmp(argv[1], L"--", 2) != 0 && wcscmp(argv[1], L"/?") != 0 && wcscmp(argv[1], L"-h") != 0;
  bool answers = !dropped && (AsksForHelp(argc, argv) || IsCheckCommand(argc, argv) || IsMendCommand(argc, argv) ||
                              IsUndoCommand(argc, argv) || (argc >= 2 && wcscmp(argv[1], L"--set") == 0));
  if (answers) WantTextShown();
  if (IsRemoveReadingCopyCommand(argc, argv)) {
    status = RunRemoveReadingCopyCommand(argc, argv);
  } else if (dropped) {
    status = ShowCheckWindow(argv[1], nullptr);
  } else if (AsksForHelp(argc, argv)) {
    PrintLine(UsageText);
    status = 0;
  } else if (IsCheckCommand(argc, argv)) {
    status = RunCheckCommand(argc, argv, OwnFolder());
  } else if (IsMendCommand(argc, argv)) {
    status = RunMendCommand(argc, argv, OwnFolder());
  } else if (IsUndoCommand(argc, argv)) {
    status = RunUndoCommand(argc, argv, OwnFolder());
  } else if (argc >= 2 && wcscmp(argv[1], L"--set") == 0) {
    status = SetCommand(argc, argv);
  } else {
    Options options;
    status = ParseOptions(argc, argv, &options);
    if (status == 0) status = Preview(options);
    if (!handedOver) RemoveReadingCopyOnceEnded();
  }
  return status;
}
