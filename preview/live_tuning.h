// The live window's keys: each turns a setting on or off or picks the colour, and saves it at
// once in the file the game reads, where the live restart picks it up. The title shows the six
// values and where they are saved.
//
//   E  Enabled          A  ShowRaceArrow      R  OverrideRedColor
//   C  the colour (Windows' colour dialog: the markers show the colour being picked, and it is
//      saved on OK)                          F1 the keys
//   Ctrl+Z  takes back the window's last change (and the one before, and on)
//   D  puts the default settings back, after a yes
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "check/virtual_store.h"
#include "settings_writer/settings_writer.h"

struct LiveTuning {
  GameSettingsFile file;
  bool backupKept;  // this run of the preview (restarts included) has kept Glowmarkers.ini.bak
  // Draws and shows one frame of the window: the colour dialog keeps the scene moving with it.
  void (*drawFrame)(void* context) = nullptr;
  void* frameContext = nullptr;
  // The window's changes that Ctrl+Z takes back, the last at the end: each step the values its
  // keys had before it. A restarted window carries them on.
  std::vector<std::vector<SettingChange>> undo;
};

// The undo steps as one command-line argument (empty when there are none), and back; false for a
// text that is not such steps.
std::wstring UndoStepsText(const std::vector<std::vector<SettingChange>>& undo);
bool ReadUndoSteps(const std::wstring& text, std::vector<std::vector<SettingChange>>* undo);

// The title: the values the game reads, where changes are saved, and what went wrong last.
void ShowTuning(HWND window, const LiveTuning& tuning, const std::wstring& problem = L"");

// Handles a key of the window; true when it was one of the keys above. A change is written, or
// the title says why it cannot be.
bool TuneWithKey(HWND window, WPARAM key, LiveTuning* tuning);
