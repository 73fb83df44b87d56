// The preview's one writer of Glowmarkers.ini, for its window's keys and for --set: it changes
// one value in place, on the line the plug-in reads (the first of that key in the first
// [Glowmarkers] section), and keeps every other byte: lines, comments, blanks, the encoding and
// the line ends. A missing key goes at the end of that section, a missing section at the end of
// the file. The file is replaced whole, from a temporary file beside it, or left as it was.
#pragma once

#include <string>
#include <vector>

#include "check/virtual_store.h"
#include "plugin/settings.h"

struct SettingChange {
  std::wstring key;  // as the settings file spells it: Enabled, ColorR, ...
  int value;
};

// The setting of that name, in any case, or null.
const SettingKey* KeyNamed(const std::wstring& name);

// KEY=VALUE as a player types it; false, with why (the keys, or the range), when it is none.
bool ParseSettingChange(const std::wstring& text, SettingChange* change, std::wstring* why);

// The file's bytes with the changes made, read once; of a key given twice, the last value. The
// bytes of an empty file are taken as the default file. False, with why, for a file that no
// change can be made to as it would be read: one in an encoding the plug-in cannot read, or with
// a heading that the profile readers take for two different sections.
bool ChangeSettingBytes(const std::string& bytes, const std::vector<SettingChange>& changes, std::string* changed,
                        std::wstring* why);

// Writes the changes into the settings file at path (the default file first when there is
// none); with keepBackup, the file as it was is kept as path.bak first, unless there is one
// already (it holds the file from before the first change ever). False, with why in a player's
// words, when it cannot: then nothing has changed.
bool WriteSettingChanges(const std::wstring& path, const std::vector<SettingChange>& changes, bool keepBackup,
                         std::wstring* why);

// The same into the file the game reads (file.writes): under Program Files, where Windows keeps
// the game's writes in the VirtualStore, a copy there is made first from the game folder's file,
// as Windows makes it at the game's first write. The backup is of a file that was there.
bool WriteGameSettings(const GameSettingsFile& file, const std::vector<SettingChange>& changes, bool keepBackup,
                       std::wstring* why);

// The name of the setting on a line (1-based) of the file's bytes written as key, every other
// byte kept: a misspelt name mended. False, with why, when that line holds no setting or key
// stands in the section already (the first of the two would count).
bool RenameSettingKeyBytes(const std::string& bytes, int line, const std::wstring& key, std::string* changed, std::wstring* why);
// The same in the file the game reads, as WriteGameSettings writes it.
bool RenameGameSettingKey(const GameSettingsFile& file, int line, const std::wstring& key, bool keepBackup, std::wstring* why);
