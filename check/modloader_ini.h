// modloader's own settings reader (src/shared/ini_parser/ini_parser.hpp, read_file), not
// Windows': the file opened in text mode (CR LF read as LF, Ctrl-Z ends it), read 2,047 bytes at
// most at a time (a longer line goes on as a line of its own), each piece up to its first zero
// byte (a UTF-16 file reads as nothing), a ';' anywhere starting a comment, blanks trimmed, a
// heading only a whole "[...]" line, its name kept as written, and of a key given twice in a
// section the first value.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ModloaderKey {
  std::wstring key, value;
  int line;  // in the file, counted by its line ends
};
// The sections by their names as written (modloader compares them exactly), each with its keys
// in the order modloader's map keeps them: sorted, byte for byte.
typedef std::map<std::wstring, std::vector<ModloaderKey>> ModloaderIni;

ModloaderIni ReadModloaderIni(const std::string& bytes);

// A settings file of modloader's, named relative to the game folder, as read.
struct ModloaderFile {
  std::wstring file;
  ModloaderIni ini;
};
