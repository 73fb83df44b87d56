#include "check/folder_check.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "check/console_text.h"
#include "check/folder_facts.h"
#include "check/verdicts.h"
#include "check/words.h"

int CheckGameFolder(const std::wstring& given, DWORD walkLongestMs) {
  std::wstring folder = given;
  // A folder completed by PowerShell ends in \" and arrives with a stray quote.
  while (!folder.empty() && folder.back() == L'"') folder.pop_back();
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(folder.c_str(), 32768, full, nullptr);
  if (n > 0 && n < 32768) folder = full;
  PrintLine(CheckingLine(folder));
  if (IsFile(folder)) {
    PrintLine(CannotCheckLine(CannotCheck::IsAFile, folder));
    return CheckCannot;
  }
  if (!IsFolder(folder)) {
    PrintLine(CannotCheckLine(CannotCheck::NoFolder, folder));
    return CheckCannot;
  }
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    PrintLine(CannotCheckLine(CannotCheck::Unreadable, folder, GetLastError()));
    return CheckCannot;
  }
  FindClose(find);
  // Facts first, then verdicts, then words: nothing is said until everything is read and judged.
  FolderFacts facts = ReadFolderFacts(folder, walkLongestMs);
  FolderJudgement judgement = JudgeFolder(facts);
  for (const std::wstring& line : ReportLines(judgement)) PrintLine(line);
  return NothingToDo(judgement) ? CheckClean : CheckFound;
}

bool IsCheckCommand(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"--check") == 0) return true;
  return argc == 2 && wcsncmp(argv[1], L"--", 2) != 0;
}

int RunCheckCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  int first = wcscmp(argv[1], L"--check") == 0 ? 2 : 1;
  int status;
  if (argc - first > 1) {
    PrintLine(CannotCheckLine(CannotCheck::TooManyFolders, L""));
    status = CheckCannot;
  } else {
    // A check that runs out of memory or meets what it cannot handle still ends as a check.
    try {
      status = CheckGameFolder(argc - first == 1 ? std::wstring(argv[first]) : ownFolder);
    } catch (const std::exception& e) {
      PrintLine(CannotCheckLine(CannotCheck::CheckFailed, L"", 0, std::wstring(e.what(), e.what() + strlen(e.what()))));
      status = CheckCannot;
    }
  }
  if (HasOwnConsole()) WaitForEnter(PressEnterLine());
  return status;
}
