#include "check/exe_signature.h"

#include <windows.h>

#include "hooks/host_build.h"

namespace {

// The open executable and its section table; words are read straight from the file.
struct ExeImage {
  HANDLE file;
  uint64_t size;
  uint32_t imageBase;
  int sectionCount;
  IMAGE_SECTION_HEADER sections[96];
};

bool ReadAt(const ExeImage& image, uint64_t offset, void* out, DWORD size) {
  if (offset + size > image.size) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD read = 0;
  return SetFilePointerEx(image.file, at, nullptr, FILE_BEGIN) && ReadFile(image.file, out, size, &read, nullptr) &&
         read == size;
}

// Where the word at a game address stands in the file: the section whose file bytes hold it.
// False for an address no section's file bytes cover (unpacked or zero-filled at run time).
bool ReadExeWord(uintptr_t address, uint32_t* value, void* context) {
  const ExeImage& image = *static_cast<const ExeImage*>(context);
  if (address < image.imageBase) return false;
  uint32_t rva = static_cast<uint32_t>(address - image.imageBase);
  for (int i = 0; i < image.sectionCount; ++i) {
    const IMAGE_SECTION_HEADER& s = image.sections[i];
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress + 4 <= s.SizeOfRawData)
      return ReadAt(image, uint64_t{s.PointerToRawData} + (rva - s.VirtualAddress), value, 4);
  }
  return false;
}

ExeSignatureResult Broken(const wchar_t* why) { return ExeSignatureResult{ExeSignature::Broken, std::wstring(L"damaged: ") + why}; }

ExeSignatureResult ReadOpened(ExeImage* image) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(image->file, &size)) return ExeSignatureResult{ExeSignature::Unreadable, L"its size cannot be read"};
  image->size = static_cast<uint64_t>(size.QuadPart);
  IMAGE_DOS_HEADER dos;
  WORD magic = 0;
  if (!ReadAt(*image, 0, &magic, sizeof magic) || magic != IMAGE_DOS_SIGNATURE)
    return Broken(L"it is not a Windows program (no MZ header)");
  if (!ReadAt(*image, 0, &dos, sizeof dos)) return Broken(L"it is cut short inside its headers");
  IMAGE_NT_HEADERS32 nt;
  if (dos.e_lfanew < 0 || !ReadAt(*image, static_cast<uint64_t>(dos.e_lfanew), &nt, sizeof nt))
    return Broken(L"it is cut short inside its headers");
  if (nt.Signature == IMAGE_NT_SIGNATURE &&
      (nt.FileHeader.Machine != IMAGE_FILE_MACHINE_I386 || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC))
    return ExeSignatureResult{ExeSignature::Broken, L"not the 32-bit game: a program for another processor (64-bit, say)", true};
  if (nt.Signature != IMAGE_NT_SIGNATURE) return Broken(L"it is not a 32-bit Windows program");
  image->imageBase = nt.OptionalHeader.ImageBase;
  image->sectionCount = nt.FileHeader.NumberOfSections;
  if (image->sectionCount > 96) return Broken(L"its section table is damaged");
  uint64_t table = static_cast<uint64_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                   nt.FileHeader.SizeOfOptionalHeader;
  if (!ReadAt(*image, table, image->sections, static_cast<DWORD>(image->sectionCount * sizeof(IMAGE_SECTION_HEADER))))
    return Broken(L"it is cut short inside its section table");
  for (int i = 0; i < image->sectionCount; ++i) {
    const IMAGE_SECTION_HEADER& s = image->sections[i];
    if (uint64_t{s.PointerToRawData} + s.SizeOfRawData > image->size)
      return Broken(L"it is cut short: its sections reach past the end of the file");
  }
  if (HasSupportedBuildSignature(ReadExeWord, image)) return ExeSignatureResult{ExeSignature::UsBuild, L""};
  return ExeSignatureResult{ExeSignature::NotFound, L""};
}

}  // namespace

ExeSignatureResult ReadExeSignature(const std::wstring& path) {
  ExeImage image = {};
  image.file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (image.file == INVALID_HANDLE_VALUE) return ExeSignatureResult{ExeSignature::Unreadable, L"it cannot be opened"};
  ExeSignatureResult result = ReadOpened(&image);
  CloseHandle(image.file);
  return result;
}
