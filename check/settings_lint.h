// A settings file read as the plug-in reads it, and each line that does not do what it seems
// to: a key outside [Glowmarkers], an unknown key (with the setting it most likely means), a
// value that is not a plain whole number or is read otherwise than written, a colour outside
// 0..255, a key given twice, Enabled=0.
#pragma once

#include <string>
#include <vector>

#include "plugin/settings.h"

struct SettingsFinding {
  int line;           // 1-based; 0 for the file as a whole
  std::wstring what;  // what is wrong
  std::wstring todo;  // what to do
};

struct SettingsLint {
  PluginSettingsRecord settings;  // what the plug-in takes from the file
  std::vector<SettingsFinding> findings;
};

SettingsLint LintSettingsFile(const std::wstring& path);
