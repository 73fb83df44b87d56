#include "check/console_text.h"

#include <windows.h>

#include <cstdio>

void PrintLine(const std::wstring& text, bool toStandardError) {
  HANDLE out = GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode, written;
  std::wstring line = text + L"\n";
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], n, nullptr, nullptr);
  FILE* stream = toStandardError ? stderr : stdout;
  fwrite(bytes.data(), 1, bytes.size(), stream);
  fflush(stream);
}

bool HasOwnConsole() {
  DWORD processes[2], mode;
  return GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void WaitForEnter() {
  PrintLine(L"\nPress Enter to close.");
  wchar_t buffer[16];
  DWORD read;
  ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, 16, &read, nullptr);
}
