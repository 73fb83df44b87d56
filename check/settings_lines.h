// A settings file as the profile reader takes it: the encoding its bytes are read in, and its
// lines (blank, comment, heading, key, ...), each with the section it stands in. No file and no
// Windows call (8-bit text is decoded by the caller, in the reader's code page).
#pragma once

#include <string>
#include <vector>

enum class LineKind { Blank, Comment, Heading, Unclosed, Key, Bare };

struct Line {
  int number;
  LineKind kind;
  std::wstring section;     // the section it stands in, "" before the first
  int sectionIndex;         // which [Glowmarkers] section it stands in (1 for the first), 0 outside
  std::wstring key, value;  // for a key line
  std::wstring text;        // trimmed
  std::wstring raw;         // as it stands, without its line end
};

// What the settings reader skips around names and values: blanks, tabs, vertical tabs, form
// feeds and Ctrl-Z.
extern const wchar_t Blanks[];
std::wstring Trim(const std::wstring& s);

enum class Encoding { Ansi, Utf8Mark, Utf16Mark, Utf16NoMark, Utf16BigEndian };
// UTF-16 shows as a zero byte in every other place; which places tells the byte order.
Encoding EncodingOf(const std::string& bytes);
bool IsUtf16(Encoding encoding);
// The text of a UTF-16 file of either byte order, its mark left out.
std::wstring DecodeUtf16(const std::string& bytes, Encoding encoding);

// Names and values end at a zero byte, as the reader's strings do.
std::wstring CutAtNul(const std::wstring& s);

// Lines as the reader takes them: a heading runs to the last ']' of its line, and a line that
// opens one without closing it is no heading (the section goes on). CR LF, LF or CR alone end
// a line.
std::vector<Line> Parse(const std::wstring& text);
