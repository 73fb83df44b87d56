// GlowmarkersPreview.exe as a player runs it: from a folder holding it and the plug-in.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "standin/stand_in_game.h"
#include "plugin/settings.h"
#include "tests/fresh_game.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct PreviewRun {
  unsigned long exitCode;
  std::string output;
};

// A fresh folder with the preview, and the plug-in unless told otherwise.
std::string PreviewFolder(bool withPlugin) {
  std::string folder = caseFolder + "\\game";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string source = BinaryFolder() + "\\GlowmarkersPreview.exe";
  EXPECT_TRUE(CopyFileA(source.c_str(), (folder + "\\GlowmarkersPreview.exe").c_str(), FALSE));
  if (withPlugin) CopyPluginInto(folder);
  return folder;
}

PreviewRun Preview(const std::string& folder, const std::string& arguments) {
  PreviewRun run;
  run.output = RunProcess("\"" + folder + "\\GlowmarkersPreview.exe\" " + arguments, &run.exitCode);
  return run;
}

struct Image {
  int width = 0, height = 0;
  std::string rgb;
};

Image Load(const std::wstring& path) {
  Image image;
  int channels;
  std::string bytes = ReadWholeFile(path);
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                              &image.width, &image.height, &channels, 3);
  if (data != nullptr) {
    image.rgb.assign(reinterpret_cast<char*>(data), static_cast<size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
  }
  return image;
}

Image Load(const std::string& path) { return Load(Widen(path)); }

// How many pixels of the image pass test(red, green, blue).
template <typename Test>
int CountPixels(const Image& image, Test test) {
  int count = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    count += test(static_cast<unsigned char>(image.rgb[i]), static_cast<unsigned char>(image.rgb[i + 1]),
                  static_cast<unsigned char>(image.rgb[i + 2]));
  return count;
}

// Pixels well above the dark ground: what the markers drew.
int BrightPixels(const Image& image) {
  return CountPixels(image, [](int r, int g, int b) { return r + g + b > 150; });
}

TEST(Preview, RendersOneFrameDrawnByThePlugin) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  PreviewRun run = Preview(folder, "--out \"" + folder + "\\shot.png\" --size 320x180 --time 1.5");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(run.output.find("left to the game"), std::string::npos) << run.output;
  Image image = Load(folder + "\\shot.png");
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 180);
  EXPECT_GT(BrightPixels(image), 500);
  // The plug-in wrote its settings beside itself, as in the game.
  EXPECT_NE(GetFileAttributesA((folder + "\\Glowmarkers.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A saved picture keeps red, green and blue in their places: the red markers, given a red
// with a little blue, show as that, never as the blue with a little red that the same bytes in
// the other order make. The scene's own blue markers, seen through the glow, give a tenth as many.
TEST(Preview, PicturesKeepRedGreenAndBlueInTheirPlaces) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=255\r\nColorG=0\r\nColorB=40\r\n"));
  PreviewRun run = Preview(folder, "--out \"" + folder + "\\shot.png\" --size 320x180 --time 1.5");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  Image image = Load(folder + "\\shot.png");
  int red = CountPixels(image, [](int r, int g, int b) { return r > 120 && r > g + 80 && r > b + 60; });
  int blue = CountPixels(image, [](int r, int g, int b) { return b > 120 && b > g + 80 && b > r + 60; });
  EXPECT_GT(red, 150);
  EXPECT_LT(blue, red / 4) << red << " red pixels";
}

TEST(Preview, FramesAnimateAndTheSettingsFileChangesTheColours) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  PreviewRun run = Preview(folder, "--out \"" + folder + "\\f.png\" --size 160x90 --frames 3");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  Image first = Load(folder + "\\f_000.png"), second = Load(folder + "\\f_001.png"), third = Load(folder + "\\f_002.png");
  ASSERT_EQ(first.width, 160);
  ASSERT_EQ(third.width, 160);
  EXPECT_NE(first.rgb, second.rgb) << "the animation moves";

  // The red and near-black markers take the configured colour.
  ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\nColorB=0\r\n"));
  run = Preview(folder, "--out \"" + folder + "\\g.png\" --size 160x90 --frames 1");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(Load(folder + "\\g_000.png").rgb, first.rgb);
}

// Names under which game folders hold .asi loaders and graphics mods, and DLLs that system DLLs
// load in turn, which Wine (unlike Windows) looks for in the program's folder first.
const char* const GameFolderDlls[] = {
    "d3d9", "d3d8", "d3d10", "d3d11", "d3d12", "dxgi", "ddraw", "dinput", "dinput8", "dsound", "msacm32", "msvfw32",
    "version", "wininet", "winmm", "winhttp", "xlive", "binkw32", "bink2w32", "vorbisFile", "xinput1_1", "xinput1_2",
    "xinput1_3", "xinput1_4", "xinput9_1_0", "xinputuap", "imm32", "shlwapi", "uxtheme", "opengl32", "wined3d"};

// Windows takes a DLL that is not a known DLL from the program's folder first; Wine prefers its
// own unless told otherwise, and is told so for one program by its name in the prefix's
// registry (an override in the environment reaches no program that another one starts). The
// key goes again when the test ends. The name is this test process's own: the cases run side by
// side, and one's key going must not take the other's.
std::wstring AmongModsName() { return L"PreviewAmongMods-" + std::to_wstring(GetCurrentProcessId()) + L".exe"; }

struct PreferringTheFolderDlls {
  std::wstring key = L"Software\\Wine\\AppDefaults\\" + AmongModsName();
  bool made = false;
  PreferringTheFolderDlls() {
    HKEY overrides;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &overrides, nullptr) != ERROR_SUCCESS)
      return;
    made = true;
    const wchar_t order[] = L"native,builtin";
    for (const char* name : GameFolderDlls)
      made = RegSetValueExW(overrides, Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order) ==
                 ERROR_SUCCESS &&
             made;
    RegCloseKey(overrides);
  }
  ~PreferringTheFolderDlls() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
};

std::vector<std::string> LoadedStubs(const std::string& folder) {
  std::vector<std::string> loaded;
  for (const char* name : GameFolderDlls) {
    std::string marker = folder + "\\" + name + ".dll.loaded";
    if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES) loaded.push_back(name);
    DeleteFileA(marker.c_str());
  }
  return loaded;
}

// The preview in a game folder full of mods: neither the check nor a picture runs any of them,
// with the DLL search limited as Windows 8 on limit it and as older Windows do without.
class PreviewAmongMods : public testing::TestWithParam<bool> {};

TEST_P(PreviewAmongMods, RunsNothingOfTheGameFolder) {
  FRESH_GAME();
  if (GetParam()) SetEnvironmentVariableW(L"GLOWMARKERS_OLD_DLL_SEARCH", L"1");
  std::string folder = PreviewFolder(true);
  for (const char* name : GameFolderDlls)
    ASSERT_TRUE(CopyFileA((BinaryFolder() + "\\load_marker.dll").c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE));
  PreferringTheFolderDlls preferring;
  ASSERT_TRUE(preferring.made);
  std::wstring program = Widen(folder) + L"\\" + AmongModsName();
  unsigned long exitCode = 0;

  // A program of that name that loads d3d9.dll by name gets the folder's: Wine acts as Windows.
  ASSERT_TRUE(CopyFileW((OwnFolder() + L"\\load_by_name.exe").c_str(), program.c_str(), FALSE));
  std::string output = RunProcessWide(L"\"" + program + L"\" d3d9.dll", &exitCode);
  ASSERT_EQ(LoadedStubs(folder), std::vector<std::string>{"d3d9"}) << "Wine did not take the folder's DLL; this test would show nothing";

  ASSERT_TRUE(CopyFileW((OwnFolder() + L"\\GlowmarkersPreview.exe").c_str(), program.c_str(), FALSE));
  output = RunProcessWide(L"\"" + program + L"\" --check \"" + Widen(folder) + L"\"", &exitCode);
  EXPECT_EQ(exitCode, 1u) << output;  // no gta_sa.exe here
  EXPECT_EQ(LoadedStubs(folder), std::vector<std::string>{}) << "loaded by the check";
  EXPECT_EQ(GetFileAttributesA((folder + "\\Glowmarkers.ini").c_str()), INVALID_FILE_ATTRIBUTES) << "the check ran the plug-in";

  output = RunProcessWide(L"\"" + program + L"\" --out \"" + Widen(folder) + L"\\shot.png\" --size 160x90", &exitCode);
  EXPECT_EQ(exitCode, 0u) << output;
  EXPECT_EQ(LoadedStubs(folder), std::vector<std::string>{}) << "loaded by the preview";
  EXPECT_GT(BrightPixels(Load(folder + "\\shot.png")), 100);
}

INSTANTIATE_TEST_SUITE_P(DllSearch, PreviewAmongMods, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& old) {
                           return std::string(old.param ? "WithoutSetDefaultDllDirectories" : "WithSetDefaultDllDirectories");
                         });

// The live preview's process, ended whatever way the test leaves.
struct LivePreview {
  PROCESS_INFORMATION process = {};
  ~LivePreview() {
    if (process.hProcess == nullptr) return;
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);
  }
};

// A window of one process and class: other tests' games open windows of the same class at the
// same time. The preview's by default; "#32770" is a message box.
struct WindowSearch {
  DWORD processId;
  const char* className;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner == search->processId && strcmp(name, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND WindowOf(DWORD processId, const char* className = "GlowmarkersGameWindow") {
  WindowSearch search = {processId, className, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether the process has ended (crashed, or failed before its window): a wait for something
// of it then ends at once.
bool Ended(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return true;
  bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// The process's window once it has one; null if none appears within half a minute, or the
// process ends first.
HWND WaitForWindow(DWORD processId) {
  HWND window = nullptr;
  for (int i = 0; i < 600 && window == nullptr && !Ended(processId); ++i) {
    Sleep(50);
    window = WindowOf(processId);
  }
  return window;
}

// Starts the live window in folder, with standard handles of its own so that it never holds
// this test's output open, and returns its window (null when none appears).
HWND StartLive(const std::string& folder, LivePreview* live) {
  bool started = StartQuietly(L"\"" + Widen(folder) + L"\\GlowmarkersPreview.exe\" --size 320x180", Widen(folder), &live->process);
  EXPECT_TRUE(started);
  return started ? WaitForWindow(live->process.dwProcessId) : nullptr;
}

// F12 until the picture stands under its name, or the window is gone.
void PressF12Until(HWND window, const std::string& saved) {
  for (int i = 0; i < 600 && IsWindow(window) && GetFileAttributesA(saved.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    if (i % 40 == 0) PostMessageA(window, WM_KEYDOWN, VK_F12, 0);
    Sleep(50);
  }
}

// F12 until the window has saved a picture, then until the picture reads whole (Wine shows a
// renamed file's name for a moment before its bytes); false when it never does (the window draws
// nothing, or is gone), within half a minute.
bool TakePicture(HWND window, const std::string& picture) {
  PressF12Until(window, picture);
  for (int i = 0; i < 600 && GetFileAttributesA(picture.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) {
    if (Load(picture).width > 0) return true;
    Sleep(50);
  }
  return false;
}

// F12 until the window has saved its first picture, then Esc; the picture is whole once the
// process has ended, since the preview ends only after the save it began.
void SaveOnePictureAndQuit(HWND window, const std::string& saved, HANDLE process) {
  PressF12Until(window, saved);
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process, &exitCode);
  EXPECT_EQ(exitCode, 0u);
}


// Pixels of the green that the test's settings give the red markers.
int GreenPixels(const Image& image) {
  return CountPixels(image, [](int r, int g, int b) { return g > 80 && g > r + 40 && g > b + 40; });
}

// The green that the red markers add to a live window's picture, where the scene has green
// markers of its own. A live picture is taken at whatever moment of the markers' animation F12
// meets, which moves a picture's green by some sixty pixels either way; the red markers turned
// green add some seven hundred.
constexpr int kGreenOfTheRedMarkers = 300;

// 100 ns ticks of a FILETIME.
ULONGLONG Ticks(const FILETIME& time) { return ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

// The process that parent started, open for waiting and ending, or null. A process id is free
// for reuse once its process has ended, and so is the parent id that a process records: a
// process that names parent's id as its parent's is taken only when the handle opened on it
// shows it was created while parent lived, from parent's own program.
HANDLE ChildOf(HANDLE parent, DWORD parentId) {
  FILETIME parentCreated, parentEnded, kernel, user;
  if (!GetProcessTimes(parent, &parentCreated, &parentEnded, &kernel, &user)) return nullptr;
  wchar_t parentImage[MAX_PATH];
  DWORD parentLength = MAX_PATH;
  if (!QueryFullProcessImageNameW(parent, 0, parentImage, &parentLength)) return nullptr;
  for (int i = 0; i < 600; ++i) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    HANDLE child = nullptr;
    for (BOOL more = Process32First(snapshot, &entry); more && child == nullptr; more = Process32Next(snapshot, &entry)) {
      if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId) continue;
      HANDLE candidate = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
      if (candidate == nullptr) continue;
      FILETIME created, ended;
      wchar_t image[MAX_PATH];
      DWORD length = MAX_PATH;
      bool proved = GetProcessTimes(candidate, &created, &ended, &kernel, &user) &&
                    Ticks(created) >= Ticks(parentCreated) && Ticks(created) <= Ticks(parentEnded) &&
                    QueryFullProcessImageNameW(candidate, 0, image, &length) &&
                    CompareStringOrdinal(image, -1, parentImage, -1, TRUE) == CSTR_EQUAL;
      if (proved)
        child = candidate;
      else
        CloseHandle(candidate);
    }
    CloseHandle(snapshot);
    if (child != nullptr) return child;
    Sleep(50);
  }
  return nullptr;
}

// The fresh preview that the live window started when its settings changed: its process, open
// for waiting, and its window.
HWND FreshWindowAfter(LivePreview* live, LivePreview* fresh) {
  // The first window ends once its successor is started.
  EXPECT_EQ(WaitForSingleObject(live->process.hProcess, 30000), WAIT_OBJECT_0) << "the window did not restart";
  HANDLE child = ChildOf(live->process.hProcess, live->process.dwProcessId);
  EXPECT_NE(child, nullptr) << "no fresh preview process";
  if (child == nullptr) return nullptr;
  fresh->process.hProcess = child;
  fresh->process.dwProcessId = GetProcessId(child);
  return WaitForWindow(fresh->process.dwProcessId);
}

// Waits until test(window) holds, for half a minute at most, and no longer than the window lives.
template <typename Test>
bool WaitUntil(HWND window, Test test) {
  for (int i = 0; i < 600; ++i) {
    if (test(window)) return true;
    if (!IsWindow(window)) return false;
    Sleep(50);
  }
  return false;
}

// Takes this test's window messages while waiting, so that its own window (an editor's stand-in)
// can come to the front and stay there.
template <typename Test>
bool PumpUntil(Test test) {
  for (int i = 0; i < 600; ++i) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (test()) return true;
    Sleep(50);
  }
  return false;
}

// The name of the live window's n-th picture.
std::string PictureName(const std::string& folder, int n) {
  char name[64];
  snprintf(name, sizeof name, "\\GlowmarkersPreview-%03d.png", n);
  return folder + name;
}

enum class Shown { Normal, Minimized, Maximized, MaximizedThenMinimized };

struct Restart {
  const char* name;
  Shown shown;  // how the player left the first window when the settings were saved
};

void PrintTo(const Restart& r, std::ostream* out) { *out << r.name; }

class LiveRestart : public testing::TestWithParam<Restart> {};

// A change to the settings file beside the live window shows in a fresh window: the red markers
// turn from the default colour to the one just saved, the window stands where the player put
// it (as it stands when neither minimised nor maximised, and maximised again if it was), and
// the pictures taken so far stay.
TEST_P(LiveRestart, ShowsTheSettingsJustSavedInThePlayersPlace) {
  FRESH_GAME();
  const Restart& r = GetParam();
  std::string folder = PreviewFolder(true);
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  // Somewhere no window opens by default, at a size of the player's (the preview opens 320x180).
  RECT outer, client;
  ASSERT_TRUE(GetWindowRect(window, &outer) && GetClientRect(window, &client));
  const int frameWidth = outer.right - outer.left - client.right, frameHeight = outer.bottom - outer.top - client.bottom;
  ASSERT_TRUE(SetWindowPos(window, nullptr, 137, 211, 400 + frameWidth, 240 + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(WaitUntil(window, [](HWND w) {
    RECT rect, inside;
    return GetWindowRect(w, &rect) && rect.left == 137 && rect.top == 211 && GetClientRect(w, &inside) && inside.right == 400 &&
           inside.bottom == 240;
  }));
  RECT before;
  GetWindowRect(window, &before);
  const std::string first = PictureName(folder, 1);
  ASSERT_TRUE(TakePicture(window, first));
  if (r.shown == Shown::Minimized) {
    ShowWindowAsync(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil(window, [](HWND w) { return IsIconic(w) != 0; })) << "the window was not minimised";
  } else if (r.shown == Shown::Maximized || r.shown == Shown::MaximizedThenMinimized) {
    ShowWindowAsync(window, SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil(window, [](HWND w) { return IsZoomed(w) != 0; })) << "the window was not maximised";
    if (r.shown == Shown::MaximizedThenMinimized) {
      ShowWindowAsync(window, SW_MINIMIZE);
      ASSERT_TRUE(WaitUntil(window, [](HWND w) { return IsIconic(w) != 0; })) << "the window was not minimised";
    }
  }
  ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\nColorB=0\r\n"));

  LivePreview fresh;
  HWND freshWindow = FreshWindowAfter(&live, &fresh);
  ASSERT_NE(freshWindow, nullptr) << "the fresh preview shows no window";
  // The first window has ended: its pictures are all there (F12 may have been pressed more
  // than once). The fresh one's first picture takes the next name, never one of theirs.
  const std::string keptBytes = ReadWholeFile(first);
  int taken = 1;
  while (GetFileAttributesA(PictureName(folder, taken + 1).c_str()) != INVALID_FILE_ATTRIBUTES) ++taken;
  const std::string second = PictureName(folder, taken + 1);
  // Its place once it has drawn.
  PressF12Until(freshWindow, second);
  bool maximized = IsZoomed(freshWindow) != 0, minimized = IsIconic(freshWindow) != 0;
  RECT after, afterClient;
  GetWindowRect(freshWindow, &after);
  GetClientRect(freshWindow, &afterClient);
  PostMessageA(freshWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);

  // A window minimised from maximised comes back maximised, as Windows restores it.
  EXPECT_EQ(maximized, r.shown == Shown::Maximized || r.shown == Shown::MaximizedThenMinimized);
  EXPECT_FALSE(minimized) << "a fresh window out of sight";
  // Under Wine with no window manager a maximised window tells no normal place, and restoring
  // it from outside is not dependable: its place is looked at when it is not maximised.
  if (!maximized) {
    EXPECT_EQ(after.left, 137);
    EXPECT_EQ(after.top, 211);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(afterClient.right, 400);
    EXPECT_EQ(afterClient.bottom, 240);
  }
  EXPECT_EQ(ReadWholeFile(first), keptBytes) << "the picture taken before the restart was overwritten";
  Image kept = Load(first), fresher = Load(second);
  // The fresh window draws at the size the player gave the first: its pictures are that large.
  ASSERT_EQ(kept.width, 320);
  ASSERT_EQ(fresher.width, 400);
  EXPECT_GT(GreenPixels(fresher), GreenPixels(kept) + kGreenOfTheRedMarkers)
      << "the new colour shows (first " << GreenPixels(kept) << ")";
}

INSTANTIATE_TEST_SUITE_P(From, LiveRestart,
                         testing::Values(Restart{"NormalWindow", Shown::Normal}, Restart{"MinimizedWindow", Shown::Minimized},
                                         Restart{"MaximizedWindow", Shown::Maximized},
                                         Restart{"MaximizedThenMinimizedWindow", Shown::MaximizedThenMinimized}),
                         [](const testing::TestParamInfo<Restart>& param) { return std::string(param.param.name); });

// A process started by parent, which this test holds a handle of (so its pid is not given to
// another): one that names it as parent and started after it.
DWORD ChildStartedBy(HANDLE parent, DWORD parentId) {
  FILETIME parentCreated, parentEnded, kernel, user;
  if (!GetProcessTimes(parent, &parentCreated, &parentEnded, &kernel, &user)) return 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && found == 0; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId) continue;
    HANDLE candidate = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (candidate == nullptr) continue;
    FILETIME created, ended;
    if (GetProcessTimes(candidate, &created, &ended, &kernel, &user) && Ticks(created) >= Ticks(parentCreated)) found = entry.th32ProcessID;
    CloseHandle(candidate);
  }
  CloseHandle(snapshot);
  return found;
}

// A change restarts the window without a blink: the fresh window shows itself once it has drawn,
// and the old one closes only then, so that at every moment one of them is shown.
TEST(Preview, LiveRestartShowsAWindowAtEveryMoment) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  const std::string first = PictureName(folder, 1);
  ASSERT_TRUE(TakePicture(window, first)) << "the window draws nothing";
  ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\nColorB=0\r\n"));
  // Until the old window has ended and the fresh one shows.
  DWORD freshId = 0;
  int samples = 0, withNone = 0;
  for (bool done = false; samples < 15000 && !done; ++samples) {
    bool oldEnded = WaitForSingleObject(live.process.hProcess, 0) == WAIT_OBJECT_0;
    bool oldShown = !oldEnded && IsWindow(window) && IsWindowVisible(window);
    if (freshId == 0) freshId = ChildStartedBy(live.process.hProcess, live.process.dwProcessId);
    HWND fresh = freshId != 0 ? WindowOf(freshId) : nullptr;
    bool freshShown = fresh != nullptr && IsWindowVisible(fresh);
    if (!oldShown && !freshShown) ++withNone;
    // Shown, or gone for good: the old one ended with no successor, or the successor ended.
    done = (oldEnded && (freshShown || freshId == 0)) || (freshId != 0 && Ended(freshId));
    Sleep(2);
  }
  EXPECT_EQ(WaitForSingleObject(live.process.hProcess, 0), WAIT_OBJECT_0) << "the window did not restart";
  EXPECT_NE(freshId, 0u) << "no fresh preview was seen";
  EXPECT_EQ(withNone, 0) << "moments with no window shown, of " << samples;
  LivePreview fresh;
  HWND next = FreshWindowAfter(&live, &fresh);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(IsWindowVisible(next));
  EXPECT_EQ(GetProcessId(fresh.process.hProcess), freshId);
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
}

// An editor that writes the settings file in two steps, holding it open between them (sharing
// reads, as editors do): the live window waits until the file is closed and restarts once, with
// the whole file. A restart taken while the file was held would read a half file without the
// green, and would restart again at the second step.
TEST(Preview, LiveRestartWaitsUntilTheEditorHasFinishedWriting) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  const std::string first = PictureName(folder, 1);
  ASSERT_TRUE(TakePicture(window, first));

  HANDLE editor = CreateFileA((folder + "\\Glowmarkers.ini").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  auto write = [&](const char* text) {
    DWORD written = 0;
    return WriteFile(editor, text, static_cast<DWORD>(strlen(text)), &written, nullptr) && written == strlen(text) &&
           FlushFileBuffers(editor);
  };
  bool firstHalf = write("[Glowmarkers]\r\nColorR=0\r\n");
  // The window looks at the file four times a second: a dozen looks while it is held.
  DWORD whileHeld = WaitForSingleObject(live.process.hProcess, 3000);
  bool secondHalf = write("ColorG=255\r\nColorB=0\r\n");
  CloseHandle(editor);
  ASSERT_TRUE(firstHalf && secondHalf);
  EXPECT_EQ(whileHeld, static_cast<DWORD>(WAIT_TIMEOUT)) << "the window restarted on a file still being written";

  LivePreview fresh;
  HWND freshWindow = FreshWindowAfter(&live, &fresh);
  ASSERT_NE(freshWindow, nullptr) << "the fresh preview shows no window";
  int taken = 1;
  while (GetFileAttributesA(PictureName(folder, taken + 1).c_str()) != INVALID_FILE_ATTRIBUTES) ++taken;
  const std::string second = PictureName(folder, taken + 1);
  ASSERT_TRUE(TakePicture(freshWindow, second));
  // It drew, so it has looked at the file it started with several times: once is all.
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 1000), static_cast<DWORD>(WAIT_TIMEOUT)) << "a second restart";
  PostMessageA(freshWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
  Image kept = Load(first), fresher = Load(second);
  ASSERT_EQ(fresher.width, 320);
  EXPECT_GT(GreenPixels(fresher), GreenPixels(kept) + kGreenOfTheRedMarkers)
      << "the whole file's colour shows (first " << GreenPixels(kept) << ")";
}

// The message box a process shows, with its text; null when it shows none within half a minute.
struct MessageBoxFound {
  HWND box;
  std::wstring text;
};

BOOL CALLBACK MatchBoxText(HWND child, LPARAM parameter) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (_wcsicmp(name, L"Static") == 0) {
    // Read without a message to the other process, which may be busy.
    wchar_t text[1024] = {};
    InternalGetWindowText(child, text, 1024);
    reinterpret_cast<MessageBoxFound*>(parameter)->text += text;
  }
  return TRUE;
}

// The box appears before its text does: it is looked at until it says something, for two
// minutes at most (a fresh preview on a loaded machine first makes its device and loads the
// plug-in).
MessageBoxFound MessageBoxOf(DWORD processId) {
  MessageBoxFound found = {nullptr, L""};
  for (int i = 0; i < 2400 && found.text.empty() && !Ended(processId); ++i) {
    found.box = WindowOf(processId, "#32770");
    if (found.box != nullptr) EnumChildWindows(found.box, MatchBoxText, reinterpret_cast<LPARAM>(&found));
    if (found.text.empty()) Sleep(50);
  }
  return found;
}

// The live window's title, read without a message to its busy process.
std::wstring TitleOf(HWND window) {
  wchar_t text[1024] = {};
  InternalGetWindowText(window, text, 1024);
  return text;
}

// Live: a window that animates; F12 saves the current frame, Esc ends it.
TEST(Preview, LiveWindowSavesAPictureOnF12) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  std::string saved = folder + "\\GlowmarkersPreview-001.png";
  // The window says what it saved, for a few seconds, then shows the values again. On a busy
  // machine F12 may have been pressed again before the first picture was written: the sign
  // then names a later one.
  PressF12Until(window, saved);
  EXPECT_TRUE(WaitUntil(window, [](HWND w) {
    std::wstring title = TitleOf(w);
    return title.rfind(L"Picture saved: GlowmarkersPreview-0", 0) == 0 && title.find(L".png in the folder it was started from") != std::wstring::npos;
  })) << Utf8(TitleOf(window));
  EXPECT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
  SaveOnePictureAndQuit(window, saved, live.process.hProcess);
  Image image = Load(saved);
  EXPECT_EQ(image.width, 320);
  EXPECT_GT(BrightPixels(image), 100);
}

// Presses a key in the live window, waits for the fresh window that the saved change starts, and
// returns it with its title once that shows the values (null when none comes).
HWND PressAndFollow(HWND window, WPARAM key, LivePreview* live, LivePreview* fresh) {
  PostMessageA(window, WM_KEYDOWN, key, 0);
  HWND next = FreshWindowAfter(live, fresh);
  if (next != nullptr) WaitUntil(next, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; });
  return next;
}

// What F1's box says in the live window of a process; the box is closed again.
std::wstring KeysBoxOf(HWND window, DWORD processId) {
  PostMessageA(window, WM_KEYDOWN, VK_F1, 0);
  MessageBoxFound keys = MessageBoxOf(processId);
  for (int i = 0; i < 600 && WindowOf(processId, "#32770") != nullptr; ++i) {
    if (i % 20 == 0) PostMessageW(WindowOf(processId, "#32770"), WM_COMMAND, IDOK, 0);
    Sleep(50);
  }
  EXPECT_EQ(WindowOf(processId, "#32770"), nullptr) << "the keys' box did not close";
  return keys.text;
}

PluginSettingsRecord ValuesIn(const std::string& path) {
  PluginSettingsRecord values;
  ReadSettingsFile(Widen(path).c_str(), &values);
  return values;
}

// A window titled "Glowmarkers check" of any process that names folder: the check's window, which
// K starts as a program of its own.
struct CheckWindowSearch {
  std::wstring folder;
  HWND found;
};

BOOL CALLBACK CollectText(HWND child, LPARAM parameter) {
  wchar_t text[1024] = {};
  InternalGetWindowText(child, text, 1024);
  *reinterpret_cast<std::wstring*>(parameter) += std::wstring(text) + L"\n";
  return TRUE;
}

std::wstring ChildrenText(HWND window) {
  std::wstring text;
  EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&text));
  return text;
}

BOOL CALLBACK MatchCheckWindow(HWND window, LPARAM parameter) {
  CheckWindowSearch* search = reinterpret_cast<CheckWindowSearch*>(parameter);
  if (TitleOf(window) == L"Glowmarkers check" && IsWindowVisible(window) && ChildrenText(window).find(search->folder) != std::wstring::npos) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND CheckWindowNaming(const std::wstring& folder) {
  CheckWindowSearch search = {folder, nullptr};
  EnumWindows(MatchCheckWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A settings file saved in an editor while the live window is not in front: the fresh window
// shows, and the keyboard stays with the editor, where the player goes on typing. Saved while
// the live window is in front (by its own keys, say), the fresh window comes to the front. The
// window in front is one for the whole desktop: these run with no other test beside them.
class AloneLiveRestartKeyboard : public testing::TestWithParam<bool> {};

TEST_P(AloneLiveRestartKeyboard, StaysWhereItWas) {
  {
    const bool editorInFront = GetParam();
    FRESH_GAME();
    std::string folder = PreviewFolder(true);
    LivePreview live;
    HWND window = StartLive(folder, &live);
    ASSERT_NE(window, nullptr) << "no preview window";
    // It watches the file once its title shows the values.
    ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
    HWND editor = CreateWindowExW(0, L"STATIC", L"an editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 240, 120, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(editor, nullptr);
    HWND front = editorInFront ? editor : window;
    ASSERT_TRUE(PumpUntil([&] {
      if (GetForegroundWindow() != front) SetForegroundWindow(front);
      return GetForegroundWindow() == front;
    })) << (editorInFront ? "the editor" : "the live window") << " did not come to the front";
    ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\nColorB=0\r\n"));
    LivePreview fresh;
    HWND freshWindow = FreshWindowAfter(&live, &fresh);
    ASSERT_NE(freshWindow, nullptr) << "the fresh preview shows no window";
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(freshWindow) != 0; }));
    // A second for what Windows does once a window shows.
    DWORD shownAt = GetTickCount();
    PumpUntil([&] { return GetTickCount() - shownAt > 1000; });
    if (editorInFront) {
      EXPECT_EQ(GetForegroundWindow(), editor) << "the fresh window took the keyboard from the editor; in front: "
                                               << Utf8(TitleOf(GetForegroundWindow())) << " (the fresh window: " << (GetForegroundWindow() == freshWindow) << ")";
    } else {
      EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == freshWindow; }))
          << "the fresh window is not in front; in front: " << Utf8(TitleOf(GetForegroundWindow()));
    }
    DestroyWindow(editor);
    PostMessageA(freshWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
  }
}

INSTANTIATE_TEST_SUITE_P(Front, AloneLiveRestartKeyboard, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& editor) { return std::string(editor.param ? "EditorInFront" : "LiveWindowInFront"); });

// Ctrl+Z as the player presses it, in the window brought to the front: the preview reads the Ctrl
// key's state, which only real input sets.
void PressCtrlZ(HWND window) {
  PumpUntil([&] {
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    return GetForegroundWindow() == window;
  });
  INPUT keys[4] = {};
  const WORD codes[4] = {VK_CONTROL, 'Z', 'Z', VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, keys, sizeof(INPUT));
}

// Answers the message box of a process; the text it said.
std::wstring Answer(DWORD processId, int button) {
  MessageBoxFound box = MessageBoxOf(processId);
  for (int i = 0; i < 600 && WindowOf(processId, "#32770") != nullptr; ++i) {
    if (i % 20 == 0) PostMessageW(WindowOf(processId, "#32770"), WM_COMMAND, static_cast<WPARAM>(button), 0);
    Sleep(50);
  }
  return box.text;
}

// Ctrl+Z takes back the window's changes one by one, the last first, across the restarts they
// make; D puts the defaults back after a yes, and Ctrl+Z takes that back too. Every change goes
// through the writer: the file is the player's own again, line for line, and the backup stays
// the file as it was before the first change. Ctrl+Z is real input, to the window in front.
TEST(AloneLiveUndo, TakesBackChangesAndTheDefaults) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  std::string ini = folder + "\\Glowmarkers.ini";
  const std::string own = "; mine\r\n[Glowmarkers]\r\nEnabled=1\r\nShowRaceArrow=1\r\nOverrideRedColor=1\r\n"
                          "ColorR=10   ; dark\r\nColorG=20\r\nColorB=30\r\n";
  ASSERT_TRUE(WriteWholeFile(ini, own));
  LivePreview first, second, third, fourth, fifth, sixth, seventh;
  HWND window = StartLive(folder, &first);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
  EXPECT_NE(KeysBoxOf(window, first.process.dwProcessId).find(L"Ctrl+Z\ttakes back the last change"), std::wstring::npos);
  HWND next = PressAndFollow(window, 'A', &first, &second);
  ASSERT_NE(next, nullptr) << "no fresh window after A";
  next = PressAndFollow(next, 'R', &second, &third);
  ASSERT_NE(next, nullptr) << "no fresh window after R";
  EXPECT_FALSE(ValuesIn(ini).ShowRaceArrow);
  EXPECT_FALSE(ValuesIn(ini).OverrideRedColor);

  // The last change first.
  PressCtrlZ(next);
  next = FreshWindowAfter(&third, &fourth);
  ASSERT_NE(next, nullptr) << "no fresh window after Ctrl+Z";
  EXPECT_TRUE(ValuesIn(ini).OverrideRedColor);
  EXPECT_FALSE(ValuesIn(ini).ShowRaceArrow);
  ASSERT_TRUE(WaitUntil(next, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; }));
  PressCtrlZ(next);
  next = FreshWindowAfter(&fourth, &fifth);
  ASSERT_NE(next, nullptr) << "no fresh window after the second Ctrl+Z";
  EXPECT_EQ(ReadWholeFile(ini), own) << "the file is not the player's own again";

  // D asks first: No changes nothing.
  ASSERT_TRUE(WaitUntil(next, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; }));
  PostMessageA(next, WM_KEYDOWN, 'D', 0);
  EXPECT_NE(Answer(fifth.process.dwProcessId, IDNO).find(L"Put the default settings back?"), std::wstring::npos);
  PostMessageA(next, WM_KEYDOWN, 'D', 0);
  Answer(fifth.process.dwProcessId, IDYES);
  next = FreshWindowAfter(&fifth, &sixth);
  ASSERT_NE(next, nullptr) << "no fresh window after D";
  PluginSettingsRecord defaults = ValuesIn(ini);
  EXPECT_EQ(defaults.ColorR, 139);
  EXPECT_EQ(defaults.ColorG, 92);
  EXPECT_EQ(defaults.ColorB, 246);
  EXPECT_NE(ReadWholeFile(ini).find("; mine"), std::string::npos) << "the defaults were written over the player's other lines";
  ASSERT_TRUE(WaitUntil(next, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; }));
  PressCtrlZ(next);
  next = FreshWindowAfter(&sixth, &seventh);
  ASSERT_NE(next, nullptr) << "no fresh window after Ctrl+Z of the defaults";
  EXPECT_EQ(ReadWholeFile(ini), own) << "the defaults were not taken back";
  EXPECT_EQ(ReadWholeFile(ini + ".bak"), own) << "the backup is not the file before the first change";
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(seventh.process.hProcess, 30000), WAIT_OBJECT_0);
}

// The screen's scale for the programs started from now on (Wine reads it as each starts); the one
// before comes back at the end of the scope.
class ScreenScale {
 public:
  explicit ScreenScale(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof before_;
    had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before_), &size) == ERROR_SUCCESS;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~ScreenScale() {
    if (had_)
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_), sizeof before_);
    else
      RegDeleteValueW(key_, L"LogPixels");
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  DWORD before_ = 0;
  bool had_ = false;
};

struct Scale {
  DWORD dpi;
  LONG width, height;  // the live window's client size: the default 960x540 scaled, within the screen
};

void PrintTo(const Scale& s, std::ostream* out) { *out << s.dpi << " dpi"; }

class AloneLiveWindowScale : public testing::TestWithParam<Scale> {};

// The live window grows with the screen's scale, so that the colour dialog and the keys' box,
// which Windows scales, leave the markers in view; on the build's 1280x1024 screen it stays within
// nine tenths of it. The scale is the desktop's: no other test runs beside these.
TEST_P(AloneLiveWindowScale, GrowsWithTheScreen) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  ScreenScale scale(GetParam().dpi);
  LivePreview live;
  ASSERT_TRUE(StartQuietly(L"\"" + Widen(folder) + L"\\GlowmarkersPreview.exe\"", Widen(folder), &live.process));
  HWND window = WaitForWindow(live.process.dwProcessId);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, GetParam().width);
  EXPECT_EQ(client.bottom, GetParam().height);
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(live.process.hProcess, 30000), WAIT_OBJECT_0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, AloneLiveWindowScale,
                         testing::Values(Scale{96, 960, 540}, Scale{110, 1100, 619}, Scale{192, 1152, 648}),
                         [](const testing::TestParamInfo<Scale>& s) { return "At" + std::to_string(s.param.dpi) + "Dpi"; });

// K opens the check's window for the folder the preview stands in, as a program of its own, and
// the live window draws on; F1's box lists K.
TEST(Preview, LiveWindowChecksThisGameOnK) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  std::wstring keys = KeysBoxOf(window, live.process.dwProcessId);
  EXPECT_NE(keys.find(L"K\tchecks this game"), std::wstring::npos) << Utf8(keys);
  // Once: each K starts a check of its own.
  PostMessageA(window, WM_KEYDOWN, 'K', 0);
  HWND check = nullptr;
  for (int i = 0; i < 1200 && check == nullptr; ++i) {
    Sleep(50);
    check = CheckWindowNaming(Widen(folder));
  }
  ASSERT_NE(check, nullptr) << "no check window after K";
  DWORD checkId = 0;
  GetWindowThreadProcessId(check, &checkId);
  EXPECT_NE(checkId, live.process.dwProcessId) << "the check's window is the live window's own";
  // No gta_sa.exe here or above: the check says so, in one sentence.
  EXPECT_NE(ChildrenText(check).find(L"This is not a GTA San Andreas folder."), std::wstring::npos) << Utf8(ChildrenText(check));
  EXPECT_EQ(WaitForSingleObject(live.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the live window ended";
  HANDLE checkProcess = OpenProcess(SYNCHRONIZE, FALSE, checkId);
  PostMessageW(check, WM_COMMAND, IDCLOSE, 0);
  if (checkProcess != nullptr) {
    EXPECT_EQ(WaitForSingleObject(checkProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << "Close did not end the check";
    CloseHandle(checkProcess);
  }
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(live.process.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
}

// Each key turns its setting and saves it at once: the file holds the change (with a backup of
// the file as it was, kept once), the plug-in's reading of it gives the values, and the fresh
// window shows them. Off, the window stays, says that the game draws its own markers, and E
// brings Glowmarkers back.
TEST(Preview, LiveWindowKeysTurnEachSettingAndSaveIt) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  std::string ini = folder + "\\Glowmarkers.ini";
  LivePreview first;
  HWND window = StartLive(folder, &first);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
  // The title holds the state first, the values and F1, and that no game reads the file; the file is in F1's box.
  EXPECT_EQ(TitleOf(window), L"On - arrow on, red override on, colour 139, 92, 246 - F1: keys - no game reads this file");
  const std::string original = ReadWholeFile(ini);
  ASSERT_FALSE(original.empty());
  // F1 lists the keys, and names the file.
  std::wstring keys = KeysBoxOf(window, first.process.dwProcessId);
  EXPECT_NE(keys.find(L"turns Glowmarkers on or off (Enabled)"), std::wstring::npos) << Utf8(keys);
  EXPECT_NE(keys.find(L"picks that colour"), std::wstring::npos) << Utf8(keys);
  // No game stands in this folder: the box says so.
  EXPECT_NE(keys.find(L"Saved in " + Widen(ini) + L".\nNo game reads this file"), std::wstring::npos) << Utf8(keys);

  LivePreview second, third, fourth, fifth;
  HWND next = PressAndFollow(window, 'A', &first, &second);
  ASSERT_NE(next, nullptr) << "no fresh window after A";
  EXPECT_FALSE(ValuesIn(ini).ShowRaceArrow);
  EXPECT_NE(TitleOf(next).find(L"arrow off"), std::wstring::npos) << Utf8(TitleOf(next));
  next = PressAndFollow(next, 'R', &second, &third);
  ASSERT_NE(next, nullptr) << "no fresh window after R";
  EXPECT_FALSE(ValuesIn(ini).OverrideRedColor);
  next = PressAndFollow(next, 'E', &third, &fourth);
  ASSERT_NE(next, nullptr) << "no fresh window after E";
  EXPECT_FALSE(ValuesIn(ini).Enabled);
  EXPECT_EQ(TitleOf(next).rfind(L"Off, Enabled=0 - arrow off, red override off,", 0), 0u) << Utf8(TitleOf(next));
  // Off, it stays open and draws the scene as the game would: its own plain markers, in the
  // records' colours (the yellow one in front among them).
  std::string offPicture = PictureName(folder, 1);
  ASSERT_TRUE(TakePicture(next, offPicture)) << "the window off does not draw";
  auto yellow = [](int r, int g, int b) { return r > 90 && g > 60 && b < 40 && r > b + 60; };
  EXPECT_GT(CountPixels(Load(offPicture), yellow), 30) << "no marker of the game's own shows";
  // Each in its own colour, red and blue in their places: the red mission marker red, the blue
  // one blue.
  auto red = [](int r, int g, int b) { return r > 80 && g < 50 && b < 50 && r > 2 * (g + b); };
  auto blue = [](int r, int g, int b) { return b > 80 && b > r + 50 && b > g + 25; };
  EXPECT_GT(CountPixels(Load(offPicture), red), 30) << "the red marker is not red";
  EXPECT_GT(CountPixels(Load(offPicture), blue), 30) << "the blue marker is not blue";
  EXPECT_EQ(WaitForSingleObject(fourth.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  next = PressAndFollow(next, 'E', &fourth, &fifth);
  ASSERT_NE(next, nullptr) << "no fresh window after E again";
  PluginSettingsRecord values = ValuesIn(ini);
  EXPECT_TRUE(values.Enabled);
  EXPECT_FALSE(values.ShowRaceArrow);
  EXPECT_FALSE(values.OverrideRedColor);
  std::string onPicture = PictureName(folder, 2);
  ASSERT_TRUE(TakePicture(next, onPicture));
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fifth.process.hProcess, 30000), WAIT_OBJECT_0);
  // Glowmarkers' markers in place of the plain ones: the pictures differ wide and far.
  Image on = Load(onPicture), off = Load(offPicture);
  ASSERT_EQ(on.rgb.size(), off.rgb.size());
  int differing = 0;
  for (size_t i = 0; i + 2 < on.rgb.size(); i += 3) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d += std::abs(static_cast<int>(static_cast<unsigned char>(on.rgb[i + c])) - static_cast<unsigned char>(off.rgb[i + c]));
    differing += d > 60;
  }
  EXPECT_GT(differing, 2000) << "Glowmarkers draws again";
  // The first change kept the file as it was; the later ones kept no other.
  EXPECT_EQ(ReadWholeFile(ini + ".bak"), original);
  // Only these lines changed, each on the line the plug-in reads.
  std::string expected = original;
  for (const char* line : {"ShowRaceArrow=", "OverrideRedColor="}) expected.replace(expected.find(line) + strlen(line), 1, "0");
  EXPECT_EQ(ReadWholeFile(ini), expected);
}

// The text of an edit control of a dialog, by its identifier (the colour dialog's red, green and
// blue), asked of the control itself: an edit keeps its text apart from its window's. The
// dialog's thread draws the scene between messages, which on a busy machine takes seconds: the
// answer is waited for as long as only a hang takes.
std::wstring ControlText(HWND dialog, int id) {
  wchar_t text[64] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(GetDlgItem(dialog, id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 30000, &length);
  return text;
}

// The colour dialog's red, green and blue fields.
const int red = 706, green = 707, blue = 708;

// C in the live window until its colour dialog stands open with its fields filled in; null when
// none comes.
HWND OpenColourDialog(HWND window, DWORD processId) {
  HWND dialog = nullptr;
  for (int i = 0; i < 600 && dialog == nullptr; ++i) {
    if (i % 40 == 0) PostMessageA(window, WM_KEYDOWN, 'C', 0);
    Sleep(50);
    dialog = WindowOf(processId, "#32770");
    if (dialog != nullptr && ControlText(dialog, blue).empty()) dialog = nullptr;
  }
  return dialog;
}

// C opens Windows' colour dialog at the colour the game reads; what is picked there is saved as
// the three colour values and shows in the fresh window.
// Pure green typed into the colour dialog's fields, without OK.
void TypeGreen(HWND dialog) {
  SendMessageW(GetDlgItem(dialog, red), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
  SendMessageW(GetDlgItem(dialog, green), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"255"));
  SendMessageW(GetDlgItem(dialog, blue), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
}

TEST(Preview, LiveWindowPicksTheColourInWindowsColourDialog) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  std::string ini = folder + "\\Glowmarkers.ini";
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; }));
  HWND dialog = OpenColourDialog(window, live.process.dwProcessId);
  ASSERT_NE(dialog, nullptr) << "no colour dialog";
  EXPECT_EQ(ControlText(dialog, red), L"139");
  EXPECT_EQ(ControlText(dialog, green), L"92");
  EXPECT_EQ(ControlText(dialog, blue), L"246");
  // As the player types the values and clicks OK.
  TypeGreen(dialog);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  LivePreview fresh;
  HWND next = FreshWindowAfter(&live, &fresh);
  ASSERT_NE(next, nullptr) << "no fresh window after the colour was picked";
  PluginSettingsRecord values = ValuesIn(ini);
  EXPECT_EQ(values.ColorR, 0);
  EXPECT_EQ(values.ColorG, 255);
  EXPECT_EQ(values.ColorB, 0);
  EXPECT_TRUE(WaitUntil(next, [](HWND w) { return TitleOf(w).find(L"colour 0, 255, 0") != std::wstring::npos; }))
      << Utf8(TitleOf(next));
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
}

// While the colour dialog is open the scene goes on and the red markers show the colour in its
// fields, before OK; Cancel saves nothing, and the window has the keys again at once.
TEST(Preview, LiveWindowShowsTheColourWhileItIsPicked) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  std::string ini = folder + "\\Glowmarkers.ini";
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; }));
  const std::string before = PictureName(folder, 1), picking = PictureName(folder, 2);
  ASSERT_TRUE(TakePicture(window, before));
  const std::string saved = ReadWholeFile(ini);
  HWND dialog = OpenColourDialog(window, live.process.dwProcessId);
  ASSERT_NE(dialog, nullptr) << "no colour dialog";
  TypeGreen(dialog);
  // A picture taken while the dialog is open: the scene draws on, in the colour being picked.
  ASSERT_TRUE(TakePicture(window, picking)) << "the scene stood still while the dialog was open";
  EXPECT_GT(GreenPixels(Load(picking)), GreenPixels(Load(before)) + kGreenOfTheRedMarkers)
      << "the markers do not show the colour being picked (before " << GreenPixels(Load(before)) << ")";
  EXPECT_EQ(ReadWholeFile(ini), saved) << "something was saved before OK";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil(window, [&](HWND) { return WindowOf(live.process.dwProcessId, "#32770") == nullptr; })) << "the dialog stays";
  // Cancelled: nothing saved, no restart; the next key works at once. (Which window has the
  // keyboard cannot be told here: tests side by side share one desktop.)
  Sleep(600);
  EXPECT_EQ(ReadWholeFile(ini), saved);
  EXPECT_EQ(WaitForSingleObject(live.process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the window restarted";
  // The red markers are back in the file's colour.
  const std::string cancelled = PictureName(folder, 3);
  ASSERT_TRUE(TakePicture(window, cancelled));
  EXPECT_LT(GreenPixels(Load(cancelled)), GreenPixels(Load(before)) + kGreenOfTheRedMarkers / 2)
      << "the picked colour stayed after Cancel (before " << GreenPixels(Load(before)) << ")";
  LivePreview fresh;
  HWND next = PressAndFollow(window, 'A', &live, &fresh);
  ASSERT_NE(next, nullptr) << "no fresh window after A";
  EXPECT_FALSE(ValuesIn(ini).ShowRaceArrow);
  EXPECT_EQ(ValuesIn(ini).ColorG, 92) << "the cancelled colour was saved";
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
}

// With OverrideRedColor=0 the red markers keep their own colour: picking one changes none.
TEST(Preview, LiveWindowPickingAColourWithoutTheOverrideChangesNoMarker) {
  FRESH_GAME();
  std::string folder = PreviewFolder(true);
  ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", "[Glowmarkers]\r\nOverrideRedColor=0\r\n"));
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; }));
  const std::string before = PictureName(folder, 1), picking = PictureName(folder, 2);
  ASSERT_TRUE(TakePicture(window, before));
  HWND dialog = OpenColourDialog(window, live.process.dwProcessId);
  ASSERT_NE(dialog, nullptr) << "no colour dialog";
  TypeGreen(dialog);
  // Each frame while the dialog is open reads its fields first: the picture's frame has them.
  ASSERT_TRUE(TakePicture(window, picking)) << "the scene stood still while the dialog was open";
  EXPECT_LT(GreenPixels(Load(picking)), GreenPixels(Load(before)) + kGreenOfTheRedMarkers / 2)
      << "a marker took the colour being picked (before " << GreenPixels(Load(before)) << ")";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil(window, [&](HWND) { return WindowOf(live.process.dwProcessId, "#32770") == nullptr; })) << "the dialog stays";
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(live.process.hProcess, 30000), WAIT_OBJECT_0);
}

std::wstring EnvironmentValue(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  GetEnvironmentVariableW(name, value, MAX_PATH);
  return value;
}

// A game under Program Files, without a manifest (the stand-in game as gta_sa.exe), with the
// preview and the plug-in beside it: Windows keeps what the game writes in the VirtualStore, and
// the game reads that copy once there is one. Wine does not virtualise; the test lays out the
// folders as Windows leaves them. The preview shows, watches and writes the copy the game reads.
// The live window has been made to restart: its successor's title comes to hold `shows`, and it
// is closed again.
void ExpectAFreshWindowShowing(LivePreview* live, const wchar_t* shows, const char* otherwise) {
  LivePreview fresh;
  HWND next = FreshWindowAfter(live, &fresh);
  ASSERT_NE(next, nullptr) << otherwise;
  EXPECT_TRUE(WaitUntil(next, [&](HWND w) { return TitleOf(w).find(shows) != std::wstring::npos; })) << Utf8(TitleOf(next));
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
}

// The folders of %TEMP% that previews load the plug-in from, where the game reads another
// settings file than the one beside it.
std::vector<std::wstring> ReadingCopies() {
  std::vector<std::wstring> found;
  std::wstring temp = EnvironmentValue(L"TEMP");
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ignored))
    if (entry.path().filename().wstring().rfind(L"GlowmarkersPreview-", 0) == 0) found.push_back(entry.path().filename().wstring());
  return found;
}

std::wstring ReadingCopyOf(DWORD pid) { return L"GlowmarkersPreview-" + std::to_wstring(pid); }

// Whether the process of that id still runs: the folder of a preview of another test beside
// this one, in use, is none of this test's.
bool Running(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Waits until the folders are those, and the folder of no ended preview is left: a preview's goes
// some moments after it ended. The folders of other previews still running do not count.
bool ReadingCopiesBecome(const std::vector<std::wstring>& expected) {
  for (int i = 0; i < 200; ++i) {
    std::vector<std::wstring> found = ReadingCopies();
    bool right = true;
    for (const std::wstring& e : expected) right = right && std::find(found.begin(), found.end(), e) != found.end();
    for (const std::wstring& f : found)
      right = right && (std::find(expected.begin(), expected.end(), f) != expected.end() ||
                        Running(static_cast<DWORD>(wcstoul(f.c_str() + wcslen(L"GlowmarkersPreview-"), nullptr, 10))));
    if (right) return true;
    Sleep(50);
  }
  return false;
}

std::string Listed(const std::vector<std::wstring>& names) {
  std::string all;
  for (const std::wstring& name : names) all += Utf8(name) + " ";
  return all;
}

// A game under Program Files (the stand-in game as gta_sa.exe) with the preview and the plug-in
// beside it, in a folder of that name, and the path of its settings file's VirtualStore copy; the
// folders are made fresh, and cleared again at the end of the scope.
struct ProgramFilesGame {
  std::wstring game, stored;
  std::string folder;
  explicit ProgramFilesGame(const std::wstring& name)
      : game(EnvironmentValue(L"ProgramFiles") + L"\\" + name + L"\\Game"),
        stored(EnvironmentValue(L"LOCALAPPDATA") + L"\\VirtualStore" + game.substr(2) + L"\\Glowmarkers.ini"),
        folder(Utf8(game)) {
    Clear();
    std::filesystem::create_directories(game);
  }
  ~ProgramFilesGame() { Clear(); }
  void Clear() {
    std::error_code ignored;
    std::filesystem::remove_all(game.substr(0, game.rfind(L'\\')), ignored);
    std::filesystem::remove_all(stored.substr(0, stored.rfind(L'\\')), ignored);
  }
  // The programs copied in; false when one cannot be.
  bool Install() const {
    for (const char* file : {"GlowmarkersPreview.exe", "Glowmarkers.asi"})
      if (!CopyFileA((BinaryFolder() + "\\" + file).c_str(), (folder + "\\" + file).c_str(), FALSE)) return false;
    return CopyFileA((BinaryFolder() + "\\StandInGame.exe").c_str(), (folder + "\\gta_sa.exe").c_str(), FALSE) != 0;
  }
};

TEST(Preview, UnderProgramFilesShowsAndWritesTheFileTheGameReads) {
  FRESH_GAME();
  ProgramFilesGame layout(L"Glowmarkers preview");
  const std::wstring &game = layout.game, &stored = layout.stored;
  const std::string& folder = layout.folder;
  ASSERT_GT(stored.size(), game.size()) << "no LOCALAPPDATA";
  ASSERT_TRUE(layout.Install());
  const std::string beside = "[Glowmarkers]\r\nColorR=139\r\nColorG=92\r\nColorB=246\r\n";
  ASSERT_TRUE(WriteWholeFile(game + L"\\Glowmarkers.ini", beside));

  // No copy in the VirtualStore yet: the game reads the file beside the plug-in, and a change is
  // made in a new copy, made from it as Windows makes it.
  PreviewRun run = Preview(folder, "--out \"" + folder + "\\without.png\" --size 320x180");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  {
    // A key's change in the live window is saved in that new copy, and shows: the window
    // watches the copy that may appear, not only the file it reads.
    LivePreview live;
    HWND window = StartLive(folder, &live);
    ASSERT_NE(window, nullptr) << "no preview window";
    ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"red override on") != std::wstring::npos; }))
        << Utf8(TitleOf(window));
    PostMessageA(window, WM_KEYDOWN, 'R', 0);
    ExpectAFreshWindowShowing(&live, L"red override off", "the change saved in the new VirtualStore copy did not show");
    EXPECT_EQ(ReadWholeFile(game + L"\\Glowmarkers.ini"), beside) << "the game folder's file was changed";
    ASSERT_TRUE(DeleteFileW(stored.c_str())) << "the key's change was not saved in the VirtualStore";
  }
  run = Preview(folder, "--set ColorR=0 ColorG=255 ColorB=0");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("in " + Utf8(stored) + ", the file the game reads"), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(game + L"\\Glowmarkers.ini"), beside) << "the game folder's file was changed";
  EXPECT_EQ(ReadWholeFile(stored), "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\nColorB=0\r\n");
  EXPECT_EQ(GetFileAttributesW((stored + L".bak").c_str()), INVALID_FILE_ATTRIBUTES) << "a backup of a file that was not there";

  // With the copy there, the preview draws the copy's colour, and says which file it reads. It
  // loads the plug-in from a folder of its own beside a copy of that file, which goes once it has
  // ended; so does one that a crashed preview left.
  std::wstring left = EnvironmentValue(L"TEMP") + L"\\" + ReadingCopyOf(999999);
  std::filesystem::create_directories(left);
  ASSERT_TRUE(WriteWholeFile(left + L"\\Glowmarkers.ini", beside));
  run = Preview(folder, "--out \"" + folder + "\\with.png\" --size 320x180");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_TRUE(ReadingCopiesBecome({})) << Listed(ReadingCopies());
  EXPECT_NE(run.output.find("the game reads " + Utf8(stored) + ", and so does this preview"), std::string::npos) << run.output;
  Image without = Load(folder + "\\without.png"), with = Load(folder + "\\with.png");
  ASSERT_EQ(with.width, 320);
  EXPECT_GT(GreenPixels(with), 2 * GreenPixels(without) + 200) << "the VirtualStore copy's colour (without it " << GreenPixels(without) << ")";

  // The live window names that file and restarts when it is saved.
  LivePreview live;
  HWND window = StartLive(folder, &live);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [&](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
  EXPECT_NE(TitleOf(window).find(L"colour 0, 255, 0"), std::wstring::npos) << Utf8(TitleOf(window));
  EXPECT_NE(KeysBoxOf(window, live.process.dwProcessId).find(L"Saved in " + stored + L", the file the game reads"), std::wstring::npos);
  EXPECT_TRUE(ReadingCopiesBecome({ReadingCopyOf(live.process.dwProcessId)})) << Listed(ReadingCopies());
  ASSERT_TRUE(WriteWholeFile(stored, "[Glowmarkers]\r\nColorR=0\r\nColorG=0\r\nColorB=255\r\n"));
  // The fresh window removes the folder of the one whose place it took.
  LivePreview fresh;
  HWND next = FreshWindowAfter(&live, &fresh);
  ASSERT_NE(next, nullptr) << "no fresh window after the VirtualStore copy was saved";
  EXPECT_TRUE(WaitUntil(next, [&](HWND w) { return TitleOf(w).find(L"colour 0, 0, 255") != std::wstring::npos; })) << Utf8(TitleOf(next));
  EXPECT_TRUE(ReadingCopiesBecome({ReadingCopyOf(fresh.process.dwProcessId)})) << Listed(ReadingCopies());
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(fresh.process.hProcess, 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReadingCopiesBecome({})) << Listed(ReadingCopies());
}

// Under Program Files, the backup is the player's own file from before the first key: with a copy
// of the player's in the VirtualStore, the first key keeps it as the VirtualStore's
// Glowmarkers.ini.bak; without one (the game folder's file is the player's, and stays as it is),
// none. Either way the restarted window's next key leaves that as it is: it never keeps the file
// that holds the first key's change.
class UnderProgramFilesBackup : public testing::TestWithParam<bool> {};

TEST_P(UnderProgramFilesBackup, IsTheFileFromBeforeTheFirstKey) {
  FRESH_GAME();
  const bool ownCopy = GetParam();
  ProgramFilesGame layout(std::wstring(L"Glowmarkers backup ") + (ownCopy ? L"own" : L"none"));
  const std::wstring &game = layout.game, &stored = layout.stored;
  const std::string& folder = layout.folder;
  ASSERT_GT(stored.size(), game.size()) << "no LOCALAPPDATA";
  ASSERT_TRUE(layout.Install());
  const std::string beside = "; the game folder's\r\n[Glowmarkers]\r\nShowRaceArrow=1\r\nOverrideRedColor=1\r\n";
  ASSERT_TRUE(WriteWholeFile(game + L"\\Glowmarkers.ini", beside));
  const std::string own = "; the player's own\r\n[Glowmarkers]\r\nShowRaceArrow=1\r\nOverrideRedColor=1\r\n";
  if (ownCopy) {
    std::filesystem::create_directories(stored.substr(0, stored.rfind(L'\\')));
    ASSERT_TRUE(WriteWholeFile(stored, own));
  }
  auto backupIsRight = [&] {
    return ownCopy ? ReadWholeFile(stored + L".bak") == own : GetFileAttributesW((stored + L".bak").c_str()) == INVALID_FILE_ATTRIBUTES;
  };
  LivePreview first, second, third;
  HWND window = StartLive(folder, &first);
  ASSERT_NE(window, nullptr) << "no preview window";
  ASSERT_TRUE(WaitUntil(window, [](HWND w) { return TitleOf(w).find(L"F1: keys") != std::wstring::npos; })) << Utf8(TitleOf(window));
  HWND next = PressAndFollow(window, 'R', &first, &second);
  ASSERT_NE(next, nullptr) << "no fresh window after R";
  EXPECT_TRUE(backupIsRight()) << "after the first key: " << ReadWholeFile(stored + L".bak");
  next = PressAndFollow(next, 'A', &second, &third);
  ASSERT_NE(next, nullptr) << "no fresh window after A";
  EXPECT_TRUE(backupIsRight()) << "after the restarted window's key: " << ReadWholeFile(stored + L".bak");
  EXPECT_EQ(ReadWholeFile(game + L"\\Glowmarkers.ini"), beside) << "the game folder's file was changed";
  std::string changed = ownCopy ? own : beside;
  for (const char* line : {"ShowRaceArrow=", "OverrideRedColor="}) changed.replace(changed.find(line) + strlen(line), 1, "0");
  EXPECT_EQ(ReadWholeFile(stored), changed);
  PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(third.process.hProcess, 30000), WAIT_OBJECT_0);
}

INSTANTIATE_TEST_SUITE_P(VirtualStore, UnderProgramFilesBackup, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& own) { return std::string(own.param ? "WithTheirOwnCopy" : "WithoutACopy"); });

// A game folder named in letters the ANSI code page cannot spell: the preview finds the plug-in
// and its settings there, draws, and names the folder right when it cannot.
TEST(Preview, DrawsFromAFolderTheCodePageCannotSpell) {
  FRESH_GAME();
  std::wstring folder = Widen(caseFolder) + L"\\\u0418\u0433\u0440\u044B GTA \u4E16\u754C";
  ASSERT_TRUE(AnsiCannotSpell(folder)) << "the code page spells the name; this test would show nothing";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  for (const wchar_t* file : {L"\\GlowmarkersPreview.exe", L"\\Glowmarkers.asi"})
    ASSERT_TRUE(CopyFileW((OwnFolder() + file).c_str(), (folder + file).c_str(), FALSE));
  std::wstring program = L"\"" + folder + L"\\GlowmarkersPreview.exe\" ";
  unsigned long exitCode = 0;
  std::string output = RunProcessWide(program + L"--out \"" + folder + L"\\shot.png\" --size 160x90", &exitCode);
  ASSERT_EQ(exitCode, 0u) << output;
  EXPECT_GT(BrightPixels(Load(folder + L"\\shot.png")), 100);
  EXPECT_EQ(ReadWholeFile(folder + L"\\Glowmarkers.ini"), DefaultSettingsFileText()) << "the plug-in's own file beside it";

  ASSERT_TRUE(WriteWholeFile(folder + L"\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"));
  output = RunProcessWide(program + L"--out \"" + folder + L"\\off.png\"", &exitCode);
  EXPECT_EQ(exitCode, 3u) << output;
  EXPECT_NE(output.find("disabled (Enabled=0 in " + Utf8(folder) + "\\Glowmarkers.ini)"), std::string::npos) << output;
}

// A picture without the markers is no preview: with a plug-in that leaves every marker to the
// game's routine, --out writes none and fails, so a script that takes the picture stops.
TEST(Preview, OutFailsWhenMarkersAreLeftToTheGame) {
  FRESH_GAME();
  std::string folder = PreviewFolder(false);
  ASSERT_TRUE(CopyFileA((BinaryFolder() + "\\declining_plugin.dll").c_str(), (folder + "\\Glowmarkers.asi").c_str(), FALSE));
  PreviewRun run = Preview(folder, "--out \"" + folder + "\\x.png\" --size 160x90");
  EXPECT_EQ(run.exitCode, 6u) << run.output;
  EXPECT_NE(run.output.find("marker(s) were left to the game's routine"), std::string::npos) << run.output;
  EXPECT_EQ(GetFileAttributesA((folder + "\\x.png").c_str()), INVALID_FILE_ATTRIBUTES) << "a picture without its markers";
}

struct Refusal {
  const char* name;
  bool withPlugin;
  const char* settings;  // written beside the plug-in first, when not null
  const char* arguments;
  unsigned long exitCode;
  const char* says;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class PreviewRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(PreviewRefuses, WithAClearMessage) {
  FRESH_GAME();
  const Refusal& r = GetParam();
  std::string folder = PreviewFolder(r.withPlugin);
  if (r.settings != nullptr) {
    ASSERT_TRUE(WriteWholeFile(folder + "\\Glowmarkers.ini", r.settings));
  }
  std::string arguments = r.arguments;
  size_t at = arguments.find("FOLDER");
  if (at != std::string::npos) arguments.replace(at, 6, folder);
  PreviewRun run = Preview(folder, arguments);
  EXPECT_EQ(run.exitCode, r.exitCode) << run.output;
  EXPECT_NE(run.output.find(r.says), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewRefuses,
    testing::Values(
        Refusal{"MissingPlugin", false, nullptr, "--out \"FOLDER\\x.png\"", 2, "Glowmarkers.asi is missing"},
        Refusal{"Disabled", true, "[Glowmarkers]\r\nEnabled=0\r\n", "--out \"FOLDER\\x.png\"", 3, "disabled"},
        Refusal{"UnwritableOutput", true, nullptr, "--out \"FOLDER\\no such folder\\x.png\"", 5, "cannot write"},
        Refusal{"BadSize", true, nullptr, "--out \"FOLDER\\x.png\" --size 12x", 2, "bad --size"},
        Refusal{"TinySize", true, nullptr, "--size 8x8", 2, "bad --size"},
        Refusal{"UnknownArgument", true, nullptr, "--colour red", 2, "unknown"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

}  // namespace
