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
