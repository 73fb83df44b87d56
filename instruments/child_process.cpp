#include "instruments/child_process.h"

#include <windows.h>

#include <cstring>
#include <mutex>

#include "standin/stand_in_game.h"

// Children may be started from several threads at once: each pipe's write end is inheritable
// only while its own child is created, so no child holds another's pipe open.
static std::mutex creating;

std::string RunProcess(const std::string& commandLine, unsigned long* exitCode, unsigned long limitMs) {
  std::wstring wide(commandLine.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, commandLine.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return RunProcessWide(wide, exitCode, limitMs);
}

std::string RunProcessWide(const std::wstring& commandLine, unsigned long* exitCode, unsigned long limitMs) {
  return RunProcessAnswering(commandLine, nullptr, exitCode, limitMs);
}

std::string RunProcessAnswering(const std::wstring& commandLine, const std::string* input, unsigned long* exitCode, unsigned long limitMs) {
  HANDLE readEnd, writeEnd, inputRead = nullptr, inputWrite = nullptr;
  CreatePipe(&readEnd, &writeEnd, nullptr, 0);
  // What the program reads: the input, all of it in the pipe before it starts, then its end.
  if (input != nullptr) {
    CreatePipe(&inputRead, &inputWrite, nullptr, static_cast<DWORD>(input->size() + 1));
    DWORD written = 0;
    WriteFile(inputWrite, input->data(), static_cast<DWORD>(input->size()), &written, nullptr);
    CloseHandle(inputWrite);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = input != nullptr ? inputRead : GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::wstring mutableLine = commandLine;
  BOOL created;
  {
    std::lock_guard<std::mutex> lock(creating);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    if (inputRead != nullptr) SetHandleInformation(inputRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    created = CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  }
  if (inputRead != nullptr) CloseHandle(inputRead);
  if (!created) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    *exitCode = 0xFFFFFFFF;
    return "CreateProcess failed";
  }
  CloseHandle(writeEnd);
  // Read until the program has ended and what it wrote is read, not until the pipe's end: a
  // process it started may hold the pipe for longer (Wine starts its desktop process, which
  // lives as long as the Wine server, with the standard error of the program that first
  // opens a window).
  std::string output;
  char buffer[4096];
  DWORD started = GetTickCount();
  for (bool ended = false;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // every writer has closed it
    if (available > 0) {
      DWORD n = 0;
      if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &n, nullptr)) break;
      output.append(buffer, n);
      continue;
    }
    if (ended) break;
    ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
    if (!ended && limitMs != NoTimeLimit && GetTickCount() - started > limitMs) {
      TerminateProcess(process.hProcess, ProcessStuck);
      output += "\n(the program did not end in time: stopped)\n";
    }
  }
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  *exitCode = code;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return output;
}

bool StartQuietly(const std::wstring& commandLine, const std::wstring& folder, PROCESS_INFORMATION* process) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  std::wstring mutableLine = commandLine;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  BOOL created;
  {
    // Only its own NUL handle is inheritable while it is created, as for RunProcess's children.
    std::lock_guard<std::mutex> lock(creating);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                             0, nullptr);
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    created = CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, process);
    CloseHandle(nul);
  }
  return created != 0;
}

void KeepStandardHandlesToOneself() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
}

static std::string Ansi(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string ProgramPath() { return Ansi(OwnProgramPath()); }
std::string BinaryFolder() { return Ansi(OwnFolder()); }
