#include "check/settings_lint.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

struct Line {
  int number;
  std::wstring section;  // the section it stands in, "" before the first
  int sectionIndex;      // how many [Glowmarkers] sections came before and at it, 0 outside
  bool hasKey;
  std::wstring key, value, text;
};

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

std::wstring Trim(const std::wstring& s) {
  size_t first = s.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return L"";
  size_t last = s.find_last_not_of(L" \t");
  return s.substr(first, last - first + 1);
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  fclose(file);
  return bytes;
}

// The file's text as the profile reader takes it: UTF-16 after its byte-order mark, UTF-8
// after its mark, else the ANSI code page.
std::wstring Decode(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                     static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
    return text;
  }
  UINT codePage = CP_ACP;
  size_t skip = 0;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    codePage = CP_UTF8;
    skip = 3;
  }
  int n = MultiByteToWideChar(codePage, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), &text[0], n);
  return text;
}

std::vector<Line> Parse(const std::wstring& text) {
  std::vector<Line> lines;
  std::wstring section;
  int glowSections = 0, sectionIndex = 0;
  size_t at = 0;
  for (int number = 1; at <= text.size(); ++number) {
    size_t end = text.find_first_of(L"\r\n", at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring raw = text.substr(at, end - at);
    // CR LF, LF or CR alone end a line.
    at = end + (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n' ? 2 : 1);
    Line line = {number, L"", 0, false, L"", L"", Trim(raw)};
    const std::wstring& t = line.text;
    if (!t.empty() && t[0] == L'[') {
      size_t close = t.find(L']');
      section = Trim(t.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
      sectionIndex = Lower(section) == L"glowmarkers" ? ++glowSections : 0;
    } else if (!t.empty() && t[0] != L';' && t[0] != L'#' && t.find(L'=') != std::wstring::npos) {
      line.hasKey = true;
      line.key = Trim(t.substr(0, t.find(L'=')));
      line.value = Trim(t.substr(t.find(L'=') + 1));
    }
    line.section = section;
    line.sectionIndex = sectionIndex;
    lines.push_back(line);
    if (end >= text.size()) break;
  }
  return lines;
}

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

// Digits with at most a sign.
bool AllDigits(const std::wstring& text) {
  size_t i = text.size() > 0 && (text[0] == L'+' || text[0] == L'-') ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < L'0' || text[k] > L'9') return false;
  return true;
}

// A plain whole number as written: digits with at most a sign, within 32 bits.
bool PlainNumber(const std::wstring& text, long long* value) {
  if (!AllDigits(text) || text.size() > 11) return false;
  *value = std::stoll(text);
  return *value >= INT_MIN && *value <= INT_MAX;
}

std::wstring Number(long long v) { return std::to_wstring(v); }

int KeyIndex(const std::wstring& key) {
  for (int k = 0; k < SettingKeyCount; ++k)
    if (Lower(key) == Lower(SettingKeys[k].name)) return k;
  return -1;
}

// The known key nearest to name (case-insensitive, at most two edits away), or null.
const wchar_t* LikelySetting(const std::wstring& name) {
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

}  // namespace

SettingsLint LintSettingsFile(const std::wstring& path) {
  SettingsLint lint = {};
  ReadSettingsFile(path.c_str(), &lint.settings);
  std::vector<Line> lines = Parse(Decode(ReadBytes(path)));
  std::vector<const Line*> occurrences[SettingKeyCount];

  for (const Line& line : lines) {
    if (!line.hasKey) continue;
    std::wstring shown = L"\"" + line.text + L"\"";
    if (line.sectionIndex == 0) {
      int known = KeyIndex(line.key);
      lint.findings.push_back(
          {line.number,
           shown + L" stands " + (line.section.empty() ? L"before any section" : L"in section [" + line.section + L"]") +
               L", so Glowmarkers does not read it",
           known >= 0 ? L"move it below the line [Glowmarkers]" : L"delete it, or move it below [Glowmarkers]"});
      continue;
    }
    int key = KeyIndex(line.key);
    if (key >= 0) {
      occurrences[key].push_back(&line);
      continue;
    }
    const wchar_t* meant = LikelySetting(line.key);
    std::wstring todo = meant != nullptr ? L"did you mean " + std::wstring(meant) + L"? Write it as " + meant + L"=" + line.value
                                         : L"delete it; the settings are Enabled, ShowRaceArrow, OverrideRedColor, ColorR, ColorG, ColorB";
    lint.findings.push_back({line.number, L"\"" + line.key + L"\" is not a setting of Glowmarkers and does nothing", todo});
  }

  for (int k = 0; k < SettingKeyCount; ++k) {
    if (occurrences[k].empty()) continue;
    const wchar_t* name = SettingKeys[k].name;
    // What the profile reader itself returns: two different defaults tell a key it found from
    // one it did not.
    int32_t read = ReadSettingValue(path.c_str(), name, INT_MIN + 1);
    bool found = read != INT_MIN + 1 || ReadSettingValue(path.c_str(), name, INT_MIN + 2) != INT_MIN + 2;
    if (!found) {
      for (const Line* line : occurrences[k])
        if (line->sectionIndex == 1)
          lint.findings.push_back({line->number,
                                   L"\"" + line->text + L"\" has no value; Glowmarkers uses the default " + Number(SettingKeys[k].fallback),
                                   L"write a value, or delete the line"});
        else
          lint.findings.push_back({line->number, L"\"" + line->text + L"\" is not read: only the first [Glowmarkers] section counts",
                                   L"move it into the first [Glowmarkers] section"});
      continue;
    }
    // The line that counts: the first whose value, as written, is what the reader returned.
    const Line* counts = occurrences[k].front();
    for (const Line* line : occurrences[k]) {
      long long v;
      if (PlainNumber(line->value, &v) && v == read) {
        counts = line;
        break;
      }
    }
    for (const Line* line : occurrences[k])
      if (line != counts)
        lint.findings.push_back({line->number,
                                 std::wstring(name) + L" is given more than once; line " + Number(counts->number) +
                                     L" counts and this one does nothing",
                                 L"keep one " + std::wstring(name) + L" line"});
    long long written;
    std::wstring shown = L"\"" + counts->text + L"\"";
    if (!PlainNumber(counts->value, &written))
      lint.findings.push_back({counts->number,
                               shown + (AllDigits(counts->value) ? L" does not fit in 32 bits" : L" is not a plain whole number") +
                                   L"; Glowmarkers reads it as " + Number(read),
                               L"write a whole number, say " + std::wstring(name) + L"=" + Number(read)});
    else if (written != read)
      lint.findings.push_back({counts->number, shown + L" is read as " + Number(read) + L", not as written",
                               SettingKeys[k].level != nullptr ? L"write a value from 0 to 255" : L"write 0 or 1"});
    if (SettingKeys[k].level != nullptr && (read < 0 || read > 255))
      lint.findings.push_back({counts->number,
                               shown + L" is outside 0..255; Glowmarkers uses " + Number(read < 0 ? 0 : 255),
                               L"write a value from 0 to 255"});
    if (wcscmp(name, L"Enabled") == 0 && read == 0)
      lint.findings.push_back({counts->number, L"Enabled=0: Glowmarkers is off here and the game draws its own markers",
                               L"set Enabled=1"});
  }
  std::stable_sort(lint.findings.begin(), lint.findings.end(),
                   [](const SettingsFinding& a, const SettingsFinding& b) { return a.line < b.line; });
  return lint;
}
