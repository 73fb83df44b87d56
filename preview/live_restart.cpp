#include "preview/live_restart.h"

#include <cstdio>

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

bool StartFreshPreview(HWND window, UINT width, UINT height) {
  wchar_t program[32768];
  DWORD n = GetModuleFileNameW(nullptr, program, 32768);
  if (n == 0 || n >= 32768) return false;
  RECT place;
  if (!GetWindowRect(window, &place)) return false;
  wchar_t arguments[128];
  _snwprintf(arguments, 128, L" --size %ux%u --at %ld,%ld", width, height, place.left, place.top);
  arguments[127] = L'\0';
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\"" + arguments;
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
  printf("settings changed: a fresh preview shows them\n");
  return true;
}
