#include "check/folder_check.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "check/console_text.h"
#include "check/folder_report.h"
#include "check/lower.h"
#include "check/running_game.h"

namespace {

// Everything a game folder holds that keeps Glowmarkers from drawing.
void CheckGame(Report* report) {
  EnterRoom(CheckRoom::Executable);
  CheckExecutable(report);
  EnterRoom(CheckRoom::Loaders);
  CheckLoader(report);
  EnterRoom(CheckRoom::Copies);
  std::vector<Copy> copies = CheckCopies(report);
  EnterRoom(CheckRoom::Settings);
  report->severalCopies = copies.size() > 1;
  // Copies side by side read the one settings file beside them: it is checked once.
  std::vector<std::wstring> checked;
  for (const Copy& copy : copies) {
    std::wstring folderOfCopy = Lower(FolderOf(copy.relative));
    if (std::find(checked.begin(), checked.end(), folderOfCopy) != checked.end()) continue;
    checked.push_back(folderOfCopy);
    CheckSettings(report, copy);
  }
  CheckStraySettings(report, copies);
}

// A game stands in the folder: its executable (the Steam build's too), or a folder of that name.
bool HoldsAGame(const std::wstring& folder) {
  return Attributes(folder + L"\\gta_sa.exe") != INVALID_FILE_ATTRIBUTES || IsFile(folder + L"\\gta-sa.exe");
}

// The game folder just above or just below: started beside a copy in scripts\, or in the
// folder that holds the game's.
std::wstring GameFolderNear(const std::wstring& folder) {
  size_t slash = folder.rfind(L'\\');
  if (slash != std::wstring::npos && slash > 2 && HoldsAGame(folder.substr(0, slash))) return folder.substr(0, slash);
  for (const std::wstring& name : Subfolders(folder))
    if (HoldsAGame(folder + L"\\" + name)) return folder + L"\\" + name;
  return L"";
}

}  // namespace

int CheckGameFolder(const std::wstring& given) {
  std::wstring folder = given;
  // A folder completed by PowerShell ends in \" and arrives with a stray quote.
  while (!folder.empty() && folder.back() == L'"') folder.pop_back();
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  wchar_t full[32768];
  DWORD n = GetFullPathNameW(folder.c_str(), 32768, full, nullptr);
  if (n > 0 && n < 32768) folder = full;
  PrintLine(L"Glowmarkers " GLOWMARKERS_VERSION_W L": checking the game folder " + folder);
  if (IsFile(folder)) {
    PrintLine(L"cannot check: " + folder + L" is a file, not a folder. Drop the game folder (the one that holds gta_sa.exe)");
    return CheckCannot;
  }
  if (!IsFolder(folder)) {
    PrintLine(L"cannot check: there is no folder " + folder);
    return CheckCannot;
  }
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    PrintLine(L"cannot check: the folder cannot be read (error " + std::to_wstring(GetLastError()) + L")");
    return CheckCannot;
  }
  FindClose(find);

  // Facts and the rooms' lines first, printed only once the running game has had its word.
  Report report = {};
  report.folder = folder;
  TakeSaidLines();
  if (!HoldsAGame(folder)) {
    // No install advice for a folder that is not a game folder: name the one nearby.
    EnterRoom(CheckRoom::Folder);
    std::wstring nearby = GameFolderNear(folder);
    if (nearby.empty())
      Finding(&report, L"gta_sa.exe", L"missing: this is not a GTA San Andreas folder, and none stands just above or below it",
              L"check the folder that holds gta_sa.exe (drop that folder onto GlowmarkersPreview.exe)");
    else
      Finding(&report, L"gta_sa.exe", L"missing: this is not the game folder; the game folder is " + nearby,
              L"check that one: drop " + nearby + L" onto GlowmarkersPreview.exe");
  } else {
    EnterRoom(CheckRoom::RunningGame);
    ReportRunningGame(&report, ReadRunningGame(folder));
    CheckGame(&report);
  }
  ReportVerdict verdict = JudgeReport(report.running, TakeSaidLines());
  PrintLines(verdict.lines);
  std::vector<std::wstring> rulesWrong = report.rulesWrong;
  rulesWrong.insert(rulesWrong.end(), verdict.rulesWrong.begin(), verdict.rulesWrong.end());
  if (!rulesWrong.empty()) {
    PrintLine(L"The running game did otherwise than this folder's files say, and the running game is right. Please send "
              L"this line in on the Issues page of the Glowmarkers repository, so that the check learns it:");
    std::wstring line;
    for (const std::wstring& what : rulesWrong) line += (line.empty() ? L"" : L"; ") + what;
    PrintLine(L"  Glowmarkers " GLOWMARKERS_VERSION_W L" check: loader " +
              (report.loaderLoaded.empty() ? std::wstring(L"none loaded") : report.loaderLoaded) + L"; " + line);
  }
  if (verdict.problems == 0)
    PrintLine(report.running.drawsBoth ? L"Everything looks right: the running game draws the markers with Glowmarkers."
                                       : L"Everything looks right: start the game, and Glowmarkers draws the markers.");
  else if (verdict.problems == 1)
    PrintLine(L"Next: " + verdict.firstTodo + L". Then run the check again.");
  else
    PrintLine(L"Next: mend the " + std::to_wstring(verdict.problems) + L" problems above, starting with the first (" +
              verdict.firstTodo + L"). Then run the check again.");
  if (verdict.problems > 0 && !report.gameRead && HoldsAGame(folder))
    PrintLine(L"Start the game, then run the check: while the game runs, the check tells what it really loaded.");
  return verdict.problems == 0 ? CheckClean : CheckFound;
}

bool IsCheckCommand(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"--check") == 0) return true;
  return argc == 2 && wcsncmp(argv[1], L"--", 2) != 0;
}

int RunCheckCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  int first = wcscmp(argv[1], L"--check") == 0 ? 2 : 1;
  int status;
  if (argc - first > 1) {
    PrintLine(L"cannot check: give one game folder at most (GlowmarkersPreview.exe --check [FOLDER])");
    status = CheckCannot;
  } else {
    // A check that runs out of memory or meets what it cannot handle still ends as a check.
    try {
      status = CheckGameFolder(argc - first == 1 ? std::wstring(argv[first]) : ownFolder);
    } catch (const std::exception& e) {
      // What the rooms had said, then why there is no more.
      PrintLines(TakeSaidLines());
      PrintLine(L"cannot check: the check itself failed (" + std::wstring(e.what(), e.what() + strlen(e.what())) + L")");
      status = CheckCannot;
    }
  }
  if (HasOwnConsole()) WaitForEnter();
  return status;
}
