// Files and names in the tests: one reader, one writer and one conversion of each kind, for
// the GoogleTest programs and the reliability suite alike.
#pragma once

#include <string>

// Narrow text in the ANSI code page, as the A calls take and give it, in wide characters.
std::wstring Widen(const std::string& ansi);
// Wide text as UTF-8, the way the folder check writes its report to a pipe.
std::string Utf8(const std::wstring& text);

// The whole file, byte for byte; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);
inline std::string ReadWholeFile(const std::string& ansiPath) { return ReadWholeFile(Widen(ansiPath)); }
// Writes the file anew with exactly these bytes; false when it cannot be written.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
inline bool WriteWholeFile(const std::string& ansiPath, const std::string& bytes) {
  return WriteWholeFile(Widen(ansiPath), bytes);
}

// The default settings text as the plug-in stores it: in text mode, every newline as CR LF.
std::string DefaultSettingsFileText();

// True when the ANSI code page cannot spell the name: through it and back, it comes out as
// something else. A test of names in any language shows nothing when this is false.
bool AnsiCannotSpell(const std::wstring& name);
