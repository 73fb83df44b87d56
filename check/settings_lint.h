// A settings file read as the plug-in reads it, and each line that the settings reader does
// something else with than it seems to: a heading that is not the one it looks like, a key
// outside [Glowmarkers], an unknown key (with the setting it most likely means), a value read
// otherwise than written, a colour outside 0..255, a key given twice, a zero byte, Glowmarkers
// off; a file in an encoding the reader does not take, one that cannot be read, a huge one.
#pragma once

#include <string>
#include <vector>

#include "check/settings_lines.h"
#include "plugin/settings.h"

// Which rule found a finding.
enum class SettingsFindingKind {
  Unreadable, Huge, Encoding, Document, Mark, ZeroByte, Heading, Outside, Bare, Nameless, Unknown, Later, Twice, Unread, OneLine, Words, Value, Off, Range, More
};
// The kind's name, as the report counts findings of one kind: "value", "off", ...
const wchar_t* KindName(SettingsFindingKind kind);

struct SettingsFinding {
  int line;           // 1-based; 0 for the file as a whole
  std::wstring what;  // what is wrong (or, for a note, worth knowing)
  std::wstring todo;  // what to do; empty for a note
  bool note = false;  // fine as it is: nothing to mend
  SettingsFindingKind kind;
};

struct SettingsLint {
  PluginSettingsRecord settings;  // what the plug-in takes from the file
  std::vector<SettingsFinding> findings;
};

SettingsLint LintSettingsFile(const std::wstring& path);

// What the check says of a file in an encoding that Windows' profile reader does not read
// (UTF-16 without its mark, or big-endian); false for any other file. wineNote is said of a
// file that Wine reads all the same.
bool UnreadEncodingFinding(const std::string& bytes, SettingsFinding* finding, const wchar_t* wineNote = L"");

// A settings file's bytes as text: UTF-16 of either order, or 8-bit text in the code page the
// settings reader uses (UTF-8 after its mark).
std::wstring DecodeSettingsText(const std::string& bytes, Encoding encoding);

// A line's text as the report quotes it: at most about 60 characters.
std::wstring QuoteLine(const std::wstring& text);
// The file the plug-in writes when it finds none: its default text, stored with CR LF.
std::string DefaultSettingsFileBytes();
// The values a key takes, in words, from the plug-in's own table: "0 (off) or 1 (on)", "a whole
// number from 0 to 255". The check, the window and --set say them alike.
std::wstring SettingValuesText(const SettingKey& key);
