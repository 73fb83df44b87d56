#include "check/pe_image.h"

#include <unordered_set>

#include <algorithm>
#include <cstring>

namespace {

bool At(const std::string& bytes, uint64_t offset, void* out, uint64_t size) {
  if (offset + size > bytes.size()) return false;
  memcpy(out, bytes.data() + offset, static_cast<size_t>(size));
  return true;
}

const IMAGE_DATA_DIRECTORY* Directory(const PeImage& image, int index) {
  return index < static_cast<int>(image.directories.size()) && image.directories[index].Size != 0 ? &image.directories[index]
                                                                                                    : nullptr;
}

// A zero-ended 8-bit string at an address, at most 256 characters.
std::string StringAtRva(const std::string& bytes, const PeImage& image, uint32_t rva) {
  std::string text;
  for (char c; text.size() < 256 && BytesAtRva(bytes, image, rva + static_cast<uint32_t>(text.size()), &c, 1) && c != '\0';)
    text += c;
  return text;
}

// The first entry of a resource directory that names id (any entry when id is 0): the offset,
// from the start of the resources, of what it leads to, the high bit set for a directory.
bool ResourceEntry(const std::string& bytes, const PeImage& image, uint32_t resources, uint32_t directory, uint32_t id,
                   uint32_t* target) {
  IMAGE_RESOURCE_DIRECTORY header;
  if (!BytesAtRva(bytes, image, resources + directory, &header, sizeof header)) return false;
  int count = header.NumberOfNamedEntries + header.NumberOfIdEntries;
  for (int i = 0; i < count && i < 4096; ++i) {
    IMAGE_RESOURCE_DIRECTORY_ENTRY entry;
    if (!BytesAtRva(bytes, image, resources + directory + static_cast<uint32_t>(sizeof header + i * sizeof entry), &entry,
                    sizeof entry))
      return false;
    if (id == 0 || (!entry.NameIsString && entry.Id == id)) {
      *target = entry.OffsetToData;
      return true;
    }
  }
  return false;
}

// DLL names are compared in lower case; their letters are ASCII.
unsigned AsciiLower(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// A character a DLL's file name may hold, as programs spell the names they load.
bool NameCharacter(unsigned c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// The whole strings of `width` bytes a character (1 or 2) in [begin, end) that end in ".dll".
void CollectDllNames(const std::string& bytes, size_t begin, size_t end, size_t width, std::vector<std::string>* names,
                     std::unordered_set<std::string>* seen) {
  const char suffix[] = ".dll";
  auto unit = [&](size_t at) {
    unsigned c = static_cast<uint8_t>(bytes[at]);
    return width == 1 ? c : c | static_cast<unsigned>(static_cast<uint8_t>(bytes[at + 1])) << 8;
  };
  for (size_t at = begin; at + 5 * width <= end; ++at) {
    bool match = true;
    for (size_t k = 0; k < 4 && match; ++k) match = AsciiLower(unit(at + k * width)) == static_cast<unsigned>(suffix[k]);
    if (!match || unit(at + 4 * width) != 0) continue;
    size_t start = at;
    while (start >= begin + width && at - start < 64 * width && NameCharacter(unit(start - width))) start -= width;
    if (start == at || (start >= begin + width && unit(start - width) != 0)) continue;
    std::string name;
    for (size_t i = start; i < at + 4 * width; i += width) name += static_cast<char>(AsciiLower(unit(i)));
    if (seen->insert(name).second) names->push_back(name);
  }
}

bool PowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

uint64_t AlignedUp(uint64_t n, uint32_t alignment) { return (n + alignment - 1) / alignment * alignment; }

// What the system's loader refuses before it maps an image, of the fields the 32-bit and 64-bit
// optional headers keep in the same places.
PeFault LayoutFault(const std::string& bytes, uint64_t optional, const std::vector<IMAGE_SECTION_HEADER>& sections) {
  uint32_t sectionAlignment = 0, fileAlignment = 0, sizeOfImage = 0, sizeOfHeaders = 0;
  if (!At(bytes, optional + 32, &sectionAlignment, 4) || !At(bytes, optional + 36, &fileAlignment, 4) ||
      !At(bytes, optional + 56, &sizeOfImage, 4) || !At(bytes, optional + 60, &sizeOfHeaders, 4))
    return PeFault::CutInItsHeaders;
  if (!PowerOfTwo(sectionAlignment) || !PowerOfTwo(fileAlignment)) return PeFault::AlignmentNotAPowerOfTwo;
  if (fileAlignment > sectionAlignment) return PeFault::FileAlignmentAboveSections;
  if (sizeOfImage < sizeOfHeaders) return PeFault::ImageSmallerThanItsHeaders;
  uint64_t end = AlignedUp(sizeOfHeaders, sectionAlignment);
  for (const IMAGE_SECTION_HEADER& s : sections) {
    if (s.VirtualAddress < end) return PeFault::SectionsOutOfOrder;
    uint32_t size = s.Misc.VirtualSize != 0 ? s.Misc.VirtualSize : s.SizeOfRawData;
    end = AlignedUp(uint64_t{s.VirtualAddress} + size, sectionAlignment);
    if (uint64_t{s.VirtualAddress} + size > sizeOfImage) return PeFault::ImageSmallerThanItsSections;
  }
  return PeFault::None;
}

}  // namespace

PeImage ReadPe(const std::string& bytes) {
  PeImage image = {PeShape::NotWindows, PeFault::NoMzHeader, 0, false, false, 0, {}, {}, 0};
  if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') return image;
  image.shape = PeShape::CutShort;
  image.fault = PeFault::CutInItsHeaders;
  IMAGE_DOS_HEADER dos;
  if (!At(bytes, 0, &dos, sizeof dos) || dos.e_lfanew < 0) return image;
  DWORD signature;
  IMAGE_FILE_HEADER file;
  uint64_t at = static_cast<uint64_t>(dos.e_lfanew);
  if (!At(bytes, at, &signature, sizeof signature)) return image;
  if (signature != IMAGE_NT_SIGNATURE) {
    image.shape = PeShape::NotPe;
    image.fault = PeFault::NotAWindowsProgram;
    return image;
  }
  if (!At(bytes, at + 4, &file, sizeof file)) return image;
  image.machine = file.Machine;
  image.dll = (file.Characteristics & IMAGE_FILE_DLL) != 0;
  uint64_t optional = at + 4 + sizeof file;
  WORD magic;
  if (!At(bytes, optional, &magic, sizeof magic)) return image;
  image.pe32 = magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
  if (image.pe32) {
    IMAGE_OPTIONAL_HEADER32 header;
    if (file.SizeOfOptionalHeader < offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) ||
        !At(bytes, optional, &header, std::min<uint64_t>(sizeof header, file.SizeOfOptionalHeader)))
      return image;
    image.imageBase = header.ImageBase;
    uint32_t room = (file.SizeOfOptionalHeader - offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory)) / sizeof(IMAGE_DATA_DIRECTORY);
    uint32_t count = std::min<uint32_t>({header.NumberOfRvaAndSizes, room, IMAGE_NUMBEROF_DIRECTORY_ENTRIES});
    image.directories.assign(header.DataDirectory, header.DataDirectory + count);
  }
  if (file.NumberOfSections > 96) {
    image.shape = PeShape::NotPe;
    image.fault = PeFault::DamagedSectionTable;
    return image;
  }
  image.sections.resize(file.NumberOfSections);
  image.fault = PeFault::CutInItsSectionTable;
  if (file.NumberOfSections > 0 &&
      !At(bytes, optional + file.SizeOfOptionalHeader, image.sections.data(), file.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)))
    return image;
  image.fault = PeFault::CutInItsSections;
  image.sectionsEnd = optional + file.SizeOfOptionalHeader + file.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
  for (const IMAGE_SECTION_HEADER& s : image.sections)
    if (s.SizeOfRawData > 0) image.sectionsEnd = std::max(image.sectionsEnd, uint64_t{s.PointerToRawData} + s.SizeOfRawData);
  for (const IMAGE_SECTION_HEADER& s : image.sections)
    if (uint64_t{s.PointerToRawData} + s.SizeOfRawData > bytes.size()) return image;
  image.fault = LayoutFault(bytes, optional, image.sections);
  image.shape = image.fault == PeFault::None ? PeShape::Sound : PeShape::Unmappable;
  return image;
}

bool BytesAtRva(const std::string& bytes, const PeImage& image, uint32_t rva, void* out, uint32_t size) {
  for (const IMAGE_SECTION_HEADER& s : image.sections)
    if (rva >= s.VirtualAddress && uint64_t{rva} - s.VirtualAddress + size <= s.SizeOfRawData)
      return At(bytes, uint64_t{s.PointerToRawData} + (rva - s.VirtualAddress), out, size);
  return false;
}

std::vector<std::string> ImportedDlls(const std::string& bytes, const PeImage& image) {
  std::vector<std::string> dlls;
  const IMAGE_DATA_DIRECTORY* imports = Directory(image, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports == nullptr) return dlls;
  for (uint32_t i = 0; i < 512; ++i) {
    IMAGE_IMPORT_DESCRIPTOR d;
    if (!BytesAtRva(bytes, image, imports->VirtualAddress + i * static_cast<uint32_t>(sizeof d), &d, sizeof d) || d.Name == 0) break;
    std::string name = StringAtRva(bytes, image, d.Name);
    for (char& c : name) c = static_cast<char>(AsciiLower(static_cast<uint8_t>(c)));
    if (!name.empty()) dlls.push_back(name);
  }
  return dlls;
}

std::vector<std::string> ImportedFunctions(const std::string& bytes, const PeImage& image) {
  std::vector<std::string> functions;
  const IMAGE_DATA_DIRECTORY* imports = Directory(image, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports == nullptr) return functions;
  for (uint32_t i = 0; i < 512; ++i) {
    IMAGE_IMPORT_DESCRIPTOR d;
    if (!BytesAtRva(bytes, image, imports->VirtualAddress + i * static_cast<uint32_t>(sizeof d), &d, sizeof d) || d.Name == 0) break;
    std::string dll = StringAtRva(bytes, image, d.Name);
    for (char& c : dll) c = static_cast<char>(AsciiLower(static_cast<uint8_t>(c)));
    // The names stand behind the lookup table (the address table before the program is bound).
    uint32_t table = d.OriginalFirstThunk != 0 ? d.OriginalFirstThunk : d.FirstThunk;
    for (uint32_t k = 0; table != 0 && k < 4096; ++k) {
      uint32_t thunk = 0;
      if (!BytesAtRva(bytes, image, table + 4 * k, &thunk, 4) || thunk == 0) break;
      if (thunk & IMAGE_ORDINAL_FLAG32) continue;  // by number, no name
      std::string name = StringAtRva(bytes, image, thunk + 2);
      if (!name.empty()) functions.push_back(dll + "!" + name);
    }
  }
  return functions;
}

std::vector<std::string> DllNamesHeld(const std::string& bytes, const PeImage& image) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;  // a set: an executable may hold many thousands of names
  for (const IMAGE_SECTION_HEADER& s : image.sections) {
    size_t begin = s.PointerToRawData, end = std::min<size_t>(bytes.size(), size_t{s.PointerToRawData} + s.SizeOfRawData);
    for (size_t width = 1; width <= 2; ++width) CollectDllNames(bytes, begin, end, width, &names, &seen);
  }
  return names;
}

std::vector<std::string> ExportedNames(const std::string& bytes, const PeImage& image) {
  std::vector<std::string> names;
  const IMAGE_DATA_DIRECTORY* exports = Directory(image, IMAGE_DIRECTORY_ENTRY_EXPORT);
  IMAGE_EXPORT_DIRECTORY table;
  if (exports == nullptr || !BytesAtRva(bytes, image, exports->VirtualAddress, &table, sizeof table)) return names;
  for (uint32_t i = 0; i < table.NumberOfNames && i < 4096; ++i) {
    uint32_t name;
    if (!BytesAtRva(bytes, image, table.AddressOfNames + 4 * i, &name, 4)) break;
    names.push_back(StringAtRva(bytes, image, name));
  }
  return names;
}

std::string Manifest(const std::string& bytes, const PeImage& image) { return FirstResource(bytes, image, 24); }

std::string FirstResource(const std::string& bytes, const PeImage& image, uint32_t type) {
  const uint32_t directoryBit = 0x80000000u;
  const IMAGE_DATA_DIRECTORY* resources = Directory(image, IMAGE_DIRECTORY_ENTRY_RESOURCE);
  uint32_t names, languages, data;
  if (resources == nullptr) return "";
  uint32_t base = resources->VirtualAddress;
  if (!ResourceEntry(bytes, image, base, 0, type, &names) || !(names & directoryBit) ||
      !ResourceEntry(bytes, image, base, names & ~directoryBit, 0, &languages) || !(languages & directoryBit) ||
      !ResourceEntry(bytes, image, base, languages & ~directoryBit, 0, &data) || (data & directoryBit))
    return "";
  IMAGE_RESOURCE_DATA_ENTRY entry;
  if (!BytesAtRva(bytes, image, base + data, &entry, sizeof entry) || entry.Size > (1u << 20)) return "";
  std::string text(entry.Size, '\0');
  if (entry.Size > 0 && !BytesAtRva(bytes, image, entry.OffsetToData, &text[0], entry.Size)) return "";
  return text;
}
