#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "standin/stand_in_game.h"
#include "tests/fresh_game.h"

namespace {

IMAGE_DATA_DIRECTORY Directory(HMODULE module, int index) {
  uint8_t* base = reinterpret_cast<uint8_t*>(module);
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  return nt->OptionalHeader.DataDirectory[index];
}

// The DLLs a mapped image imports before it runs, in lower case.
std::set<std::string> ImportedDlls(HMODULE module) {
  uint8_t* base = reinterpret_cast<uint8_t*>(module);
  std::set<std::string> imported;
  IMAGE_DATA_DIRECTORY imports = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports.Size == 0) return imported;
  for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    std::string name = reinterpret_cast<char*>(base + d->Name);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    imported.insert(name);
  }
  return imported;
}

TEST(PluginImage, IsA32BitDllThatExportsNothingAndImportsOnlySystemDlls) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  HMODULE plugin = LoadPluginFrom(caseFolder.c_str());
  ASSERT_NE(plugin, nullptr);
  uint8_t* base = reinterpret_cast<uint8_t*>(plugin);
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
  EXPECT_FALSE(nt->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH) << "the fault guard needs SEH";

  IMAGE_DATA_DIRECTORY exports = Directory(plugin, IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (exports.Size != 0) {
    IMAGE_EXPORT_DIRECTORY* table = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
    EXPECT_EQ(table->NumberOfFunctions, 0u);
    EXPECT_EQ(table->NumberOfNames, 0u);
  }

  EXPECT_EQ(ImportedDlls(plugin), (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

// The functions a mapped image imports from one DLL by name.
std::set<std::string> ImportedFunctions(HMODULE module, const char* dll) {
  uint8_t* base = reinterpret_cast<uint8_t*>(module);
  std::set<std::string> functions;
  IMAGE_DATA_DIRECTORY imports = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports.Size == 0) return functions;
  for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<char*>(base + d->Name), dll) != 0) continue;
    for (IMAGE_THUNK_DATA* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk); t->u1.AddressOfData != 0; ++t)
      if (!IMAGE_SNAP_BY_ORDINAL(t->u1.Ordinal))
        functions.insert(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + t->u1.AddressOfData)->Name);
  }
  return functions;
}

// The preview starts on Windows 7 without its loader update and on Vista too: the calls that
// limit the DLL search, which those lack, are looked up when it runs, never imported.
TEST(PreviewImage, ImportsNoCallThatOlderWindowsLacks) {
  std::wstring path = OwnFolder() + L"\\GlowmarkersPreview.exe";
  HMODULE mapped = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(mapped, nullptr);
  HMODULE image = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(mapped) & ~static_cast<uintptr_t>(3));
  std::set<std::string> kernel32 = ImportedFunctions(image, "kernel32.dll");
  EXPECT_GT(kernel32.size(), 10u) << "the import table was not read";
  for (const char* call : {"SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory", "SetDllDirectoryW"})
    EXPECT_EQ(kernel32.count(call), 0u) << call << " is imported";
  FreeLibrary(mapped);
}

// The preview's manifest: it runs as the invoker (no virtualised file access), DPI aware, on
// the Windows versions named, with common controls 6.
TEST(PreviewImage, CarriesItsManifest) {
  std::wstring path = OwnFolder() + L"\\GlowmarkersPreview.exe";
  HMODULE mapped = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(mapped, nullptr);
  HRSRC found = FindResourceW(mapped, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest (resource 1 of type RT_MANIFEST)";
  const char* text = static_cast<const char*>(LockResource(LoadResource(mapped, found)));
  std::string manifest(text, SizeofResource(mapped, found));
  FreeLibrary(mapped);
  for (const char* part : {"level=\"asInvoker\"", "<dpiAware", "PerMonitorV2", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;
}

// The preview runs in game folders, where d3d9.dll, version.dll and the like may be mods:
// before main it loads only DLLs that Windows always takes from the system folder, and user32,
// whose own imports would be looked for in the program's folder, only at its first call.
TEST(PreviewImage, ImportsOnlyKnownDllsAndDelayLoadsUser32) {
  std::wstring path = OwnFolder() + L"\\GlowmarkersPreview.exe";
  HMODULE mapped = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(mapped, nullptr);
  // The handle of a module mapped as a resource has its low bits set.
  HMODULE image = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(mapped) & ~static_cast<uintptr_t>(3));
  EXPECT_EQ(ImportedDlls(image), (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
  FreeLibrary(mapped);
  std::string bytes = ReadWholeFile(path);
  EXPECT_NE(bytes.find("user32.dll"), std::string::npos) << "the delay-load import names user32.dll";
}

// A window program: a double click on Windows shows the window alone, with no console beside it.
TEST(PreviewImage, IsAWindowProgram) {
  std::string bytes = ReadWholeFile(OwnFolder() + L"\\GlowmarkersPreview.exe");
  ASSERT_GT(bytes.size(), 0x200u);
  uint32_t pe = 0;
  memcpy(&pe, &bytes[0x3C], 4);
  IMAGE_NT_HEADERS32 nt;
  ASSERT_LE(pe + sizeof nt, bytes.size());
  memcpy(&nt, &bytes[pe], sizeof nt);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Explorer shows the preview with its own icon: the first icon group, at each size it asks for
// up to 64 pixels.
TEST(PreviewImage, CarriesItsIcon) {
  std::wstring path = OwnFolder() + L"\\GlowmarkersPreview.exe";
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << GetLastError();
  HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr) << "no icon group";
  for (int size : {16, 32, 48}) {
    HICON icon = static_cast<HICON>(LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof colour, &colour), 0);
    EXPECT_EQ(colour.bmWidth, size) << "the icon is drawn at this size, not stretched from another";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(image);
}

// What Windows shows on a file's Details tab, read back with the version API.
std::wstring VersionString(const std::vector<uint8_t>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"(none)";
  return static_cast<const wchar_t*>(value);
}

struct VersionedBinary {
  const wchar_t* file;
  DWORD type;
};

void PrintTo(const VersionedBinary& binary, std::ostream* out) {
  *out << (binary.type == VFT_DLL ? "Glowmarkers.asi" : "GlowmarkersPreview.exe");
}

class VersionResource : public testing::TestWithParam<VersionedBinary> {};

TEST_P(VersionResource, CarriesTheBuildsVersion) {
  std::wstring path = OwnFolder() + L"\\" + GetParam().file;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_NE(size, 0u) << "no version resource";
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  const std::string built = GLOWMARKERS_VERSION;
  const std::wstring version = Widen(built);
  EXPECT_EQ(VersionString(info, L"FileVersion"), version);
  EXPECT_EQ(VersionString(info, L"ProductVersion"), version);
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Glowmarkers");
  EXPECT_EQ(VersionString(info, L"OriginalFilename"), GetParam().file);
  EXPECT_EQ(VersionString(info, L"LegalCopyright"), L"Copyright (c) 2026 The Glowmarkers developers");
  EXPECT_NE(VersionString(info, L"FileDescription"), L"(none)");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(sscanf(built.c_str(), "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Binaries, VersionResource,
                         testing::Values(VersionedBinary{L"Glowmarkers.asi", VFT_DLL},
                                         VersionedBinary{L"GlowmarkersPreview.exe", VFT_APP}),
                         [](const testing::TestParamInfo<VersionedBinary>& binary) {
                           return binary.param.type == VFT_DLL ? std::string("Plugin") : std::string("Preview");
                         });

}  // namespace
