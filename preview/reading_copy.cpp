#include "preview/reading_copy.h"

#include <cwchar>

#include "standin/stand_in_game.h"

namespace {

const wchar_t CommandName[] = L"--remove-reading-copy";

std::wstring TempBase() {
  wchar_t temp[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) return L"";
  return std::wstring(temp) + L"GlowmarkersPreview-";
}

// Only the two files the preview put there, and the folder once empty: nothing else of %TEMP%.
bool RemoveFolder(const std::wstring& folder) {
  for (const wchar_t* name : {L"\\Glowmarkers.asi", L"\\Glowmarkers.ini"}) DeleteFileW((folder + name).c_str());
  return RemoveDirectoryW(folder.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool made = false;  // this process has a copy folder

bool StillRuns(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

}  // namespace

std::wstring FolderReadingAsTheGame(const std::wstring& folder, const GameSettingsFile& file) {
  if (file.reads == file.beside) return folder;
  std::wstring base = TempBase();
  if (base.empty()) return folder;
  // Those that earlier previews left. One of a preview that still runs stays: another preview
  // starting at this moment may not have loaded its plug-in from there yet.
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    std::wstring temp = base.substr(0, base.rfind(L'\\') + 1);
    do {
      DWORD pid = static_cast<DWORD>(wcstoul(entry.cFileName + wcslen(L"GlowmarkersPreview-"), nullptr, 10));
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !StillRuns(pid)) RemoveFolder(temp + entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  std::wstring own = base + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(own.c_str(), nullptr);
  made = true;
  if (!CopyFileW((folder + L"\\Glowmarkers.asi").c_str(), (own + L"\\Glowmarkers.asi").c_str(), FALSE) ||
      !CopyFileW(file.reads.c_str(), (own + L"\\Glowmarkers.ini").c_str(), FALSE))
    return folder;
  return own;
}

void RemoveReadingCopy(DWORD pid) {
  std::wstring base = TempBase();
  if (!base.empty()) RemoveFolder(base + std::to_wstring(pid));
}

void RemoveReadingCopyOnceEnded() {
  if (!made) return;
  std::wstring program = OwnProgramPath();
  if (program.empty()) return;
  std::wstring line = L"\"" + program + L"\" " + CommandName + L" " + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  // No handle of this one's: it holds no console, pipe or window of the preview's.
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr, nullptr,
                      &startup, &process))
    return;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

bool IsRemoveReadingCopyCommand(int argc, wchar_t** argv) { return argc == 3 && wcscmp(argv[1], CommandName) == 0; }

int RunRemoveReadingCopyCommand(int, wchar_t** argv) {
  wchar_t* end;
  unsigned long pid = wcstoul(argv[2], &end, 10);
  if (end == argv[2] || *end != L'\0' || pid == 0) return 2;
  // Started by that process while it lived: its id is not yet free for another.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process != nullptr) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  // The plug-in's image goes with the process; a moment more for the system to let the file go.
  for (int i = 0; i < 50; ++i) {
    std::wstring base = TempBase();
    if (base.empty() || RemoveFolder(base + std::to_wstring(pid))) return 0;
    Sleep(100);
  }
  return 1;
}
