/*
 * Turns the bytes of a settings file into numbered, classified lines. EncodingOf guesses the
 * encoding from a mark or from where zero bytes fall, DecodeUtf16 makes text of the UTF-16 kinds
 * by that answer, and Parse splits text into lines that each know their section. No state is kept
 * between calls.
 */
#include "check/settings_lines.h"

#include <algorithm>

#include "check/lower.h"

// extern is needed because a const array at namespace scope is otherwise private to its file. Line
// ends are absent, as Parse splits at them before it trims.
extern const wchar_t Blanks[] = L" \t\v\f\x1A";

std::wstring Trim(const std::wstring& s) {
  size_t first = s.find_first_not_of(Blanks);
  if (first == std::wstring::npos) return L"";
  size_t last = s.find_last_not_of(Blanks);
  return s.substr(first, last - first + 1);
}


std::wstring DecodeUtf16(const std::string& bytes, Encoding encoding) {
  bool big = encoding == Encoding::Utf16BigEndian;
  size_t skip = encoding == Encoding::Utf16NoMark ? 0 : 2;
  // Big-endian text may have been recognised by its zero bytes alone; without a mark, its first
  // two bytes are text and must stay.
  if (big && !(bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE)) skip = 0;
  // Without this test the unsigned subtraction below would wrap around for a file shorter than its
  // mark.
  if (bytes.size() < skip) return L"";
  // An odd last byte is dropped by the division.
  std::wstring text((bytes.size() - skip) / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // For FE FF 00 41, skip is 2, lo is 0x41 and hi is 0, which gives the letter A.
    unsigned lo = static_cast<unsigned char>(bytes[skip + 2 * i + (big ? 1 : 0)]);
    unsigned hi = static_cast<unsigned char>(bytes[skip + 2 * i + (big ? 0 : 1)]);
    text[i] = static_cast<wchar_t>(lo | hi << 8);
  }
  return text;
}

bool IsUtf16(Encoding encoding) {
  return encoding == Encoding::Utf16Mark || encoding == Encoding::Utf16NoMark || encoding == Encoding::Utf16BigEndian;
}

// Whether [Glowmarkers] stands in the bytes as little-endian UTF-16, at an even place, in any case.
static bool HasUtf16Heading(const std::string& bytes) {
  const char heading[] = "[glowmarkers]";
  const size_t n = sizeof heading - 1;
  // Stops while a whole heading, 13 characters or 26 bytes, still fits, so the reads below stay
  // inside the bytes.
  for (size_t at = 0; at + 2 * n <= bytes.size(); at += 2) {
    size_t i = 0;
    while (i < n && bytes[at + 2 * i + 1] == '\0' &&
           (bytes[at + 2 * i] == heading[i] || (heading[i] >= 'a' && heading[i] <= 'z' && bytes[at + 2 * i] == heading[i] - 32)))
      ++i;
    if (i == n) return true;
  }
  return false;
}

// Marks are decisive and come first; the rest is a guess from at most the first 4096 byte pairs,
// though the heading is sought in all the bytes.
Encoding EncodingOf(const std::string& bytes) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return Encoding::Utf16Mark;
  if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return Encoding::Utf16BigEndian;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Encoding::Utf8Mark;
  size_t even = 0, odd = 0, pairs = std::min<size_t>(bytes.size() / 2, 4096);
  for (size_t i = 0; i < pairs; ++i) {
    even += at(2 * i) == 0;
    odd += at(2 * i + 1) == 0;
  }
  // ASCII text in little-endian order has a zero as the second byte of each pair: Enabled=1 gives
  // 9 pairs with odd 9 and even 0.
  if (pairs >= 2 && odd * 2 > pairs && even == 0) return Encoding::Utf16NoMark;
  // Mostly text in other scripts (Cyrillic, Chinese) has few zero bytes; its heading, in ASCII,
  // has them in every second place.
  if (pairs >= 13 && HasUtf16Heading(bytes)) return Encoding::Utf16NoMark;
  if (pairs >= 2 && even * 2 > pairs && odd == 0) return Encoding::Utf16BigEndian;
  // An empty file ends up here, and so does UTF-8 without a mark.
  return Encoding::Ansi;
}

std::wstring CutAtNul(const std::wstring& s) { return s.substr(0, s.find(L'\0')); }

std::vector<Line> Parse(const std::wstring& text) {
  std::vector<Line> lines;
  lines.reserve(text.size() / 16 + 1);
  std::wstring section;
  int glowSections = 0, sectionIndex = 0;
  size_t at = 0;
  // Empty text still gives one blank line, and a line end at the very end gives a blank last line.
  for (int number = 1; at <= text.size(); ++number) {
    size_t end = text.find_first_of(L"\r\n", at);
    if (end == std::wstring::npos) end = text.size();
    Line line = {number, LineKind::Blank, L"", 0, L"", L"", Trim(text.substr(at, end - at)), text.substr(at, end - at)};
    // CR LF, LF or CR alone end a line.
    at = end + (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n' ? 2 : 1);
    const std::wstring& t = line.text;
    if (t.empty()) {
      line.kind = LineKind::Blank;
    } else if (t[0] == L';' || t[0] == L'#') {
      line.kind = LineKind::Comment;
    } else if (t[0] == L'[') {
      // The last bracket closes the heading, so [a]b] names the section a]b. An unclosed heading
      // leaves the previous section in force.
      size_t close = t.rfind(L']');
      if (close == std::wstring::npos) {
        line.kind = LineKind::Unclosed;
      } else {
        line.kind = LineKind::Heading;
        section = CutAtNul(Trim(t.substr(1, close - 1)));
        // Numbers repeated sections: [Glowmarkers], [Other], [glowmarkers] get 1, 0 and 2.
        sectionIndex = Lower(section) == L"glowmarkers" ? ++glowSections : 0;
      }
    } else if (t.find(L'=') != std::wstring::npos) {
      // The first equals sign splits the line, so a=b=c has the key a and the value b=c.
      line.kind = LineKind::Key;
      line.key = CutAtNul(Trim(t.substr(0, t.find(L'='))));
      line.value = CutAtNul(Trim(t.substr(t.find(L'=') + 1)));
    } else {
      line.kind = LineKind::Bare;
      line.key = CutAtNul(t);
    }
    // Stored after the line is classified, so a heading already carries its own section.
    line.section = section;
    line.sectionIndex = sectionIndex;
    lines.push_back(line);
    if (end >= text.size()) break;
  }
  return lines;
}

