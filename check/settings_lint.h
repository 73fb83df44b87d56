// A settings file read as the plug-in reads it, and each line that the settings reader does
// something else with than it seems to: a heading that is not the one it looks like, a key
// outside [Glowmarkers], an unknown key (with the setting it most likely means), a value read
// otherwise than written, a colour outside 0..255, a key given twice, a zero byte, Glowmarkers
// off; a file in an encoding the reader does not take, one that cannot be read, a huge one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/settings_lines.h"
#include "plugin/settings.h"

// Which rule found a finding.
enum class SettingsFindingKind {
  Unreadable, Huge, Encoding, Document, Mark, ZeroByte, Heading, Outside, Bare, Nameless, Unknown, Later, Twice, Unread, OneLine, Words, Value, Off, Range, More
};

// Which of its kind's sentences a finding is.
enum class SettingsForm {
  Plain,
  InHeading, InKey, InLine,            // ZeroByte: where the zero byte stands
  Unclosed,                            // Heading: one without its ']'
  WithValue,                           // Bare: a name and a value without '=' between them
  NoValue,                             // Unread: a key with no value
  LeadingZeros, NotWhole, TooLong, Otherwise,  // Value: why it is read otherwise than written
};

// What one rule found, as facts; its words are the check's (check/words.h).
struct SettingsFinding {
  int line = 0;       // 1-based; 0 for the file as a whole
  SettingsFindingKind kind = SettingsFindingKind::More;
  SettingsForm form = SettingsForm::Plain;
  bool note = false;  // fine as it is: nothing to mend
  std::wstring text;     // the line's text as it stands (Unknown: its key)
  std::wstring section;  // a heading's section, or the section a line stands in
  std::wstring value;    // the value as the reader takes it, or the words after a number
  std::wstring meant;    // Unknown, Bare: the setting it most likely means
  int key = -1;          // the setting, in SettingKeys
  bool flag = false;     // Heading: the lines below are lost; Outside: a known key; Encoding: big-endian; Value: turns it off
  bool wine = false;     // Wine, which runs this check, reads what Windows does not
  long long number = 0;  // Huge: the size; Value: the number written; Twice: the line that counts; More: how many
  int32_t read = 0;      // what the reader takes
  std::vector<std::wstring> settings;  // OneLine: the other settings on the line, "KEY=VALUE"
  unsigned long error = 0;             // Unreadable
  SettingsFindingKind counted = SettingsFindingKind::More;  // More: of which kind
};

struct SettingsLint {
  PluginSettingsRecord settings;  // what the plug-in takes from the file
  std::vector<SettingsFinding> findings;
};

SettingsLint LintSettingsFile(const std::wstring& path);

// A file in an encoding that Windows' profile reader does not read (UTF-16 without its mark, or
// big-endian); false for any other file. onWine: Wine reads a big-endian file with its mark.
bool UnreadEncodingFinding(const std::string& bytes, SettingsFinding* finding, bool onWine = false);
// The known key nearest to name (case-insensitive, at most two edits away: ColourR, Color_R), or null.
const wchar_t* LikelySetting(const std::wstring& name);

// The check runs on Wine, whose settings reader takes some files that Windows' does not.
bool RunsOnWine();
// Of a file looked at, this many bytes.
extern const uint64_t LargestSettingsLookedAt;

// A settings file's bytes as text: UTF-16 of either order, or 8-bit text in the code page the
// settings reader uses (UTF-8 after its mark).
std::wstring DecodeSettingsText(const std::string& bytes, Encoding encoding);

// The file the plug-in writes when it finds none: its default text, stored with CR LF.
std::string DefaultSettingsFileBytes();
