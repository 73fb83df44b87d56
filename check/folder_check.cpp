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

std::wstring WholeFolderPath(const std::wstring& given) {
  std::wstring folder = given;
  // A folder completed by PowerShell ends in \" and arrives with a stray quote.
  while (!folder.empty() && folder.back() == L'"') folder.pop_back();
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(folder.c_str(), 32768, full, nullptr);
  if (n > 0 && n < 32768) folder = full;
  return folder;
}

int CheckGameFolder(const std::wstring& given, DWORD walkLongestMs) {
  std::wstring folder = WholeFolderPath(given);
  // The player may stand anywhere in the game folder: in scripts\ beside the plug-in, or deeper.
  std::wstring game = IsFolder(folder) ? GameFolderAtOrAbove(folder) : L"";
  if (!game.empty() && game != folder) {
    PrintLine(CheckingLine(game, folder));
    folder = game;
  } else {
    PrintLine(CheckingLine(folder));
  }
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

std::wstring JoinedArguments(int argc, wchar_t** argv, int first) {
  std::wstring joined;
  for (int i = first; i < argc; ++i) joined += (i == first ? L"" : L" ") + std::wstring(argv[i]);
  return joined;
}

bool IsCheckCommand(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"--check") == 0) return true;
  if (argc < 2) return false;
  for (int i = 1; i < argc; ++i)
    if (wcsncmp(argv[i], L"--", 2) == 0) return false;
  // A folder dropped onto the program, or a path with blanks typed without quotes.
  return argc == 2 || IsFolder(JoinedArguments(argc, argv, 1));
}

int RunCheckCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  int first = wcscmp(argv[1], L"--check") == 0 ? 2 : 1;
  int status;
  // Words that together make a folder's path are that folder, as a path with blanks typed
  // without quotes arrives.
  std::wstring joined = JoinedArguments(argc, argv, first);
  if (argc - first > 1 && !IsFolder(joined)) {
    PrintLine(CannotCheckLine(CannotCheck::TooManyFolders, joined));
    status = CheckCannot;
  } else {
    // A check that runs out of memory or meets what it cannot handle still ends as a check.
    try {
      status = CheckGameFolder(argc - first >= 1 ? joined : ownFolder);
    } catch (const std::exception& e) {
      PrintLine(CannotCheckLine(CannotCheck::CheckFailed, L"", 0, std::wstring(e.what(), e.what() + strlen(e.what()))));
      status = CheckCannot;
    }
  }
  if (HasOwnConsole()) WaitForEnter(PressEnterLine());
  return status;
}
