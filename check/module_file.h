// What a DLL or .asi file in a game folder is, read from its bytes without loading it: a
// 32-bit Windows DLL or not, the product its version resource names, and whether it looks for
// .asi files (an .asi loader holds the pattern "*.asi"; the game's own vorbisFile.dll and a
// graphics mod of a loader's name do not).
#pragma once

#include <cstdint>
#include <string>

enum class ModuleKind {
  Dll32,       // a 32-bit Windows DLL
  Empty,       // 0 bytes
  NotWindows,  // no Windows program at all (text, an HTML page saved under the name, ...)
  CutShort,    // starts as a Windows program and ends inside its headers
  OtherProcessor,  // a Windows program for another processor: a 64-bit DLL
  Other,       // a Windows program, but not a DLL
  Unmappable,  // laid out as the system's loader refuses to map: LoadLibrary fails with error 193
  Unreadable,
};

struct ModuleFile {
  ModuleKind kind;
  uint64_t size;
  std::wstring productName;     // from the version resource; empty without one
  std::wstring productVersion;  // likewise
  bool looksForAsi;             // holds "*.asi" as 8-bit or UTF-16 text, in any case
  // The newer loader (Ultimate ASI Loader) exports IsUltimateASILoader from 6.9 on; before, it
  // exports DirectInput8Create, DirectSoundCreate8 and InternetOpenA at once. Either needs no
  // other file. The classic one names vorbishooked, the game's own vorbisFile.dll it loads by name.
  bool ultimateLoader;
  bool olderUltimateLoader;
  bool namesVorbisHooked;
  // The version resource's fixed file version (major, minor, build, revision); all 0 without one.
  uint16_t fileVersion[4];
};

// A file version as a number that orders versions: major, minor and build, 16 bits each.
inline uint64_t VersionNumber(uint16_t major, uint16_t minor, uint16_t build) {
  return uint64_t{major} << 32 | uint64_t{minor} << 16 | build;
}
inline uint64_t VersionNumber(const ModuleFile& module) {
  return VersionNumber(module.fileVersion[0], module.fileVersion[1], module.fileVersion[2]);
}

ModuleFile ReadModuleFile(const std::wstring& path);

// The error the system's loader meets as it makes an image of the file (before any code of it
// could run: a section object, mapped nowhere), or 0 when it can be made: ERROR_BAD_EXE_FORMAT,
// which the loaders pass over without a word, or another (ERROR_FILE_INVALID, for an empty file
// on Windows), which the newer loader shows in a message.
unsigned long ImageError(const std::wstring& path);
