// The build of a gta_sa.exe on disk: the words at the addresses the plug-in checks in memory,
// read from the file by mapping each address through the executable's section table; and
// whether its manifest asks for an execution level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ExeSignature {
  UsBuild,   // a 1.0 US signature stands in the file
  NotFound,  // a sound executable without one: another build, or code unpacked at run time
  Broken,    // not a 32-bit Windows executable, or cut short
  Unreadable,
};

struct ExeSignatureResult {
  ExeSignature kind;
  std::wstring why;    // for Broken and Unreadable: what is wrong, in a player's words
  bool other = false;  // Broken: a sound program, but not a 32-bit one (not the game at all)
  // A sound 32-bit executable whose manifest asks for an execution level: Windows does not
  // virtualise its file access. The 1.0 US gta_sa.exe has no manifest.
  bool asksForExecutionLevel = false;
  // A sound executable: the DLLs it loads from its folder, in lower case: those its import
  // table names and, with them, those it holds by name to load at run time. Empty when the
  // import table cannot be read (code unpacked at run time).
  std::vector<std::string> loads;
  // The functions its import table names, "kernel32.dll!GetStartupInfoA"; empty likewise.
  std::vector<std::string> imports;
  unsigned long error = 0;  // Unreadable: the system's error code
};

ExeSignatureResult ReadExeSignature(const std::wstring& path);
