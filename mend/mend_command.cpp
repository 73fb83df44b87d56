#include "mend/mend_command.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

#include "check/console_text.h"
#include "check/folder_check.h"
#include "check/folder_facts.h"
#include "check/verdicts.h"
#include "check/words.h"
#include "mend/mend_making.h"
#include "mend/mends.h"

namespace {

// The game folder the arguments from first on name (this program's own folder with none), or "".
std::wstring GameFolderNamed(int argc, wchar_t** argv, int first, const std::wstring& ownFolder, std::wstring* named) {
  *named = WholeFolderPath(first < argc ? JoinedArguments(argc, argv, first) : ownFolder);
  return IsFolder(*named) ? GameFolderAtOrAbove(*named) : L"";
}

std::wstring Quoted(const std::wstring& folder) { return L"\"" + folder + L"\""; }

}  // namespace

bool IsMendCommand(int argc, wchar_t** argv) { return argc >= 2 && wcscmp(argv[1], L"--mend") == 0; }
bool IsUndoCommand(int argc, wchar_t** argv) { return argc >= 2 && wcscmp(argv[1], L"--undo") == 0; }

int RunMendCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  int first = 2;
  bool yes = first < argc && wcscmp(argv[first], L"--yes") == 0;
  if (yes) ++first;
  // --only N: the Nth mend as listed, the one the window asks Windows to make as administrator.
  size_t only = 0;
  if (first + 1 < argc && wcscmp(argv[first], L"--only") == 0) {
    only = static_cast<size_t>(wcstoul(argv[first + 1], nullptr, 10));
    first += 2;
    if (only == 0) {
      PrintLine(L"cannot mend: --only takes the number of a mend as --mend lists them, 1 for the first");
      return 2;
    }
  }
  std::wstring named;
  const std::wstring game = GameFolderNamed(argc, argv, first, ownFolder, &named);
  if (game.empty()) {
    PrintLine(L"cannot mend: " + named + L" is no folder of a game (no gta_sa.exe in it or above it)");
    return 2;
  }
  PrintLine(L"Glowmarkers " GLOWMARKERS_VERSION_W L": mending the game folder " + game);
  FolderFacts facts = ReadFolderFacts(game);
  if (GameHoldsTheFolder(facts.game)) {
    PrintLine(GameRunsText());
    return 1;
  }
  FolderJudgement judgement = JudgeFolder(facts);
  std::vector<Mend> mends = MendsOf(facts, judgement);
  if (only > 0) {
    if (only > mends.size()) {
      PrintLine(L"There is no mend " + std::to_wstring(only) + L" here: " + std::to_wstring(mends.size()) + L" are listed. Nothing was changed.");
      return 1;
    }
    mends = {mends[only - 1]};
  }
  if (mends.empty()) {
    PrintLine(L"Nothing here that this can mend.");
    std::vector<std::wstring> report = ReportLines(judgement);
    if (!report.empty()) PrintLine(report.back());
    return NothingToDo(judgement) ? 0 : 1;
  }
  PrintLine(mends.size() == 1 ? L"This mend changes:" : L"These " + std::to_wstring(mends.size()) + L" mends change:");
  for (size_t i = 0; i < mends.size(); ++i) PrintLine(L"  " + std::to_wstring(i + 1) + L". " + MendText(mends[i]));
  PrintLine(L"Undo puts it all back: GlowmarkersPreview.exe --undo " + Quoted(game));
  if (!yes) {
    PrintLine(L"Mend? [y/N]");
    // Only a yes is a yes: "y" or "yes", in any case, with blanks around it.
    std::wstring answer = ReadAnswer();
    size_t from = answer.find_first_not_of(L" \t"), to = answer.find_last_not_of(L" \t");
    answer = from == std::wstring::npos ? L"" : answer.substr(from, to - from + 1);
    for (wchar_t& c : answer) c = static_cast<wchar_t>(towlower(c));
    if (answer != L"y" && answer != L"yes") {
      PrintLine(L"Nothing was changed.");
      return 1;
    }
  }
  bool all = true;
  std::vector<MendMade> made = MendAndCheckAgain(game, mends);
  for (size_t i = 0; i < mends.size(); ++i) {
    PrintLine(MendMadeText(mends[i], made[i]));
    all = all && made[i].end == MendEnd::Mended;
  }
  FolderJudgement after = JudgeFolder(ReadFolderFacts(game));
  std::vector<std::wstring> report = ReportLines(after);
  if (!report.empty()) PrintLine(L"Now: " + report.back());
  return all ? 0 : 1;
}

int RunUndoCommand(int argc, wchar_t** argv, const std::wstring& ownFolder) {
  std::wstring named;
  const std::wstring game = GameFolderNamed(argc, argv, 2, ownFolder, &named);
  if (game.empty()) {
    PrintLine(L"cannot undo: " + named + L" is no folder of a game (no gta_sa.exe in it or above it)");
    return 2;
  }
  PrintLine(L"Glowmarkers " GLOWMARKERS_VERSION_W L": taking back the mends of the game folder " + game);
  std::vector<std::wstring> left;
  UndoEnd end = UndoMends(game, &left);
  PrintLine(UndoneText(end, left));
  if (end == UndoEnd::GameRuns || end == UndoEnd::NotAllBack) return 1;
  return 0;
}
