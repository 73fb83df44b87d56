#include "check/module_file.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "check/file_bytes.h"
#include "check/lower.h"
#include "check/pe_image.h"

namespace {

// A DLL's headers and section table stand in its first kilobytes: that much is read first, then
// its sections' bytes, never what stands behind them. Loaders and plug-ins are small; sections
// past this are read no further (it is no loader).
constexpr uint64_t HeadRead = 64u << 10;
constexpr uint64_t LargestRead = 64u << 20;

uint8_t Byte(const std::string& bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }
uint8_t AsciiLower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// 8-bit text (step 1) or UTF-16 text (step 2, each character's high byte 0) in the bytes, in any
// case. Its first character is looked for with memchr: a graphics mod's DLL is tens of megabytes.
bool HoldsText(const std::string& bytes, const char* text, size_t step) {
  const size_t length = strlen(text), span = length * step;
  const char first[2] = {static_cast<char>(AsciiLower(static_cast<uint8_t>(text[0]))),
                         static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 32 : text[0])};
  for (char c : first) {
    for (const char* at = static_cast<const char*>(memchr(bytes.data(), c, bytes.size())); at != nullptr;
         at = static_cast<const char*>(memchr(at + 1, c, static_cast<size_t>(bytes.data() + bytes.size() - at - 1)))) {
      size_t i = static_cast<size_t>(at - bytes.data());
      if (i + span > bytes.size()) break;
      size_t k = 0;
      while (k < length && AsciiLower(Byte(bytes, i + k * step)) == AsciiLower(static_cast<uint8_t>(text[k])) &&
             (step == 1 || bytes[i + k * step + 1] == 0))
        ++k;
      if (k == length) return true;
      if (at + 1 >= bytes.data() + bytes.size()) break;
    }
    if (first[0] == first[1]) break;
  }
  return false;
}

// "*.asi" in 8-bit text or UTF-16, in any case.
bool HoldsAsiPattern(const std::string& bytes) { return HoldsText(bytes, "*.asi", 1) || HoldsText(bytes, "*.asi", 2); }

// Where UTF-16 text stands in the bytes, from `from` on; npos when it does not.
size_t FindWide(const std::string& bytes, const wchar_t* text, size_t from) {
  size_t length = wcslen(text) + 1;  // with its terminating zero
  for (size_t i = from; i + 2 * length <= bytes.size(); i += 2) {
    bool match = true;
    for (size_t k = 0; k < length && match; ++k)
      match = Byte(bytes, i + 2 * k) == static_cast<uint8_t>(text[k] & 0xFF) && Byte(bytes, i + 2 * k + 1) == static_cast<uint8_t>(text[k] >> 8);
    if (match) return i;
  }
  return std::string::npos;
}

// One string of the version resource that starts at `block`: after its key and the zeros that
// align the value to four bytes, a zero-ended UTF-16 value.
std::wstring VersionString(const std::string& bytes, size_t block, const wchar_t* key) {
  size_t at = FindWide(bytes, key, block);
  if (at == std::string::npos || at - block > 65536) return L"";
  size_t value = at + 2 * (wcslen(key) + 1);
  value += (4 - (value - block) % 4) % 4;
  std::wstring text;
  for (size_t i = value; i + 1 < bytes.size() && text.size() < 128; i += 2) {
    wchar_t c = static_cast<wchar_t>(Byte(bytes, i) | Byte(bytes, i + 1) << 8);
    if (c == L'\0') break;
    text += c;
  }
  return text;
}

ModuleFile ReadModuleFileNow(const std::wstring& path) {
  ModuleFile module = {ModuleKind::Unreadable, 0, L"", L"", false, false, false, false, {0, 0, 0, 0}};
  std::string bytes;
  if (!ReadFileBytes(path, HeadRead, &bytes, &module.size)) return module;
  if (module.size == 0) {
    module.kind = ModuleKind::Empty;
    return module;
  }
  PeImage image = ReadPe(bytes);
  // The rest of its sections, once its section table tells where they end; of one whose table
  // cannot be read from its start, all of it up to the bound.
  uint64_t end = image.sectionsEnd > 0 ? image.sectionsEnd : image.shape == PeShape::CutShort ? LargestRead : 0;
  if (end > bytes.size() && bytes.size() < module.size) {
    if (!ReadFileBytes(path, std::min(end, LargestRead), &bytes, &module.size)) return module;
    image = ReadPe(bytes);
  } else if (image.sectionsEnd > 0 && image.sectionsEnd < bytes.size()) {
    bytes.resize(static_cast<size_t>(image.sectionsEnd));
  }
  module.looksForAsi = HoldsAsiPattern(bytes);
  switch (image.shape) {
    case PeShape::NotWindows:
      module.kind = ModuleKind::NotWindows;
      return module;
    case PeShape::CutShort:
      module.kind = ModuleKind::CutShort;
      return module;
    case PeShape::NotPe:
      module.kind = ModuleKind::Other;
      return module;
    case PeShape::Unmappable:
      module.kind = ModuleKind::Unmappable;
      return module;
    case PeShape::Sound:
      break;
  }
  bool dll32 = image.machine == IMAGE_FILE_MACHINE_I386 && image.pe32 && image.dll;
  module.kind = dll32 ? ModuleKind::Dll32 : image.machine != IMAGE_FILE_MACHINE_I386 ? ModuleKind::OtherProcessor : ModuleKind::Other;
  // IsUltimateASILoader came with Ultimate ASI Loader 6.9; earlier versions are told, as that
  // loader's author tells them, by standing in for DirectInput, DirectSound and WinINet at once.
  int proxies = 0;
  for (const std::string& name : ExportedNames(bytes, image)) {
    module.ultimateLoader |= name == "IsUltimateASILoader";
    proxies += name == "DirectInput8Create" || name == "DirectSoundCreate8" || name == "InternetOpenA";
  }
  module.olderUltimateLoader = !module.ultimateLoader && proxies == 3;
  // The classic loader asks for "vorbishooked", with no extension; any case, with or without one.
  module.namesVorbisHooked = HoldsText(bytes, "vorbishooked", 1);
  // The version resource the resource directory names (RT_VERSION), never the first version
  // block in the bytes: a loader that carries DLLs inside it holds theirs too, before its own.
  const std::string version = FirstResource(bytes, image, 16);
  size_t info = FindWide(version, L"VS_VERSION_INFO", 0);
  if (info == 6) {
    const size_t block = 0;  // length, value length and type stand before the key
    module.productName = VersionString(version, block, L"ProductName");
    module.productVersion = VersionString(version, block, L"ProductVersion");
    // VS_FIXEDFILEINFO follows the key, aligned to four bytes: its signature, the structure's
    // version, then the file version's high and low words.
    size_t fixed = info + 2 * (wcslen(L"VS_VERSION_INFO") + 1);
    fixed += (4 - (fixed - block) % 4) % 4;
    uint32_t words[4] = {};
    if (fixed + sizeof words <= version.size()) memcpy(words, &version[fixed], sizeof words);
    if (words[0] == 0xFEEF04BD) {
      module.fileVersion[0] = static_cast<uint16_t>(words[2] >> 16);
      module.fileVersion[1] = static_cast<uint16_t>(words[2] & 0xFFFF);
      module.fileVersion[2] = static_cast<uint16_t>(words[3] >> 16);
      module.fileVersion[3] = static_cast<uint16_t>(words[3] & 0xFFFF);
    }
  }
  return module;
}

// What was read of each file this run, by its path, size and last write: the check asks of one
// loader or copy in several rooms, and a file written since is read again.
struct ReadModule {
  std::wstring path;
  uint64_t size;
  FILETIME written;
  ModuleFile file;
};
std::vector<ReadModule> modulesRead;

}  // namespace

ModuleFile ReadModuleFile(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return ReadModuleFileNow(path);
  uint64_t size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
  std::wstring key = Lower(path);
  for (const ReadModule& read : modulesRead)
    if (read.path == key && read.size == size && CompareFileTime(&read.written, &data.ftLastWriteTime) == 0) return read.file;
  ModuleFile file = ReadModuleFileNow(path);
  // A read that failed (or was given up at a walk's bound) is tried again by the next reader.
  if (file.kind == ModuleKind::Unreadable) return file;
  if (modulesRead.size() >= 4096) modulesRead.clear();
  modulesRead.push_back({key, size, data.ftLastWriteTime, file});
  return file;
}

unsigned long ImageError(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_EXECUTE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  HANDLE image = CreateFileMappingW(file, nullptr, PAGE_EXECUTE_READ | SEC_IMAGE, 0, 0, nullptr);
  unsigned long error = image == nullptr ? GetLastError() : 0;
  if (image != nullptr) CloseHandle(image);
  CloseHandle(file);
  return error;
}
