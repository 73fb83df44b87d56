#include "preview/live_restart.h"

#include <cstdio>

#include "check/console_text.h"
#include "standin/stand_in_game.h"

static void Look(SettingsWatch* watch) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  watch->present = GetFileAttributesExW(watch->path.c_str(), GetFileExInfoStandard, &data) != 0;
  watch->written = watch->present ? data.ftLastWriteTime : FILETIME{};
  watch->size = watch->present ? (ULONGLONG{data.nFileSizeHigh} << 32 | data.nFileSizeLow) : 0;
}

SettingsWatch WatchSettings(const std::wstring& path) {
  SettingsWatch watch = {path, false, {}, 0};
  Look(&watch);
  return watch;
}

bool SettingsChangedAndClosed(SettingsWatch* watch) {
  SettingsWatch now = *watch;
  Look(&now);
  if (now.present == watch->present && now.size == watch->size && CompareFileTime(&now.written, &watch->written) == 0)
    return false;
  if (now.present) {
    // An editor still writing holds the file open: opening it without sharing fails until then.
    HANDLE file = CreateFileW(now.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
  }
  *watch = now;
  return true;
}

void FollowNormalPlace(HWND window, NormalPlace* normal) {
  RECT rect, client;
  if (IsIconic(window) || IsZoomed(window) || !GetWindowRect(window, &rect) || !GetClientRect(window, &client)) return;
  normal->at = POINT{rect.left, rect.top};
  // As the command line takes a size: from 16 to 8192 pixels each way.
  if (client.right >= 16 && client.bottom >= 16 && client.right <= 8192 && client.bottom <= 8192)
    normal->client = SIZE{client.right, client.bottom};
}

// Maximised now, or minimised from a maximised window (it comes back maximised).
static bool Maximized(HWND window) {
  if (IsZoomed(window)) return true;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  return IsIconic(window) && GetWindowPlacement(window, &placement) && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
}

UINT TakenOverMessage() { return RegisterWindowMessageW(L"GlowmarkersPreview.TakenOver"); }

HANDLE StartFreshPreview(HWND window, const NormalPlace& normal, bool keptBackup, const std::wstring& undoSteps) {
  std::wstring program = OwnProgramPath();
  if (program.empty()) return nullptr;
  // The keyboard stays where it is: with the player's editor, when the editor saved the file.
  const bool inFront = GetForegroundWindow() == window;
  wchar_t arguments[180];
  _snwprintf(arguments, 180, L" --size %ldx%ld --at %ld,%ld%ls%ls%ls --after %lu", normal.client.cx, normal.client.cy, normal.at.x, normal.at.y,
             Maximized(window) ? L" --maximized" : L"", keptBackup ? L" --kept-backup" : L"", inFront ? L"" : L" --behind",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
  arguments[179] = L'\0';
  std::wstring commandLine = L"\"" + program + L"\"" + arguments + (undoSteps.empty() ? L"" : L" --undo-steps " + undoSteps);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  // The player's keys go on to the fresh window when they came to this one: Windows lets it come
  // to the front.
  if (inFront) AllowSetForegroundWindow(process.dwProcessId);
  PrintLine(L"settings changed: a fresh preview shows them");
  return process.hProcess;
}
