// The folder check's rules on facts given to them: the newer loader's version and settings, the
// Program Files folders, a settings file's times against the game's start, and where a routine's
// first instruction jumps.
#include <gtest/gtest.h>

#include <windows.h>

#define PSAPI_VERSION 2
#include <psapi.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "check/file_bytes.h"
#include "check/folder_facts.h"
#include "check/loader_rules.h"
#include "check/lower.h"
#include "check/module_file.h"
#include "check/pe_image.h"
#include "check/running_game.h"
#include "check/virtual_store.h"
#include "instruments/child_process.h"
#include "tests/test_files.h"

namespace {

// A folder of the running test's own: ctest runs each case in a process of its own, side by side.
std::wstring ScratchFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string own = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : own)
    if (c == '/') c = '.';
  std::wstring folder = std::wstring(temp) + L"glowmarkers-rules\\" + Widen(own) + L"\\" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

LoaderSettings Ultimate(uint64_t version) {
  LoaderSettings settings;
  settings.version = version;
  return settings;
}

struct VersionCase {
  const char* name;
  uint64_t version;
  Reach below;  // for scripts\Mod, a folder right below scripts
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class NewerLoaderVersion : public testing::TestWithParam<VersionCase> {};

// LoadRecursively came with 7.9.0: from that very version the folders right below scripts\ load.
TEST_P(NewerLoaderVersion, SearchesTheFoldersBelowScriptsFromItsVersionOn) {
  const VersionCase& c = GetParam();
  EXPECT_EQ(Searches(LoaderKind::Ultimate, Ultimate(c.version), L"scripts\\Mod").reach, c.below);
  EXPECT_EQ(Searches(LoaderKind::Ultimate, Ultimate(c.version), L"scripts").reach, Reach::Yes);
}

INSTANTIATE_TEST_SUITE_P(Versions, NewerLoaderVersion,
                         testing::Values(VersionCase{"Before", VersionNumber(7, 8, 9), Reach::No},
                                         VersionCase{"Exactly", VersionNumber(7, 9, 0), Reach::Yes},
                                         VersionCase{"After", VersionNumber(9, 7, 2), Reach::Yes},
                                         VersionCase{"Unknown", 0, Reach::FromVersion}),
                         [](const testing::TestParamInfo<VersionCase>& c) { return std::string(c.param.name); });

// A LoadExtraPlugins entry given as a full path inside the game folder names the copy there, as
// a relative one does.
TEST(LoadExtraPlugins, FullPathInsideTheGameFolderNamesThatCopy) {
  std::wstring game = ScratchFolder(L"extra");
  std::string full(game.begin(), game.end());
  ASSERT_TRUE(WriteWholeFile(game + L"\\global.ini",
                             "[GlobalSets]\r\nLoadExtraPlugins=other.asi | " + full + "\\MyMods\\Glowmarkers.asi\r\n"));
  ModuleFile module = {};
  module.fileVersion[0] = 9;
  module.fileVersion[1] = 7;
  module.fileVersion[2] = 2;
  LoaderFilesRead read;
  LoaderSettings settings = ReadLoaderSettings(game, LoaderKind::Ultimate, L"dinput8.dll", module, &read);
  EXPECT_EQ(settings.extraPlugins, (std::vector<std::wstring>{L"other.asi", L"mymods\\glowmarkers.asi"}));
  std::vector<CopyVerdict> verdicts = WhatItLoads(LoaderKind::Ultimate, settings, {L"MyMods\\Glowmarkers.asi", L"elsewhere\\Glowmarkers.asi"});
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0].fate, CopyFate::Loads);
  EXPECT_EQ(verdicts[1].fate, CopyFate::NotSearched);
}

// Sets an environment variable for one test and gives its value back after.
struct EnvironmentFor {
  std::wstring name, was;
  bool had;
  EnvironmentFor(const wchar_t* n, const wchar_t* value) : name(n) {
    wchar_t old[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(n, old, MAX_PATH);
    had = length > 0 && length < MAX_PATH;
    if (had) was.assign(old, length);
    SetEnvironmentVariableW(n, value);
  }
  ~EnvironmentFor() { SetEnvironmentVariableW(name.c_str(), had ? was.c_str() : nullptr); }
};

// A 32-bit program on 64-bit Windows sees the x86 folder as ProgramFiles; the 64-bit folder is
// named only by ProgramW6432, and a game there is virtualised all the same.
TEST(ProgramFiles, EachOfItsThreeNamesCounts) {
  EnvironmentFor files(L"ProgramFiles", L"C:\\Program Files (x86)");
  EnvironmentFor x86(L"ProgramFiles(x86)", L"C:\\Program Files (x86)");
  EnvironmentFor w6432(L"ProgramW6432", L"C:\\Program Files");
  EXPECT_TRUE(IsUnderProgramFiles(L"C:\\Program Files\\Rockstar Games\\GTA San Andreas"));
  EXPECT_TRUE(IsUnderProgramFiles(L"c:\\program files (x86)\\GTA San Andreas"));
  EXPECT_FALSE(IsUnderProgramFiles(L"C:\\Program FilesX\\GTA San Andreas"));
  EXPECT_FALSE(IsUnderProgramFiles(L"C:\\Games\\GTA San Andreas"));
}

// Program Files and a game folder below it, each in long or short (8.3) names, are one place.
TEST(ProgramFiles, ShortNamesAreTheSameFolder) {
  std::wstring programFiles = ScratchFolder(L"Program Files Of This Test"), game = programFiles + L"\\Rockstar Games Long Name";
  std::filesystem::create_directories(game);
  wchar_t shortGame[MAX_PATH], shortFiles[MAX_PATH];
  ASSERT_GT(GetShortPathNameW(game.c_str(), shortGame, MAX_PATH), 0u);
  ASSERT_GT(GetShortPathNameW(programFiles.c_str(), shortFiles, MAX_PATH), 0u);
  ASSERT_NE(std::wstring(shortGame), game) << "no short names here";
  EnvironmentFor w6432(L"ProgramW6432", L"");
  EnvironmentFor x86(L"ProgramFiles(x86)", L"");
  {
    EnvironmentFor files(L"ProgramFiles", programFiles.c_str());
    EXPECT_TRUE(IsUnderProgramFiles(shortGame));
    EXPECT_TRUE(IsUnderProgramFiles(game));
    // The VirtualStore copy is kept under the long form, however the game's folder is given.
    EXPECT_EQ(VirtualStorePath(std::wstring(shortGame) + L"\\Glowmarkers.ini"), VirtualStorePath(game + L"\\Glowmarkers.ini"));
    EXPECT_NE(VirtualStorePath(game + L"\\Glowmarkers.ini").find(L"\\Rockstar Games Long Name\\Glowmarkers.ini"), std::wstring::npos);
  }
  EnvironmentFor files(L"ProgramFiles", shortFiles);
  EXPECT_TRUE(IsUnderProgramFiles(game));
  EXPECT_FALSE(IsUnderProgramFiles(ScratchFolder(L"Program Files Of This TestX")));
}

// A game set to "Run as administrator" in its compatibility settings runs elevated: Windows
// virtualises none of its files, and it reads the settings file beside the plug-in.
TEST(ProgramFiles, AGameRunAsAdministratorIsNotVirtualised) {
  std::wstring programFiles = ScratchFolder(L"Program Files Elevated"), game = programFiles + L"\\GTA San Andreas";
  std::filesystem::create_directories(game);
  EnvironmentFor files(L"ProgramFiles", programFiles.c_str());
  EnvironmentFor x86(L"ProgramFiles(x86)", L"");
  EnvironmentFor w6432(L"ProgramW6432", L"");
  ExeSignatureResult exe = {};
  exe.kind = ExeSignature::UsBuild;
  ASSERT_TRUE(GameIsVirtualised(exe, game));
  HKEY layers;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &layers, nullptr),
            ERROR_SUCCESS);
  // The key names the program by its full path, in any case; other layers do not elevate it.
  const std::wstring program = Lower(game) + L"\\GTA_SA.EXE";
  struct Row {
    const wchar_t* layers;
    bool elevated;
  } rows[] = {{L"~ RUNASADMIN", true}, {L"WINXPSP3 RUNASADMIN HIGHDPIAWARE", true}, {L"~ WINXPSP3", false}, {L"~ RUNASADMINX", false}};
  for (const Row& row : rows) {
    ASSERT_EQ(RegSetValueExW(layers, program.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(row.layers),
                             static_cast<DWORD>((wcslen(row.layers) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(RunsAsAdministrator(game + L"\\gta_sa.exe"), row.elevated) << Utf8(row.layers);
    EXPECT_EQ(GameIsVirtualised(exe, game), !row.elevated) << Utf8(row.layers);
  }
  RegDeleteValueW(layers, program.c_str());
  // Written under the program's 8.3 path, as older tools write it: the same program.
  ASSERT_TRUE(WriteWholeFile(game + L"\\gta_sa.exe", "MZ"));
  wchar_t shortPath[MAX_PATH];
  DWORD n = GetShortPathNameW((game + L"\\gta_sa.exe").c_str(), shortPath, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  ASSERT_NE(Lower(shortPath), Lower(game + L"\\gta_sa.exe")) << "no 8.3 name here; this row would show nothing";
  const wchar_t elevated[] = L"~ RUNASADMIN";
  ASSERT_EQ(RegSetValueExW(layers, shortPath, 0, REG_SZ, reinterpret_cast<const BYTE*>(elevated), sizeof elevated), ERROR_SUCCESS);
  EXPECT_TRUE(RunsAsAdministrator(game + L"\\gta_sa.exe")) << Utf8(shortPath);
  RegDeleteValueW(layers, shortPath);
  RegCloseKey(layers);
  EXPECT_TRUE(GameIsVirtualised(exe, game));
}

FILETIME Shifted(FILETIME time, long long seconds) {
  ULONGLONG ticks = (ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime) + static_cast<ULONGLONG>(seconds * 10000000LL);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct TimesCase {
  const char* name;
  long long started, written;  // seconds from the file's creation
  bool defaultText;            // the file holds the plug-in's default text, byte for byte
  bool changed;
};

void PrintTo(const TimesCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileTimes : public testing::TestWithParam<TimesCase> {};

// A file is changed since the game started when it was written after that, and not by the
// plug-in's own first start, which writes the default text into a file it makes then. Only the
// write time is set: Wine tells a file's last write as its creation too (so the default text put
// back into an older file after the start, which Windows tells by its creation, is not a case here).
TEST_P(SettingsFileTimes, ChangedSinceTheGameStartedOnlyWhenWrittenAfterIt) {
  const TimesCase& c = GetParam();
  std::wstring path = ScratchFolder(L"times") + L"\\Glowmarkers.ini";
  ASSERT_TRUE(WriteWholeFile(path, c.defaultText ? DefaultSettingsFileText() : "[Glowmarkers]\r\nEnabled=1\r\n"));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  FILETIME created = data.ftCreationTime, written = Shifted(created, c.written);
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  EXPECT_EQ(ChangedSinceTheGameStarted(Shifted(created, c.started), path), c.changed);
}

INSTANTIATE_TEST_SUITE_P(Times, SettingsFileTimes,
                         testing::Values(TimesCase{"WrittenBefore", 60, 0, false, false},
                                         TimesCase{"WrittenAnHourBefore", 3600, 0, false, false},
                                         TimesCase{"WrittenByThePluginsFirstStart", -1, 1, true, false},
                                         TimesCase{"MadeBeforeAndEditedAfter", 60, 120, false, true},
                                         TimesCase{"MadeAtTheStartAndEditedLater", -1, 120, false, true}),
                         [](const testing::TestParamInfo<TimesCase>& c) { return std::string(c.param.name); });

// Where a routine's first instruction leads. push imm32; ret jumps; push imm32; ret imm16 (C2)
// is no such jump: it would drop stack bytes the game's caller still owns.
TEST(RoutineJump, EachFormLeadsWhereItSays) {
  const uintptr_t routine = 0x7223D0;
  static uint32_t slot = 0x12345678;  // jmp [abs32] reads its destination from memory
  uint32_t slotAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&slot));
  struct Row {
    const char* name;
    std::vector<uint8_t> code;
    bool jumps;
    uintptr_t destination;
  };
  uint8_t viaSlot[4];
  memcpy(viaSlot, &slotAddress, 4);
  const Row rows[] = {
      {"jmp rel32", {0xE9, 0x10, 0x00, 0x00, 0x00, 0x90}, true, routine + 5 + 0x10},
      {"jmp rel32 back", {0xE9, 0xF0, 0xFF, 0xFF, 0xFF, 0x90}, true, routine + 5 - 0x10},
      {"jmp rel8", {0xEB, 0xFE, 0x90, 0x90, 0x90, 0x90}, true, routine},
      {"push; ret", {0x68, 0x00, 0x10, 0x40, 0x10, 0xC3}, true, 0x10401000},
      {"push; ret imm16", {0x68, 0x00, 0x10, 0x40, 0x10, 0xC2}, false, 0},
      {"jmp [abs32]", {0xFF, 0x25, viaSlot[0], viaSlot[1], viaSlot[2], viaSlot[3]}, true, 0x12345678},
      {"call [abs32]", {0xFF, 0x15, viaSlot[0], viaSlot[1], viaSlot[2], viaSlot[3]}, false, 0},
      {"the game's own start", {0x83, 0xEC, 0x10, 0x53, 0x55, 0x56}, false, 0},
  };
  for (const Row& row : rows) {
    uintptr_t destination = 0;
    bool jumps = JumpDestination(GetCurrentProcess(), routine, row.code.data(), &destination);
    EXPECT_EQ(jumps, row.jumps) << row.name;
    if (row.jumps) {
      EXPECT_EQ(destination, row.destination) << row.name;
    }
  }
}

// A file is read once a run, and again once it is written: the same size written anew is a
// new reading.
TEST(ModuleFiles, AreReadAgainOnceWritten) {
  std::wstring path = ScratchFolder(L"module") + L"\\dinput8.dll";
  ASSERT_TRUE(WriteWholeFile(path, "just text"));
  EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::NotWindows);
  EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::NotWindows);
  Sleep(20);
  ASSERT_TRUE(WriteWholeFile(path, std::string("MZ\0\0\0\0\0\0\0", 9)));
  EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::CutShort);
  ASSERT_TRUE(WriteWholeFile(path, ""));
  EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::Empty);
}

// modloader's own reader and profiles (src/shared/ini_parser/ini_parser.hpp, src/core/profiles.cpp,
// folder.cpp): whether the mod Glowmarkers is skipped, by which line of which file.
TEST(ModloaderProfiles, SkipTheModAsModloaderReadsThem) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::wstring, std::string>> files;  // modloader.ini first
    bool skipped;
    LoaderSetting setting;
    const wchar_t* file;
    int line;
  };
  const std::wstring ini = L"modloader\\modloader.ini", race = L"modloader\\.profiles\\race.ini";
  std::string wide;
  for (char c : std::string("[Profiles.Default.IgnoreMods]\r\nGlow*\r\n")) wide += std::string(1, c) + '\0';
  const Row rows[] = {
      {"IgnoreMods", {{ini, "[Profiles.Default.IgnoreMods]\r\nGlow*\r\n"}}, true, LoaderSetting::IgnoreMods, ini.c_str(), 2},
      // Lines end at LF only: CR alone leaves one line, and no heading.
      {"CarriageReturnsOnly", {{ini, "[Profiles.Default.IgnoreMods]\rGlow*\r"}}, false, LoaderSetting::IgnoreMods, L"", 0},
      // Ctrl-Z ends a file read in text mode.
      {"CtrlZ", {{ini, "[Profiles.Default.Config]\r\n\x1A\r\nIgnoreAllMods=true\r\n"}}, false, LoaderSetting::IgnoreMods, L"", 0},
      // Read 2,047 bytes at a time: the rest of a longer line is a line of its own.
      {"ALineCutInTwo", {{ini, std::string(2047, 'x') + "[Profiles.Default.IgnoreMods]\r\nGlow*\r\n"}}, true, LoaderSetting::IgnoreMods,
       ini.c_str(), 2},
      // UTF-16 reads as nothing: each piece ends at its first zero byte.
      {"Utf16", {{ini, "\xFF\xFE" + wide}}, false, LoaderSetting::IgnoreMods, L"", 0},
      // ';' starts a comment anywhere, headings too.
      {"CommentsAnywhere", {{ini, "[Profiles.Default.Config] ; mine\r\nIgnoreAllMods = true ; all off\r\n"}}, true,
       LoaderSetting::IgnoreAllMods, ini.c_str(), 2},
      // Section names keep their case: "profiles" is no profile section.
      {"SectionInLowerCase", {{ini, "[profiles.default.ignoremods]\r\nGlow*\r\n"}}, false, LoaderSetting::IgnoreMods, L"", 0},
      // Of a key given twice, the first.
      {"FirstKeyWins", {{ini, "[Profiles.Default.Config]\r\nIgnoreAllMods=false\r\nIgnoreAllMods=true\r\n"}}, false,
       LoaderSetting::IgnoreMods, L"", 0},
      // Profiles in .profiles\*.ini; the profile's name in any case.
      {"ProfileInItsOwnFile", {{ini, "[Folder.Config]\r\nProfile=race\r\n"}, {race, "; race\r\n[Profiles.Race.IgnoreMods]\r\nGlow*\r\n"}},
       true, LoaderSetting::IgnoreMods, race.c_str(), 3},
      // A Profile that names none falls back to Default; the key "Profile" in its own case only.
      {"ProfileNamingNone", {{ini, "[Folder.Config]\r\nProfile=Nowhere\r\n[Profiles.Default.IgnoreMods]\r\nGlow*\r\n"}}, true,
       LoaderSetting::IgnoreMods, ini.c_str(), 4},
      {"ProfileKeyInLowerCase", {{ini, "[Folder.Config]\r\nprofile=Race\r\n[Profiles.Race.IgnoreMods]\r\nGlow*\r\n"}}, false,
       LoaderSetting::IgnoreMods, L"", 0},
      // Another profile's ExclusiveMods ignores the mod in every profile but that one (and those
      // that inherit it).
      {"ExclusiveToAnother", {{ini, "[Profiles.Default.Config]\r\n[Profiles.Race.ExclusiveMods]\r\nGlowmarkers\r\n"}}, true,
       LoaderSetting::ExclusiveMods, ini.c_str(), 3},
      {"ExclusiveToThisOne", {{ini, "[Folder.Config]\r\nProfile=Race\r\n[Profiles.Race.ExclusiveMods]\r\nGlowmarkers\r\n"}}, false,
       LoaderSetting::IgnoreMods, L"", 0},
      {"ExclusiveToAParent",
       {{ini, "[Folder.Config]\r\nProfile=Race\r\n[Profiles.Race.Config]\r\nParents=Base\r\n[Profiles.Base.ExclusiveMods]\r\nGlowmarkers\r\n"}},
       false, LoaderSetting::IgnoreMods, L"", 0},
      // A parent's lists count.
      {"IgnoredByAParent",
       {{ini, "[Folder.Config]\r\nProfile=Race\r\n[Profiles.Race.Config]\r\nParents = Base, Other\r\n[Profiles.Base.IgnoreMods]\r\nGlow*\r\n"}},
       true, LoaderSetting::IgnoreMods, ini.c_str(), 6},
      {"IgnoreFiles", {{ini, "[Profiles.Default.IgnoreFiles]\r\nglowmarkers.asi\r\n"}}, true, LoaderSetting::IgnoreFiles, ini.c_str(), 2},
      // A priority is clamped to 0..100: negative or missing is 0, which ignores the mod.
      {"PriorityMissing", {{ini, "[Profiles.Default.Priority]\r\nGlowmarkers\r\n"}}, true, LoaderSetting::Priority, ini.c_str(), 2},
      {"PriorityNegative", {{ini, "[Profiles.Default.Priority]\r\nGlowmarkers=-5\r\n"}}, true, LoaderSetting::Priority, ini.c_str(), 2},
      {"PriorityGiven", {{ini, "[Profiles.Default.Priority]\r\nGlowmarkers=70\r\n"}}, false, LoaderSetting::IgnoreMods, L"", 0},
      // IncludeMods counts only while ExcludeAllMods is on.
      {"IncludedWithoutExcludeAll", {{ini, "[Profiles.Default.IncludeMods]\r\nGlowmarkers\r\n[Profiles.Default.IgnoreMods]\r\nGlow*\r\n"}},
       true, LoaderSetting::IgnoreMods, ini.c_str(), 4},
      {"IncludedWithExcludeAll",
       {{ini, "[Profiles.Default.Config]\r\nExcludeAllMods=true\r\n[Profiles.Default.IncludeMods]\r\nGlow*\r\n"}}, false,
       LoaderSetting::IgnoreMods, L"", 0},
  };
  for (const Row& row : rows) {
    std::vector<ModloaderFile> files;
    for (const auto& file : row.files) files.push_back({file.first, ReadModloaderIni(file.second)});
    ModSkipped skipped = ModloaderSkips(files, L"Glowmarkers", L"Glowmarkers.asi");
    EXPECT_EQ(skipped.skipped, row.skipped) << row.name;
    if (!row.skipped || !skipped.skipped) continue;
    EXPECT_EQ(skipped.setting.setting, row.setting) << row.name;
    EXPECT_EQ(skipped.setting.source.file, row.file) << row.name;
    EXPECT_EQ(skipped.setting.source.line, row.line) << row.name;
  }
}

// A read still going on at the bound is given up, with ERROR_TIMEOUT, and lifting the bound reads
// the whole file again: a walk over huge files keeps its time bound inside each of them.
TEST(ModuleFiles, AReadPastItsBoundIsGivenUp) {
  std::wstring path = ScratchFolder(L"bounded") + L"\\Glowmarkers.asi";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "MZ", 2, &written, nullptr));
  LARGE_INTEGER size;
  size.QuadPart = 8 << 20;
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
  CloseHandle(file);
  std::string bytes;
  uint64_t total = 0;
  unsigned long error = 0;
  ReadUntil((GetTickCount() - 1) | 1);
  EXPECT_FALSE(ReadFileBytes(path, 8 << 20, &bytes, &total, &error));
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_TIMEOUT));
  EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::Unreadable);
  ReadUntil(0);
  EXPECT_TRUE(ReadFileBytes(path, 8 << 20, &bytes, &total, &error));
  EXPECT_EQ(bytes.size(), 8u << 20);
  // Not kept from the read given up: read again, whole.
  EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::Other);
}

// A DLL laid out as Windows' loader refuses to map it is no DLL the game can load, however whole
// it is: its headers, changed one field at a time in a DLL of this build. Each is also handed to
// the loader that runs the tests. Wine's refuses three of them with error 193, as Windows does;
// it maps a file alignment that Windows refuses (no power of two, or above the section
// alignment) and overlapping sections, which the check takes as Windows does.
TEST(ModuleFiles, ThatTheLoaderWillNotMapAreNoDlls) {
  const std::string dll = ReadWholeFile(Widen(BinaryFolder()) + L"\\load_marker.dll");
  ASSERT_GT(dll.size(), 0x400u);
  uint32_t pe = 0;
  memcpy(&pe, &dll[0x3C], 4);
  const size_t optional = pe + 4 + sizeof(IMAGE_FILE_HEADER);
  const size_t table = optional + sizeof(IMAGE_OPTIONAL_HEADER32);
  auto word = [&](const std::string& bytes, size_t at) {
    uint32_t value;
    memcpy(&value, &bytes[at], 4);
    return value;
  };
  auto put = [](std::string* bytes, size_t at, uint32_t value) { memcpy(&(*bytes)[at], &value, 4); };
  const size_t sectionAlignment = optional + 32, fileAlignment = optional + 36, sizeOfImage = optional + 56;
  const uint32_t secondAddress = word(dll, table + sizeof(IMAGE_SECTION_HEADER) + 12);
  struct Row {
    const char* name;
    std::function<void(std::string*)> change;
    PeFault fault;
    bool wineRefuses;
  } rows[] = {
      {"SectionAlignmentOf0x1800", [&](std::string* b) { put(b, sectionAlignment, 0x1800); }, PeFault::AlignmentNotAPowerOfTwo, true},
      {"FileAlignmentOf0x300", [&](std::string* b) { put(b, fileAlignment, 0x300); }, PeFault::AlignmentNotAPowerOfTwo, false},
      {"FileAlignmentAboveSectionAlignment", [&](std::string* b) { put(b, fileAlignment, 0x2000); }, PeFault::FileAlignmentAboveSections,
       false},
      {"SizeOfImageBelowTheHeaders", [&](std::string* b) { put(b, sizeOfImage, 0x200); }, PeFault::ImageSmallerThanItsHeaders, true},
      {"SizeOfImageBelowTheLastSection", [&](std::string* b) { put(b, sizeOfImage, secondAddress); }, PeFault::ImageSmallerThanItsSections,
       true},
      {"TheSecondSectionOnTheFirst",
       [&](std::string* b) { put(b, table + sizeof(IMAGE_SECTION_HEADER) + 12, word(*b, table + 12)); }, PeFault::SectionsOutOfOrder,
       false},
  };
  EXPECT_EQ(ReadPe(dll).shape, PeShape::Sound);
  std::wstring folder = ScratchFolder(L"unmappable");
  // The system's loader makes an image of the DLL as it is, and of no empty file.
  EXPECT_EQ(ImageError(Widen(BinaryFolder()) + L"\\load_marker.dll"), 0ul);
  ASSERT_TRUE(WriteWholeFile(folder + L"\\empty.asi", ""));
  EXPECT_NE(ImageError(folder + L"\\empty.asi"), 0ul);
  EXPECT_EQ(ImageError(folder + L"\\empty.asi"), LoadLibraryExW((folder + L"\\empty.asi").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES) == nullptr
                                                      ? GetLastError()
                                                      : 0ul)
      << "the loader's own error for an empty file";
  for (const Row& row : rows) {
    std::string bytes = dll;
    row.change(&bytes);
    PeImage image = ReadPe(bytes);
    EXPECT_EQ(image.shape, PeShape::Unmappable) << row.name;
    EXPECT_EQ(image.fault, row.fault) << row.name;
    std::wstring path = folder + L"\\" + Widen(row.name) + L".dll";
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_EQ(ReadModuleFile(path).kind, ModuleKind::Unmappable) << row.name;
    if (!row.wineRefuses) continue;
    HMODULE loaded = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    DWORD error = GetLastError();
    EXPECT_EQ(loaded, nullptr) << row.name << ": the system's loader maps it";
    if (loaded != nullptr) FreeLibrary(loaded);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << row.name;
  }
}

// Where a routine's jumps end, in memory laid out here as a game, Glowmarkers and another mod.
TEST(RoutineJumps, AreFollowedToWhereTheyEnd) {
  struct Image {
    alignas(16) uint8_t bytes[0x400];
  };
  static Image game, glow, mod;
  // Glowmarkers' image as it is mapped: its headers, code at 0x200, data at 0x300.
  {
    IMAGE_DOS_HEADER dos = {};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = 0x40;
    IMAGE_NT_HEADERS32 nt = {};
    nt.Signature = IMAGE_NT_SIGNATURE;
    nt.FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
    nt.FileHeader.NumberOfSections = 2;
    nt.FileHeader.SizeOfOptionalHeader = sizeof nt.OptionalHeader;
    IMAGE_SECTION_HEADER sections[2] = {};
    sections[0].VirtualAddress = 0x200;
    sections[0].Misc.VirtualSize = 0x100;
    sections[0].Characteristics = IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ;
    sections[1].VirtualAddress = 0x300;
    sections[1].Misc.VirtualSize = 0x100;
    sections[1].Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE;
    memcpy(glow.bytes, &dos, sizeof dos);
    memcpy(glow.bytes + 0x40, &nt, sizeof nt);
    memcpy(glow.bytes + 0x40 + sizeof nt, sections, sizeof sections);
  }
  const uintptr_t routine = reinterpret_cast<uintptr_t>(game.bytes) + 0x10;
  const uintptr_t hook = reinterpret_cast<uintptr_t>(glow.bytes) + 0x220, stub = reinterpret_cast<uintptr_t>(mod.bytes) + 0x40;
  const uintptr_t glowHeader = reinterpret_cast<uintptr_t>(glow.bytes) + 0x190, glowData = reinterpret_cast<uintptr_t>(glow.bytes) + 0x310;
  const uintptr_t gameElsewhere = reinterpret_cast<uintptr_t>(game.bytes) + 0x100;
  std::vector<RunningModule> modules = {{L"gta_sa.exe", reinterpret_cast<uintptr_t>(game.bytes), sizeof game.bytes, false},
                                        {L"Glowmarkers.asi", reinterpret_cast<uintptr_t>(glow.bytes), sizeof glow.bytes, true},
                                        {L"SomeMod.asi", reinterpret_cast<uintptr_t>(mod.bytes), sizeof mod.bytes, true}};
  auto jump = [](uintptr_t from, uintptr_t to) {
    uint8_t* at = reinterpret_cast<uint8_t*>(from);
    at[0] = 0xE9;
    int32_t rel = static_cast<int32_t>(to - (from + 5));
    memcpy(at + 1, &rel, 4);
    at[5] = 0x90;
  };
  auto code = [](uintptr_t at) { memcpy(reinterpret_cast<void*>(at), "\x55\x8B\xEC\x83\xEC\x10", 6); };
  struct Row {
    const char* name;
    std::function<void()> lay;
    RoutineLeads leads;
    size_t module;
    uintptr_t ends;
    bool intoCode;
  };
  const Row rows[] = {
      {"the game's own start", [&] { code(routine); }, RoutineLeads::GamesOwn, 0, routine, true},
      {"into Glowmarkers", [&] { jump(routine, hook); }, RoutineLeads::IntoModule, 1, hook, true},
      {"Glowmarkers' hook hooked by another mod", [&] { jump(routine, hook); jump(hook, stub); }, RoutineLeads::IntoModule, 2, stub, false},
      {"a mod's stub that jumps on to Glowmarkers", [&] { jump(routine, stub); jump(stub, hook); }, RoutineLeads::IntoModule, 1, hook, true},
      {"into Glowmarkers' header", [&] { jump(routine, glowHeader); }, RoutineLeads::IntoModule, 1, glowHeader, false},
      {"into Glowmarkers' data", [&] { jump(routine, glowData); }, RoutineLeads::IntoModule, 1, glowData, false},
      {"back into the game's own code", [&] { jump(routine, gameElsewhere); code(gameElsewhere); }, RoutineLeads::GamesOwn, 0, gameElsewhere, true},
      {"a jump to itself", [&] { jump(routine, stub); memcpy(reinterpret_cast<void*>(stub), "\xEB\xFE\x90\x90\x90\x90", 6); },
       RoutineLeads::IntoModule, 2, stub, false},
      {"two mods that jump to each other", [&] { jump(routine, stub); jump(stub, hook); jump(hook, stub); }, RoutineLeads::IntoModule, 1, hook, true},
      // A loop through the routine itself names the mod in it: it is not the game's own drawing.
      {"a loop through the routine itself", [&] { jump(routine, stub); jump(stub, routine); }, RoutineLeads::IntoModule, 2, stub, false},
  };
  for (const Row& row : rows) {
    code(routine);
    code(hook);
    code(stub);
    row.lay();
    RunningRoutine read = ReadRoutine(GetCurrentProcess(), routine, modules);
    EXPECT_EQ(read.leads, row.leads) << row.name;
    EXPECT_EQ(read.destination, row.ends) << row.name;
    if (row.leads == RoutineLeads::IntoModule) {
      EXPECT_EQ(read.module, row.module) << row.name;
      // The mod's image has no headers: nothing in it counts as code.
      EXPECT_EQ(read.intoCode, row.intoCode) << row.name;
    }
  }
  // Into memory that no module holds.
  static uint8_t loose[16];
  jump(routine, reinterpret_cast<uintptr_t>(loose));
  memcpy(loose, "\x55\x8B\xEC\x90\x90\x90", 6);
  EXPECT_EQ(ReadRoutine(GetCurrentProcess(), routine, modules).leads, RoutineLeads::OutsideModules);
}

// The process's module list, read in one pass from its loader's own list, is the one psapi
// gives, module for module; a DLL mapped without its start is told from one loaded.
TEST(RunningModules, AreTheProcessesOwnWithWhetherEachWasStarted) {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring folder(own);
  folder = folder.substr(0, folder.rfind(L'\\'));
  // A DLL of this build mapped as a loader maps it without running its DllMain.
  HMODULE mapped = LoadLibraryExW((folder + L"\\checkpoint_mod.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(mapped, nullptr);
  RunningGame read = ReadGameProcess(GetCurrentProcess());
  HMODULE handles[1024];
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), handles, sizeof handles, &needed));
  ASSERT_EQ(read.modules.size(), needed / sizeof(HMODULE));
  bool mappedSeen = false, kernelSeen = false;
  for (size_t i = 0; i < read.modules.size(); ++i) {
    wchar_t path[MAX_PATH];
    MODULEINFO info;
    ASSERT_TRUE(GetModuleFileNameExW(GetCurrentProcess(), handles[i], path, MAX_PATH));
    ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), handles[i], &info, sizeof info));
    EXPECT_EQ(read.modules[i].path, path);
    EXPECT_EQ(read.modules[i].base, reinterpret_cast<uintptr_t>(info.lpBaseOfDll)) << Utf8(path);
    EXPECT_EQ(read.modules[i].size, info.SizeOfImage) << Utf8(path);
    if (handles[i] == mapped) {
      mappedSeen = true;
      EXPECT_FALSE(read.modules[i].started);
    }
    if (handles[i] == GetModuleHandleW(L"kernel32.dll")) {
      kernelSeen = true;
      EXPECT_TRUE(read.modules[i].started);
    }
  }
  EXPECT_TRUE(mappedSeen);
  EXPECT_TRUE(kernelSeen);
  FreeLibrary(mapped);
}

}  // namespace
