#include "check/settings_lint.h"

#include "check/file_bytes.h"
#include "check/lower.h"
#include "check/settings_lines.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <map>

namespace {

// A settings file is a few hundred bytes; of a larger one, this much is looked at.
constexpr uint64_t LargestLookedAt = 4u << 20;

}  // namespace

// The file's text, to quote it as characters: 8-bit text in the code page the reader uses.
std::wstring DecodeSettingsText(const std::string& bytes, Encoding encoding) {
  if (IsUtf16(encoding)) return DecodeUtf16(bytes, encoding);
  UINT codePage = encoding == Encoding::Utf8Mark ? CP_UTF8 : CP_ACP;
  size_t skip = encoding == Encoding::Utf8Mark ? 3 : 0;
  int n = MultiByteToWideChar(codePage, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), nullptr, 0);
  std::wstring text(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), &text[0], n);
  return text;
}

namespace {

size_t EditDistance(const std::wstring& a, const std::wstring& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key nearest to name (case-insensitive, at most two edits away), or null.
const wchar_t* LikelySetting(const std::wstring& name) {
  if (name.size() > 40) return nullptr;
  const wchar_t* best = nullptr;
  size_t bestDistance = 3;
  for (const SettingKey& key : SettingKeys) {
    size_t d = EditDistance(Lower(name), Lower(key.name));
    if (d < bestDistance) {
      bestDistance = d;
      best = key.name;
    }
  }
  return best;
}

// Whose settings reader the check runs on: Wine's takes some files that Windows' does not.
bool RunsOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The whole number a value starts with: its sign and digits, leading zeros left out of the count
// of digits that matter. False when it starts with none.
struct LeadingNumber {
  long long number;
  bool tooLong;       // does not fit in 32 bits
  bool leadingZeros;  // written with zeros before its first other digit
  std::wstring rest;  // what follows the digits, trimmed
  bool blankBefore;   // a blank stands between the digits and the rest
};

bool ReadLeadingNumber(const std::wstring& v, LeadingNumber* out) {
  size_t sign = !v.empty() && (v[0] == L'+' || v[0] == L'-') ? 1 : 0, end = sign;
  while (end < v.size() && IsDigit(v[end])) ++end;
  if (end == sign) return false;
  size_t significant = sign;
  while (significant + 1 < end && v[significant] == L'0') ++significant;
  out->leadingZeros = significant > sign;
  out->tooLong = end - significant > 10;
  out->number = out->tooLong ? 0 : std::stoll(v.substr(significant, end - significant)) * (v[0] == L'-' ? -1 : 1);
  if (out->number < INT_MIN || out->number > INT_MAX) out->tooLong = true;
  out->rest = Trim(v.substr(end));
  out->blankBefore = end < v.size() && wcschr(Blanks, v[end]) != nullptr;
  return true;
}

// What a value seems to say: a whole number, alone, in quotes (the reader drops them) or
// followed by a comment. False for anything else (12abc, 0x10, 1.5, true).
bool ApparentNumber(const std::wstring& value, LeadingNumber* number) {
  std::wstring v = value;
  if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"') v = Trim(v.substr(1, v.size() - 2));
  if (!ReadLeadingNumber(v, number)) return false;
  return number->rest.empty() || number->rest[0] == L';' || number->rest[0] == L'#';
}

// A number, a blank, then words without a ';' before them: "1   1 on, 0 off", as a table of the
// settings reads when it is pasted into the file. The reader takes the number.
bool NumberThenWords(const std::wstring& value, LeadingNumber* number) {
  return ReadLeadingNumber(value, number) && !number->tooLong && number->blankBefore && !number->rest.empty() &&
         number->rest[0] != L';' && number->rest[0] != L'#';
}

int KeyIndex(const std::wstring& key) {
  for (int k = 0; k < SettingKeyCount; ++k)
    if (Lower(key) == Lower(SettingKeys[k].name)) return k;
  return -1;
}

// The other settings written into one value, as "KEY=VALUE" each: "255 ColorG=0 ColorB=0".
std::vector<std::wstring> SettingsIn(const std::wstring& value) {
  std::vector<std::wstring> found;
  for (size_t at = value.find(L'='); at != std::wstring::npos; at = value.find(L'=', at + 1)) {
    size_t start = value.find_last_of(L" \t,;", at == 0 ? 0 : at - 1);
    start = start == std::wstring::npos ? 0 : start + 1;
    std::wstring key = Trim(value.substr(start, at - start));
    if (KeyIndex(key) < 0) continue;
    size_t end = value.find_first_of(L" \t,;", at + 1);
    found.push_back(SettingKeys[KeyIndex(key)].name + std::wstring(L"=") + Trim(value.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1)));
  }
  return found;
}

// A heading meant as [Glowmarkers], zero bytes left out.
bool LooksLikeOurHeading(std::wstring text) {
  text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
  return Lower(text).find(L"glowmarkers") != std::wstring::npos;
}

// Control characters shown by name or number: a report never carries them raw.
std::wstring Printable(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\0') {
      out += L"<NUL>";
    } else if ((c < 0x20 && c != L'\t') || c == 0x7F) {
      wchar_t code[8];
      swprintf(code, 8, L"<%02X>", static_cast<unsigned>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring Number(long long v) { return std::to_wstring(v); }

// Findings of one kind beyond this many in a file are counted in one line.
constexpr int MostOfAKind = 10;

struct Findings {
  std::vector<SettingsFinding> list;
  std::map<SettingsFindingKind, int> perKind;
  void Add(SettingsFindingKind kind, int line, const std::wstring& what, const std::wstring& todo, bool note = false) {
    if (++perKind[kind] <= MostOfAKind) list.push_back({line, what, todo, note, kind});
  }
};

}  // namespace

const wchar_t* KindName(SettingsFindingKind kind) {
  switch (kind) {
    case SettingsFindingKind::Unreadable: return L"unreadable";
    case SettingsFindingKind::Huge: return L"huge";
    case SettingsFindingKind::Encoding: return L"encoding";
    case SettingsFindingKind::Document: return L"document";
    case SettingsFindingKind::Mark: return L"mark";
    case SettingsFindingKind::ZeroByte: return L"nul";
    case SettingsFindingKind::Heading: return L"heading";
    case SettingsFindingKind::Outside: return L"outside";
    case SettingsFindingKind::Bare: return L"bare";
    case SettingsFindingKind::Nameless: return L"nameless";
    case SettingsFindingKind::Unknown: return L"unknown";
    case SettingsFindingKind::Later: return L"later";
    case SettingsFindingKind::Twice: return L"twice";
    case SettingsFindingKind::Unread: return L"unread";
    case SettingsFindingKind::OneLine: return L"oneline";
    case SettingsFindingKind::Words: return L"words";
    case SettingsFindingKind::Value: return L"value";
    case SettingsFindingKind::Off: return L"off";
    case SettingsFindingKind::Range: return L"range";
    case SettingsFindingKind::More: return L"more";
  }
  return L"";
}

std::wstring CutText(const std::wstring& text) {
  const size_t longest = 60;
  if (text.size() <= longest) return Printable(text);
  return Printable(text.substr(0, longest - 3)) + L"...";
}

std::wstring QuoteLine(const std::wstring& text) { return L"\"" + CutText(text) + L"\""; }

namespace {

// What the rules share while they look at one file.
struct Lint {
  std::wstring path;
  std::string bytes;
  uint64_t size;
  unsigned long error;
  Encoding encoding;
  const wchar_t* wineNote;  // Wine's reader takes files that Windows' does not
  Findings findings;
  // Below a heading that is already a finding, the heading is the cause: its lines say no more.
  bool headingSaid = false;
  std::vector<const Line*> occurrences[SettingKeyCount];
};

// ---------- the file as a whole: each rule true when nothing more is read of the file ----------

bool Unreadable(Lint* lint) {
  if (lint->error == 0) return false;
  // The plug-in's reader cannot open it either: what it takes are the defaults.
  lint->findings.Add(SettingsFindingKind::Unreadable, 0,
                     L"cannot be read: " + ReadErrorText(lint->error) +
                         L". Glowmarkers cannot read it either, so every setting takes its default",
                     lint->error == ERROR_ACCESS_DENIED
                         ? L"give your user the right to read the file, or delete it (Glowmarkers writes a fresh one)"
                         : L"close the program that holds it (an editor, a sync or backup tool), then check again");
  return true;
}

bool Huge(Lint* lint) {
  if (lint->size > LargestLookedAt)
    lint->findings.Add(SettingsFindingKind::Huge, 0,
                       L"is " + Number(static_cast<long long>(lint->size)) +
                           L" bytes long, where a settings file has a few hundred: only its first " +
                           Number(static_cast<long long>(LargestLookedAt)) +
                           L" bytes are checked. Windows reads all of it each time Glowmarkers asks for a setting, at every "
                           L"start of the game, and that takes Windows' time and memory, not this check's",
                       L"delete it: Glowmarkers writes a fresh one with the defaults at the next start");
  return false;
}

bool UnreadEncoding(Lint* lint) {
  SettingsFinding finding;
  if (!UnreadEncodingFinding(lint->bytes, &finding, lint->wineNote)) return false;
  lint->findings.Add(finding.kind, finding.line, finding.what, finding.todo);
  return true;
}

// Saved by WordPad as a document: its text stands among formatting codes, and not one of its
// lines is a setting.
bool Document(Lint* lint) {
  if (lint->bytes.compare(0, 5, "{\\rtf") != 0) return false;
  lint->findings.Add(SettingsFindingKind::Document, 0,
                     L"is a WordPad document (rich text), not the plain text Glowmarkers reads: its settings stand among "
                     L"formatting codes, and Windows takes the codes for part of the lines",
                     L"open it in Notepad and save it there, or in WordPad choose Save as, Plain text document, and keep the name "
                     L"Glowmarkers.ini");
  return true;
}

typedef bool (*FileRule)(Lint* lint);
const FileRule FileRules[] = {Unreadable, Huge, UnreadEncoding, Document};

// ---------- one line: each rule true when the line is said and no later rule looks at it ----------

bool HasNul(const Line& line) { return line.text.find(L'\0') != std::wstring::npos; }

bool MarkBeforeTheHeading(const Line& line, Lint* lint) {
  if (line.number == 1 && lint->encoding == Encoding::Utf8Mark && line.kind == LineKind::Heading && line.sectionIndex == 1)
    lint->findings.Add(SettingsFindingKind::Mark, 1,
                       std::wstring(L"the file is saved as \"UTF-8 with BOM\", which puts an invisible mark first, right before [Glowmarkers]: "
                                    L"Windows reads the mark as part of the heading, so that section is lost and its settings take their defaults") +
                           lint->wineNote,
                       L"save it in Notepad as UTF-8 (not UTF-8 with BOM) or ANSI, or put a comment line (; ...) first");
  return false;
}

bool Heading(const Line& line, Lint* lint) {
  if (line.kind != LineKind::Heading) return false;
  bool nul = HasNul(line);
  lint->headingSaid = line.sectionIndex == 0 && LooksLikeOurHeading(nul ? line.text : line.section);
  if (nul)
    lint->findings.Add(SettingsFindingKind::ZeroByte, line.number,
                       QuoteLine(line.text) + L" holds a zero byte (NUL), which Notepad does not show; Windows "
                           L"reads the heading only up to it, as the section [" + CutText(line.section) + L"]" +
                           (lint->headingSaid ? L", not [Glowmarkers], so the lines below it are not read" : L""),
                       L"delete the line and type it again: [Glowmarkers]");
  else if (lint->headingSaid)
    lint->findings.Add(SettingsFindingKind::Heading, line.number,
                       QuoteLine(line.text) + L" is read as the section [" + CutText(line.section) +
                           L"] (a heading runs to the last ']' of its line), not [Glowmarkers], so the lines below it are not read",
                       L"write the heading alone on its line: [Glowmarkers]");
  return true;
}

bool UnclosedHeading(const Line& line, Lint* lint) {
  if (line.kind != LineKind::Unclosed || !LooksLikeOurHeading(line.text)) return false;
  lint->findings.Add(SettingsFindingKind::Heading, line.number,
                     QuoteLine(line.text) + L" is no heading: it has no closing ']', so the lines below it are not in [Glowmarkers]",
                     L"write the heading as [Glowmarkers]");
  lint->headingSaid = true;
  return true;
}

bool NoSetting(const Line& line, Lint*) { return line.kind != LineKind::Key && line.kind != LineKind::Bare; }

bool Outside(const Line& line, Lint* lint) {
  if (line.sectionIndex != 0) return false;
  if (!lint->headingSaid)
    lint->findings.Add(SettingsFindingKind::Outside, line.number,
                       QuoteLine(line.text) + L" stands " +
                           (line.section.empty() ? L"before any section" : L"in section [" + CutText(line.section) + L"]") +
                           L", so Glowmarkers does not read it",
                       KeyIndex(line.key) >= 0 ? L"move it below the line [Glowmarkers]" : L"delete it, or move it below [Glowmarkers]");
  return true;
}

// Inside [Glowmarkers] a zero byte changes what Glowmarkers reads; a known key is still read.
bool ZeroByte(const Line& line, Lint* lint) {
  if (!HasNul(line)) return false;
  lint->findings.Add(SettingsFindingKind::ZeroByte, line.number,
                     QuoteLine(line.text) + L" holds a zero byte (NUL), which Notepad does not show; Windows " +
                         (line.kind == LineKind::Key ? L"reads it as " + QuoteLine(line.key + L"=" + line.value)
                                                     : std::wstring(L"reads the line only up to it")),
                     L"delete the line and type it again");
  return !(line.kind == LineKind::Key && KeyIndex(line.key) >= 0);
}

// A setting's line: judged with the other lines of its key, below.
bool KnownKey(const Line& line, Lint* lint) {
  int known = KeyIndex(line.key);
  if (known < 0 || line.kind != LineKind::Key) return false;
  lint->occurrences[known].push_back(&line);
  return true;
}

bool Bare(const Line& line, Lint* lint) {
  if (line.kind != LineKind::Bare) return false;
  // "ColorR : 255", "ColorR 255": a setting's name and a value without the '=' between them.
  size_t end = line.key.find_first_of(L": \t");
  int named = end == std::wstring::npos ? -1 : KeyIndex(line.key.substr(0, end));
  std::wstring value = named < 0 ? L"" : Trim(line.key.substr(line.key.find_first_not_of(L": \t", end) == std::wstring::npos
                                                                  ? line.key.size()
                                                                  : line.key.find_first_not_of(L": \t", end)));
  if (named >= 0 && !value.empty()) {
    std::wstring name = SettingKeys[named].name;
    lint->findings.Add(SettingsFindingKind::Bare, line.number,
                       QuoteLine(line.text) + L" has no '=' between the name and the value, so Glowmarkers reads the default " +
                           Number(SettingKeys[named].fallback) + L" for " + name,
                       L"write it as " + name + L"=" + CutText(value));
    return true;
  }
  int known = KeyIndex(line.key);
  if (known >= 0 || LikelySetting(line.key) != nullptr)
    lint->findings.Add(SettingsFindingKind::Bare, line.number, QuoteLine(line.text) + L" has no '=' and a value after it, so it sets nothing",
                       L"write it as " + std::wstring(SettingKeys[known >= 0 ? known : KeyIndex(LikelySetting(line.key))].name) +
                           L"=VALUE, or delete the line");
  return true;
}

bool Nameless(const Line& line, Lint* lint) {
  if (!line.key.empty()) return false;
  lint->findings.Add(SettingsFindingKind::Nameless, line.number, QuoteLine(line.text) + L" has no setting's name before its '=', so it sets nothing",
                     L"write the name of a setting before the '=', or delete the line");
  return true;
}

bool Unknown(const Line& line, Lint* lint) {
  const wchar_t* meant = LikelySetting(line.key);
  lint->findings.Add(SettingsFindingKind::Unknown, line.number, QuoteLine(line.key) + L" is not a setting of Glowmarkers and does nothing",
                     meant != nullptr ? L"did you mean " + std::wstring(meant) + L"? Write " + meant + L" in its place"
                                      : L"delete it; the settings are Enabled, ShowRaceArrow, OverrideRedColor, ColorR, ColorG, ColorB");
  return true;
}

typedef bool (*LineRule)(const Line& line, Lint* lint);
const LineRule LineRules[] = {MarkBeforeTheHeading, Heading, UnclosedHeading, NoSetting, Outside,
                              ZeroByte,             KnownKey, Bare,           Nameless,  Unknown};

// ---------- one setting, with every line that gives it ----------

struct KeyLines {
  const SettingKey& key;
  const std::vector<const Line*>& lines;
  const Line* counts;  // the line the reader takes: the first in the first [Glowmarkers] section
  int32_t read;        // what the profile reader returns for the key
  bool found;          // whether it finds the key at all
  std::wstring advice;
};

void OtherLines(const KeyLines& k, Lint* lint) {
  for (const Line* line : k.lines) {
    if (line == k.counts) continue;
    if (line->sectionIndex != 1)
      lint->findings.Add(SettingsFindingKind::Later, line->number, QuoteLine(line->text) + L" is not read: only the first [Glowmarkers] section counts",
                         L"move it into the first [Glowmarkers] section");
    else
      lint->findings.Add(SettingsFindingKind::Twice, line->number,
                         std::wstring(k.key.name) + L" is given more than once; line " + Number(k.counts->number) +
                             L" counts and this one does nothing",
                         L"keep one " + std::wstring(k.key.name) + L" line");
  }
}

void Value(const KeyLines& k, Lint* lint) {
  if (k.counts == nullptr) return;
  std::wstring shown = QuoteLine(k.counts->text), name = k.key.name;
  if (!k.found) {
    lint->findings.Add(SettingsFindingKind::Unread, k.counts->number,
                       k.counts->value.empty() ? shown + L" has no value; Glowmarkers uses the default " + Number(k.key.fallback)
                                               : shown + L" is not read by Windows; Glowmarkers uses the default " +
                                                     Number(k.key.fallback),
                       k.counts->value.empty() ? L"write a value, or delete the line" : k.advice);
    return;
  }
  LeadingNumber apparent = {}, pasted = {};
  bool number = ApparentNumber(k.counts->value, &apparent);
  bool off = k.key.level == nullptr && name == L"Enabled" && k.read == 0;
  // Read as written, or as the number it starts with: the line is fine, unless it turns
  // Glowmarkers off.
  bool asMeant = number && !apparent.tooLong && apparent.number == k.read;
  std::vector<std::wstring> lost = SettingsIn(k.counts->value);
  if (!lost.empty()) {
    std::wstring names, lines = name + L"=" + Number(k.read);
    for (const std::wstring& setting : lost) {
      names += (names.empty() ? L"" : L", ") + setting.substr(0, setting.find(L'='));
      lines += L", " + setting;
    }
    lint->findings.Add(SettingsFindingKind::OneLine, k.counts->number,
                       shown + L" holds several settings, but Windows takes one a line: Glowmarkers reads " + name +
                           L" as " + Number(k.read) + L", and " + names + L" on this line are not read",
                       L"put each on a line of its own: " + lines);
    asMeant = true;
  } else if (!number && NumberThenWords(k.counts->value, &pasted) && pasted.number == k.read) {
    asMeant = true;
    lint->findings.Add(SettingsFindingKind::Words, k.counts->number,
                       shown + L": Glowmarkers reads " + Number(k.read) + L" and Windows ignores the rest (\"" +
                           CutText(pasted.rest) + L"\")",
                       L"", true);
  } else if (number && !apparent.tooLong && apparent.number != k.read && apparent.leadingZeros) {
    lint->findings.Add(SettingsFindingKind::Value, k.counts->number,
                       shown + L" is longer than Windows reads of a value (it takes only the first characters), "
                               L"so Glowmarkers reads it as " + Number(k.read) + (off ? L", so Glowmarkers is off" : L""),
                       L"write it without the leading zeros: " + name + L"=" + Number(apparent.number));
  } else if (!asMeant) {
    std::wstring why = !number ? L" is not a whole number" : apparent.tooLong ? L" does not fit in 32 bits" : L" is read otherwise than written";
    lint->findings.Add(SettingsFindingKind::Value, k.counts->number,
                       shown + why + L"; Glowmarkers reads it as " + Number(k.read) + (off ? L", so Glowmarkers is off" : L""),
                       k.advice);
  }
  if (asMeant && off)
    lint->findings.Add(SettingsFindingKind::Off, k.counts->number, L"Enabled=0: Glowmarkers is off here and the game draws its own markers",
                       L"set Enabled=1");
}

void Range(const KeyLines& k, Lint* lint) {
  const SettingKey& key = k.key;
  if (k.counts == nullptr || !k.found || key.level == nullptr || (k.read >= key.lowest && k.read <= key.highest)) return;
  lint->findings.Add(SettingsFindingKind::Range, k.counts->number,
                     QuoteLine(k.counts->text) + L" is outside " + Number(key.lowest) + L".." + Number(key.highest) +
                         L"; Glowmarkers uses " + Number(k.read < key.lowest ? key.lowest : key.highest),
                     L"write " + SettingValuesText(key));
}

typedef void (*KeyRule)(const KeyLines& key, Lint* lint);
const KeyRule KeyRules[] = {OtherLines, Value, Range};

KeyLines LinesOf(int k, Lint* lint) {
  const SettingKey& key = SettingKeys[k];
  const Line* counts = nullptr;
  for (const Line* line : lint->occurrences[k])
    if (line->sectionIndex == 1 && counts == nullptr) counts = line;
  // What the profile reader itself returns: two different defaults tell a key it found from one
  // it did not.
  int32_t read = ReadSettingValue(lint->path.c_str(), key.name, INT_MIN + 1);
  bool found = read != INT_MIN + 1 || ReadSettingValue(lint->path.c_str(), key.name, INT_MIN + 2) != INT_MIN + 2;
  std::wstring name = key.name;
  std::wstring advice = key.level != nullptr ? L"write " + SettingValuesText(key) + L", say " + name + L"=" + Number(key.fallback)
                                             : L"write " + name + L"=" + Number(key.highest) + L" (on) or " + name + L"=" +
                                                   Number(key.lowest) + L" (off)";
  return KeyLines{key, lint->occurrences[k], counts, read, found, advice};
}

// Findings in the order of their lines; of a kind past ten, one line counts the rest.
std::vector<SettingsFinding> Listed(Findings& findings) {
  for (const auto& kind : findings.perKind)
    if (kind.second > MostOfAKind)
      findings.list.push_back({INT_MAX, std::to_wstring(kind.second - MostOfAKind) + L" more lines like the ones above (" +
                                            KindName(kind.first) + L") are not listed",
                               L"mend the lines above, then check again", false, SettingsFindingKind::More});
  std::vector<SettingsFinding> list = findings.list;
  std::stable_sort(list.begin(), list.end(), [](const SettingsFinding& a, const SettingsFinding& b) { return a.line < b.line; });
  for (SettingsFinding& f : list)
    if (f.line == INT_MAX) f.line = 0;
  return list;
}

}  // namespace

bool UnreadEncodingFinding(const std::string& bytes, SettingsFinding* finding, const wchar_t* wineNote) {
  Encoding encoding = EncodingOf(bytes);
  if (encoding != Encoding::Utf16NoMark && encoding != Encoding::Utf16BigEndian) return false;
  bool marked = bytes.compare(0, 2, "\xFE\xFF") == 0;
  *finding = {0,
              encoding == Encoding::Utf16NoMark
                  ? L"the file is saved as UTF-16 without the mark Notepad writes first, and Windows does not read such a file: every setting takes its default"
                  : L"the file is saved as UTF-16 BE (so Notepad calls it), and Windows does not read such a file: every setting takes its default" +
                        std::wstring(marked ? wineNote : L""),
              L"save it in Notepad as ANSI or UTF-8", false, SettingsFindingKind::Encoding};
  return true;
}

SettingsLint LintSettingsFile(const std::wstring& path) {
  SettingsLint result = {};
  ReadSettingsFile(path.c_str(), &result.settings);
  Lint lint;
  lint.path = path;
  lint.error = 0;
  lint.size = 0;
  if (!ReadFileBytes(path, LargestLookedAt, &lint.bytes, &lint.size, &lint.error) && lint.error == 0) lint.error = ERROR_READ_FAULT;
  lint.encoding = EncodingOf(lint.bytes);
  lint.wineNote = RunsOnWine() ? L" (Wine, which runs this check, reads it: the values it takes above are Wine's)" : L"";
  bool fileSaid = false;
  for (FileRule rule : FileRules) fileSaid = fileSaid || rule(&lint);
  if (!fileSaid) {
    std::vector<Line> lines = Parse(DecodeSettingsText(lint.bytes, lint.encoding));
    for (const Line& line : lines)
      for (LineRule rule : LineRules)
        if (rule(line, &lint)) break;
    for (int k = 0; k < SettingKeyCount; ++k) {
      if (lint.occurrences[k].empty()) continue;
      KeyLines key = LinesOf(k, &lint);
      for (KeyRule rule : KeyRules) rule(key, &lint);
    }
  }
  result.findings = Listed(lint.findings);
  return result;
}

std::string DefaultSettingsFileBytes() {
  std::string bytes;
  for (const char* c = DefaultSettingsText; *c != '\0'; ++c) bytes += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  return bytes;
}

std::wstring SettingValuesText(const SettingKey& key) {
  if (key.onOff != nullptr) return std::to_wstring(key.lowest) + L" (off) or " + std::to_wstring(key.highest) + L" (on)";
  return L"a whole number from " + std::to_wstring(key.lowest) + L" to " + std::to_wstring(key.highest);
}
