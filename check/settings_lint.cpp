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

// A settings file is a few hundred bytes; of a larger one, this much is looked at.
const uint64_t LargestSettingsLookedAt = 4u << 20;

bool RunsOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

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

}  // namespace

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

namespace {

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

// Findings of one kind beyond this many in a file are counted in one finding.
constexpr int MostOfAKind = 10;

struct Findings {
  std::vector<SettingsFinding> list;
  std::map<SettingsFindingKind, int> perKind;
  void Add(const SettingsFinding& finding) {
    if (++perKind[finding.kind] <= MostOfAKind) list.push_back(finding);
  }
};

SettingsFinding Found(SettingsFindingKind kind, int line, const std::wstring& text = L"") {
  SettingsFinding f;
  f.kind = kind;
  f.line = line;
  f.text = text;
  return f;
}


// What the rules share while they look at one file.
struct Lint {
  std::wstring path;
  std::string bytes;
  uint64_t size;
  unsigned long error;
  Encoding encoding;
  bool onWine;  // Wine's reader takes files that Windows' does not
  Findings findings;
  // Below a heading that is already a finding, the heading is the cause: its lines say no more.
  bool headingSaid = false;
  std::vector<const Line*> occurrences[SettingKeyCount];
};

// ---------- the file as a whole: each rule true when nothing more is read of the file ----------

bool Unreadable(Lint* lint) {
  if (lint->error == 0) return false;
  // The plug-in's reader cannot open it either: what it takes are the defaults.
  SettingsFinding f = Found(SettingsFindingKind::Unreadable, 0);
  f.error = lint->error;
  lint->findings.Add(f);
  return true;
}

bool Huge(Lint* lint) {
  if (lint->size <= LargestSettingsLookedAt) return false;
  SettingsFinding f = Found(SettingsFindingKind::Huge, 0);
  f.number = static_cast<long long>(lint->size);
  lint->findings.Add(f);
  return false;
}

bool UnreadEncoding(Lint* lint) {
  SettingsFinding finding;
  if (!UnreadEncodingFinding(lint->bytes, &finding, lint->onWine)) return false;
  lint->findings.Add(finding);
  return true;
}

// Saved by WordPad as a document: its text stands among formatting codes, and not one of its
// lines is a setting.
bool Document(Lint* lint) {
  if (lint->bytes.compare(0, 5, "{\\rtf") != 0) return false;
  lint->findings.Add(Found(SettingsFindingKind::Document, 0));
  return true;
}

typedef bool (*FileRule)(Lint* lint);
const FileRule FileRules[] = {Unreadable, Huge, UnreadEncoding, Document};

// ---------- one line: each rule true when the line is said and no later rule looks at it ----------

bool HasNul(const Line& line) { return line.text.find(L'\0') != std::wstring::npos; }

bool MarkBeforeTheHeading(const Line& line, Lint* lint) {
  if (line.number == 1 && lint->encoding == Encoding::Utf8Mark && line.kind == LineKind::Heading && line.sectionIndex == 1) {
    SettingsFinding f = Found(SettingsFindingKind::Mark, 1);
    f.wine = lint->onWine;
    lint->findings.Add(f);
  }
  return false;
}

bool Heading(const Line& line, Lint* lint) {
  if (line.kind != LineKind::Heading) return false;
  bool nul = HasNul(line);
  lint->headingSaid = line.sectionIndex == 0 && LooksLikeOurHeading(nul ? line.text : line.section);
  SettingsFinding f = Found(nul ? SettingsFindingKind::ZeroByte : SettingsFindingKind::Heading, line.number, line.text);
  f.form = nul ? SettingsForm::InHeading : SettingsForm::Plain;
  f.section = line.section;
  f.flag = lint->headingSaid;
  if (nul || lint->headingSaid) lint->findings.Add(f);
  return true;
}

bool UnclosedHeading(const Line& line, Lint* lint) {
  if (line.kind != LineKind::Unclosed || !LooksLikeOurHeading(line.text)) return false;
  SettingsFinding f = Found(SettingsFindingKind::Heading, line.number, line.text);
  f.form = SettingsForm::Unclosed;
  lint->findings.Add(f);
  lint->headingSaid = true;
  return true;
}

bool NoSetting(const Line& line, Lint*) { return line.kind != LineKind::Key && line.kind != LineKind::Bare; }

bool Outside(const Line& line, Lint* lint) {
  if (line.sectionIndex != 0) return false;
  if (!lint->headingSaid) {
    SettingsFinding f = Found(SettingsFindingKind::Outside, line.number, line.text);
    f.section = line.section;
    f.flag = KeyIndex(line.key) >= 0;
    lint->findings.Add(f);
  }
  return true;
}

// Inside [Glowmarkers] a zero byte changes what Glowmarkers reads; a known key is still read.
bool ZeroByte(const Line& line, Lint* lint) {
  if (!HasNul(line)) return false;
  SettingsFinding f = Found(SettingsFindingKind::ZeroByte, line.number, line.text);
  f.form = line.kind == LineKind::Key ? SettingsForm::InKey : SettingsForm::InLine;
  f.value = line.key + L"=" + line.value;
  lint->findings.Add(f);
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
  SettingsFinding f = Found(SettingsFindingKind::Bare, line.number, line.text);
  if (named >= 0 && !value.empty()) {
    f.form = SettingsForm::WithValue;
    f.key = named;
    f.value = value;
    lint->findings.Add(f);
    return true;
  }
  int known = KeyIndex(line.key);
  if (known < 0 && LikelySetting(line.key) != nullptr) known = KeyIndex(LikelySetting(line.key));
  if (known >= 0) {
    f.key = known;
    lint->findings.Add(f);
  }
  return true;
}

bool Nameless(const Line& line, Lint* lint) {
  if (!line.key.empty()) return false;
  lint->findings.Add(Found(SettingsFindingKind::Nameless, line.number, line.text));
  return true;
}

bool Unknown(const Line& line, Lint* lint) {
  SettingsFinding f = Found(SettingsFindingKind::Unknown, line.number, line.key);
  const wchar_t* meant = LikelySetting(line.key);
  if (meant != nullptr) f.meant = meant;
  lint->findings.Add(f);
  return true;
}

typedef bool (*LineRule)(const Line& line, Lint* lint);
const LineRule LineRules[] = {MarkBeforeTheHeading, Heading, UnclosedHeading, NoSetting, Outside,
                              ZeroByte,             KnownKey, Bare,           Nameless,  Unknown};

// ---------- one setting, with every line that gives it ----------

struct KeyLines {
  int index;
  const SettingKey& key;
  const std::vector<const Line*>& lines;
  const Line* counts;  // the line the reader takes: the first in the first [Glowmarkers] section
  int32_t read;        // what the profile reader returns for the key
  bool found;          // whether it finds the key at all
};

SettingsFinding OfTheKey(const KeyLines& k, SettingsFindingKind kind, const Line* line) {
  SettingsFinding f = Found(kind, line->number, line->text);
  f.key = k.index;
  f.read = k.read;
  return f;
}

void OtherLines(const KeyLines& k, Lint* lint) {
  for (const Line* line : k.lines) {
    if (line == k.counts) continue;
    SettingsFinding f = OfTheKey(k, line->sectionIndex != 1 ? SettingsFindingKind::Later : SettingsFindingKind::Twice, line);
    if (k.counts != nullptr) f.number = k.counts->number;
    lint->findings.Add(f);
  }
}

void Value(const KeyLines& k, Lint* lint) {
  if (k.counts == nullptr) return;
  if (!k.found) {
    SettingsFinding f = OfTheKey(k, SettingsFindingKind::Unread, k.counts);
    if (k.counts->value.empty()) f.form = SettingsForm::NoValue;
    lint->findings.Add(f);
    return;
  }
  LeadingNumber apparent = {}, pasted = {};
  bool number = ApparentNumber(k.counts->value, &apparent);
  bool off = k.key.level == nullptr && std::wstring(k.key.name) == L"Enabled" && k.read == 0;
  // Read as written, or as the number it starts with: the line is fine, unless it turns
  // Glowmarkers off.
  bool asMeant = number && !apparent.tooLong && apparent.number == k.read;
  std::vector<std::wstring> lost = SettingsIn(k.counts->value);
  if (!lost.empty()) {
    SettingsFinding f = OfTheKey(k, SettingsFindingKind::OneLine, k.counts);
    f.settings = lost;
    lint->findings.Add(f);
    asMeant = true;
  } else if (!number && NumberThenWords(k.counts->value, &pasted) && pasted.number == k.read) {
    asMeant = true;
    SettingsFinding f = OfTheKey(k, SettingsFindingKind::Words, k.counts);
    f.value = pasted.rest;
    f.note = true;
    lint->findings.Add(f);
  } else if (!asMeant) {
    SettingsFinding f = OfTheKey(k, SettingsFindingKind::Value, k.counts);
    f.flag = off;
    f.number = apparent.number;
    f.form = !number ? SettingsForm::NotWhole
             : apparent.tooLong ? SettingsForm::TooLong
             : apparent.leadingZeros ? SettingsForm::LeadingZeros
                                     : SettingsForm::Otherwise;
    lint->findings.Add(f);
  }
  if (asMeant && off) lint->findings.Add(OfTheKey(k, SettingsFindingKind::Off, k.counts));
}

void Range(const KeyLines& k, Lint* lint) {
  const SettingKey& key = k.key;
  if (k.counts == nullptr || !k.found || key.level == nullptr || (k.read >= key.lowest && k.read <= key.highest)) return;
  lint->findings.Add(OfTheKey(k, SettingsFindingKind::Range, k.counts));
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
  return KeyLines{k, key, lint->occurrences[k], counts, read, found};
}

// Findings in the order of their lines; of a kind past ten, one finding counts the rest.
std::vector<SettingsFinding> Listed(Findings& findings) {
  for (const auto& kind : findings.perKind)
    if (kind.second > MostOfAKind) {
      SettingsFinding more = Found(SettingsFindingKind::More, INT_MAX);
      more.number = kind.second - MostOfAKind;
      more.counted = kind.first;
      findings.list.push_back(more);
    }
  std::vector<SettingsFinding> list = findings.list;
  std::stable_sort(list.begin(), list.end(), [](const SettingsFinding& a, const SettingsFinding& b) { return a.line < b.line; });
  for (SettingsFinding& f : list)
    if (f.line == INT_MAX) f.line = 0;
  return list;
}

}  // namespace

bool UnreadEncodingFinding(const std::string& bytes, SettingsFinding* finding, bool onWine) {
  Encoding encoding = EncodingOf(bytes);
  if (encoding != Encoding::Utf16NoMark && encoding != Encoding::Utf16BigEndian) return false;
  *finding = Found(SettingsFindingKind::Encoding, 0);
  finding->flag = encoding == Encoding::Utf16BigEndian;
  finding->wine = onWine && finding->flag && bytes.compare(0, 2, "\xFE\xFF") == 0;
  return true;
}

SettingsLint LintSettingsFile(const std::wstring& path) {
  SettingsLint result = {};
  ReadSettingsFile(path.c_str(), &result.settings);
  Lint lint;
  lint.path = path;
  lint.error = 0;
  lint.size = 0;
  if (!ReadFileBytes(path, LargestSettingsLookedAt, &lint.bytes, &lint.size, &lint.error) && lint.error == 0) lint.error = ERROR_READ_FAULT;
  lint.encoding = EncodingOf(lint.bytes);
  lint.onWine = RunsOnWine();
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
