// A Windows program or DLL read from its bytes, never loaded: its headers, its sections, and
// what its tables name (the DLLs it imports, the functions it exports, its manifest). The one
// reader of such files in the check, for gta_sa.exe and for every DLL and .asi file alike.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

enum class PeShape {
  Sound,       // whole headers and section table, every section's bytes in the file
  NotWindows,  // no MZ header: text, a web page saved under the name, ...
  CutShort,    // starts as a Windows program and ends inside its headers or sections
  NotPe,       // an MZ header, but no Windows program behind it
  Unmappable,  // whole, but laid out as the system's loader refuses to map (ERROR_BAD_EXE_FORMAT)
};

// Where a file that is no sound Windows program goes wrong.
enum class PeFault {
  None,
  NoMzHeader,          // not a Windows program at all
  CutInItsHeaders,
  NotAWindowsProgram,  // an MZ header with no Windows program behind it
  DamagedSectionTable,
  CutInItsSectionTable,
  CutInItsSections,    // a download that did not finish, or a damaged file
  // What the system's loader checks before it maps an image:
  AlignmentNotAPowerOfTwo,         // SectionAlignment or FileAlignment
  FileAlignmentAboveSections,      // FileAlignment larger than SectionAlignment
  ImageSmallerThanItsHeaders,      // SizeOfImage below SizeOfHeaders
  ImageSmallerThanItsSections,     // SizeOfImage below where the last section ends
  SectionsOutOfOrder,              // a section starts before the one above it ends
};

struct PeImage {
  PeShape shape;
  PeFault fault;         // of a shape other than Sound
  uint16_t machine;      // IMAGE_FILE_MACHINE_I386 for a 32-bit program
  bool pe32;             // the 32-bit optional header
  bool dll;
  uint32_t imageBase;
  std::vector<IMAGE_SECTION_HEADER> sections;
  std::vector<IMAGE_DATA_DIRECTORY> directories;
  // Where the headers' and the sections' bytes end in the file, once the section table is read
  // (0 before): what stands behind (an installer's payload, padding) is no part of the program.
  uint64_t sectionsEnd;
};

PeImage ReadPe(const std::string& bytes);

// The bytes at an address relative to the image base, as the file holds them; false where no
// section's file bytes cover them (zero-filled or unpacked at run time).
bool BytesAtRva(const std::string& bytes, const PeImage& image, uint32_t rva, void* out, uint32_t size);

// The DLLs the import table names, in lower case.
std::vector<std::string> ImportedDlls(const std::string& bytes, const PeImage& image);
// The functions the import table names, each as "dll!Function": the DLL in lower case, the
// function as it is spelt; none of those imported by number.
std::vector<std::string> ImportedFunctions(const std::string& bytes, const PeImage& image);
// The DLL names its sections hold as whole zero-ended strings, 8-bit or UTF-16 ("ddraw.dll", not
// "\\ddraw.dll" of a path), in lower case: what a program hands LoadLibrary to load a DLL by name
// at run time, from its own folder first.
std::vector<std::string> DllNamesHeld(const std::string& bytes, const PeImage& image);
// The names the export table gives its functions.
std::vector<std::string> ExportedNames(const std::string& bytes, const PeImage& image);
// The first resource of a type (its first name and language), as the resource directory names
// it; empty without one. The application manifest is type 24, the version resource type 16.
std::string FirstResource(const std::string& bytes, const PeImage& image, uint32_t type);
std::string Manifest(const std::string& bytes, const PeImage& image);
