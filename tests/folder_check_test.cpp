// GlowmarkersPreview.exe --check, run as a player runs it on game folders this test makes: small
// executables with each build signature and without, loaders' files, copies and settings files.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hooks/host_game.h"
#include "host/game_host.h"
#include "tests/child_process.h"
#include "tests/test_files.h"

namespace {

// ---------- small 32-bit executables ----------

struct Section {
  uint32_t virtualAddress;  // relative to the image base 0x400000
  uint32_t fileOffset;
  std::string bytes;
};

std::string Word(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// A PE32 file whose sections hold the given bytes at the given file offsets.
std::string Executable(const std::vector<Section>& sections) {
  const uint32_t headersAt = 0x80;
  std::string file(0x400, '\0');
  IMAGE_DOS_HEADER dos = {};
  dos.e_magic = IMAGE_DOS_SIGNATURE;
  dos.e_lfanew = headersAt;
  memcpy(&file[0], &dos, sizeof dos);
  IMAGE_NT_HEADERS32 nt = {};
  nt.Signature = IMAGE_NT_SIGNATURE;
  nt.FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
  nt.FileHeader.NumberOfSections = static_cast<WORD>(sections.size());
  nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
  nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
  nt.OptionalHeader.ImageBase = 0x400000;
  memcpy(&file[headersAt], &nt, sizeof nt);
  size_t table = headersAt + sizeof nt;
  for (size_t i = 0; i < sections.size(); ++i) {
    IMAGE_SECTION_HEADER header = {};
    header.VirtualAddress = sections[i].virtualAddress;
    header.Misc.VirtualSize = static_cast<DWORD>(sections[i].bytes.size());
    header.SizeOfRawData = static_cast<DWORD>(sections[i].bytes.size());
    header.PointerToRawData = sections[i].fileOffset;
    memcpy(&file[table + i * sizeof header], &header, sizeof header);
    if (file.size() < sections[i].fileOffset + sections[i].bytes.size())
      file.resize(sections[i].fileOffset + sections[i].bytes.size(), '\0');
    file.replace(sections[i].fileOffset, sections[i].bytes.size(), sections[i].bytes);
  }
  return file;
}

std::string CodeStarting(uint32_t word) { return Word(word) + std::string(0x1FC, '\x90'); }

// The 1.0 US executable as the common release has it: its code starts 55 8B EC 53.
std::string UsExecutable() { return Executable({{0x1000, 0x400, CodeStarting(HostCodeStartUs)}}); }

// The original executable's data word, in a section that stands in the file before the code
// and far from the offset its address would suggest.
std::string UsOriginalExecutable() {
  std::string data(0x1000, '\0');
  data.replace(HostBuildWordAddress - 0x400000 - 0x424000, 4, Word(HostBuildWordUs));
  return Executable({{0x424000, 0x400, data}, {0x1000, 0x1400, CodeStarting(0x12345678)}});
}

std::string OtherBuildExecutable() { return Executable({{0x1000, 0x400, CodeStarting(0x83EC8B55)}}); }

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

struct CheckRun {
  unsigned long exitCode;
  std::string output;
};

CheckRun Check(const std::wstring& arguments) {
  CheckRun run;
  std::wstring program = OwnFolder() + L"\\GlowmarkersPreview.exe";
  run.output = RunProcessWide(L"\"" + program + L"\" " + arguments, &run.exitCode);
  return run;
}

std::wstring FreshFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"glowmarkers-check\\" + name;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string Plugin() { return ReadWholeFile(OwnFolder() + L"\\Glowmarkers.asi"); }

// A game folder that the check passes: the 1.0 US executable, the classic loader, one copy in
// scripts\ with no settings file yet.
void MakeGoodGame(const std::wstring& game) {
  Write(game + L"\\gta_sa.exe", UsExecutable());
  Write(game + L"\\vorbisFile.dll", "loader");
  Write(game + L"\\vorbisHooked.dll", "the game's own");
  Write(game + L"\\scripts\\Glowmarkers.asi", Plugin());
}

struct CheckCase {
  const char* name;
  // What the case changes in a good game folder; paths relative to it.
  std::vector<std::pair<const wchar_t*, std::string>> write;
  std::vector<const wchar_t*> remove;
  const wchar_t* folderNamedIni;  // a folder made at this path, when not null
  unsigned long exitCode;
  std::vector<const char*> says;  // each must stand in the report
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class FolderCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(FolderCheck, ReportsWhatKeepsGlowmarkersFromDrawing) {
  const CheckCase& c = GetParam();
  std::wstring game = FreshFolder(Widen(c.name));
  MakeGoodGame(game);
  for (const wchar_t* path : c.remove) std::filesystem::remove(game + L"\\" + path);
  for (const auto& file : c.write) Write(game + L"\\" + file.first, file.second);
  if (c.folderNamedIni != nullptr) std::filesystem::create_directories(game + L"\\" + c.folderNamedIni);
  auto before = Snapshot(game);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  for (const char* text : c.says) EXPECT_NE(run.output.find(text), std::string::npos) << "wanted: " << text << "\n" << run.output;
  EXPECT_EQ(Snapshot(game), before) << "the check changed the folder";
  if (c.exitCode == 0) {
    EXPECT_EQ(run.output.find("PROBLEM"), std::string::npos) << run.output;
  }
}

const std::string Defaults = "[Glowmarkers]\r\nEnabled=1\r\nShowRaceArrow=1\r\nOverrideRedColor=1\r\nColorR=139\r\nColorG=92\r\nColorB=246\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheck,
    testing::Values(
        CheckCase{"GoodGameWithoutSettingsFile", {}, {}, nullptr, 0,
                  {"ok       gta_sa.exe: GTA San Andreas 1.0 US", "ok       vorbisFile.dll: the classic",
                   "ok       scripts\\Glowmarkers.asi: the one copy", "scripts\\Glowmarkers.ini: not there yet",
                   "Everything looks right"}},
        CheckCase{"OriginalExecutableDinput8AndCleanSettings",
                  {{L"gta_sa.exe", UsOriginalExecutable()}, {L"dinput8.dll", "loader"}, {L"scripts\\Glowmarkers.ini", Defaults}},
                  {L"vorbisHooked.dll"}, nullptr, 0,
                  {"1.0 US", "ok       dinput8.dll: an .asi loader", "Glowmarkers takes Enabled=1, ShowRaceArrow=1, OverrideRedColor=1, colour 139, 92, 246",
                   "Everything looks right"}},
        CheckCase{"JumpStartedExecutableInTheGameFolder",
                  {{L"gta_sa.exe", Executable({{0x1000, 0x600, CodeStarting(HostCodeStartUsJump)}})},
                   {L"Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"1.0 US", "ok       Glowmarkers.asi: the one copy"}},
        CheckCase{"AnotherBuild", {{L"gta_sa.exe", OtherBuildExecutable()}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: no 1.0 US signature", "unpacks its code only when it runs"}},
        CheckCase{"NoExecutable", {}, {L"gta_sa.exe"}, nullptr, 1, {"PROBLEM  gta_sa.exe: missing"}},
        CheckCase{"TruncatedExecutable", {{L"gta_sa.exe", UsExecutable().substr(0, 0x500)}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: damaged: it is cut short"}},
        CheckCase{"NotAProgram", {{L"gta_sa.exe", "just text"}}, {}, nullptr, 1, {"PROBLEM  gta_sa.exe: damaged"}},
        CheckCase{"NoLoader", {}, {L"vorbisHooked.dll"}, nullptr, 1, {"PROBLEM  .asi loader: none found"}},
        CheckCase{"NoCopy", {}, {L"scripts\\Glowmarkers.asi"}, nullptr, 1, {"PROBLEM  Glowmarkers.asi: no copy"}},
        CheckCase{"TwoCopies", {{L"modloader\\Markers\\x\\Glowmarkers.asi", Plugin()}}, {}, nullptr, 1,
                  {"PROBLEM  Glowmarkers.asi: 2 copies: scripts\\Glowmarkers.asi, modloader\\Markers\\x\\Glowmarkers.asi",
                   "keep one copy"}},
        CheckCase{"Disabled", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}, {}, nullptr, 1,
                  {"scripts\\Glowmarkers.ini, line 2: Enabled=0: Glowmarkers is off here", "set Enabled=1"}},
        CheckCase{"UnknownKey", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColourR=10\r\n"}}, {}, nullptr, 1,
                  {"line 2: \"ColourR\" is not a setting", "did you mean ColorR?"}},
        CheckCase{"ColourOutOfRange", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=300\r\nColorG=-5\r\n"}}, {},
                  nullptr, 1,
                  {"line 2: \"ColorR=300\" is outside 0..255; Glowmarkers uses 255",
                   "line 3: \"ColorG=-5\" is outside 0..255; Glowmarkers uses 0", "colour 255, 0, 246"}},
        CheckCase{"ValueReadOtherwise",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=12abc\r\nColorG=1.5\r\nColorB=0x10\r\nEnabled=4294967297\r\n"}},
                  {}, nullptr, 1,
                  {"\"ColorR=12abc\" is not a plain whole number; Glowmarkers reads it as 12",
                   "\"ColorG=1.5\" is not a plain whole number; Glowmarkers reads it as 1",
                   "\"ColorB=0x10\" is not a plain whole number; Glowmarkers reads it as 16",
                   "\"Enabled=4294967297\" does not fit in 32 bits; Glowmarkers reads it as 1"}},
        CheckCase{"KeyTwice", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorB=10\r\ncolorb=20\r\n"}}, {}, nullptr,
                  1, {"line 3: ColorB is given more than once; line 2 counts"}},
        CheckCase{"KeyOutsideTheSection",
                  {{L"scripts\\Glowmarkers.ini", "ShowRaceArrow=0\r\n[Other]\r\nColorR=1\r\n[Glowmarkers]\r\n"}}, {}, nullptr,
                  1, {"line 1: \"ShowRaceArrow=0\" stands before any section", "line 3: \"ColorR=1\" stands in section [Other]"}},
        CheckCase{"SettingsFileIsAFolder", {}, {}, L"scripts\\Glowmarkers.ini", 1,
                  {"PROBLEM  scripts\\Glowmarkers.ini: is a folder"}}),
    [](const testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

TEST(FolderCheckOf, AFolderThatDoesNotExistCannotBeChecked) {
  CheckRun run = Check(L"--check \"" + FreshFolder(L"Gone") + L"\\no such folder\"");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("cannot check: there is no folder"), std::string::npos) << run.output;
}

TEST(FolderCheckOf, BadArgumentsCannotBeChecked) {
  CheckRun run = Check(L"--check one two");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
}

// Dropped onto the program: the folder is the only argument. Its name is one the ANSI code
// page cannot spell, and the report spells it right.
TEST(FolderCheckOf, AFolderDroppedOntoTheProgramInAnyLanguage) {
  std::wstring game = FreshFolder(L"\u0418\u0433\u0440\u044B_GTA");
  ASSERT_TRUE(AnsiCannotSpell(game)) << "the code page spells the name; this test would show nothing";
  MakeGoodGame(game);
  auto before = Snapshot(game);
  CheckRun run = Check(L"\"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find(Utf8(game)), std::string::npos) << run.output;
  EXPECT_EQ(Snapshot(game), before);
}

}  // namespace
