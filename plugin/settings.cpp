// The settings file beside the DLL: found, written with defaults when missing, read once.
#include "plugin/settings.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

PluginSettingsRecord PluginSettings = {true, true, true, 139, 92, 246};

wchar_t pluginFolder[260];
wchar_t settingsPath[260];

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

static const wchar_t SettingsSection[] = L"Glowmarkers";
static const wchar_t SettingsFileName[] = L"\\Glowmarkers.ini";

const SettingKey SettingKeys[SettingKeyCount] = {
    {L"Enabled", 1, 0, 1, &PluginSettingsRecord::Enabled, nullptr},
    {L"ShowRaceArrow", 1, 0, 1, &PluginSettingsRecord::ShowRaceArrow, nullptr},
    {L"OverrideRedColor", 1, 0, 1, &PluginSettingsRecord::OverrideRedColor, nullptr},
    {L"ColorR", 139, 0, 255, nullptr, &PluginSettingsRecord::ColorR},
    {L"ColorG", 92, 0, 255, nullptr, &PluginSettingsRecord::ColorG},
    {L"ColorB", 246, 0, 255, nullptr, &PluginSettingsRecord::ColorB},
};

int32_t ReadSettingValue(const wchar_t* path, const wchar_t* key, int32_t fallback) {
  return static_cast<int32_t>(GetPrivateProfileIntW(SettingsSection, key, fallback, path));
}

// folder + name into out, cut to size - 1 characters and always ended, as a bounded formatted
// print would do.
static void JoinPath(wchar_t* out, size_t size, const wchar_t* folder, const wchar_t* name) {
  size_t n = 0;
  for (const wchar_t* c = folder; *c != L'\0' && n < size - 1; ++c) out[n++] = *c;
  for (const wchar_t* c = name; *c != L'\0' && n < size - 1; ++c) out[n++] = *c;
  out[n] = L'\0';
}

static int32_t ClampChannel(const SettingKey& key, int32_t value) {
  if (value > key.highest) return key.highest;
  if (value < key.lowest) return key.lowest;
  return value;
}

void LoadSettings(void* module) {
  wchar_t modulePath[MAX_PATH];
  memset(modulePath, 0, sizeof modulePath);
  if (GetModuleFileNameW(static_cast<HMODULE>(module), modulePath, MAX_PATH) != 0) {
    wchar_t* lastSlash = wcsrchr(modulePath, L'\\');
    if (lastSlash != nullptr) *lastSlash = L'\0';
    // The last character of pluginFolder is never written, so it always ends the string.
    wcsncpy(pluginFolder, modulePath, sizeof pluginFolder / sizeof pluginFolder[0] - 1);
  }
  // A path too long for the buffer is cut to 259 characters and used as cut.
  JoinPath(settingsPath, sizeof settingsPath / sizeof settingsPath[0], pluginFolder, SettingsFileName);

  // Anything that exists under that name, a folder too, counts as present and is left alone.
  if (GetFileAttributesW(settingsPath) == INVALID_FILE_ATTRIBUTES) {
    FILE* file = _wfopen(settingsPath, L"w");  // text mode: every newline is stored as CR LF
    if (file != nullptr) {
      fputs(DefaultSettingsText, file);
      fclose(file);
    }
  }

  ReadSettingsFile(settingsPath, &PluginSettings);
}

void ReadSettingsFile(const wchar_t* path, PluginSettingsRecord* settings) {
  for (const SettingKey& key : SettingKeys) {
    int32_t value = ReadSettingValue(path, key.name, key.fallback);
    if (key.level != nullptr)
      settings->*key.level = ClampChannel(key, value);
    else
      settings->*key.onOff = value != 0;
  }
}
