#include "preview/live_tuning.h"

#include <commdlg.h>

#include <vector>

#include "check/console_text.h"
#include "check/words.h"
#include "preview/colour_dialog.h"
#include "preview/live_title.h"
#include "preview/preview_scene.h"
#include "plugin/settings.h"
#include "settings_writer/settings_writer.h"
#include "standin/stand_in_game.h"

namespace {

PluginSettingsRecord ValuesTheGameReads(const LiveTuning& tuning) {
  PluginSettingsRecord values;
  ReadSettingsFile(tuning.file.reads.c_str(), &values);
  return values;
}

// The most steps Ctrl+Z takes back: the command line that carries them stays short.
const size_t MostUndoSteps = 40;

// The values the changed keys have now, as the plug-in takes them: the step that takes them back.
std::vector<SettingChange> StepBack(const LiveTuning& tuning, const std::vector<SettingChange>& changes) {
  PluginSettingsRecord now = ValuesTheGameReads(tuning);
  std::vector<SettingChange> back;
  for (const SettingChange& change : changes)
    for (const SettingKey& key : SettingKeys)
      if (change.key == key.name)
        back.push_back({key.name, key.onOff != nullptr ? static_cast<int>(now.*key.onOff) : static_cast<int>(now.*key.level)});
  return back;
}

bool Write(HWND window, LiveTuning* tuning, const std::vector<SettingChange>& changes) {
  std::wstring why;
  if (!WriteGameSettings(tuning->file, changes, !tuning->backupKept, &why)) {
    PrintLine(L"GlowmarkersPreview: " + why, true);
    ShowTuning(window, *tuning, why);
    return false;
  }
  tuning->backupKept = true;
  // The game reads the file written from now on (under Program Files, the new VirtualStore copy).
  tuning->file.reads = tuning->file.writes;
  std::wstring said;
  for (const SettingChange& change : changes) said += (said.empty() ? L"" : L", ") + change.key + L"=" + std::to_wstring(change.value);
  PrintLine(L"saved " + said + L" in " + tuning->file.writes);
  return true;
}

// A change of the window's own: Ctrl+Z takes it back.
bool Save(HWND window, LiveTuning* tuning, const std::vector<SettingChange>& changes) {
  std::vector<SettingChange> back = StepBack(*tuning, changes);
  if (!Write(window, tuning, changes)) return false;
  tuning->undo.push_back(back);
  if (tuning->undo.size() > MostUndoSteps) tuning->undo.erase(tuning->undo.begin());
  return true;
}

void TakeBackTheLastChange(HWND window, LiveTuning* tuning) {
  if (tuning->undo.empty()) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  if (Write(window, tuning, tuning->undo.back())) tuning->undo.pop_back();
}

// Every setting at its default, after the player's yes.
void PutTheDefaultsBack(HWND window, LiveTuning* tuning) {
  int answer = MessageBoxW(window,
                           L"Put the default settings back?\n\nGlowmarkers on, the race arrow on, red markers in the default "
                           L"colour (139, 92, 246). Ctrl+Z takes this back.",
                           L"Glowmarkers preview", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  SetForegroundWindow(window);
  if (answer != IDYES) return;
  std::vector<SettingChange> defaults;
  for (const SettingKey& key : SettingKeys) defaults.push_back({key.name, key.fallback});
  Save(window, tuning, defaults);
}

void Toggle(HWND window, LiveTuning* tuning, const wchar_t* key, bool now) {
  Save(window, tuning, {{key, now ? 0 : 1}});
}

// The dialog's red, green and blue fields.
const int RedField = 706, GreenField = 707, BlueField = 708;
// The live window's tuning while its colour dialog is open (one at a time), and whether the
// colour shows at all there (OverrideRedColor, as the game reads it when the dialog opens).
LiveTuning* picking = nullptr;
bool pickedColourShows = false;
const UINT_PTR FrameTimer = 1;

// The dialog's hook: while it is open the scene goes on, about 60 frames a second, showing the
// colour its fields hold (before OK; the scene takes it back on Cancel).
UINT_PTR CALLBACK ColourHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetTimer(dialog, FrameTimer, 16, nullptr);
  } else if (message == WM_TIMER && picking != nullptr) {
    BOOL read[3] = {};
    UINT r = GetDlgItemInt(dialog, RedField, &read[0], FALSE), g = GetDlgItemInt(dialog, GreenField, &read[1], FALSE),
         b = GetDlgItemInt(dialog, BlueField, &read[2], FALSE);
    bool whole = read[0] && read[1] && read[2] && r <= 255 && g <= 255 && b <= 255;
    ShowPickedColour(whole && pickedColourShows, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    if (picking->drawFrame != nullptr) picking->drawFrame(picking->frameContext);
  } else if (message == WM_DESTROY) {
    KillTimer(dialog, FrameTimer);
  }
  return 0;
}

// Windows' colour dialog, from the system folder as every DLL the preview loads, set to the colour
// the game reads. Once it closes, the keys go to the window again at once.
void PickColour(HWND window, LiveTuning* tuning) {
  PluginSettingsRecord values = ValuesTheGameReads(*tuning);
  static COLORREF custom[16];
  CHOOSECOLORW choose = ColourDialogAt(window, values.ColorR, values.ColorG, values.ColorB, custom);
  choose.Flags |= CC_ENABLEHOOK;
  choose.lpfnHook = ColourHook;
  picking = tuning;
  pickedColourShows = values.OverrideRedColor;
  BOOL chosen = ChooseColorW(&choose);
  picking = nullptr;
  ShowPickedColour(false, 0, 0, 0);
  SetForegroundWindow(window);
  SetFocus(window);
  if (!chosen) return;
  Save(window, tuning,
       {{L"ColorR", GetRValue(choose.rgbResult)}, {L"ColorG", GetGValue(choose.rgbResult)}, {L"ColorB", GetBValue(choose.rgbResult)}});
}

// The check's window, for the game folder this program stands in: a program of its own, as a
// folder dropped onto it starts one, so that the live window draws on meanwhile.
void OpenTheCheck() {
  std::wstring line = L"\"" + OwnProgramPath() + L"\" \"" + OwnFolder() + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

const wchar_t KeysText[] =
    L"E\tturns Glowmarkers on or off (Enabled)\n"
    L"A\tturns the race checkpoints' arrow on or off (ShowRaceArrow)\n"
    L"R\tturns the colour for red and near-black markers on or off (OverrideRedColor)\n"
    L"C\tpicks that colour (ColorR, ColorG, ColorB); the race arrow keeps its own white and violet\n"
    L"Ctrl+Z\ttakes back the last change made here (and the one before, and on)\n"
    L"D\tputs the default settings back, after asking\n"
    L"K\tchecks this game: why Glowmarkers may not show in it, and what can be mended\n"
    L"F12\tsaves a picture (GlowmarkersPreview-001.png and on) in the folder the preview was started from\n"
    L"Esc\tcloses the preview\n\n"
    L"Each change is saved at once in the settings file the game reads, and shows within a second.";

// The keys, and the file the changes go to: the title has no room for a path.
std::wstring KeysBoxText(const LiveTuning& tuning) {
  return std::wstring(KeysText) + L"\n\nSaved in " + tuning.file.writes +
         (tuning.file.ofAGame ? L", the file the game reads."
                              : L".\nNo game reads this file: there is no gta_sa.exe here or in the folder above. Copy "
                                L"GlowmarkersPreview.exe beside Glowmarkers.asi in the game's scripts folder.");
}

}  // namespace

void ShowTuning(HWND window, const LiveTuning& tuning, const std::wstring& problem) {
  SetWindowTextW(window, LiveTitle(LintSettingsFile(tuning.file.reads), tuning.file.ofAGame, problem).c_str());
}

std::wstring UndoStepsText(const std::vector<std::vector<SettingChange>>& undo) {
  std::wstring text;
  for (const std::vector<SettingChange>& step : undo) {
    if (!text.empty()) text += L";";
    for (size_t i = 0; i < step.size(); ++i) text += (i > 0 ? L"," : L"") + step[i].key + L"=" + std::to_wstring(step[i].value);
  }
  return text;
}

bool ReadUndoSteps(const std::wstring& text, std::vector<std::vector<SettingChange>>* undo) {
  undo->clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L';', start);
    std::wstring step = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    std::vector<SettingChange> changes;
    size_t from = 0;
    for (;;) {
      size_t comma = step.find(L',', from);
      SettingChange change;
      std::wstring why;
      if (!ParseSettingChange(step.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from), &change, &why))
        return false;
      changes.push_back(change);
      if (comma == std::wstring::npos) break;
      from = comma + 1;
    }
    undo->push_back(changes);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return undo->size() <= MostUndoSteps;
}

bool TuneWithKey(HWND window, WPARAM key, LiveTuning* tuning) {
  PluginSettingsRecord values = ValuesTheGameReads(*tuning);
  if (key == 'Z' && GetKeyState(VK_CONTROL) < 0) {
    TakeBackTheLastChange(window, tuning);
    return true;
  }
  switch (key) {
    case 'E': Toggle(window, tuning, L"Enabled", values.Enabled); return true;
    case 'A': Toggle(window, tuning, L"ShowRaceArrow", values.ShowRaceArrow); return true;
    case 'R': Toggle(window, tuning, L"OverrideRedColor", values.OverrideRedColor); return true;
    case 'C': PickColour(window, tuning); return true;
    case 'D': PutTheDefaultsBack(window, tuning); return true;
    case 'K': OpenTheCheck(); return true;
    case VK_F1: MessageBoxW(window, KeysBoxText(*tuning).c_str(), L"Glowmarkers preview: keys", MB_OK | MB_ICONINFORMATION); return true;
    default: return false;
  }
}
