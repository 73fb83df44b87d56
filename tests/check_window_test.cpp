// The check's window, driven as a player drives it: a folder dropped onto GlowmarkersPreview.exe
// opens it; its text, a mend by a click, Undo by a click, the report copied, and Close.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "instruments/child_process.h"
#include "standin/stand_in_game.h"
#include "tests/game_folders.h"
#include "tests/test_files.h"

namespace {

struct Found {
  DWORD processId;
  HWND window;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
  Found* found = reinterpret_cast<Found*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  if (owner == found->processId && IsWindowVisible(window) && std::wstring(title) == L"Glowmarkers check") {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

HWND CheckWindowOf(DWORD processId) {
  Found found = {processId, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
  return TRUE;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

// Every text the window shows, its controls' one after the other.
std::wstring AllText(HWND window) {
  std::wstring all;
  for (HWND child : Children(window))
    if (IsWindowVisible(child)) all += TextOf(child) + L"\n";
  return all;
}

// Waits for the process's check window for which wanted holds (an event of the window's own
// drawing, seconds on a busy machine); null when none comes or the process ends first.
HWND WaitForCheckWindow(const PROCESS_INFORMATION& process, const std::function<bool(const std::wstring&)>& wanted) {
  for (int i = 0; i < 1200; ++i) {
    HWND window = CheckWindowOf(process.dwProcessId);
    if (window != nullptr && wanted(AllText(window))) return window;
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Clicks the window's command link whose text starts with start.
bool Click(HWND window, const std::wstring& start) {
  for (HWND child : Children(window))
    if (TextOf(child).rfind(start, 0) == 0) {
      PostMessageW(child, BM_CLICK, 0, 0);
      return true;
    }
  return false;
}

std::wstring Clipboard() {
  std::wstring text;
  for (int i = 0; i < 100 && !OpenClipboard(nullptr); ++i) Sleep(20);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data != nullptr) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// The process of the window, stopped whatever way the test leaves.
struct Program {
  PROCESS_INFORMATION process = {};
  ~Program() {
    if (process.hProcess == nullptr) return;
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
};

TEST(CheckWindow, ShowsTheOutcomeMendsByAClickAndUndoesByAClick) {
  // The mends' undo record of this test, apart from the player's own: the program inherits it.
  std::wstring local = FreshFolder(L"window\\LocalAppData");
  wchar_t was[MAX_PATH] = {};
  GetEnvironmentVariableW(L"LOCALAPPDATA", was, MAX_PATH);
  SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
  std::wstring game = FreshFolder(L"window\\GTA San Andreas");
  MakeGoodGame(game);
  std::filesystem::remove(game + L"\\scripts\\Glowmarkers.asi");
  Write(game + L"\\models\\Glowmarkers.asi", Plugin());
  Program program;
  std::wstring command = L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" \"" + game + L"\"";
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &program.process));
  SetEnvironmentVariableW(L"LOCALAPPDATA", was[0] != L'\0' ? was : nullptr);

  // One sentence, one thing to do, and a button that does it.
  HWND window = WaitForCheckWindow(program.process, [](const std::wstring& text) { return text.find(L"Copy the report") != std::wstring::npos; });
  ASSERT_NE(window, nullptr) << "no check window";
  std::wstring text = AllText(window);
  EXPECT_NE(text.find(L"As this game folder is, Glowmarkers does not draw in it."), std::wstring::npos) << Utf8(text);
  EXPECT_NE(text.find(L"Next, for models\\Glowmarkers.asi: move it into scripts\\."), std::wstring::npos) << Utf8(text);
  EXPECT_NE(text.find(L"Move Glowmarkers.asi where the loader looks"), std::wstring::npos) << Utf8(text);
  EXPECT_EQ(text.find(L"Undo the mends"), std::wstring::npos) << Utf8(text);

  // The report, copied whole, and the window stays.
  ASSERT_TRUE(Click(window, L"Copy the report"));
  std::wstring copied;
  for (int i = 0; i < 200 && copied.find(L"checking the game folder " + game) == std::wstring::npos; ++i) {
    Sleep(50);
    copied = Clipboard();
  }
  EXPECT_NE(copied.find(L"checking the game folder " + game), std::wstring::npos) << Utf8(copied);
  EXPECT_NE(copied.find(L"PROBLEM  models\\Glowmarkers.asi"), std::wstring::npos) << Utf8(copied);
  EXPECT_EQ(CheckWindowOf(program.process.dwProcessId), window) << "the window closed on Copy";

  // A click mends; the window shows the new outcome.
  ASSERT_TRUE(Click(window, L"Move Glowmarkers.asi where the loader looks"));
  window = WaitForCheckWindow(program.process, [](const std::wstring& t) { return t.find(L"Mended: ") != std::wstring::npos; });
  ASSERT_NE(window, nullptr) << "no window after the mend";
  text = AllText(window);
  EXPECT_NE(text.find(L"Everything looks right: start the game, and Glowmarkers draws the markers."), std::wstring::npos) << Utf8(text);
  EXPECT_TRUE(std::filesystem::exists(game + L"\\scripts\\Glowmarkers.asi"));
  EXPECT_FALSE(std::filesystem::exists(game + L"\\models\\Glowmarkers.asi"));

  // Undo, by a click, puts it back.
  ASSERT_TRUE(Click(window, L"Undo the mends"));
  window = WaitForCheckWindow(program.process, [](const std::wstring& t) { return t.find(L"back as it was") != std::wstring::npos; });
  ASSERT_NE(window, nullptr) << "no window after Undo";
  EXPECT_FALSE(std::filesystem::exists(game + L"\\scripts\\Glowmarkers.asi"));
  EXPECT_EQ(ReadWholeFile(game + L"\\models\\Glowmarkers.asi"), Plugin());
  EXPECT_NE(AllText(window).find(L"Move Glowmarkers.asi where the loader looks"), std::wstring::npos);

  // Close ends the program, with the problem back: status 1.
  PostMessageW(window, WM_COMMAND, IDCLOSE, 0);
  ASSERT_EQ(WaitForSingleObject(program.process.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << "Close did not end it";
  DWORD code = 0;
  GetExitCodeProcess(program.process.hProcess, &code);
  EXPECT_EQ(code, 1u);
}

}  // namespace
