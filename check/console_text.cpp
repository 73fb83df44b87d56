#include "check/console_text.h"

#include <windows.h>

#include <cstdio>

#include "check/utf8.h"

namespace {

bool textWanted = false;
bool consoleOfItsOwn = false;  // opened by this program, and closed with it

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A window program has no console of its own: started from a command prompt, it writes into that
// prompt's; started from Explorer (a folder dropped onto it), into one it opens, which waits for
// Enter before it closes. Its standard handles then are that console.
void OpenConsole() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!AllocConsole()) return;
    consoleOfItsOwn = true;
  }
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (!Usable(GetStdHandle(STD_OUTPUT_HANDLE))) SetStdHandle(STD_OUTPUT_HANDLE, out);
  if (!Usable(GetStdHandle(STD_ERROR_HANDLE))) SetStdHandle(STD_ERROR_HANDLE, out);
  if (!Usable(GetStdHandle(STD_INPUT_HANDLE))) SetStdHandle(STD_INPUT_HANDLE, in);
}

}  // namespace

void WantTextShown() { textWanted = true; }

void PrintLine(const std::wstring& text, bool toStandardError) {
  HANDLE out = GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (!Usable(out) && textWanted) {
    OpenConsole();
    out = GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  }
  if (!Usable(out)) return;
  DWORD mode, written;
  std::wstring line = text + L"\n";
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  std::string bytes = ToUtf8(line);
  FILE* stream = toStandardError ? stderr : stdout;
  fwrite(bytes.data(), 1, bytes.size(), stream);
  fflush(stream);
}

bool HasOwnConsole() { return consoleOfItsOwn; }

void WaitForEnter(const std::wstring& prompt) {
  PrintLine(L"\n" + prompt);
  wchar_t buffer[16];
  DWORD read;
  ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, 16, &read, nullptr);
}

std::wstring ReadAnswer() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!Usable(in)) return L"";
  DWORD mode, read = 0;
  if (GetConsoleMode(in, &mode)) {
    wchar_t buffer[256];
    if (!ReadConsoleW(in, buffer, 255, &read, nullptr)) return L"";
    std::wstring line(buffer, read);
    return line.substr(0, line.find_first_of(L"\r\n"));
  }
  // A pipe or a file: bytes up to the line's end, one at a time, so that nothing after it is taken.
  std::string line;
  char c;
  while (line.size() < 256 && ReadFile(in, &c, 1, &read, nullptr) && read == 1 && c != '\n') line += c;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return FromUtf8(line);
}
