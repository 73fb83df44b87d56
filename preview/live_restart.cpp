#include "preview/live_restart.h"

#include <cstdio>

#include "check/console_text.h"
#include "host/game_host.h"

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

// Where the window stands when it is neither minimised nor maximised, in screen coordinates,
// and whether it is (or, minimised, comes back) maximised. A minimised window's own rectangle
// lies far out of sight.
static bool NormalPlace(HWND window, POINT* topLeft, bool* maximized) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return false;
  // The normal position is in work-area coordinates: a taskbar at the top or left moves it.
  RECT normal = placement.rcNormalPosition;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  LONG dx = 0, dy = 0;
  if (GetMonitorInfoW(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &monitor)) {
    dx = monitor.rcWork.left - monitor.rcMonitor.left;
    dy = monitor.rcWork.top - monitor.rcMonitor.top;
  }
  topLeft->x = normal.left + dx;
  topLeft->y = normal.top + dy;
  *maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
               (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  return true;
}

bool StartFreshPreview(HWND window, UINT width, UINT height) {
  std::wstring program = OwnProgramPath();
  if (program.empty()) return false;
  POINT place;
  bool maximized;
  if (!NormalPlace(window, &place, &maximized)) return false;
  wchar_t arguments[128];
  _snwprintf(arguments, 128, L" --size %ux%u --at %ld,%ld%ls", width, height, place.x, place.y,
             maximized ? L" --maximized" : L"");
  arguments[127] = L'\0';
  std::wstring commandLine = L"\"" + program + L"\"" + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  PrintLine(L"settings changed: a fresh preview shows them");
  return true;
}
