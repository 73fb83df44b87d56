#include "settings_writer/settings_writer.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <functional>

#include "check/file_bytes.h"
#include "check/lower.h"
#include "check/settings_lines.h"
#include "check/settings_lint.h"
#include "check/words.h"
#include "plugin/settings.h"

namespace {

// A settings file is a few hundred bytes; a far larger one is not rewritten here.
constexpr uint64_t LargestChanged = 1u << 20;

// The file as code units (bytes, or UTF-16 units in their byte order), so that a change is a
// splice of units and every other byte stays as it was.
struct Units {
  std::vector<unsigned> units;
  bool wide, bigEndian;
  std::string oddByte;  // a UTF-16 file's last byte of an odd length
  size_t markUnits;     // the byte-order mark at the start, in units
  UINT codePage;        // of 8-bit text
};

Units ToUnits(const std::string& bytes) {
  Encoding encoding = EncodingOf(bytes);
  Units u = {{}, IsUtf16(encoding), encoding == Encoding::Utf16BigEndian, "", 0, CP_ACP};
  auto at = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  if (u.wide) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) u.units.push_back(u.bigEndian ? at(i) << 8 | at(i + 1) : at(i) | at(i + 1) << 8);
    if (bytes.size() % 2) u.oddByte = bytes.substr(bytes.size() - 1);
    u.markUnits = !u.units.empty() && u.units[0] == 0xFEFF ? 1 : 0;
  } else {
    for (size_t i = 0; i < bytes.size(); ++i) u.units.push_back(at(i));
    if (encoding == Encoding::Utf8Mark) {
      u.markUnits = 3;
      u.codePage = CP_UTF8;
    }
  }
  return u;
}

std::string ToBytes(const Units& u) {
  std::string bytes;
  for (unsigned unit : u.units) {
    if (!u.wide) {
      bytes += static_cast<char>(unit);
    } else if (u.bigEndian) {
      bytes += static_cast<char>(unit >> 8);
      bytes += static_cast<char>(unit & 0xFF);
    } else {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  }
  return bytes + u.oddByte;
}

// A line's units: its text [start, end) and its line end [end, next).
struct Span {
  size_t start, end, next;
};

// Lines as the settings reader splits them: CR LF, LF or CR alone end a line.
std::vector<Span> SplitLines(const std::vector<unsigned>& units) {
  std::vector<Span> spans;
  for (size_t at = 0; at <= units.size();) {
    size_t end = at;
    while (end < units.size() && units[end] != '\r' && units[end] != '\n') ++end;
    size_t next = end >= units.size() ? end : end + (units[end] == '\r' && end + 1 < units.size() && units[end + 1] == '\n' ? 2 : 1);
    spans.push_back({at, end, next});
    if (end >= units.size()) break;
    at = next;
  }
  return spans;
}

// A line's text as characters, for the reader's line model.
std::wstring LineText(const Units& u, const Span& span) {
  size_t start = span.start == 0 ? u.markUnits : span.start;
  if (start >= span.end) return L"";
  if (u.wide) return std::wstring(u.units.begin() + static_cast<std::ptrdiff_t>(start), u.units.begin() + static_cast<std::ptrdiff_t>(span.end));
  std::string bytes(u.units.begin() + static_cast<std::ptrdiff_t>(start), u.units.begin() + static_cast<std::ptrdiff_t>(span.end));
  int n = MultiByteToWideChar(u.codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(u.codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
  return text;
}

std::vector<unsigned> UnitsOf(const std::wstring& ascii) { return std::vector<unsigned>(ascii.begin(), ascii.end()); }

bool IsBlank(unsigned unit) { return unit != 0 && unit < 0x80 && wcschr(Blanks, static_cast<wchar_t>(unit)) != nullptr; }

// The file's own line end: that of its first line, CR LF in a file of one line.
std::vector<unsigned> LineEndOf(const Units& u, const std::vector<Span>& spans) {
  for (const Span& span : spans)
    if (span.next > span.end) return std::vector<unsigned>(u.units.begin() + static_cast<std::ptrdiff_t>(span.end), u.units.begin() + static_cast<std::ptrdiff_t>(span.next));
  return {'\r', '\n'};
}

void Insert(Units* u, size_t at, const std::vector<unsigned>& units) {
  u->units.insert(u->units.begin() + static_cast<std::ptrdiff_t>(at), units.begin(), units.end());
}

}  // namespace

const SettingKey* KeyNamed(const std::wstring& name) {
  for (const SettingKey& key : SettingKeys)
    if (Lower(name) == Lower(key.name)) return &key;
  return nullptr;
}

bool ParseSettingChange(const std::wstring& text, SettingChange* change, std::wstring* why) {
  size_t equals = text.find(L'=');
  const SettingKey* key = KeyNamed(Trim(text.substr(0, equals)));
  if (equals == std::wstring::npos || key == nullptr) {
    std::wstring names;
    for (const SettingKey& k : SettingKeys) names += (names.empty() ? L"" : L", ") + std::wstring(k.name);
    const wchar_t* meant = equals == std::wstring::npos ? nullptr : LikelySetting(Trim(text.substr(0, equals)));
    *why = L"'" + text + L"' is no setting" + (meant != nullptr ? L" (did you mean " + std::wstring(meant) + L"?)" : L"") +
           L": write KEY=VALUE, with KEY one of " + names;
    return false;
  }
  std::wstring value = Trim(text.substr(equals + 1));
  wchar_t* end = nullptr;
  long number = value.empty() ? -1 : wcstol(value.c_str(), &end, 10);
  if (value.empty() || *end != L'\0' || number < key->lowest || number > key->highest) {
    *why = std::wstring(key->name) + L" takes " + SettingValuesText(*key) + L", not '" + value + L"'";
    return false;
  }
  *change = {key->name, static_cast<int>(number)};
  return true;
}

namespace {

// One splice of the file's units: [from, to) gives way to units.
struct Edit {
  size_t from, to;
  std::vector<unsigned> units;
};

// Of a key line, the value as the reader takes it: after the first '=', without the blanks
// around it; of a number in quotes or with words behind it (ColorR=10 ; my red), the number
// alone: the reader takes what stands before the first non-digit, and the rest is the player's.
Edit ValueEdit(const Units& u, const Span& span, const std::vector<unsigned>& value) {
  size_t from = span.start;
  while (from < span.end && u.units[from] != '=') ++from;
  ++from;
  while (from < span.end && IsBlank(u.units[from])) ++from;
  size_t to = span.end;
  while (to > from && IsBlank(u.units[to - 1])) --to;
  size_t number = from < to && (u.units[from] == '"' || u.units[from] == '\'') ? from + 1 : from;
  size_t end = number < to && (u.units[number] == '-' || u.units[number] == '+') ? number + 1 : number;
  size_t digits = end;
  while (end < to && u.units[end] >= '0' && u.units[end] <= '9') ++end;
  bool alnumBehind = end < to && ((u.units[end] >= 'a' && u.units[end] <= 'z') || (u.units[end] >= 'A' && u.units[end] <= 'Z') ||
                                  u.units[end] == '_');
  if (end > digits && !alnumBehind) return {number, end, value};
  return {from, to, value};
}

// Of a key given twice, the last value; in the order the keys were first given.
std::vector<SettingChange> EndsOf(const std::vector<SettingChange>& changes) {
  std::vector<SettingChange> ends;
  for (const SettingChange& change : changes) {
    auto same = std::find_if(ends.begin(), ends.end(), [&](const SettingChange& e) { return Lower(e.key) == Lower(change.key); });
    if (same == ends.end())
      ends.push_back(change);
    else
      same->value = change.value;
  }
  return ends;
}

// A heading is read to its first ']' by one profile reader and to its last by another:
// "[Glowmarkers] ; see [notes]" is [Glowmarkers] to one and no section of ours to the other.
bool ReadTwoWays(const Line& line) {
  if (line.kind != LineKind::Heading) return false;
  size_t first = line.text.find(L']');
  bool firstOurs = Lower(CutAtNul(Trim(line.text.substr(1, first - 1)))) == L"glowmarkers";
  return firstOurs != (line.sectionIndex != 0);
}

}  // namespace

bool ChangeSettingBytes(const std::string& original, const std::vector<SettingChange>& changes, std::string* changed,
                        std::wstring* why) {
  SettingsFinding unread;
  if (UnreadEncodingFinding(original, &unread)) {
    VerdictWords words = SettingsFindingWords(unread);
    *why = words.what + L": " + words.todo + L", then change it; nothing was changed";
    return false;
  }
  Units u = ToUnits(original.empty() ? DefaultSettingsFileBytes() : original);
  std::vector<Span> spans = SplitLines(u.units);
  std::wstring text;
  for (size_t i = 0; i < spans.size(); ++i) text += (i ? L"\n" : L"") + LineText(u, spans[i]);
  std::vector<Line> lines = Parse(text);
  for (const Line& line : lines)
    if (ReadTwoWays(line)) {
      *why = L"line " + std::to_wstring(line.number) + L", " + QuoteLine(line.text) +
             L", is a heading that Windows and Wine read as two different sections, so no change there is read alike: "
             L"write the heading alone on its line, [Glowmarkers], then change it; nothing was changed";
      return false;
    }
  const std::vector<SettingChange> ends = EndsOf(changes);
  size_t lastOfSection = spans.size();
  for (size_t i = 0; i < lines.size() && i < spans.size(); ++i)
    if (lines[i].sectionIndex == 1 && lines[i].kind != LineKind::Blank && lines[i].kind != LineKind::Comment) lastOfSection = i;
  const std::vector<unsigned> lineEnd = LineEndOf(u, spans);
  std::vector<Edit> edits;
  std::vector<unsigned> added;
  for (const SettingChange& change : ends) {
    const std::vector<unsigned> value = UnitsOf(std::to_wstring(change.value));
    // The reader takes the key's first line in the first [Glowmarkers] section. A bare name above
    // it ("ColorR" alone) is that first line to a reader that takes such a line for a key with
    // no value, and no line at all to one that skips it: both lines get the value.
    size_t bare = spans.size(), keyed = spans.size();
    for (size_t i = 0; i < lines.size() && i < spans.size() && keyed == spans.size(); ++i) {
      const Line& line = lines[i];
      if (line.sectionIndex != 1 || Lower(line.key) != Lower(change.key)) continue;
      if (line.kind == LineKind::Key) keyed = i;
      if (line.kind == LineKind::Bare && bare == spans.size()) bare = i;
    }
    if (keyed < spans.size()) edits.push_back(ValueEdit(u, spans[keyed], value));
    if (bare < spans.size()) {
      size_t to = spans[bare].end;
      while (to > spans[bare].start && IsBlank(u.units[to - 1])) --to;
      std::vector<unsigned> equals = UnitsOf(L"=");
      equals.insert(equals.end(), value.begin(), value.end());
      edits.push_back({to, to, equals});
    }
    if (keyed < spans.size() || bare < spans.size()) continue;
    std::vector<unsigned> line = UnitsOf(change.key + L"=");
    line.insert(line.end(), value.begin(), value.end());
    line.insert(line.end(), lineEnd.begin(), lineEnd.end());
    added.insert(added.end(), line.begin(), line.end());
  }
  // The keys not there go in first: they stand behind every line changed, so the splices of
  // those lines keep their places.
  if (!added.empty() && lastOfSection < spans.size()) {
    // Behind the section's last key (or its heading), before any blank line that parts it from the next.
    const Span& span = spans[lastOfSection];
    if (span.next == span.end) added.insert(added.begin(), lineEnd.begin(), lineEnd.end());
    Insert(&u, span.next, added);
  } else if (!added.empty()) {
    std::vector<unsigned> section;
    if (u.units.size() > u.markUnits && spans.back().next == spans.back().end && spans.back().end > spans.back().start)
      section = lineEnd;
    std::vector<unsigned> heading = UnitsOf(L"[Glowmarkers]");
    section.insert(section.end(), heading.begin(), heading.end());
    section.insert(section.end(), lineEnd.begin(), lineEnd.end());
    section.insert(section.end(), added.begin(), added.end());
    Insert(&u, u.units.size(), section);
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
  for (const Edit& edit : edits) {
    u.units.erase(u.units.begin() + static_cast<std::ptrdiff_t>(edit.from), u.units.begin() + static_cast<std::ptrdiff_t>(edit.to));
    Insert(&u, edit.from, edit.units);
  }
  *changed = ToBytes(u);
  return true;
}

bool RenameSettingKeyBytes(const std::string& original, int lineNumber, const std::wstring& key, std::string* changed,
                           std::wstring* why) {
  SettingsFinding unread;
  if (UnreadEncodingFinding(original, &unread)) {
    VerdictWords words = SettingsFindingWords(unread);
    *why = words.what + L": " + words.todo + L", then change it; nothing was changed";
    return false;
  }
  Units u = ToUnits(original);
  std::vector<Span> spans = SplitLines(u.units);
  std::wstring text;
  for (size_t i = 0; i < spans.size(); ++i) text += (i ? L"\n" : L"") + LineText(u, spans[i]);
  std::vector<Line> lines = Parse(text);
  const size_t at = static_cast<size_t>(lineNumber - 1);
  if (lineNumber < 1 || at >= lines.size() || at >= spans.size() || lines[at].kind != LineKind::Key) {
    *why = L"line " + std::to_wstring(lineNumber) + L" holds no setting any more; nothing was changed";
    return false;
  }
  // The name given twice in the section would make the first of them count, whichever it is.
  for (const Line& line : lines)
    if (line.sectionIndex == lines[at].sectionIndex && line.kind == LineKind::Key && Lower(line.key) == Lower(key)) {
      *why = key + L" stands on line " + std::to_wstring(line.number) + L" already; nothing was changed";
      return false;
    }
  // The name: from the line's first character that is no blank up to the blanks before its '='.
  size_t from = spans[at].start == 0 ? u.markUnits : spans[at].start;
  while (from < spans[at].end && IsBlank(u.units[from])) ++from;
  size_t to = from;
  while (to < spans[at].end && u.units[to] != '=') ++to;
  while (to > from && IsBlank(u.units[to - 1])) --to;
  u.units.erase(u.units.begin() + static_cast<std::ptrdiff_t>(from), u.units.begin() + static_cast<std::ptrdiff_t>(to));
  Insert(&u, from, UnitsOf(key));
  *changed = ToBytes(u);
  return true;
}

namespace {

// Writes a change of the settings file at path, the file's bytes given to change: the rest as
// WriteSettingChanges says.
// What the plug-in's reader makes of the changed file, written whole beside the old one: empty
// when it reads what was meant, else why not.
typedef std::function<std::wstring(const std::wstring& written)> ReadBack;

bool WriteChangedSettings(const std::wstring& path, const std::function<bool(const std::string&, std::string*, std::wstring*)>& change,
                          const ReadBack& readBack, bool keepBackup, std::wstring* why) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *why = path + L" is a folder, not a settings file";
    return false;
  }
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *why = path + L" is read-only (Properties in Explorer, untick Read-only), so nothing was changed";
    return false;
  }
  std::string bytes;
  if (exists) {
    uint64_t size = 0;
    unsigned long error = 0;
    if (!ReadFileBytes(path, LargestChanged, &bytes, &size, &error)) {
      *why = path + L" cannot be read: " + ReadErrorText(error);
      return false;
    }
    if (size > bytes.size()) {
      *why = path + L" is " + std::to_wstring(size) + L" bytes long, far more than a settings file: it is not changed here";
      return false;
    }
    // Another program that holds it open (an editor still saving) keeps it: nothing is written.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
      DWORD error2 = GetLastError();
      *why = path + (error2 == ERROR_SHARING_VIOLATION ? std::wstring(L" is held open by another program: close that program; nothing was changed")
                                                      : L" cannot be changed: " + ReadErrorText(error2));
      return false;
    }
    CloseHandle(held);
  }
  std::string changed;
  std::wstring refused;
  if (!change(bytes, &changed, &refused)) {
    *why = path + L": " + refused;
    return false;
  }

  std::wstring folder = path.substr(0, path.rfind(L'\\'));
  wchar_t temp[MAX_PATH];
  if (GetTempFileNameW(folder.c_str(), L"gmk", 0, temp) == 0) {
    *why = L"no file can be written in " + folder + L": " + ReadErrorText(GetLastError());
    return false;
  }
  HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  bool whole = file != INVALID_HANDLE_VALUE && WriteFile(file, changed.data(), static_cast<DWORD>(changed.size()), &written, nullptr) &&
               written == changed.size() && FlushFileBuffers(file);
  DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // A change that the plug-in would not read as meant is not made at all.
  std::wstring misread = whole && readBack ? readBack(temp) : L"";
  if (!misread.empty()) {
    DeleteFileW(temp);
    *why = path + L": " + misread + L"; nothing was changed";
    return false;
  }
  // The backup is the player's own file from before the first change ever: one already there is
  // kept as it is, and the change is saved all the same.
  if (whole && exists && keepBackup && !CopyFileW(path.c_str(), (path + L".bak").c_str(), TRUE) &&
      GetLastError() != ERROR_FILE_EXISTS) {
    error = GetLastError();
    whole = false;
  }
  // The old file stays whole until the new one replaces it in one step.
  if (whole && !MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    whole = false;
  }
  if (!whole) {
    DeleteFileW(temp);
    *why = path + L" cannot be changed: " + ReadErrorText(error);
  }
  return whole;
}

// The same into the file the game reads, as WriteGameSettings says.
bool WriteChangedGameSettings(const GameSettingsFile& file, const std::function<bool(const std::string&, std::string*, std::wstring*)>& change,
                              const ReadBack& readBack, bool keepBackup, std::wstring* why) {
  if (file.writes != file.beside && GetFileAttributesW(file.writes.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // Each folder of the VirtualStore path, as Windows makes them.
    for (size_t slash = file.writes.find(L'\\', 3); slash != std::wstring::npos; slash = file.writes.find(L'\\', slash + 1))
      CreateDirectoryW(file.writes.substr(0, slash).c_str(), nullptr);
    if (GetFileAttributesW(file.beside.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !CopyFileW(file.beside.c_str(), file.writes.c_str(), TRUE)) {
      *why = L"no copy of " + file.beside + L" can be made in the VirtualStore, " + file.writes + L": " +
             ReadErrorText(GetLastError());
      return false;
    }
    // What the change would be made to: nothing to keep a backup of, and nothing to leave behind.
    if (WriteChangedSettings(file.writes, change, readBack, false, why)) return true;
    DeleteFileW(file.writes.c_str());
    return false;
  }
  return WriteChangedSettings(file.writes, change, readBack, keepBackup, why);
}

// Of the changed file: every changed key as the plug-in reads it is the value written, and no
// heading is read otherwise by Windows than it looks (a mark before it, no closing ']').
std::wstring ReadAsMeant(const std::wstring& written, const std::vector<SettingChange>& changes) {
  SettingsLint lint = LintSettingsFile(written);
  for (const SettingsFinding& f : lint.findings)
    if (f.kind == SettingsFindingKind::Mark || (f.kind == SettingsFindingKind::Heading && f.form == SettingsForm::Unclosed)) {
      VerdictWords words = SettingsFindingWords(f);
      return (f.line > 0 ? L"line " + std::to_wstring(f.line) + L": " : L"") + words.what + L". Glowmarkers would not read the change: " +
             words.todo + L", then change it";
    }
  for (const SettingChange& change : EndsOf(changes)) {
    int32_t read = ReadSettingValue(written.c_str(), change.key.c_str(), INT32_MIN + 1);
    if (read == change.value) continue;
    std::wstring line;
    for (const SettingsFinding& f : lint.findings)
      if (f.key >= 0 && f.key < SettingKeyCount && Lower(SettingKeys[f.key].name) == Lower(change.key) && f.line > 0 && line.empty())
        line = L" (line " + std::to_wstring(f.line) + L", " + QuoteLine(f.text) + L")";
    return L"Glowmarkers would read " + change.key + L" as " +
           (read == INT32_MIN + 1 ? std::wstring(L"not given") : std::to_wstring(read)) + L", not " + std::to_wstring(change.value) +
           L", from its line as it is written" + line + L": write that line as " + change.key + L"=" + std::to_wstring(change.value) +
           L", then change it";
  }
  return L"";
}

}  // namespace

bool WriteSettingChanges(const std::wstring& path, const std::vector<SettingChange>& changes, bool keepBackup,
                         std::wstring* why) {
  return WriteChangedSettings(
      path, [&](const std::string& bytes, std::string* changed, std::wstring* refused) { return ChangeSettingBytes(bytes, changes, changed, refused); },
      [&](const std::wstring& written) { return ReadAsMeant(written, changes); }, keepBackup, why);
}

bool WriteGameSettings(const GameSettingsFile& file, const std::vector<SettingChange>& changes, bool keepBackup,
                       std::wstring* why) {
  return WriteChangedGameSettings(
      file, [&](const std::string& bytes, std::string* changed, std::wstring* refused) { return ChangeSettingBytes(bytes, changes, changed, refused); },
      [&](const std::wstring& written) { return ReadAsMeant(written, changes); }, keepBackup, why);
}

bool RenameGameSettingKey(const GameSettingsFile& file, int line, const std::wstring& key, bool keepBackup, std::wstring* why) {
  return WriteChangedGameSettings(
      file, [&](const std::string& bytes, std::string* changed, std::wstring* refused) { return RenameSettingKeyBytes(bytes, line, key, changed, refused); },
      nullptr, keepBackup, why);
}
