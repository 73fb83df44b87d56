// The build of a gta_sa.exe on disk: the words at the addresses the plug-in checks in memory,
// read from the file by mapping each address through the executable's section table; and
// whether its manifest asks for an execution level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/pe_image.h"

enum class ExeSignature {
  UsBuild,   // a 1.0 US signature stands in the file
  NotFound,  // a sound executable without one: another build, or code unpacked at run time
  Broken,    // not a 32-bit Windows executable, or cut short
  Unreadable,
};

// Why a Broken executable is not the game.
enum class ExeFault {
  None,
  Damaged,         // damage says where
  NoProcessor,     // a sound program whose header names no processor: Windows starts no such program
  OtherProcessor,  // a program for another processor (64-bit, say)
};

struct ExeSignatureResult {
  ExeSignature kind;
  ExeFault fault = ExeFault::None;  // Broken
  PeFault damage = PeFault::None;   // Broken, Damaged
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
