#include "preview/check_window.h"
#include "preview/own_icon.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "check/folder_check.h"
#include "check/folder_facts.h"
#include "check/verdicts.h"
#include "check/words.h"
#include "mend/mend_making.h"
#include "mend/mends.h"
#include "standin/stand_in_game.h"

namespace {

constexpr int CopyButton = 900;
constexpr int UndoButton = 901;
constexpr int FirstMendButton = 1000;

// The loaders' release pages, for what the check cannot mend by itself: the link opens the
// browser, and this program downloads nothing.
const wchar_t LoaderPages[] =
    L"Get an .asi loader: <a href=\"https://github.com/ThirteenAG/Ultimate-ASI-Loader/releases\">Ultimate ASI Loader</a> "
    L"(the 32-bit dinput8.dll) or <a href=\"https://cookieplmonster.github.io/mods/gta-sa/#asiloader\">Silent's ASI Loader</a>.";

bool AboutTheLoader(VerdictKind kind) {
  switch (kind) {
    case VerdictKind::NoLoaderFound:
    case VerdictKind::LoaderFileBroken:
    case VerdictKind::ClassicWithoutHooked:
    case VerdictKind::HookedBroken:
    case VerdictKind::VorbisFileMissing: return true;
    default: return false;
  }
}

// What the window shows of one reading of the folder.
struct Shown {
  std::wstring game;
  FolderJudgement judgement;
  std::vector<Mend> mends;
  bool gameRuns = false;
  std::wstring report;
  std::vector<bool> needsAdministrator;  // of each mend: its link carries the shield
};

Shown Read(const std::wstring& game) {
  Shown shown;
  shown.game = game;
  FolderFacts facts = ReadFolderFacts(game);
  shown.judgement = JudgeFolder(facts);
  shown.gameRuns = GameHoldsTheFolder(facts.game);
  if (facts.holdsAGame) shown.mends = MendsOf(facts, shown.judgement);
  for (const Mend& mend : shown.mends) shown.needsAdministrator.push_back(MendNeedsAdministrator(game, mend));
  shown.report = CheckingLine(game) + L"\r\n";
  for (const std::wstring& line : ReportLines(shown.judgement)) shown.report += line + L"\r\n";
  return shown;
}

void CopyToClipboard(HWND window, const std::wstring& text) {
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (memory != nullptr) {
    void* at = GlobalLock(memory);
    memcpy(at, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

HRESULT CALLBACK Callback(HWND window, UINT notification, WPARAM wParam, LPARAM lParam, LONG_PTR data) {
  const Shown& shown = *reinterpret_cast<const Shown*>(data);
  if (notification == TDN_BUTTON_CLICKED && wParam == CopyButton) {
    CopyToClipboard(window, shown.report);
    return S_FALSE;  // the window stays
  }
  if (notification == TDN_CREATED) ShowOwnIcon(window);
  if (notification == TDN_CREATED)
    for (size_t i = 0; i < shown.needsAdministrator.size(); ++i)
      if (shown.needsAdministrator[i] && !shown.gameRuns)
        SendMessageW(window, TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE, static_cast<WPARAM>(FirstMendButton + static_cast<int>(i)), TRUE);
  if (notification == TDN_HYPERLINK_CLICKED)
    ShellExecuteW(window, L"open", reinterpret_cast<const wchar_t*>(lParam), nullptr, nullptr, SW_SHOWNORMAL);
  return S_OK;
}

// One showing of the window; the button the player chose.
int Show(const Shown& shown, const std::wstring& said, HWND owner) {
  std::wstring content = FirstThingToDo(shown.judgement);
  if (shown.gameRuns && !shown.mends.empty())
    content += L"\n\nThis window can mend what it found once the game is closed: close the game, then check again.";
  if (!said.empty()) content = said + (content.empty() ? L"" : L"\n\n" + content);
  // The command links: each mend (while no game runs), then the copy of the report, then Undo.
  std::vector<std::pair<int, std::wstring>> links;
  if (!shown.gameRuns)
    for (size_t i = 0; i < shown.mends.size(); ++i)
      links.push_back({FirstMendButton + static_cast<int>(i), MendTitle(shown.mends[i]) + L"\n" + MendText(shown.mends[i])});
  links.push_back({CopyButton, L"Copy the report\nwith the line to send in, to paste where you ask for help"});
  if (!ReadUndoRecord(shown.game).empty()) links.push_back({UndoButton, L"Undo the mends\nputs the game folder back as it was"});
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (const auto& link : links) buttons.push_back({link.first, link.second.c_str()});
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_USE_COMMAND_LINKS | TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.cxWidth = 300;  // dialog units: room for a file's path on a line
  config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  config.pszWindowTitle = L"Glowmarkers check";
  config.pszMainIcon = NothingToDo(shown.judgement) ? TD_INFORMATION_ICON : TD_WARNING_ICON;
  std::wstring main = OutcomeSentence(shown.judgement);
  config.pszMainInstruction = main.c_str();
  config.pszContent = content.empty() ? nullptr : content.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = IDCLOSE;
  config.pszExpandedInformation = shown.report.c_str();
  // Wine gives these words a label narrower than they are and cuts their end ("Show the whole").
  config.pszCollapsedControlText = L"Show the whole report";
  config.pszExpandedControlText = L"Hide the report";
  std::wstring footer = L"Game folder: " + shown.game;
  if (shown.judgement.problems > 0 && AboutTheLoader(shown.judgement.verdicts[shown.judgement.firstProblem].kind))
    footer = std::wstring(LoaderPages) + L"\n" + footer;
  config.pszFooter = footer.c_str();
  config.pfCallback = Callback;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&shown);
  int button = IDCLOSE;
  if (FAILED(TaskDialogIndirect(&config, &button, nullptr, nullptr))) return -1;
  return button;
}

// A mend this user may not make: this program again, as administrator once Windows asks the
// player, makes that one mend alone (--mend --yes --only N).
std::wstring MendAsAdministrator(const std::wstring& game, size_t number, const Mend& mend) {
  std::wstring parameters = L"--mend --yes --only " + std::to_wstring(number + 1) + L" \"" + game + L"\"";
  std::wstring program = OwnProgramPath();
  SHELLEXECUTEINFOW execute = {};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS;
  execute.lpVerb = L"runas";
  execute.lpFile = program.c_str();
  execute.lpParameters = parameters.c_str();
  execute.nShow = SW_HIDE;
  if (!ShellExecuteExW(&execute) || execute.hProcess == nullptr) return L"Not mended: Windows gave no administrator rights. Nothing was changed.";
  // A mend is a few moves and one written file: a minute is far more than it takes.
  DWORD code = 1;
  if (WaitForSingleObject(execute.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(execute.hProcess, &code);
  CloseHandle(execute.hProcess);
  return code == 0 ? L"Mended as administrator: " + MendText(mend) + L". Undo takes it back (as administrator too)."
                   : L"Not mended as administrator: " + MendText(mend) + L". \"Copy the report\" and GlowmarkersPreview.exe --mend in a "
                     L"command prompt run as administrator say why.";
}

}  // namespace

int ShowCheckWindow(const std::wstring& folder, HWND owner) {
  std::wstring whole = WholeFolderPath(folder);
  std::wstring game = IsFolder(whole) ? GameFolderAtOrAbove(whole) : L"";
  if (game.empty()) game = whole;
  std::wstring said;
  for (;;) {
    Shown shown = Read(game);
    int button = Show(shown, said, owner);
    if (button >= FirstMendButton && button < FirstMendButton + static_cast<int>(shown.mends.size())) {
      size_t number = static_cast<size_t>(button - FirstMendButton);
      const Mend& mend = shown.mends[number];
      said = shown.needsAdministrator[number] ? MendAsAdministrator(game, number, mend) : MendMadeText(mend, MendAndCheckAgain(game, {mend})[0]);
    } else if (button == UndoButton) {
      std::vector<std::wstring> left;
      said = UndoneText(UndoMends(game, &left), left);
    } else {
      return NothingToDo(shown.judgement) ? 0 : 1;
    }
  }
}
