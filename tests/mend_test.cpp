// GlowmarkersPreview.exe --mend and --undo, run as a player runs them on game folders this test
// makes: each mend the check can make, its yes and its no, its refusals, and Undo.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "instruments/child_process.h"
#include "standin/stand_in_game.h"
#include "tests/game_folders.h"
#include "tests/test_files.h"

namespace {

// Every file below root with its bytes, by its path below root: what "as it was" compares.
std::map<std::wstring, std::string> Contents(const std::wstring& root) {
  std::map<std::wstring, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().wstring().substr(root.size() + 1)] = ReadWholeFile(entry.path().wstring());
  return files;
}

std::string Names(const std::map<std::wstring, std::string>& files) {
  std::string names;
  for (const auto& file : files) names += Utf8(file.first) + " ";
  return names;
}

// The mends' undo records of this test, apart from the player's own and the other tests' (which
// run beside it), in an empty folder: a record left by an earlier run would be taken back too.
struct OwnUndoFolder {
  std::wstring was;
  OwnUndoFolder() {
    wchar_t old[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
    if (n > 0 && n < MAX_PATH) was.assign(old, n);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::wstring name = Widen(std::string(test->test_suite_name()) + "." + test->name());
    for (wchar_t& c : name)
      if (c == L'/') c = L'_';
    SetEnvironmentVariableW(L"LOCALAPPDATA", FreshFolder(L"mend\\LocalAppData\\" + name).c_str());
  }
  ~OwnUndoFolder() { SetEnvironmentVariableW(L"LOCALAPPDATA", was.empty() ? nullptr : was.c_str()); }
};

CheckRun Mend(const std::wstring& arguments, const std::string* answer = nullptr) {
  CheckRun run;
  run.output = RunProcessAnswering(L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" " + arguments, answer, &run.exitCode, 60000);
  return run;
}

std::wstring Quoted(const std::wstring& folder) { return L"\"" + folder + L"\""; }

// A good game folder changed into one a player meets.
struct MendCase {
  const char* name;
  std::vector<std::pair<const wchar_t*, std::string>> write;
  std::vector<const wchar_t*> remove;
  const char* says;  // the mend as it is listed
  std::vector<std::pair<const wchar_t*, std::string>> after;  // files and their bytes after the mend ("" bytes: as before)
  std::vector<const wchar_t*> gone;                           // files no longer in the game folder
};

void PrintTo(const MendCase& c, std::ostream* out) { *out << c.name; }

class Mends : public testing::TestWithParam<MendCase> {};

// Each mend changes what it lists and nothing else, the check then finds the folder right, and
// Undo puts every file back with its bytes.
TEST_P(Mends, ChangeWhatTheyListAndUndoPutsItBack) {
  const MendCase& c = GetParam();
  OwnUndoFolder undo;
  std::wstring game = FreshFolder(L"mend\\" + Widen(c.name));
  MakeGoodGame(game);
  for (const wchar_t* file : c.remove) std::filesystem::remove(game + L"\\" + file);
  for (const auto& file : c.write) Write(game + L"\\" + file.first, file.second);
  const std::map<std::wstring, std::string> before = Contents(game);

  CheckRun listed = Mend(L"--mend " + Quoted(game), nullptr);
  EXPECT_NE(listed.output.find(c.says), std::string::npos) << listed.output;

  CheckRun run = Mend(L"--mend --yes " + Quoted(game));
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("Mended: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Now: Everything looks right"), std::string::npos) << run.output;
  std::map<std::wstring, std::string> after = Contents(game);
  for (const auto& file : c.after) {
    auto found = after.find(file.first);
    ASSERT_NE(found, after.end()) << Utf8(file.first) << " is missing: " << Names(after);
    if (!file.second.empty()) {
      EXPECT_EQ(found->second, file.second) << Utf8(file.first);
    }
  }
  for (const wchar_t* file : c.gone) EXPECT_EQ(after.count(file), 0u) << Utf8(file) << " is still there";
  // Nothing else changed: every other file holds its bytes.
  for (const auto& file : before) {
    bool named = false;
    for (const auto& changed : c.after) named = named || file.first == changed.first;
    for (const wchar_t* gone : c.gone) named = named || file.first == gone;
    if (named) continue;
    auto found = after.find(file.first);
    if (found == after.end()) continue;  // moved: named by its new path
    EXPECT_EQ(found->second, file.second) << Utf8(file.first) << " changed";
  }
  // The check agrees.
  CheckRun check = Check(L"--check " + Quoted(game));
  EXPECT_EQ(check.exitCode, 0u) << check.output;

  CheckRun back = Mend(L"--undo " + Quoted(game));
  EXPECT_EQ(back.exitCode, 0u) << back.output;
  EXPECT_EQ(Contents(game), before) << "before: " << Names(before) << "\nafter Undo: " << Names(Contents(game)) << "\n" << back.output;
  // Nothing is left to take back.
  CheckRun again = Mend(L"--undo " + Quoted(game));
  EXPECT_NE(again.output.find("Nothing to take back"), std::string::npos) << again.output;
}

const char Disabled[] = "[Glowmarkers]\r\n; mine\r\nEnabled=0\r\nColorR=12\r\n";
const char Enabled[] = "[Glowmarkers]\r\n; mine\r\nEnabled=1\r\nColorR=12\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Mends,
    testing::Values(
        // A copy where no loader looks, with its settings file, into scripts\.
        MendCase{"CopyInModels",
                 {{L"models\\Glowmarkers.asi", Plugin()}, {L"models\\Glowmarkers.ini", Enabled}},
                 {L"scripts\\Glowmarkers.asi"},
                 "move models\\Glowmarkers.asi to scripts\\Glowmarkers.asi, and models\\Glowmarkers.ini to scripts\\Glowmarkers.ini",
                 {{L"scripts\\Glowmarkers.asi", Plugin()}, {L"scripts\\Glowmarkers.ini", Enabled}},
                 {L"models\\Glowmarkers.asi", L"models\\Glowmarkers.ini"}},
        // A copy in the game folder and one in scripts\: one stays, the other leaves the game folder.
        MendCase{"TwoCopies",
                 {{L"Glowmarkers.asi", Plugin()}},
                 {},
                 "keep Glowmarkers.asi; move scripts\\Glowmarkers.asi out of the game folder",
                 {{L"Glowmarkers.asi", Plugin()}},
                 {L"scripts\\Glowmarkers.asi"}},
        // Two copies in one folder: the one kept there still reads its settings file.
        MendCase{"TwoCopiesInOneFolder",
                 {{L"scripts\\Old.asi", Plugin()}, {L"scripts\\Glowmarkers.ini", Enabled}},
                 {},
                 "keep scripts\\Glowmarkers.asi; move scripts\\Old.asi out of the game folder",
                 {{L"scripts\\Glowmarkers.asi", Plugin()}, {L"scripts\\Glowmarkers.ini", Enabled}},
                 {L"scripts\\Old.asi"}},
        // Enabled=0, set through the settings writer: every other byte stays, the backup keeps the file.
        MendCase{"Disabled",
                 {{L"scripts\\Glowmarkers.ini", Disabled}},
                 {},
                 "set Enabled=1 in scripts\\Glowmarkers.ini",
                 {{L"scripts\\Glowmarkers.ini", Enabled}, {L"scripts\\Glowmarkers.ini.bak", Disabled}},
                 {}},
        MendCase{"ColourOutOfRange",
                 {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=300\r\n"}},
                 {},
                 "set ColorR=255 in scripts\\Glowmarkers.ini",
                 {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=255\r\n"}},
                 {}},
        // A misspelt name, with the one it means.
        MendCase{"MisspeltKey",
                 {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\n  Enabeld = 1 ; on\r\nColorR=12\r\n"}},
                 {},
                 "write Enabled in place of Enabeld on line 2 of scripts\\Glowmarkers.ini",
                 {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\n  Enabled = 1 ; on\r\nColorR=12\r\n"}},
                 {}},
        // Saved under another name, beside the copy: renamed.
        MendCase{"SettingsSavedAsText",
                 {{L"scripts\\Glowmarkers.txt", Enabled}},
                 {},
                 "rename scripts\\Glowmarkers.txt to scripts\\Glowmarkers.ini",
                 {{L"scripts\\Glowmarkers.ini", Enabled}},
                 {L"scripts\\Glowmarkers.txt"}},
        // A loader saved twice by a browser, with none under its own name.
        MendCase{"LoaderSavedTwice",
                 {{L"vorbisFile.dll", OtherDll()}, {L"dinput8 (1).dll", UltimateLoader()}},
                 {L"vorbisHooked.dll"},
                 "rename dinput8 (1).dll to dinput8.dll",
                 {{L"dinput8.dll", UltimateLoader()}},
                 {L"dinput8 (1).dll"}},
        // A loader put into scripts\ with the plug-ins.
        MendCase{"LoaderInScripts",
                 {{L"vorbisFile.dll", OtherDll()}, {L"scripts\\dinput8.dll", UltimateLoader()}},
                 {L"vorbisHooked.dll"},
                 "move scripts\\dinput8.dll to dinput8.dll",
                 {{L"dinput8.dll", UltimateLoader()}},
                 {L"scripts\\dinput8.dll"}}),
    [](const testing::TestParamInfo<MendCase>& param) { return std::string(param.param.name); });

// "n", or no answer at all, changes nothing: every name, size, content and time stays.
TEST(MendAsks, AndANoChangesNothing) {
  OwnUndoFolder undo;
  std::wstring game = FreshFolder(L"mend\\AnswerNo");
  MakeGoodGame(game);
  Write(game + L"\\scripts\\Glowmarkers.ini", Disabled);
  Write(game + L"\\Glowmarkers.asi", Plugin());
  auto before = Snapshot(game);
  const std::string answers[] = {"n\r\n", "", "nope\n", "yes please? no\n", "\n\ny\n"};
  for (const std::string& answer : answers) {
    CheckRun run = Mend(L"--mend " + Quoted(game), &answer);
    EXPECT_NE(run.output.find("Mend? [y/N]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Nothing was changed."), std::string::npos) << "answer \"" << answer << "\"\n" << run.output;
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(Snapshot(game), before) << "answer \"" << answer << "\"";
  }
  // And "y" on a pipe mends.
  const std::string yes = " Y \r\n";
  CheckRun run = Mend(L"--mend " + Quoted(game), &yes);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(Snapshot(game), before);
}

// A mend that cannot be made now is said, and changes nothing: a file held open, a read-only
// file, a file standing where one would go, the game running.
TEST(MendRefuses, AndChangesNothing) {
  OwnUndoFolder undo;
  struct Refusal {
    const char* name;
    const char* says;
  } refusals[] = {{"HeldOpen", "another program holds"}, {"ReadOnly", "is read-only"}, {"TargetStands", "a file stands at"},
                  {"GameRuns", "close the game first"}};
  for (const Refusal& r : refusals) {
    std::wstring game = FreshFolder(L"mend\\Refuses" + Widen(r.name));
    MakeGoodGame(game);
    std::filesystem::remove(game + L"\\scripts\\Glowmarkers.asi");
    Write(game + L"\\models\\Glowmarkers.asi", Plugin());
    HANDLE held = INVALID_HANDLE_VALUE;
    RunningStandIn running;
    std::string name = r.name;
    if (name == "HeldOpen")
      held = CreateFileW((game + L"\\models\\Glowmarkers.asi").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (name == "ReadOnly") SetFileAttributesW((game + L"\\models\\Glowmarkers.asi").c_str(), FILE_ATTRIBUTE_READONLY);
    // Where the copy would go, a file of that name that is no copy of Glowmarkers.
    if (name == "TargetStands") Write(game + L"\\scripts\\Glowmarkers.asi", "not a DLL");
    if (name == "GameRuns") {
      ASSERT_TRUE(StartGame(game, L"", &running));
    }
    auto before = Snapshot(game);
    CheckRun run = Mend(L"--mend --yes " + Quoted(game));
    EXPECT_NE(run.output.find(r.says), std::string::npos) << r.name << "\n" << run.output;
    EXPECT_EQ(run.exitCode, 1u) << r.name << "\n" << run.output;
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(Snapshot(game), before) << r.name;
    SetFileAttributesW((game + L"\\models\\Glowmarkers.asi").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A mend the plug-in would not read as meant is not made. The settings writer keeps the quotes of
// Enabled="0" ; off, and the profile reader takes a quoted value with words after it as 0
// whatever it holds: the writer reads the changed file back before it replaces the old one, and
// refuses, saying which line to write otherwise.
TEST(MendChecksAgain, RefusesAMendThePluginWouldNotRead) {
  OwnUndoFolder undo;
  std::wstring game = FreshFolder(L"mend\\Stands");
  MakeGoodGame(game);
  const std::string quoted = "[Glowmarkers]\r\nEnabled=\"0\" ; off\r\n";
  Write(game + L"\\scripts\\Glowmarkers.ini", quoted);
  const std::map<std::wstring, std::string> before = Contents(game);
  CheckRun run = Mend(L"--mend --yes " + Quoted(game));
  EXPECT_NE(run.output.find("Not mended: set Enabled=1 in scripts\\Glowmarkers.ini"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Glowmarkers would read Enabled as 0, not 1, from its line as it is written (line 2, "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("write that line as Enabled=1"), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_EQ(Contents(game), before) << Names(Contents(game));
  CheckRun back = Mend(L"--undo " + Quoted(game));
  EXPECT_NE(back.output.find("Nothing to take back"), std::string::npos) << back.output;
}

// --only N makes the Nth mend as listed alone, as the window has it made as administrator.
TEST(MendAsks, OnlyTheMendNamed) {
  OwnUndoFolder undo;
  std::wstring game = FreshFolder(L"mend\\Only");
  MakeGoodGame(game);
  Write(game + L"\\scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=300\r\nColorG=-4\r\n");
  CheckRun listed = Mend(L"--mend " + Quoted(game));
  EXPECT_NE(listed.output.find("1. set ColorR=255"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("2. set ColorG=0"), std::string::npos) << listed.output;
  CheckRun run = Mend(L"--mend --yes --only 2 " + Quoted(game));
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(ReadWholeFile(game + L"\\scripts\\Glowmarkers.ini"), "[Glowmarkers]\r\nColorR=300\r\nColorG=0\r\n");
  CheckRun none = Mend(L"--mend --yes --only 7 " + Quoted(game));
  EXPECT_EQ(none.exitCode, 1u) << none.output;
  EXPECT_NE(none.output.find("There is no mend 7 here"), std::string::npos) << none.output;
}

// Undo of a settings file the player changed again after the mend puts the file as it was before
// the mend back, and keeps the player's later one in the undo folder: no byte of theirs is lost.
TEST(MendUndo, KeepsALaterChangeOfTheFile) {
  OwnUndoFolder undo;
  std::wstring game = FreshFolder(L"mend\\ChangedAgain");
  MakeGoodGame(game);
  const std::wstring ini = game + L"\\scripts\\Glowmarkers.ini";
  Write(ini, Disabled);
  CheckRun run = Mend(L"--mend --yes " + Quoted(game));
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  const std::string later = "[Glowmarkers]\r\n; the player's own, after the mend\r\nEnabled=1\r\nColorR=200\r\n";
  Write(ini, later);
  CheckRun back = Mend(L"--undo " + Quoted(game));
  EXPECT_EQ(back.exitCode, 0u) << back.output;
  EXPECT_EQ(ReadWholeFile(ini), Disabled);
  bool kept = false;
  wchar_t local[MAX_PATH] = {};
  GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::wstring(local)))
    kept = kept || (entry.is_regular_file() && ReadWholeFile(entry.path().wstring()) == later);
  EXPECT_TRUE(kept) << "the player's later file is nowhere in the undo folder";
}

// A folder where nothing is to mend says so and changes nothing.
TEST(MendAsks, NothingWhereNothingIsToMend) {
  OwnUndoFolder undo;
  std::wstring game = FreshFolder(L"mend\\Nothing");
  MakeGoodGame(game);
  auto before = Snapshot(game);
  CheckRun run = Mend(L"--mend --yes " + Quoted(game));
  EXPECT_NE(run.output.find("Nothing here that this can mend."), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(Snapshot(game), before);
}

}  // namespace
