// The plug-in's settings: defaults from the start, overwritten once at load, then only read.
#pragma once

#include <cstdint>

struct PluginSettingsRecord {
  bool Enabled;
  bool ShowRaceArrow;
  bool OverrideRedColor;
  int32_t ColorR;
  int32_t ColorG;
  int32_t ColorB;
};

extern PluginSettingsRecord PluginSettings;

// The file written beside the DLL when it has none: twelve lines, stored with CR LF.
extern const char DefaultSettingsText[];

// Folder and file of the settings, filled at load. Wide characters, so that a folder named in
// letters the system's ANSI code page cannot spell is still this DLL's own folder.
extern wchar_t pluginFolder[260];
extern wchar_t settingsPath[260];

// Finds the DLL's folder, writes the default file when it is missing and reads the six keys.
void LoadSettings(void* module);

// The keys of section [Glowmarkers], in the order they are read, with their defaults, the
// values they mean (a switch 0 or 1, a colour channel 0 to 255) and the field each fills: a
// switch (on when not 0) or a colour channel (clamped to its lowest and highest).
struct SettingKey {
  const wchar_t* name;
  int32_t fallback;
  int32_t lowest, highest;
  bool PluginSettingsRecord::*onOff;     // a switch, or null
  int32_t PluginSettingsRecord::*level;  // a colour channel, or null
};
constexpr int SettingKeyCount = 6;
extern const SettingKey SettingKeys[SettingKeyCount];

// The six keys of the settings file at path, read and converted as the plug-in does at load
// (a missing file or key gives its default). The folder check reads them through this too.
void ReadSettingsFile(const wchar_t* path, PluginSettingsRecord* settings);
// One key of section [Glowmarkers] as the profile reader returns it, before any conversion.
int32_t ReadSettingValue(const wchar_t* path, const wchar_t* key, int32_t fallback);
