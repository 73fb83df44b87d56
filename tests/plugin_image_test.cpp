#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "host/game_host.h"
#include "tests/fresh_game.h"

namespace {

IMAGE_DATA_DIRECTORY Directory(HMODULE module, int index) {
  uint8_t* base = reinterpret_cast<uint8_t*>(module);
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  return nt->OptionalHeader.DataDirectory[index];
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

  std::set<std::string> imported;
  IMAGE_DATA_DIRECTORY imports = Directory(plugin, IMAGE_DIRECTORY_ENTRY_IMPORT);
  for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    std::string name = reinterpret_cast<char*>(base + d->Name);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    imported.insert(name);
  }
  EXPECT_EQ(imported, (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

}  // namespace
