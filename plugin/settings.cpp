// The settings file beside the DLL: found, written with defaults when missing, read once.
#include "plugin/settings.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

PluginSettingsRecord PluginSettings = {true, true, true, 139, 92, 246};

char pluginFolder[260];
char settingsPath[260];

#define SETTINGS_RULE "; ==============================================================================\n"

const char DefaultSettingsText[] =
    SETTINGS_RULE
    "; Glowmarkers.ini - settings of the Glowmarkers plug-in\n"
    "; Draws every 3D marker and checkpoint as an animated holographic marker.\n"
    SETTINGS_RULE
    "\n"
    "[Glowmarkers]\n"
    "Enabled=1\n"
    "ShowRaceArrow=1\n"
    "OverrideRedColor=1\n"
    "ColorR=139\n"
    "ColorG=92\n"
    "ColorB=246\n";

static_assert(sizeof(SETTINGS_RULE) - 1 == 81, "a rule is 80 characters and its newline");

static const char SettingsSection[] = "Glowmarkers";

static int32_t ReadSetting(const char* key, int32_t fallback) {
  return static_cast<int32_t>(GetPrivateProfileIntA(SettingsSection, key, fallback, settingsPath));
}

static int32_t ClampChannel(int32_t value) {
  if (value > 255) return 255;
  if (value < 0) return 0;
  return value;
}

void LoadSettings(void* module) {
  char modulePath[MAX_PATH];
  memset(modulePath, 0, sizeof modulePath);
  if (GetModuleFileNameA(static_cast<HMODULE>(module), modulePath, MAX_PATH) != 0) {
    char* lastSlash = strrchr(modulePath, '\\');
    if (lastSlash != nullptr) *lastSlash = '\0';
    // The last character of pluginFolder is never written, so it always ends the string.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"
    strncpy(pluginFolder, modulePath, sizeof pluginFolder - 1);
#pragma GCC diagnostic pop
  }
  // A path too long for the buffer is cut to 259 characters and used as cut.
  snprintf(settingsPath, sizeof settingsPath, "%s\\Glowmarkers.ini", pluginFolder);

  // Anything that exists under that name, a folder too, counts as present and is left alone.
  if (GetFileAttributesA(settingsPath) == INVALID_FILE_ATTRIBUTES) {
    FILE* file = fopen(settingsPath, "w");  // text mode: every newline is stored as CR LF
    if (file != nullptr) {
      fputs(DefaultSettingsText, file);
      fclose(file);
    }
  }

  PluginSettings.Enabled = ReadSetting("Enabled", 1) != 0;
  PluginSettings.ShowRaceArrow = ReadSetting("ShowRaceArrow", 1) != 0;
  PluginSettings.OverrideRedColor = ReadSetting("OverrideRedColor", 1) != 0;
  PluginSettings.ColorR = ClampChannel(ReadSetting("ColorR", 139));
  PluginSettings.ColorG = ClampChannel(ReadSetting("ColorG", 92));
  PluginSettings.ColorB = ClampChannel(ReadSetting("ColorB", 246));
}
