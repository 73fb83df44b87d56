// The preview's settings writer: one value changed in place, every other byte kept, the file
// replaced whole or left alone; and what the plug-in's own reader then takes from it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check/settings_lint.h"
#include "standin/stand_in_game.h"
#include "plugin/settings.h"
#include "settings_writer/settings_writer.h"
#include "tests/test_files.h"

namespace {

struct WriterCase {
  const char* what;
  std::string before;
  SettingChange change;
  std::string after;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.what; }

// UTF-16 little-endian with its mark, from ASCII text.
std::string Utf16WithoutMark(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string(1, c) + '\0';
  return out;
}
std::string Utf16WithMark(const std::string& ascii) { return "\xFF\xFE" + Utf16WithoutMark(ascii); }

std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"glowmarkers-writer";
  std::filesystem::create_directories(folder);
  return folder + L"\\" + name;
}

// The bytes after the changes, or "refused: " and why.
std::string Changed(const std::string& before, const std::vector<SettingChange>& changes) {
  std::string after;
  std::wstring why;
  return ChangeSettingBytes(before, changes, &after, &why) ? after : "refused: " + Utf8(why);
}

int32_t ValueRead(const PluginSettingsRecord& s, const std::wstring& key) {
  for (const SettingKey& k : SettingKeys)
    if (key == k.name) return k.onOff != nullptr ? (s.*k.onOff ? 1 : 0) : s.*k.level;
  return -1;
}

int Problems(const std::wstring& path) {
  int n = 0;
  for (const SettingsFinding& f : LintSettingsFile(path).findings) n += !f.note;
  return n;
}

class SettingsWriter : public testing::TestWithParam<WriterCase> {};

// The bytes after the change are exact; the plug-in's reader takes the value set, and the check
// finds no more problems in the written file than before (none in a file that had none).
TEST_P(SettingsWriter, ChangesOneValueAndKeepsEveryOtherByte) {
  const WriterCase& c = GetParam();
  EXPECT_EQ(Changed(c.before, {c.change}), c.after);
  // Of this case alone: the cases run side by side.
  std::wstring name = Widen(c.what);
  std::wstring before = TempFile((name + L"-before.ini").c_str()), after = TempFile((name + L"-after.ini").c_str());
  ASSERT_TRUE(WriteWholeFile(before, c.before));
  ASSERT_TRUE(WriteWholeFile(after, c.after));
  PluginSettingsRecord read;
  ReadSettingsFile(after.c_str(), &read);
  EXPECT_EQ(ValueRead(read, c.change.key), c.change.value);
  EXPECT_LE(Problems(after), Problems(before));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsWriter,
    testing::Values(
        WriterCase{"KeyInItsSection", "[Glowmarkers]\r\nEnabled=1\r\nColorR=139\r\n", {L"ColorR", 10},
                   "[Glowmarkers]\r\nEnabled=1\r\nColorR=10\r\n"},
        WriterCase{"LineEndsLf", "[Glowmarkers]\nEnabled=1\nColorR=139\n", {L"ShowRaceArrow", 0},
                   "[Glowmarkers]\nEnabled=1\nColorR=139\nShowRaceArrow=0\n"},
        WriterCase{"BlanksAroundTheValueStay", "[Glowmarkers]\r\n; the colour\r\n  ColorR =  139  \r\n", {L"ColorR", 0},
                   "[Glowmarkers]\r\n; the colour\r\n  ColorR =  0  \r\n"},
        WriterCase{"NamesInAnyCase", "[GLOWMARKERS]\r\ncolorr=139\r\n", {L"ColorR", 7}, "[GLOWMARKERS]\r\ncolorr=7\r\n"},
        WriterCase{"OnlyTheLineThePluginReadsOfAKeyTwice", "[Glowmarkers]\r\nColorR=1\r\nColorR=2\r\n", {L"ColorR", 200},
                   "[Glowmarkers]\r\nColorR=200\r\nColorR=2\r\n"},
        WriterCase{"OnlyTheFirstSection", "[Glowmarkers]\r\nColorR=1\r\n[Glowmarkers]\r\nColorR=2\r\nColorG=3\r\n",
                   {L"ColorG", 9}, "[Glowmarkers]\r\nColorR=1\r\nColorG=9\r\n[Glowmarkers]\r\nColorR=2\r\nColorG=3\r\n"},
        WriterCase{"MissingKeyAtTheEndOfItsSection", "[Glowmarkers]\r\nEnabled=1\r\n\r\n; others\r\n[Other]\r\nColorB=1\r\n",
                   {L"ColorB", 7}, "[Glowmarkers]\r\nEnabled=1\r\nColorB=7\r\n\r\n; others\r\n[Other]\r\nColorB=1\r\n"},
        WriterCase{"MissingSectionAtTheEndOfTheFile", "; mine\r\n[Other]\r\nX=1\r\n", {L"ColorG", 5},
                   "; mine\r\n[Other]\r\nX=1\r\n[Glowmarkers]\r\nColorG=5\r\n"},
        WriterCase{"MissingSectionAfterALastLineWithoutEnd", "[Other]\nX=1", {L"ColorG", 5}, "[Other]\nX=1\n[Glowmarkers]\nColorG=5\n"},
        WriterCase{"NoLineEndAtTheEnd", "[Glowmarkers]\r\nColorR=139", {L"ColorR", 5}, "[Glowmarkers]\r\nColorR=5"},
        WriterCase{"MissingKeyAfterALastLineWithoutEnd", "[Glowmarkers]\r\nEnabled=1", {L"ShowRaceArrow", 0},
                   "[Glowmarkers]\r\nEnabled=1\r\nShowRaceArrow=0\r\n"},
        WriterCase{"AnsiWithAccents", "; Farbe f\xFCr Mark\xE9s\r\n[Glowmarkers]\r\nColorR=139\r\n", {L"ColorR", 255},
                   "; Farbe f\xFCr Mark\xE9s\r\n[Glowmarkers]\r\nColorR=255\r\n"},
        WriterCase{"Utf8WithMark", "\xEF\xBB\xBF; caf\xC3\xA9\r\n[Glowmarkers]\r\nColorB=1\r\n", {L"ColorB", 99},
                   "\xEF\xBB\xBF; caf\xC3\xA9\r\n[Glowmarkers]\r\nColorB=99\r\n"},
        WriterCase{"Utf16WithMark", Utf16WithMark("[Glowmarkers]\r\nColorR=139\r\n"), {L"ColorR", 42},
                   Utf16WithMark("[Glowmarkers]\r\nColorR=42\r\n")},
        WriterCase{"Utf16MissingKey", Utf16WithMark("[Glowmarkers]\r\nEnabled=1\r\n"), {L"ColorG", 3},
                   Utf16WithMark("[Glowmarkers]\r\nEnabled=1\r\nColorG=3\r\n")},
        WriterCase{"AKeyOfAnotherSectionIsNotOurs", "[Other]\r\nColorR=5\r\n[Glowmarkers]\r\nEnabled=1\r\n", {L"ColorR", 6},
                   "[Other]\r\nColorR=5\r\n[Glowmarkers]\r\nEnabled=1\r\nColorR=6\r\n"},
        WriterCase{"AnEmptyValue", "[Glowmarkers]\r\nColorR=\r\n", {L"ColorR", 8}, "[Glowmarkers]\r\nColorR=8\r\n"},
        // The player's own words behind a value, and its quotes, stay on the line.
        WriterCase{"AValuesOwnComment", "[Glowmarkers]\r\nColorR=10 ; my red\r\n", {L"ColorR", 200},
                   "[Glowmarkers]\r\nColorR=200 ; my red\r\n"},
        WriterCase{"AValueInQuotes", "[Glowmarkers]\r\nColorG=\"10\"\r\n", {L"ColorG", 7}, "[Glowmarkers]\r\nColorG=\"7\"\r\n"},
        WriterCase{"ANegativeValueWithAComment", "[Glowmarkers]\r\nColorB=-5 ;too low\r\n", {L"ColorB", 0},
                   "[Glowmarkers]\r\nColorB=0 ;too low\r\n"},
        // What is no plain number is replaced whole.
        WriterCase{"ANumberWithLettersBehind", "[Glowmarkers]\r\nColorR=12abc\r\n", {L"ColorR", 3}, "[Glowmarkers]\r\nColorR=3\r\n"},
        WriterCase{"AWord", "[Glowmarkers]\r\nEnabled=yes\r\n", {L"Enabled", 0}, "[Glowmarkers]\r\nEnabled=0\r\n"},
        // A bare name is the key's first line to a reader that takes it for a key with no value,
        // and nothing to one that skips it: the value goes on both lines, so that both read it.
        WriterCase{"ABareNameAboveTheKey", "[Glowmarkers]\r\nColorR\r\nColorR=10\r\n", {L"ColorR", 200},
                   "[Glowmarkers]\r\nColorR=200\r\nColorR=200\r\n"},
        WriterCase{"ABareNameAlone", "[Glowmarkers]\r\n colorr \r\nColorG=1\r\n", {L"ColorR", 5},
                   "[Glowmarkers]\r\n colorr=5 \r\nColorG=1\r\n"},
        WriterCase{"ABareNameBelowTheKeyIsNotRead", "[Glowmarkers]\r\nColorR=10\r\nColorR\r\n", {L"ColorR", 5},
                   "[Glowmarkers]\r\nColorR=5\r\nColorR\r\n"}),
    [](const testing::TestParamInfo<WriterCase>& param) { return std::string(param.param.what); });

// An empty file is the default file, as the plug-in writes it (the build keeps the one it wrote),
// with the change.
TEST(SettingsWriter, AnEmptyFileIsTheDefaultFile) {
  std::wstring bin = OwnFolder();
  std::string expected = ReadWholeFile(bin.substr(0, bin.rfind(L'\\')) + L"\\default-settings\\Glowmarkers.ini");
  size_t at = expected.find("ColorG=92");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 9, "ColorG=0");
  EXPECT_EQ(Changed("", {{L"ColorG", 0}}), expected);
}

// Many changes at once are made in one reading of the file, and give the bytes that the same
// changes give one by one; of a key given twice, the last value is saved.
TEST(SettingsWriter, ManyChangesAtOnceAreTheChangesOneByOne) {
  const std::string files[] = {"[Glowmarkers]\r\nEnabled=1\r\nColorR=10 ; mine\r\n\r\n[Other]\r\nX=1\r\n",
                               "; nothing of ours\r\n[Other]\r\nColorG=3",
                               "[Glowmarkers]\nColorR\nColorR=1\nColorB=2 ; mine\n",
                               ""};
  const std::vector<SettingChange> changes = {{L"ColorB", 9}, {L"ColorR", 1}, {L"ShowRaceArrow", 0}, {L"ColorB", 40}, {L"ColorG", 200}};
  for (const std::string& file : files) {
    std::string oneByOne = file;
    for (const SettingChange& change : changes) oneByOne = Changed(oneByOne, {change});
    EXPECT_EQ(Changed(file, changes), oneByOne) << file;
    EXPECT_NE(oneByOne.find("ColorB=40"), std::string::npos) << oneByOne;
    EXPECT_EQ(oneByOne.find("ColorB=9"), std::string::npos) << oneByOne;
  }
}

// A file whose change would not be read alike, or not read at all, is not changed: why is said.
TEST(SettingsWriter, RefusesAFileNoChangeCanBeReadFrom) {
  struct Refused {
    const char* what;
    std::string bytes;
    const char* why;
  } refused[] = {
      // One reader takes the heading to its first ']', as [Glowmarkers]; another to its last.
      {"AHeadingWithAComment", "[Glowmarkers] ; see [notes]\r\nColorR=10\r\n",
       "line 1, \"[Glowmarkers] ; see [notes]\", is a heading that Windows and Wine read as two different sections"},
      {"AnotherHeadingWithBrackets", "[Other]\r\nX=1\r\n[glowmarkers]x]\r\nColorR=1\r\n", "line 3,"},
      {"Utf16WithoutItsMark", Utf16WithoutMark("[Glowmarkers]\r\nColorR=1\r\n"),
       "the file is saved as UTF-16 without the mark Notepad writes first, and Windows does not read such a file"},
      {"Utf16BigEndian", "\xFE\xFF" + Utf16WithoutMark("[Glowmarkers]\r\n").substr(1) + '\0', "UTF-16 BE"},
  };
  for (const Refused& r : refused) {
    std::string after;
    std::wstring why;
    EXPECT_FALSE(ChangeSettingBytes(r.bytes, {{L"ColorR", 1}}, &after, &why)) << r.what;
    EXPECT_NE(Utf8(why).find(r.why), std::string::npos) << r.what << ": " << Utf8(why);
    EXPECT_NE(why.find(L"nothing was changed"), std::wstring::npos) << r.what;
  }
  // A heading read alike by every reader is no reason to refuse.
  EXPECT_EQ(Changed("[Glowmarkers]\r\n[Other] ; [x]\r\n", {{L"ColorR", 1}}), "[Glowmarkers]\r\nColorR=1\r\n[Other] ; [x]\r\n");
}

TEST(SettingsWriter, RefusesWhatIsNoSettingOrOutOfRange) {
  struct Refused {
    const wchar_t* text;
    const wchar_t* why;
  } refused[] = {{L"ColorR=256", L"ColorR takes a whole number from 0 to 255"},
                 {L"ColorG=-1", L"ColorG takes a whole number from 0 to 255"},
                 {L"Enabled=2", L"Enabled takes 0 (off) or 1 (on)"},
                 {L"ColorB=ten", L"ColorB takes a whole number from 0 to 255"},
                 {L"ColorB=", L"ColorB takes"},
                 {L"Colour=1", L"is no setting"},
                 {L"ColorR", L"is no setting"}};
  for (const Refused& r : refused) {
    SettingChange change = {L"", -1};
    std::wstring why;
    EXPECT_FALSE(ParseSettingChange(r.text, &change, &why)) << Utf8(r.text);
    EXPECT_NE(why.find(r.why), std::wstring::npos) << Utf8(why);
  }
  SettingChange change;
  std::wstring why;
  ASSERT_TRUE(ParseSettingChange(L"colorr = 12", &change, &why));
  EXPECT_EQ(change.key, L"ColorR");
  EXPECT_EQ(change.value, 12);
}

// No file left over beside the settings file but the backup asked for.
std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring FreshFolder(const wchar_t* name) {
  std::wstring folder = TempFile(name);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(SettingsWriter, ReplacesTheFileWholeAndKeepsABackup) {
  std::wstring folder = FreshFolder(L"backup");
  std::wstring path = folder + L"\\Glowmarkers.ini";
  const std::string old = "[Glowmarkers]\r\nColorR=139\r\n";
  ASSERT_TRUE(WriteWholeFile(path, old));
  std::wstring why;
  ASSERT_TRUE(WriteSettingChanges(path, {{L"ColorR", 0}, {L"ColorG", 255}}, true, &why)) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path), "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\n");
  EXPECT_EQ(ReadWholeFile(path + L".bak"), old);
  // A later change without a backup leaves the first backup as it was; so does one that asks
  // for a backup (a later --set, a new window): the backup stays the player's own file, and the
  // change is saved.
  ASSERT_TRUE(WriteSettingChanges(path, {{L"ColorB", 1}}, false, &why)) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path + L".bak"), old);
  ASSERT_TRUE(WriteSettingChanges(path, {{L"ColorG", 255}}, true, &why)) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path + L".bak"), old);
  EXPECT_EQ(ReadWholeFile(path), "[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\nColorB=1\r\n");
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::wstring>{L"Glowmarkers.ini", L"Glowmarkers.ini.bak"}));
  PluginSettingsRecord read;
  ReadSettingsFile(path.c_str(), &read);
  EXPECT_EQ(read.ColorR, 0);
  EXPECT_EQ(read.ColorG, 255);
  EXPECT_EQ(read.ColorB, 1);
}

// A settings file with a player's long comments is still a settings file: a few kilobytes are
// changed like a few bytes.
TEST(SettingsWriter, ChangesAFileOfCommentsAFewKilobytesLong) {
  std::wstring folder = FreshFolder(L"commented");
  std::wstring path = folder + L"\\Glowmarkers.ini";
  std::string notes;
  while (notes.size() < 64 * 1024) notes += "; my notes on the colours I tried, and why I kept this one\r\n";
  const std::string old = notes + "[Glowmarkers]\r\nColorR=139\r\n";
  ASSERT_TRUE(WriteWholeFile(path, old));
  std::wstring why;
  ASSERT_TRUE(WriteSettingChanges(path, {{L"ColorR", 7}}, false, &why)) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path), notes + "[Glowmarkers]\r\nColorR=7\r\n");
}

TEST(SettingsWriter, MakesAMissingFileFromTheDefaults) {
  std::wstring folder = FreshFolder(L"missing");
  std::wstring path = folder + L"\\Glowmarkers.ini";
  std::wstring why;
  ASSERT_TRUE(WriteSettingChanges(path, {{L"OverrideRedColor", 0}}, true, &why)) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path), Changed("", {{L"OverrideRedColor", 0}}));
  EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"Glowmarkers.ini"});
}

// A file it may not change stays as it was, and the reason is said.
TEST(SettingsWriter, LeavesAFileItCannotChangeAsItWas) {
  std::wstring folder = FreshFolder(L"cannot");
  std::wstring path = folder + L"\\Glowmarkers.ini";
  const std::string old = "[Glowmarkers]\r\nColorR=139\r\n";
  ASSERT_TRUE(WriteWholeFile(path, old));
  std::wstring why;

  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WriteSettingChanges(path, {{L"ColorR", 1}}, true, &why));
  EXPECT_NE(why.find(L"read-only"), std::wstring::npos) << Utf8(why);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadWholeFile(path), old);

  // An editor that still has it open for writing.
  HANDLE editor = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  why.clear();
  EXPECT_FALSE(WriteSettingChanges(path, {{L"ColorR", 1}}, true, &why));
  CloseHandle(editor);
  EXPECT_NE(why.find(L"held open by another program: close that program; nothing was changed"), std::wstring::npos) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path), old);

  // One in UTF-16 without its mark, which the plug-in cannot read: saving into it would not help.
  const std::string wide = Utf16WithoutMark("[Glowmarkers]\r\nColorR=139\r\n");
  ASSERT_TRUE(WriteWholeFile(path, wide));
  why.clear();
  EXPECT_FALSE(WriteSettingChanges(path, {{L"ColorR", 1}}, true, &why));
  EXPECT_NE(why.find(L"UTF-16 without the mark"), std::wstring::npos) << Utf8(why);
  EXPECT_EQ(ReadWholeFile(path), wide);
  ASSERT_TRUE(WriteWholeFile(path, old));

  std::wstring inFolder = folder + L"\\Glowmarkers.ini.d";
  std::filesystem::create_directories(inFolder);
  why.clear();
  EXPECT_FALSE(WriteSettingChanges(inFolder, {{L"ColorR", 1}}, true, &why));
  EXPECT_NE(why.find(L"is a folder"), std::wstring::npos) << Utf8(why);
  std::filesystem::remove(inFolder);
  // Nothing half-written beside it, and no backup of a change that was not made.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"Glowmarkers.ini"});
}

// A change the plug-in would not read as written is not made: the writer reads the changed file
// back before it replaces the old one. The file and its backup stay byte for byte as they were,
// and nothing is left beside them.
TEST(SettingsWriter, RefusesAChangeThePluginWouldNotRead) {
  struct Misread {
    const char* what;
    std::string bytes;
    SettingChange change;
    const wchar_t* why;
  } misread[] = {
      // The profile reader takes a quoted value with words after it as 0, whatever it holds.
      {"AQuotedValueWithAComment", "[Glowmarkers]\r\nEnabled=\"1\" ; on\r\n", {L"Enabled", 1},
       L"Glowmarkers would read Enabled as 0, not 1, from its line as it is written (line 2, \"Enabled=\"1\" ; on\")"},
      // Windows reads the first section below a heading without its ']' as another one.
      {"AnUnclosedHeading", "[Glowmarkers\r\nColorR=10\r\n", {L"ColorR", 20}, L"line 1: \"[Glowmarkers\" is no heading"},
      // Windows reads a UTF-8 mark into the heading's name, and loses the section.
      {"AMarkBeforeTheHeading", "\xEF\xBB\xBF[Glowmarkers]\r\nColorR=10\r\n", {L"ColorR", 20}, L"UTF-8 with BOM"},
  };
  for (const Misread& m : misread) {
    std::wstring folder = FreshFolder(L"misread");
    std::wstring path = folder + L"\\Glowmarkers.ini";
    ASSERT_TRUE(WriteWholeFile(path, m.bytes));
    const std::string backup = "[Glowmarkers]\r\n; the player's own\r\n";
    ASSERT_TRUE(WriteWholeFile(path + L".bak", backup));
    std::wstring why;
    EXPECT_FALSE(WriteSettingChanges(path, {m.change}, true, &why)) << m.what;
    EXPECT_NE(why.find(m.why), std::wstring::npos) << m.what << ": " << Utf8(why);
    EXPECT_NE(why.find(L"nothing was changed"), std::wstring::npos) << m.what << ": " << Utf8(why);
    EXPECT_EQ(ReadWholeFile(path), m.bytes) << m.what;
    EXPECT_EQ(ReadWholeFile(path + L".bak"), backup) << m.what;
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::wstring>{L"Glowmarkers.ini", L"Glowmarkers.ini.bak"})) << m.what;
  }
  // A UTF-16 file without its mark that holds text in another script (few zero bytes) is such a
  // file all the same, by its heading: refused as the others are, not taken as 8-bit text.
  std::string cyrillic = Utf16WithoutMark("[Glowmarkers]\r\n; ");
  for (int i = 0; i < 40; ++i) cyrillic += std::string("\x1F\x04\x40\x04", 4);
  cyrillic += Utf16WithoutMark("\r\nColorR=1\r\n");
  std::string after;
  std::wstring why;
  EXPECT_FALSE(ChangeSettingBytes(cyrillic, {{L"ColorR", 2}}, &after, &why));
  EXPECT_NE(why.find(L"UTF-16 without the mark"), std::wstring::npos) << Utf8(why);
  // A misspelt name is told the setting it most likely means.
  SettingChange change;
  EXPECT_FALSE(ParseSettingChange(L"ColourR=5", &change, &why));
  EXPECT_NE(why.find(L"'ColourR=5' is no setting (did you mean ColorR?)"), std::wstring::npos) << Utf8(why);
}

}  // namespace

namespace {

// A misspelt name written as the one it means, on its own line only; refused where that line
// holds no setting, or where the name meant stands in the section already (the first of the two
// would count, whichever).
TEST(SettingsWriter, RenamesTheNameOnOneLine) {
  struct Case {
    const char* what;
    std::string before;
    int line;
    std::string after;  // "" when refused
  } cases[] = {
      {"blanks and a comment kept", "[Glowmarkers]\r\n  Enabeld = 0 ; off\r\nColorR=12\r\n", 2,
       "[Glowmarkers]\r\n  Enabled = 0 ; off\r\nColorR=12\r\n"},
      {"UTF-8 with its mark, on the first line of keys", "\xEF\xBB\xBF[Glowmarkers]\nenabeld=1\n", 2, "\xEF\xBB\xBF[Glowmarkers]\nEnabled=1\n"},
      {"UTF-16 with its mark", Utf16WithMark("[Glowmarkers]\r\nEnabeld=1\r\n"), 2, Utf16WithMark("[Glowmarkers]\r\nEnabled=1\r\n")},
      {"the name meant stands already", "[Glowmarkers]\r\nEnabeld=1\r\nEnabled=0\r\n", 2, ""},
      {"a comment line", "[Glowmarkers]\r\n; Enabeld=1\r\n", 2, ""},
      {"past the end", "[Glowmarkers]\r\nEnabeld=1\r\n", 7, ""},
  };
  for (const Case& c : cases) {
    std::string changed;
    std::wstring why;
    bool renamed = RenameSettingKeyBytes(c.before, c.line, L"Enabled", &changed, &why);
    EXPECT_EQ(renamed, !c.after.empty()) << c.what;
    if (renamed) {
      EXPECT_EQ(changed, c.after) << c.what;
    } else {
      EXPECT_FALSE(why.empty()) << c.what;
    }
  }
}

}  // namespace
