// The executables and game folders the folder check's and the mends' tests make.
#include "tests/game_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"
#include "instruments/child_process.h"
#include "tests/test_files.h"

// ---------- small 32-bit executables ----------

std::string Word(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// A PE32 file whose sections hold the given bytes at the given file offsets; resources, when
// given, is where its resource directory stands.
std::string Executable(const std::vector<Section>& sections, WORD machine, IMAGE_DATA_DIRECTORY resources) {
  const uint32_t headersAt = 0x80;
  std::string file(0x400, '\0');
  IMAGE_DOS_HEADER dos = {};
  dos.e_magic = IMAGE_DOS_SIGNATURE;
  dos.e_lfanew = headersAt;
  memcpy(&file[0], &dos, sizeof dos);
  IMAGE_NT_HEADERS32 nt = {};
  nt.Signature = IMAGE_NT_SIGNATURE;
  nt.FileHeader.Machine = machine;
  nt.FileHeader.NumberOfSections = static_cast<WORD>(sections.size());
  nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
  nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
  nt.OptionalHeader.ImageBase = 0x400000;
  nt.OptionalHeader.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
  nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE] = resources;
  // Laid out as the system's loader maps an image: the section table in the order of the
  // sections' addresses (their bytes may stand in the file in any order), the whole image's
  // size behind the last.
  nt.OptionalHeader.SectionAlignment = 0x1000;
  nt.OptionalHeader.FileAlignment = 0x200;
  nt.OptionalHeader.SizeOfHeaders = 0x400;
  std::vector<Section> byAddress = sections;
  std::sort(byAddress.begin(), byAddress.end(), [](const Section& a, const Section& b) { return a.virtualAddress < b.virtualAddress; });
  uint32_t end = 0x1000;
  for (const Section& section : byAddress)
    end = std::max<uint32_t>(end, (section.virtualAddress + static_cast<uint32_t>(section.bytes.size()) + 0xFFF) & ~0xFFFu);
  nt.OptionalHeader.SizeOfImage = end;
  memcpy(&file[headersAt], &nt, sizeof nt);
  size_t table = headersAt + sizeof nt;
  for (size_t i = 0; i < byAddress.size(); ++i) {
    IMAGE_SECTION_HEADER header = {};
    header.VirtualAddress = byAddress[i].virtualAddress;
    header.Misc.VirtualSize = static_cast<DWORD>(byAddress[i].bytes.size());
    header.SizeOfRawData = static_cast<DWORD>(byAddress[i].bytes.size());
    header.PointerToRawData = byAddress[i].fileOffset;
    memcpy(&file[table + i * sizeof header], &header, sizeof header);
  }
  for (size_t i = 0; i < sections.size(); ++i) {
    if (file.size() < sections[i].fileOffset + sections[i].bytes.size())
      file.resize(sections[i].fileOffset + sections[i].bytes.size(), '\0');
    file.replace(sections[i].fileOffset, sections[i].bytes.size(), sections[i].bytes);
  }
  return file;
}

std::string Bytes(const uint8_t (&bytes)[4]) { return std::string(reinterpret_cast<const char*>(bytes), 4); }
std::string CodeStarting(const std::string& first) { return first + std::string(0x1FC, '\x90'); }

// The 1.0 US executable as the common release has it: its code starts 55 8B EC 53.
std::string UsExecutable() { return Executable({{0x1000, 0x400, CodeStarting(Bytes(GameCodeStartCommon))}}); }

// The original executable's data word, in a section that stands in the file before the code
// and far from the offset its address would suggest.
std::string UsOriginalExecutable() {
  std::string data(0x1000, '\0');
  data.replace(GameOriginalMarkAddress - GameImageBase - 0x424000, 4, Bytes(GameOriginalMark));
  return Executable({{0x424000, 0x400, data}, {0x1000, 0x1400, CodeStarting(Word(0x12345678))}});
}

// The 1.0 US executable with an application manifest (resource type 24, name 1, language
// 0x409) in a resource section of its own at 0x500000.
std::string UsExecutableWithManifest(const std::string& manifest) {
  const uint32_t rva = 0x500000;
  std::string resources(88, '\0');
  auto directory = [&](size_t at, uint32_t id, uint32_t target) {
    resources[at + 14] = 1;  // NumberOfIdEntries
    uint32_t entry[2] = {id, target};
    memcpy(&resources[at + 16], entry, sizeof entry);
  };
  const uint32_t subdirectory = 0x80000000u;
  directory(0, 24, subdirectory | 24);
  directory(24, 1, subdirectory | 48);
  directory(48, 0x409, 72);
  uint32_t data[4] = {rva + 88, static_cast<uint32_t>(manifest.size()), 0, 0};
  memcpy(&resources[72], data, sizeof data);
  resources += manifest;
  return Executable({{0x1000, 0x400, CodeStarting(Bytes(GameCodeStartCommon))}, {rva, 0x600, resources}},
                    IMAGE_FILE_MACHINE_I386, IMAGE_DATA_DIRECTORY{rva, static_cast<DWORD>(resources.size())});
}

// The DLLs the 1.0 US gta_sa.exe names in its import table, as it spells them.
const char* const GameImports[10] = {"KERNEL32.dll", "USER32.dll", "GDI32.dll", "ADVAPI32.dll", "ole32.dll", "WINMM.dll",
                                   "DSOUND.dll", "d3d9.dll", "DINPUT8.dll", "vorbisFile.dll"};

// The 1.0 US executable with its import table, in a section of its own at 0x600000, and after
// it the text `held` (DLL names the program would load by name at run time, or text that only
// mentions one). A DLL given as "KERNEL32.dll!GetStartupInfoA!Sleep" is imported with those
// functions, by name.
std::string UsExecutableWithImports(const std::string& held, const std::vector<const char*>& dlls) {
  const uint32_t rva = 0x600000;
  const size_t count = dlls.size();
  std::string table((count + 1) * sizeof(IMAGE_IMPORT_DESCRIPTOR), '\0');
  auto word = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
  for (size_t i = 0; i < count; ++i) {
    std::string given = dlls[i], name = given.substr(0, given.find('!'));
    std::vector<std::string> functions;
    for (size_t at = given.find('!'); at != std::string::npos;) {
      size_t next = given.find('!', at + 1);
      functions.push_back(given.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      at = next;
    }
    IMAGE_IMPORT_DESCRIPTOR d = {};
    d.Name = rva + static_cast<uint32_t>(table.size());
    table += name + '\0';
    if (!functions.empty()) {
      // The lookup table, then each function's hint and name.
      d.OriginalFirstThunk = rva + static_cast<uint32_t>(table.size());
      uint32_t entry = d.OriginalFirstThunk + static_cast<uint32_t>(4 * (functions.size() + 1));
      std::string names;
      for (const std::string& f : functions) {
        table += word(entry + static_cast<uint32_t>(names.size()));
        names += std::string(2, '\0') + f + '\0';
      }
      table += word(0) + names;
    }
    memcpy(&table[i * sizeof d], &d, sizeof d);
  }
  table += held;
  IMAGE_DATA_DIRECTORY none = {};
  std::string file = Executable({{0x1000, 0x400, CodeStarting(Bytes(GameCodeStartCommon))}, {rva, 0x600, table}},
                                IMAGE_FILE_MACHINE_I386, none);
  // The import directory: the optional header's second data directory.
  IMAGE_DATA_DIRECTORY imports = {rva, static_cast<DWORD>((count + 1) * sizeof(IMAGE_IMPORT_DESCRIPTOR))};
  memcpy(&file[0x80 + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory) + sizeof imports], &imports, sizeof imports);
  return file;
}

std::string OtherBuildExecutable() { return Executable({{0x1000, 0x400, CodeStarting(Word(0x83EC8B55))}}); }

// ---------- game folders ----------

void Write(const std::wstring& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(WriteWholeFile(path, bytes)) << Utf8(path);
}

// Every file and folder below root with its size and time: what "changes nothing" compares.
std::map<std::wstring, std::pair<uintmax_t, long long>> Snapshot(const std::wstring& root) {
  std::map<std::wstring, std::pair<uintmax_t, long long>> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    uintmax_t size = entry.is_regular_file() ? entry.file_size() : 0;
    entries[entry.path().wstring()] = {size, static_cast<long long>(entry.last_write_time().time_since_epoch().count())};
  }
  return entries;
}


CheckRun Check(const std::wstring& arguments) {
  CheckRun run;
  std::wstring program = OwnFolder() + L"\\GlowmarkersPreview.exe";
  run.output = RunProcessWide(L"\"" + program + L"\" " + arguments, &run.exitCode);
  return run;
}

std::wstring FreshFolderPath(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"glowmarkers-check\\" + name;
}

std::wstring FreshFolder(const std::wstring& name) {
  std::wstring folder = FreshFolderPath(name);
  std::error_code ignored;
  // A read-only file that a failed run left (a refusal test's) would keep the folder.
  for (auto entry = std::filesystem::recursive_directory_iterator(folder, ignored); entry != std::filesystem::recursive_directory_iterator();
       entry.increment(ignored))
    SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string Built(const wchar_t* name) { return ReadWholeFile(OwnFolder() + L"\\" + name); }
std::string Plugin() { return Built(L"Glowmarkers.asi"); }
// Real DLLs: loaders hold "*.asi" (as 8-bit or UTF-16 text); the game's own vorbisFile.dll and a
// graphics mod of a loader's name do not, and have no Glowmarkers version resource.
std::string Loader() { return Built(L"loader_stub.dll"); }
std::string WideLoader() { return Built(L"loader_stub_wide.dll"); }
std::string OtherDll() { return Built(L"load_marker.dll"); }
std::string ClassicLoader() { return Built(L"loader_stub_classic.dll"); }
std::string UltimateLoader() { return Built(L"loader_stub_ultimate.dll"); }
std::string OlderUltimateLoader() { return Built(L"loader_stub_ultimate_old.dll"); }
// The newer loader as releases that carry their version: 7.8.0 and 9.7.2.
std::string UltimateLoader78() { return Built(L"loader_stub_ultimate_7_8_0.dll"); }
std::string UltimateLoader97() { return Built(L"loader_stub_ultimate_9_7_2.dll"); }
std::string SixtyFourBitLoader() { return Built(L"loader_stub_64.dll"); }

// A game folder that the check passes: the 1.0 US executable, the classic loader, one copy in
// scripts\ with no settings file yet.
void MakeGoodGame(const std::wstring& game) {
  Write(game + L"\\gta_sa.exe", UsExecutable());
  Write(game + L"\\vorbisFile.dll", Loader());
  Write(game + L"\\vorbisHooked.dll", OtherDll());
  Write(game + L"\\scripts\\Glowmarkers.asi", Plugin());
}

// ---------- a game that runs ----------

RunningStandIn::~RunningStandIn() {
  if (process.hProcess == nullptr) return;
  TerminateProcess(process.hProcess, 99);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

bool StartGame(const std::wstring& game, const std::wstring& arguments, RunningStandIn* running) {
  static int made;
  std::wstring ready = L"Local\\GlowmarkersCheckGame." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++made);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
  EXPECT_NE(event, nullptr);
  // A second game of the folder runs the first one's program, which cannot be replaced while it runs.
  std::wstring host = OwnFolder() + L"\\StandInGame.exe", program = game + L"\\gta_sa.exe";
  EXPECT_TRUE(CopyFileW(host.c_str(), program.c_str(), FALSE) || ReadWholeFile(program) == ReadWholeFile(host));
  bool started = StartQuietly(L"\"" + game + L"\\gta_sa.exe\" --play " + ready + L" " + arguments, game, &running->process);
  EXPECT_TRUE(started);
  DWORD waited = WAIT_FAILED;
  if (started) {
    HANDLE both[2] = {event, running->process.hProcess};
    waited = WaitForMultipleObjects(2, both, FALSE, 60000);
    DWORD code = 0;
    GetExitCodeProcess(running->process.hProcess, &code);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the stand-in game did not get ready (exit code " << code << ")";
  }
  CloseHandle(event);
  return waited == WAIT_OBJECT_0;
}
