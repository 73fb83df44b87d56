#include "check/exe_signature.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "check/file_bytes.h"
#include "check/pe_image.h"
#include "hooks/host_build.h"

namespace {

// The game is some 14 MB; a file past this is read no further.
constexpr uint64_t LargestRead = 256u << 20;

struct ExeBytes {
  const std::string* bytes;
  const PeImage* image;
};

// The word at a game address, where the executable's section table puts it in the file. False
// for an address no section's file bytes cover (unpacked or zero-filled at run time).
bool ReadExeWord(uintptr_t address, uint32_t* value, void* context) {
  const ExeBytes& exe = *static_cast<const ExeBytes*>(context);
  if (address < exe.image->imageBase) return false;
  return BytesAtRva(*exe.bytes, *exe.image, static_cast<uint32_t>(address - exe.image->imageBase), value, 4);
}

ExeSignatureResult Result(ExeSignature kind, ExeFault fault = ExeFault::None) {
  ExeSignatureResult result;
  result.kind = kind;
  result.fault = fault;
  return result;
}

// Whether a manifest's XML asks for an execution level: a requestedExecutionLevel element, of any
// namespace prefix, outside comments; the manifest in UTF-8 or UTF-16 of either order.
bool AsksForExecutionLevel(const std::string& manifest) {
  std::string text;
  bool wide = manifest.size() >= 2 && (manifest[0] == '\0' || manifest[1] == '\0' ||
                                       (static_cast<uint8_t>(manifest[0]) == 0xFF && static_cast<uint8_t>(manifest[1]) == 0xFE) ||
                                       (static_cast<uint8_t>(manifest[0]) == 0xFE && static_cast<uint8_t>(manifest[1]) == 0xFF));
  for (size_t i = 0; i < manifest.size(); ++i)
    if (!wide || manifest[i] != '\0') text += manifest[i];
  for (size_t open = text.find("<!--"); open != std::string::npos; open = text.find("<!--", open)) {
    size_t close = text.find("-->", open + 4);
    text.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
  }
  for (size_t at = text.find("requestedExecutionLevel"); at != std::string::npos; at = text.find("requestedExecutionLevel", at + 1)) {
    size_t name = at;
    while (name > 0 && (isalnum(static_cast<unsigned char>(text[name - 1])) || text[name - 1] == '_' || text[name - 1] == ':' ||
                        text[name - 1] == '-' || text[name - 1] == '.'))
      --name;
    if (name > 0 && text[name - 1] == '<') return true;
  }
  return false;
}

ExeSignatureResult Broken(PeFault damage) {
  ExeSignatureResult result = Result(ExeSignature::Broken, ExeFault::Damaged);
  result.damage = damage;
  return result;
}

}  // namespace

ExeSignatureResult ReadExeSignature(const std::wstring& path) {
  std::string bytes;
  uint64_t size = 0;
  unsigned long error = 0;
  if (!ReadFileBytes(path, LargestRead, &bytes, &size, &error)) {
    ExeSignatureResult unreadable = Result(ExeSignature::Unreadable);
    unreadable.error = error;
    return unreadable;
  }
  PeImage image = ReadPe(bytes);
  // A header that names no processor is no program Windows starts.
  if (image.shape == PeShape::Sound && image.machine == 0)
    return Result(ExeSignature::Broken, ExeFault::NoProcessor);
  if (image.shape != PeShape::Sound && image.shape != PeShape::CutShort) return Broken(image.fault);
  if (image.machine != 0 && (image.machine != IMAGE_FILE_MACHINE_I386 || (!image.pe32 && image.shape == PeShape::Sound)))
    return Result(ExeSignature::Broken, ExeFault::OtherProcessor);
  if (image.shape != PeShape::Sound) return Broken(image.fault);
  ExeSignatureResult result = Result(ExeSignature::NotFound);
  // A manifest that asks for an execution level turns Windows' file virtualisation off.
  result.asksForExecutionLevel = AsksForExecutionLevel(Manifest(bytes, image));
  result.loads = ImportedDlls(bytes, image);
  result.imports = ImportedFunctions(bytes, image);
  if (!result.loads.empty()) {
    std::unordered_set<std::string> seen(result.loads.begin(), result.loads.end());
    for (const std::string& name : DllNamesHeld(bytes, image))
      if (seen.insert(name).second) result.loads.push_back(name);
  }
  ExeBytes exe = {&bytes, &image};
  if (HasSupportedBuildSignature(ReadExeWord, &exe)) result.kind = ExeSignature::UsBuild;
  return result;
}
