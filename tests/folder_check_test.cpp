// GlowmarkersPreview.exe --check, run as a player runs it on game folders this test makes: small
// executables with each build signature and without, loaders' files, copies and settings files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"
#include "check/folder_facts.h"
#include "check/running_game.h"
#include "settings_writer/settings_writer.h"
#include "instruments/child_process.h"
#include "tests/fresh_game.h"
#include "tests/game_folders.h"
#include "tests/hostile_settings.h"
#include "tests/observe_settings.h"
#include "tests/test_files.h"

namespace {

// The executables and game folders a test makes: tests/game_folders.h.

using ::Bytes;

// A literal's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the terminator the literal ends with, so one is taken off. Zero bytes inside are
  // kept, where a conversion from const char* would stop at the first: "\0ddraw.dll\0\0\0" gives
  // 13 bytes.
  return std::string(text, N - 1);
}

// UTF-16 text without a byte-order mark, in either byte order.
std::string Utf16WithoutMark(const std::string& text, bool bigEndian = false) {
  // Right for ASCII text only, since each character simply gets a zero byte as its other half.
  std::string out;
  // The letter C becomes 43 00 in little-endian order and 00 43 in big-endian order. The zero is
  // added as a one-character string or a char, because a literal "\0" would add nothing.
  for (char c : text) out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  return out;
}

// One folder and what the report must say about it. The test starts from MakeGoodGame, so a case
// lists only its differences; with empty lists it checks the good folder itself.
struct CheckCase {
  // Serves three times: as the gtest name, which allows only letters, digits and underscores and
  // has to be unique, as the name of the case's folder, and as what is printed when the case
  // fails.
  const char* name;
  // What the case changes in a good game folder; paths relative to it.
  std::vector<std::pair<const wchar_t*, std::string>> write;
  // Taken away before the files of write are put in. A path that is not there is passed over
  // without a failure, so a misspelt one goes unnoticed.
  std::vector<const wchar_t*> remove;
  const wchar_t* folderNamedIni;  // a folder made at this path, when not null
  // 1 as soon as the report has one PROBLEM line, however many there are. Lines marked note leave
  // it at 0.
  unsigned long exitCode;
  std::vector<const char*> says;     // each must stand in the report
  std::vector<const char*> saysNot = {};  // none may
};

// gtest finds this by the argument's type and prints the case's name with a failure. Without it
// the struct would be shown as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// An empty fixture; it only ties the TEST_P below to its list of cases. The folder is made in the
// test body, because it depends on the case.
class FolderCheck : public testing::TestWithParam<CheckCase> {};

// The values the report says Glowmarkers takes from scripts\Glowmarkers.ini, against what the
// plug-in did with the same file, loaded from scripts\ into this stand-in game.
void ExpectThePluginTakesWhatTheReportSays(const std::string& report, const std::wstring& scripts,
                                           const std::string& file = "scripts\\Glowmarkers.ini") {
  // The trailing "takes " makes this find the line with the values, and not a PROBLEM line about
  // the same file that stands earlier in the report.
  const std::string takes = file + ": Glowmarkers takes ";
  size_t at = report.find(takes);
  ASSERT_NE(at, std::string::npos) << report;
  int enabled = 0, arrow = 0, override = 0, r = 0, g = 0, b = 0;
  // All six numbers have to be read, so a change in the wording of this line fails here and does
  // not pass as zeros. The text of the report and this format have to be changed together.
  ASSERT_EQ(sscanf(report.c_str() + at + takes.size(), "Enabled=%d, ShowRaceArrow=%d, OverrideRedColor=%d, colour %d, %d, %d",
                   &enabled, &arrow, &override, &r, &g, &b),
            6)
      << report;
  ObservedSettings seen = ObserveSettingsWide(scripts);
  ASSERT_TRUE(seen.loaded);
  EXPECT_EQ(seen.patched, enabled != 0) << report;
  // A plug-in that is switched off patches nothing, so there is no arrow or colour to compare with
  // the report.
  if (!seen.patched) return;
  EXPECT_EQ(seen.arrow, arrow != 0) << report;
  // The colour is packed as 0xRRGGBB: 139, 92, 246 becomes 0x8B5CF6. When OverrideRedColor is 0
  // the marker has to stay plain red, 0xFF0000, whatever the three colour values say.
  EXPECT_EQ(seen.bodyRgb, override != 0 ? static_cast<uint32_t>(r << 16 | g << 8 | b) : 0xFF0000u) << report;
}

// Decides whether a case is also compared with the real plug-in. The comparison is exact, so a
// case has to spell the path just like this; any other spelling skips that half of the test.
bool WritesTheSettingsFileRead(const CheckCase& c) {
  for (const auto& file : c.write)
    if (wcscmp(file.first, L"scripts\\Glowmarkers.ini") == 0) return true;
  return false;
}

// Lays out the folder, runs the check on it and compares report, exit code and the folder's state.
// Where the case writes the settings file, the plug-in then reads that same file, so report and
// plug-in cannot drift apart.
TEST_P(FolderCheck, ReportsWhatKeepsGlowmarkersFromDrawing) {
  const CheckCase& c = GetParam();
  // The plug-in reads the same file in a stand-in game of the test's own.
  bool observe = WritesTheSettingsFileRead(c);
  if (observe) FRESH_GAME();
  std::wstring game = FreshFolder(Widen(c.name));
  MakeGoodGame(game);
  // Removing comes before writing, and the folder comes last. ExecutableNamedFolder needs this
  // order: gta_sa.exe has to be gone as a file before a folder of that name can be made.
  for (const wchar_t* path : c.remove) std::filesystem::remove(game + L"\\" + path);
  for (const auto& file : c.write) Write(game + L"\\" + file.first, file.second);
  if (c.folderNamedIni != nullptr) std::filesystem::create_directories(game + L"\\" + c.folderNamedIni);
  // Taken once the layout is complete and compared before the plug-in is loaded. Any difference is
  // then the check's doing.
  auto before = Snapshot(game);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  for (const char* text : c.says) EXPECT_NE(run.output.find(text), std::string::npos) << "wanted: " << text << "\n" << run.output;
  for (const char* text : c.saysNot) EXPECT_EQ(run.output.find(text), std::string::npos) << "unwanted: " << text << "\n" << run.output;
  EXPECT_EQ(Snapshot(game), before) << "the check changed the folder";
  // A report that ends well must not hold a single PROBLEM line, even one that the case does not
  // mention. For exit code 1 the case itself lists the texts it expects.
  if (c.exitCode == 0) {
    EXPECT_EQ(run.output.find("PROBLEM"), std::string::npos) << run.output;
  }
  // Runs last, because it loads the plug-in from the folder whose unchanged state has just been
  // compared.
  if (observe) ExpectThePluginTakesWhatTheReportSays(run.output, game + L"\\scripts");
}

// The values the plug-in uses when a setting is not given: a report that says 139, 92, 246 for a
// file with other numbers shows that those numbers were not read. Cases with only some colours set
// keep the rest from here.
const std::string Defaults = "[Glowmarkers]\r\nEnabled=1\r\nShowRaceArrow=1\r\nOverrideRedColor=1\r\nColorR=139\r\nColorG=92\r\nColorB=246\r\n";

// The bytes of a Windows program with one word of its optional header changed (at its offset
// there: 36 FileAlignment, 56 SizeOfImage).
std::string WithHeaderWord(std::string bytes, size_t offset, uint32_t value) {
  uint32_t pe = 0;
  if (bytes.size() >= 0x40) memcpy(&pe, &bytes[0x3C], 4);
  // Of a file not built yet (the tests' list is made before), no change.
  size_t at = pe + 4 + sizeof(IMAGE_FILE_HEADER) + offset;
  if (pe != 0 && at + 4 <= bytes.size()) memcpy(&bytes[at], &value, 4);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheck,
    testing::Values(
        CheckCase{"GoodGameWithoutSettingsFile", {}, {}, nullptr, 0,
                  {"ok       gta_sa.exe: GTA San Andreas 1.0 US", "ok       vorbisFile.dll: an .asi loader",
                   "ok       scripts\\Glowmarkers.asi: the one copy: Glowmarkers " GLOWMARKERS_VERSION "\r",
                   "scripts\\Glowmarkers.ini: not there yet", "Everything looks right"}},
        CheckCase{"OriginalExecutableDinput8AndCleanSettings",
                  {{L"gta_sa.exe", UsOriginalExecutable()}, {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", WideLoader()},
                   {L"scripts\\Glowmarkers.ini", Defaults}},
                  {L"vorbisHooked.dll"}, nullptr, 0,
                  {"1.0 US", "note     vorbisFile.dll: the game's own file", "ok       dinput8.dll: an .asi loader",
                   "ok       scripts\\Glowmarkers.ini: Glowmarkers takes Enabled=1, ShowRaceArrow=1, OverrideRedColor=1, colour 139, 92, 246",
                   "Everything looks right"}},
        // Loaders are known by what they hold, under any of their names.
        CheckCase{"LoaderInPlaceOfVorbisFileAlone", {}, {L"vorbisHooked.dll"}, nullptr, 0,
                  {"ok       vorbisFile.dll: an .asi loader", "Everything looks right"}},
        CheckCase{"VorbisHookedWithoutVorbisFile", {}, {L"vorbisFile.dll"}, nullptr, 1,
                  {"PROBLEM  vorbisFile.dll: missing, and the game does not start without it", "install the .asi loader again"}},
        CheckCase{"GraphicsModNamedD3d9", {{L"vorbisFile.dll", OtherDll()}, {L"d3d9.dll", OtherDll()}}, {L"vorbisHooked.dll"},
                  nullptr, 1, {"note     d3d9.dll: not an .asi loader", "PROBLEM  .asi loader: none found"}},
        CheckCase{"LoaderNamedXinput", {{L"vorbisFile.dll", OtherDll()}, {L"xinput1_3.dll", WideLoader()}}, {L"vorbisHooked.dll"},
                  nullptr, 0, {"ok       xinput1_3.dll: an .asi loader", "Everything looks right"}},
        // Copies are known by their version resource, under any name.
        CheckCase{"EmptyCopy", {{L"scripts\\Glowmarkers.asi", ""}}, {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.asi: is not the Glowmarkers plug-in: 0 bytes"}, {"Everything looks right"}},
        CheckCase{"WebPageSavedAsTheCopy", {{L"scripts\\Glowmarkers.asi", "<html><body>404 Not Found</body></html>"}}, {},
                  nullptr, 1, {"is not the Glowmarkers plug-in: no Windows DLL at all"}},
        CheckCase{"HalfDownloadedCopy", {{L"scripts\\Glowmarkers.asi", Plugin().substr(0, 100)}}, {}, nullptr, 1,
                  {"is not the Glowmarkers plug-in: cut short"}},
        CheckCase{"AnotherDllNamedLikeTheCopy", {{L"scripts\\Glowmarkers.asi", OtherDll()}}, {}, nullptr, 1,
                  {"is not the Glowmarkers plug-in: a DLL, but not Glowmarkers"}},
        // Whole, but laid out as Windows' loader does not map: error 193, whatever its version says.
        CheckCase{"CopyLaidOutAsWindowsDoesNotLoad", {{L"scripts\\Glowmarkers.asi", WithHeaderWord(Plugin(), 36, 0x300)}}, {}, nullptr, 1,
                  {"is not the Glowmarkers plug-in: a damaged DLL: its headers lay it out as Windows does not load"},
                  {"the one copy"}},
        CheckCase{"ExecutableSmallerThanItsHeaders", {{L"gta_sa.exe", WithHeaderWord(UsExecutable(), 56, 0x200)}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: damaged: its headers give it a size smaller than the headers, and Windows does not start it",
                   "Once the game starts again, run the check while it runs"},
                  {"1.0 US, the build"}},
        CheckCase{"SecondDownloadBesideTheFirst",
                  {{L"scripts\\Glowmarkers (1).asi", Plugin()}, {L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColourR=1\r\n"}}, {},
                  nullptr, 1,
                  {"PROBLEM  Glowmarkers.asi: 2 copies: ", "scripts\\Glowmarkers (1).asi (Glowmarkers " GLOWMARKERS_VERSION ")",
                   "Next: mend the 2 problems above"}},
        CheckCase{"RenamedCopyIsTheOneCopy", {{L"scripts\\markers.asi", Plugin()}}, {L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"ok       scripts\\markers.asi: the one copy"}},
        // A LoadExtraPlugins of one's own replaces the default modloader\modloader.asi (dllmain.cpp,
        // LoadPlugins): modloader in its folder is not loaded, and that line is why.
        CheckCase{"ExtraPluginsOfOnesOwnWithModloaderInItsFolder",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Markers\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=mods\\carmod.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  modloader\\Markers\\Glowmarkers.asi: nothing loads it: modloader stands in its folder, but "
                   "LoadExtraPlugins=mods\\carmod.asi in global.ini, line 2 names files of its own",
                   "what to do: add |modloader\\modloader.asi to the end of the line LoadExtraPlugins in global.ini, line 2"},
                  {"modloader is not installed"}},
        CheckCase{"CopyUnderModloaderWithoutModloader", {{L"modloader\\Markers\\Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  modloader\\Markers\\Glowmarkers.asi: nothing loads it: modloader is not installed"}},
        // Modloader trees are walked eight folders deep, no deeper.
        CheckCase{"CopyEightFoldersBelowModloader",
                  {{L"modloader\\1\\2\\3\\4\\5\\6\\7\\8\\Glowmarkers.asi", Plugin()}, {L"modloader.asi", OtherDll()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"ok       modloader\\1\\2\\3\\4\\5\\6\\7\\8\\Glowmarkers.asi: the one copy"}},
        CheckCase{"CopyNineFoldersBelowModloader",
                  {{L"modloader\\1\\2\\3\\4\\5\\6\\7\\8\\9\\Glowmarkers.asi", Plugin()}, {L"modloader.asi", OtherDll()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1, {"PROBLEM  Glowmarkers.asi: no copy"}},
        CheckCase{"SteamBuild", {{L"gta-sa.exe", UsExecutable()}}, {L"gta_sa.exe"}, nullptr, 1,
                  {"PROBLEM  gta-sa.exe: this is the Steam build"}, {"missing"}},
        CheckCase{"ExecutableNamedFolder", {}, {L"gta_sa.exe"}, L"gta_sa.exe", 1,
                  {"PROBLEM  gta_sa.exe: is a folder, not the game's program"}, {"missing"}},
        CheckCase{"SixtyBytesStartingWithMz", {{L"gta_sa.exe", "MZ" + std::string(58, '\0')}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: damaged: it is cut short"}, {"no MZ header"}},
        CheckCase{"SixtyFourBitExecutable", {{L"gta_sa.exe", Executable({{0x1000, 0x400, CodeStarting(Bytes(GameCodeStartCommon))}}, IMAGE_FILE_MACHINE_AMD64)}},
                  {}, nullptr, 1, {"PROBLEM  gta_sa.exe: not the 32-bit game"}, {"reinstall"}},
        CheckCase{"JumpStartedExecutableInTheGameFolder",
                  {{L"gta_sa.exe", Executable({{0x1000, 0x600, CodeStarting(Bytes(GameCodeStartJump))}})},
                   {L"Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"1.0 US", "ok       Glowmarkers.asi: the one copy"}},
        CheckCase{"AnotherBuild", {{L"gta_sa.exe", OtherBuildExecutable()}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: no 1.0 US signature", "unpacks its code only when it runs"}},
        CheckCase{"NoExecutable", {}, {L"gta_sa.exe"}, nullptr, 1, {"PROBLEM  gta_sa.exe: missing"}},
        CheckCase{"TruncatedExecutable", {{L"gta_sa.exe", UsExecutable().substr(0, 0x500)}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: damaged: it is cut short"}},
        CheckCase{"NotAProgram", {{L"gta_sa.exe", "just text"}}, {}, nullptr, 1, {"PROBLEM  gta_sa.exe: damaged"}},
        CheckCase{"NoLoader", {{L"vorbisFile.dll", OtherDll()}}, {L"vorbisHooked.dll"}, nullptr, 1, {"PROBLEM  .asi loader: none found"}},
        CheckCase{"NoCopy", {}, {L"scripts\\Glowmarkers.asi"}, nullptr, 1, {"PROBLEM  Glowmarkers.asi: no copy"}},
        // What the game loads: the DLLs its import table names.
        CheckCase{"LoaderUnderNamesTheGameNeverLoads",
                  {{L"gta_sa.exe", UsExecutableWithImports()}, {L"vorbisFile.dll", OtherDll()}, {L"d3d8.dll", Loader()},
                   {L"xinput1_3.dll", Loader()}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  d3d8.dll: an .asi loader under a name that gta_sa.exe does not load, so it loads nothing (the game loads vorbisFile.dll, dinput8.dll, d3d9.dll, dsound.dll, winmm.dll)",
                   "PROBLEM  xinput1_3.dll: an .asi loader under a name that gta_sa.exe does not load", "rename it to dinput8.dll"},
                  {"ok       d3d8.dll", "none found"}},
        CheckCase{"LoaderUnderANameTheGameLoads",
                  {{L"gta_sa.exe", UsExecutableWithImports()}, {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", Loader()}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       dinput8.dll: an .asi loader", "Everything looks right"}},
        // ... and the names it holds whole, to load by name at run time; a name inside a path or
        // a sentence is no such load.
        CheckCase{"LoaderUnderANameTheGameLoadsAtRunTime",
                  {{L"gta_sa.exe", UsExecutableWithImports(Bytes("\0ddraw.dll\0\0\0"))},
                   {L"vorbisFile.dll", OtherDll()},
                   {L"ddraw.dll", Loader()}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       ddraw.dll: an .asi loader", "Everything looks right"}},
        CheckCase{"LoaderUnderAWideNameTheGameLoadsAtRunTime",
                  {{L"gta_sa.exe", UsExecutableWithImports(Bytes("\0\0x\0l\0i\0v\0e\0.\0D\0L\0L\0\0\0"))},
                   {L"vorbisFile.dll", OtherDll()},
                   {L"xlive.dll", Loader()}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       xlive.dll: an .asi loader"}},
        CheckCase{"LoaderNamedOnlyInAPathOrASentence",
                  {{L"gta_sa.exe", UsExecutableWithImports(Bytes("\0%s\\ddraw.dll\0missing d3d8.dll\0"))},
                   {L"vorbisFile.dll", OtherDll()},
                   {L"ddraw.dll", Loader()},
                   {L"d3d8.dll", Loader()}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  ddraw.dll: an .asi loader under a name that gta_sa.exe does not load",
                   "PROBLEM  d3d8.dll: an .asi loader under a name that gta_sa.exe does not load"}},
        // DLLs that cannot load: under a name the game imports, the game does not start.
        CheckCase{"SixtyFourBitLoader",
                  {{L"gta_sa.exe", UsExecutableWithImports()}, {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", SixtyFourBitLoader()}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  dinput8.dll: a 64-bit DLL, which the 32-bit game cannot load. The game loads dinput8.dll as it starts, and with this file it does not start",
                   "get the 32-bit (Win32, x86) download of the loader"},
                  {"none found"}},
        CheckCase{"EmptyDinput8", {{L"gta_sa.exe", UsExecutableWithImports()}, {L"dinput8.dll", ""}}, {}, nullptr, 1,
                  {"PROBLEM  dinput8.dll: 0 bytes, no DLL at all. The game loads dinput8.dll as it starts, and with this file it does not start"}},
        CheckCase{"VorbisFileCutShort", {{L"gta_sa.exe", UsExecutableWithImports()}, {L"vorbisFile.dll", Loader().substr(0, 40000)}},
                  {}, nullptr, 1,
                  {"PROBLEM  vorbisFile.dll: cut short (40000 bytes): a download that did not finish. The game loads vorbisFile.dll as it starts, and with this file it does not start",
                   "restore vorbisFile.dll from the game's files, or install the .asi loader again"}},
        CheckCase{"BrokenDllUnderANameTheGameNeverLoads",
                  {{L"gta_sa.exe", UsExecutableWithImports()}, {L"d3d8.dll", ""}}, {}, nullptr, 1,
                  {"PROBLEM  d3d8.dll: 0 bytes, no DLL at all, so it loads nothing"}, {"does not start"}},
        // The classic loader loads the game's own file by name; the newer one needs none.
        // An executable that loads none of the loaders' names: no renaming helps.
        CheckCase{"ExecutableThatLoadsNoLoaderName",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"KERNEL32.dll", "USER32.dll"})}, {L"dinput8.dll", UltimateLoader()}}, {},
                  nullptr, 1,
                  {"PROBLEM  dinput8.dll: an .asi loader, but this gta_sa.exe loads none of the names loaders take",
                   "use the game's own gta_sa.exe (1.0 US)"},
                  {"rename it to"}},
        // A header that names no processor is no program Windows starts.
        CheckCase{"ExecutableForNoProcessor",
                  {{L"gta_sa.exe", Executable({{0x1000, 0x400, CodeStarting(Bytes(GameCodeStartCommon))}}, 0)}}, {}, nullptr, 1,
                  {"PROBLEM  gta_sa.exe: not the game: its header names no processor"}, {"GTA San Andreas 1.0 US, the build"}},
        CheckCase{"ClassicLoaderWithoutVorbisHooked", {{L"vorbisFile.dll", ClassicLoader()}}, {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  vorbisFile.dll: the classic .asi loader", "vorbisHooked.dll is missing, so it loads no plug-in"},
                  {"ok       vorbisFile.dll"}},
        CheckCase{"ClassicLoaderWithVorbisHooked", {{L"vorbisFile.dll", ClassicLoader()}}, {}, nullptr, 0,
                  {"ok       vorbisFile.dll: an .asi loader", "Everything looks right"}},
        CheckCase{"NewerLoaderInPlaceOfVorbisFileAlone", {{L"vorbisFile.dll", UltimateLoader()}}, {L"vorbisHooked.dll"}, nullptr, 0,
                  {"ok       vorbisFile.dll: an .asi loader", "Everything looks right"}},
        // Before IsUltimateASILoader, the newer loader named vorbisHooked.dll too, but needs no such file.
        CheckCase{"OlderNewerLoaderInPlaceOfVorbisFileAlone", {{L"vorbisFile.dll", OlderUltimateLoader()}}, {L"vorbisHooked.dll"},
                  nullptr, 0, {"ok       vorbisFile.dll: an .asi loader", "Everything looks right"}, {"classic"}},
        // The newer loader's own settings.
        CheckCase{"NewerLoaderLoadsNoPlugin",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"scripts\\global.ini", "[GlobalSets]\r\nLoadPlugins=0\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  dinput8.dll: an .asi loader that loads no plug-in: LoadPlugins=0 in scripts\\global.ini",
                   "set LoadPlugins=1 in scripts\\global.ini"}},
        CheckCase{"NewerLoaderSettingsLaterFileWins",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"dinput8.ini", "[GlobalSets]\r\nLoadPlugins=0\r\n"},
                   {L"plugins\\global.ini", "[GlobalSets]\r\nLoadPlugins=1\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       dinput8.dll: an .asi loader", "Everything looks right"}},
        // -12345 is a value like any other: the later file's LoadPlugins=-12345 (not 0) loads.
        CheckCase{"NewerLoaderSettingOfAnyNumberIsGiven",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"dinput8.ini", "[GlobalSets]\r\nLoadPlugins=0\r\n"},
                   {L"global.ini", "[GlobalSets]\r\nLoadPlugins=-12345\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       dinput8.dll: an .asi loader", "Everything looks right"}},
        // Its own <name>.ini is read first: global.ini, read after it, has the last word.
        CheckCase{"NewerLoaderGlobalIniOverItsOwnIni",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"dinput8.ini", "[GlobalSets]\r\nLoadPlugins=1\r\n"},
                   {L"global.ini", "[GlobalSets]\r\nLoadPlugins=0\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  dinput8.dll: an .asi loader that loads no plug-in: LoadPlugins=0 in global.ini"}},
        CheckCase{"NewerLoaderFromScriptsOnly",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"global.ini", "[GlobalSets]\r\nLoadFromScriptsOnly=1\r\n"},
                   {L"Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"note     dinput8.dll: loads plug-ins from scripts\\ and plugins\\ only, not from the game folder (LoadFromScriptsOnly=1 in global.ini, line 2)",
                   "PROBLEM  Glowmarkers.asi: is not loaded: LoadFromScriptsOnly=1 in global.ini, line 2 keeps dinput8.dll out of the game folder",
                   "move it into scripts\\"}},
        // Each loader reads its own <name>.ini: one stopped there stops only itself.
        CheckCase{"OneOfTwoLoadersStoppedByItsOwnIni",
                  {{L"dinput8.dll", UltimateLoader()}, {L"dinput8.ini", "; mine\r\n[GlobalSets]\r\nLoadPlugins=0\r\n"}}, {}, nullptr, 0,
                  {"note     dinput8.dll: an .asi loader that loads no plug-in (LoadPlugins=0 in dinput8.ini, line 3); vorbisFile.dll loads them",
                   "ok       scripts\\Glowmarkers.asi: the one copy", "Everything looks right"}},
        // A browser's name for a second download.
        CheckCase{"LoaderSavedTwiceByABrowser", {{L"vorbisFile.dll", OtherDll()}, {L"dinput8 (1).dll", UltimateLoader()}}, {L"vorbisHooked.dll"},
                  nullptr, 1,
                  {"PROBLEM  dinput8 (1).dll: an .asi loader saved under the name a browser gives a second download: the game loads "
                   "dinput8.dll, never \"dinput8 (1).dll\"",
                   "what to do: rename it to dinput8.dll"},
                  {"none found"}},
        CheckCase{"LoaderSavedTwiceBesideTheFirst", {{L"dinput8.dll", UltimateLoader()}, {L"dinput8 (1).dll", UltimateLoader()}}, {}, nullptr, 0,
                  {"note     dinput8 (1).dll: a second download of the .asi loader dinput8.dll", "Everything looks right"}},
        CheckCase{"LoaderInScripts", {{L"vorbisFile.dll", OtherDll()}, {L"scripts\\dinput8.dll", Loader()}}, {L"vorbisHooked.dll"},
                  nullptr, 1,
                  {"PROBLEM  scripts\\dinput8.dll: an .asi loader in a folder of plug-ins: the game loads it only from the game folder",
                   "move scripts\\dinput8.dll into the game folder"},
                  {"none found"}},
        // The classic loader's own settings: scripts\\global.ini, and the folder named for the game.
        CheckCase{"ClassicLoaderLoadsNoPlugin",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"scripts\\global.ini", "[globalsets]\r\nloadplugins=0\r\n"}}, {}, nullptr, 1,
                  {"PROBLEM  vorbisFile.dll: an .asi loader that loads no plug-in: loadplugins=0 in scripts\\global.ini",
                   "set loadplugins=1 in scripts\\global.ini"}},
        CheckCase{"ClassicLoaderOnlyItsOwnFolder",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"scripts\\gta_sa\\settings.ini", "[exclusivesets]\r\nloadplugins=0\r\n"}},
                  {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.asi: is not loaded: loadplugins=0 in scripts\\gta_sa\\settings.ini, line 2 keeps "
                   "vorbisFile.dll out of scripts\\",
                   "vorbisFile.dll looks in scripts\\gta_sa\\ only", "what to do: move it into scripts\\gta_sa\\"},
                  {"the game folder, scripts\\ and scripts\\gta_sa\\"}},
        CheckCase{"ClassicLoaderExcludesTheCopy",
                  {{L"vorbisFile.dll", ClassicLoader()},
                   {L"scripts\\gta_sa\\settings.ini", "[excludes]\r\nGlowmarkers.asi\r\nother.asi\r\n"}},
                  {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.asi: is not loaded: scripts\\gta_sa\\settings.ini, line 2, names it under [excludes]",
                   "delete the line Glowmarkers.asi below [excludes] in scripts\\gta_sa\\settings.ini"}},
        // It passes an excluded name over at its first match only, and loads a copy further on.
        CheckCase{"ClassicLoaderExcludesANameOnce",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"Glowmarkers.asi", Plugin()},
                   {L"scripts\\gta_sa\\settings.ini", "[excludes]\r\nGLOWMARKERS.ASI\r\n"}},
                  {}, nullptr, 0,
                  // [excludes] passes the game folder's copy over, and scripts\'s is loaded by its bare name, which
                  // Windows finds in the game folder first (vorbisFile.cpp, FindFiles).
                  {"note     scripts\\Glowmarkers.asi: not loaded itself: the classic .asi loader loads plug-ins by their bare "
                   "name, and Windows looks in the game folder first, where it finds Glowmarkers.asi, so that one loads in its place",
                   "ok       Glowmarkers.asi: the one copy"},
                  {"2 copies", "under [excludes]"}},
        // An accented name in [excludes] is the file's name, in the code page the loader reads it in.
        CheckCase{"ClassicLoaderExcludesAnAccentedName",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"scripts\\Gl\u00f6wmarkers.asi", Plugin()},
                   {L"scripts\\gta_sa\\settings.ini", "[excludes]\r\nGl\xF6wmarkers.asi\r\n"}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\Gl\xC3\xB6wmarkers.asi: is not loaded", "names it under [excludes]"}, {"the one copy"}},
        // It loads each file by its bare name: of two copies of one name only the first loads.
        CheckCase{"ClassicLoaderLoadsOneCopyOfAName", {{L"vorbisFile.dll", ClassicLoader()}, {L"Glowmarkers.asi", Plugin()}}, {}, nullptr, 0,
                  {"note     scripts\\Glowmarkers.asi: not a second copy: the classic .asi loader loads plug-ins by their name, and "
                   "Windows hands back the Glowmarkers.asi it loaded first under that name",
                   "ok       Glowmarkers.asi: the one copy", "Everything looks right"},
                  {"2 copies"}},
        // Its first load is the game's own file: when that cannot load, nothing does.
        CheckCase{"ClassicLoaderWithAnEmptyVorbisHooked", {{L"vorbisFile.dll", ClassicLoader()}, {L"vorbisHooked.dll", ""}}, {}, nullptr, 1,
                  {"PROBLEM  vorbisHooked.dll: 0 bytes, no DLL at all. The classic .asi loader in vorbisFile.dll loads this file",
                   "the loader loads no plug-in and the game's audio calls go nowhere"},
                  {"Everything looks right"}},
        CheckCase{"ClassicLoaderWith64BitVorbisHooked", {{L"vorbisFile.dll", ClassicLoader()}, {L"vorbisHooked.dll", SixtyFourBitLoader()}},
                  {}, nullptr, 1, {"PROBLEM  vorbisHooked.dll: a 64-bit DLL"}},
        CheckCase{"ClassicLoaderWithAWebPageAsVorbisHooked",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"vorbisHooked.dll", "<!DOCTYPE html><html><body>Not Found</body></html>"}}, {},
                  nullptr, 1, {"PROBLEM  vorbisHooked.dll: no Windows DLL at all"}},
        // Where no copy stands, the report names the folders the loaders found here search, no others.
        CheckCase{"NoCopyUnderTheClassicLoader", {{L"vorbisFile.dll", ClassicLoader()}}, {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  Glowmarkers.asi: no copy where .asi loaders look (vorbisFile.dll looks in the game folder, scripts\\ and "
                   "scripts\\gta_sa\\)"},
                  {"plugins"}},
        // Where each loader looks.
        CheckCase{"PluginsFolderUnderTheClassicLoader", {{L"vorbisFile.dll", ClassicLoader()}, {L"plugins\\Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  plugins\\Glowmarkers.asi: no .asi loader here looks in plugins\\ (vorbisFile.dll looks in the game folder, scripts\\ and scripts\\gta_sa\\)"},
                  {"the one copy"}},
        CheckCase{"ScriptsGtaSaUnderTheClassicLoader",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"scripts\\gta_sa\\Glowmarkers.asi", Plugin()}}, {L"scripts\\Glowmarkers.asi"},
                  nullptr, 0, {"ok       scripts\\gta_sa\\Glowmarkers.asi: the one copy"}},
        // The folders right below scripts\ and plugins\: from 7.9.0 on; a loader that tells no
        // version is said as both.
        CheckCase{"FolderBelowScriptsUnderTheNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"scripts\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"ok       dinput8.dll: an .asi loader (it looks for *.asi files), Ultimate ASI Loader 9.7.2",
                   "ok       scripts\\Glowmarkers\\Glowmarkers.asi: the one copy"}},
        CheckCase{"FolderBelowScriptsUnderTheNewerLoader78",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader78()}, {L"scripts\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers\\Glowmarkers.asi: no .asi loader here looks in scripts\\Glowmarkers\\ (dinput8.dll looks "
                   "in the game folder, scripts\\ and plugins\\)",
                   "move it into scripts\\"}},
        CheckCase{"FolderBelowScriptsUnderANewerLoaderOfNoVersion",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"scripts\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers\\Glowmarkers.asi: dinput8.dll loads it only from Ultimate ASI Loader 7.9.0 on",
                   "tells no version, and an older one does not load it", "move it into scripts\\ (every version loads it there)"}},
        CheckCase{"FolderBelowScriptsUnderTheNewerLoaderNotRecursive",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"scripts\\Glowmarkers\\Glowmarkers.asi", Plugin()},
                   {L"scripts\\global.ini", "[GlobalSets]\r\nLoadRecursively=0\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers\\Glowmarkers.asi: is not loaded: LoadRecursively=0 in scripts\\global.ini, line 2 keeps "
                   "dinput8.dll out of scripts\\Glowmarkers\\"}},
        // Its update folder, by default update\, by OverloadFromFolder another; not when plug-ins
        // load inside its DllMain. A game folder's copy with a twin there is that twin.
        CheckCase{"UpdateFolderUnderTheNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"update\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"ok       update\\Glowmarkers.asi: the one copy", "Everything looks right"}},
        CheckCase{"UpdateFolderNamedBySetting",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"mods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[FileLoader]\r\nOverloadFromFolder=mods\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       mods\\Glowmarkers.asi: the one copy"}},
        CheckCase{"UpdateFolderWhenPluginsLoadInDllMain",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"update\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nDontLoadFromDllMain=0\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  update\\Glowmarkers.asi: is not loaded: DontLoadFromDllMain=0 in global.ini, line 2 keeps dinput8.dll out of update"}},
        // Loading inside its start, the newer loader never sets up its update folder (dllmain.cpp, DllMain): beside a
        // copy that loads, a copy there is no problem.
        CheckCase{"UpdateFolderCopyBesideOneThatLoadsWhenPluginsLoadInDllMain",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"update\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nDontLoadFromDllMain=0\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 0,
                  {"note     update\\Glowmarkers.asi: not loaded: DontLoadFromDllMain=0 in global.ini, line 2", "the other copy loads",
                   "ok       scripts\\Glowmarkers.asi: the one copy"},
                  {"PROBLEM"}},
        // A file of any folder below the game folder with a twin under the update folder is taken from there
        // (dllmain.cpp, OverloadFromFolder::GetOverloadPathW), and the twin loads wherever it stands below it.
        CheckCase{"ScriptsCopyWithATwinInUpdate",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"update\\scripts\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll"}, nullptr, 0,
                  {"note     scripts\\Glowmarkers.asi: taken from update\\scripts\\Glowmarkers.asi",
                   "ok       update\\scripts\\Glowmarkers.asi: the one copy"},
                  {"2 copies"}},
        CheckCase{"DeepCopyWithATwinInUpdate",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"scripts\\Mod\\Glowmarkers.asi", Plugin()},
                   {L"update\\scripts\\Mod\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"note     scripts\\Mod\\Glowmarkers.asi: taken from update\\scripts\\Mod\\Glowmarkers.asi",
                   "ok       update\\scripts\\Mod\\Glowmarkers.asi: the one copy"},
                  {"2 copies", "PROBLEM"}},
        CheckCase{"GameFolderCopyWithATwinInUpdate",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"Glowmarkers.asi", Plugin()},
                   {L"update\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"note     Glowmarkers.asi: taken from update\\Glowmarkers.asi", "ok       update\\Glowmarkers.asi: the one copy"},
                  {"2 copies"}},
        // LoadExtraPlugins names files it loads by path.
        CheckCase{"CopyNamedInLoadExtraPlugins",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"mymods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins = other.asi | \"mymods\\Glowmarkers.asi\"\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       mymods\\Glowmarkers.asi: the one copy"}},
        // A text file under a plug-in's name fails to load with ERROR_BAD_EXE_FORMAT, which the loader passes over
        // without a message (dllmain.cpp, FindFiles), and it goes on: the good copy loads. An empty file gets a message.
        CheckCase{"BrokenAsiBesideAGoodCopy",
                  {{L"scripts\\Glowmarkers (1).asi", "<!DOCTYPE html><html><body>Download Glowmarkers</body></html>"}},
                  {}, nullptr, 0,
                  {"note     scripts\\Glowmarkers (1).asi: is not the Glowmarkers plug-in: no Windows DLL at all",
                   "a loader fails to load it and goes on, and scripts\\Glowmarkers.asi loads", "ok       scripts\\Glowmarkers.asi: the one copy"},
                  {"PROBLEM"}},
        // An empty file is ranked by the error the system's loader gives it: Wine's, which runs
        // these tests, gives ERROR_BAD_EXE_FORMAT, which the loaders pass over without a word.
        CheckCase{"EmptyAsiBesideAGoodCopy", {{L"scripts\\Glowmarkers (1).asi", ""}}, {}, nullptr, 0,
                  {"note     scripts\\Glowmarkers (1).asi: is not the Glowmarkers plug-in: 0 bytes",
                   "a loader fails to load it and goes on, and scripts\\Glowmarkers.asi loads"},
                  {"PROBLEM"}},
        // LoadFromAPI: the newer loader loads plug-ins when the game calls that function through one of the
        // functions it hooks (dllmain.cpp, LoadPluginsAndRestoreIAT), in its own case: never, for one it never calls.
        CheckCase{"LoadFromApiTheGameCalls",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll!GetStartupInfoA!Sleep"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"global.ini", "[GlobalSets]\r\nLoadFromAPI=Sleep\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       scripts\\Glowmarkers.asi: the one copy"}, {"LoadFromAPI"}},
        CheckCase{"LoadFromApiTheGameNeverCalls",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll!GetStartupInfoA!Sleep"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"global.ini", "[GlobalSets]\r\nLoadFromAPI=GetCommandLineA\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  dinput8.dll: an .asi loader that loads no plug-in: LoadFromAPI=GetCommandLineA in global.ini, line 2, "
                   "a function gta_sa.exe never calls",
                   "what to do: delete the line LoadFromAPI in global.ini, line 2"}},
        // Loading inside its DllMain (DontLoadFromDllMain=0), the loader hooks nothing and asks for no
        // function: LoadFromAPI names one the game never calls, and plug-ins load all the same.
        CheckCase{"LoadFromApiWhileLoadingInsideDllMain",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll!GetStartupInfoA!Sleep"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"global.ini", "[GlobalSets]\r\nLoadFromAPI=GetCommandLineA\r\nDontLoadFromDllMain=0\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       scripts\\Glowmarkers.asi: the one copy"}, {"PROBLEM"}},
        // With a module before the function, the caller must be that module (GetModuleHandle of a
        // name without extension: a DLL), and only the game's own calls count: nothing loads.
        CheckCase{"LoadFromApiWithAModule",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll!GetStartupInfoA!Sleep"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"global.ini", "[GlobalSets]\r\nLoadFromAPI=kernel32.GetStartupInfoA\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"PROBLEM  dinput8.dll: an .asi loader that loads no plug-in: LoadFromAPI=kernel32.GetStartupInfoA in global.ini, "
                   "line 2: with a module before the function, the loader waits for a call from that module"}},
        CheckCase{"LoadFromApiInAnotherCase",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll!GetStartupInfoA!Sleep"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"global.ini", "[GlobalSets]\r\nLoadFromAPI=sleep\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 1, {"LoadFromAPI=sleep in global.ini, line 2, a function gta_sa.exe never calls"}},
        // Two Ultimate ASI Loaders: only the first to start loads plug-ins, the other only forwards
        // (dllmain.cpp, HookIAT's mutex "Ultimate-ASI-Loader-HookIAT<pid>"); the game's imports give the order.
        CheckCase{"TwoUltimateLoadersTheFirstImportedLoads",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll"})},
                   {L"vorbisFile.dll", UltimateLoader97()}, {L"dinput8.dll", UltimateLoader97()}},
                  {L"vorbisHooked.dll"}, nullptr, 0,
                  {"note     dinput8.dll: a second Ultimate ASI Loader: vorbisFile.dll starts first", "ok       scripts\\Glowmarkers.asi: the one copy"}},
        CheckCase{"TwoUltimateLoadersTheFirstImportedLoadsNone",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"dinput8.dll", "vorbisFile.dll", "KERNEL32.dll"})},
                   {L"vorbisFile.dll", UltimateLoader97()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"dinput8.ini", "[GlobalSets]\r\nLoadPlugins=0\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 1,
                  {"note     vorbisFile.dll: a second Ultimate ASI Loader: dinput8.dll starts first", "so with dinput8.dll loading none, none load",
                   "PROBLEM  dinput8.dll: an .asi loader that loads no plug-in: LoadPlugins=0 in dinput8.ini, line 2"}},
        // One that loads inside its DllMain takes no mutex (dllmain.cpp, Init): both load.
        CheckCase{"TwoUltimateLoadersOneLoadingInItsStart",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"dinput8.dll", "vorbisFile.dll", "KERNEL32.dll"})},
                   {L"vorbisFile.dll", UltimateLoader97()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"vorbisFile.ini", "[GlobalSets]\r\nDontLoadFromDllMain=0\r\n"}},
                  {L"vorbisHooked.dll"}, nullptr, 0, {"ok       scripts\\Glowmarkers.asi: the one copy"}, {"a second Ultimate ASI Loader"}},
        // A copy two folders below scripts\, where the newer loader searches one (dllmain.cpp, FindPlugins), is
        // named with its place.
        CheckCase{"CopyTooDeepBelowScripts",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"scripts\\Pack\\Extra\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\Pack\\Extra\\Glowmarkers.asi: no .asi loader here looks in scripts\\Pack\\Extra"},
                  {"no copy where .asi loaders look"}},
        // Each entry is loaded with LoadLibraryW from the loader's folder (dllmain.cpp, LoadPlugins and LoadLib): ".."
        // and folders several levels down resolve as Windows resolves them.
        CheckCase{"CopyNamedInLoadExtraPluginsThroughDotDot",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"mymods\\a\\b\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=scripts\\..\\mymods\\.\\a/b\\Glowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       mymods\\a\\b\\Glowmarkers.asi: the one copy"}},
        // The loader reads the value into MAX_PATH characters (dllmain.cpp, GetPrivateProfileStringW): an entry past
        // the 259th is never seen.
        CheckCase{"CopyNamedInLoadExtraPluginsPastItsLimit",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"mymods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=" + std::string(250, 'x') + ".asi|mymods\\Glowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  mymods\\Glowmarkers.asi: no .asi loader here looks in mymods"}},
        // Exactly at the limit: a value of 259 characters is read whole, one of 260 loses its last.
        CheckCase{"CopyNamedInLoadExtraPluginsEndingAtCharacter259",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"mymods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=" + std::string(232, 'x') + ".asi|mymods\\Glowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       mymods\\Glowmarkers.asi: the one copy"}},
        CheckCase{"CopyNamedInLoadExtraPluginsEndingAtCharacter260",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"mymods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=" + std::string(233, 'x') + ".asi|mymods\\Glowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  mymods\\Glowmarkers.asi: no .asi loader here looks in mymods"}},
        // LoadExtraPlugins came with 8.8.0.
        CheckCase{"CopyNamedInLoadExtraPluginsOfALoaderOfNoVersion",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader()}, {L"mymods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=mymods\\Glowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  mymods\\Glowmarkers.asi: dinput8.dll loads it only from Ultimate ASI Loader 8.8.0 on, which loads what "
                   "LoadExtraPlugins names"}},
        CheckCase{"CopyNamedInLoadExtraPluginsOf78",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader78()}, {L"mymods\\Glowmarkers.asi", Plugin()},
                   {L"global.ini", "[GlobalSets]\r\nLoadExtraPlugins=mymods\\Glowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  mymods\\Glowmarkers.asi: no .asi loader here looks in mymods\\"}},
        // The newer loader loads modloader\modloader.asi itself: modloader is there.
        CheckCase{"ModloaderLoadedByTheNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"ok       modloader\\Glowmarkers\\Glowmarkers.asi: the one copy"}, {"install modloader"}},
        // modloader skips a mod its profile ignores (src\core\profiles.cpp, Profile::LoadConfigFromINI and
        // IsIgnoredNoExclusive): IgnoreAllMods, IgnoreMods wildcards, priority 0, in the profile [Folder.Config] names.
        CheckCase{"ModIgnoredByModloader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()},
                   {L"modloader\\modloader.ini", "[Profiles.Default.IgnoreMods]\r\n_ignore\r\nGlow*\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  modloader\\Glowmarkers\\Glowmarkers.asi: is not loaded: IgnoreMods: Glow* in modloader\\modloader.ini, line 3 "
                   "has modloader skip the mod Glowmarkers"}},
        CheckCase{"AllModsIgnoredByModloader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()},
                   {L"modloader\\modloader.ini", "[Profiles.Default.Config]\r\nIgnoreAllMods = true ; all off\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1, {"is not loaded: IgnoreAllMods=true in modloader\\modloader.ini, line 2"}},
        CheckCase{"ModOfPriorityZeroInTheProfileInUse",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()},
                   {L"modloader\\modloader.ini",
                    "[Folder.Config]\r\nProfile = Race\r\n[Profiles.Default.Priority]\r\nGlowmarkers=50\r\n[Profiles.race.Priority]\r\nglowmarkers=0\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1, {"is not loaded: Priority: glowmarkers=0 in modloader\\modloader.ini, line 6"}},
        CheckCase{"ModloadersOwnDefaultsLoadTheMod",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()},
                   {L"modloader\\modloader.ini",
                    "[Folder.Config]\r\nProfile = Default\r\n[Profiles.Default.Config]\r\nIgnoreAllMods  = false ; Ignores all mods\r\n"
                    "ExcludeAllMods = false\r\n[Profiles.Default.Priority]\r\n;MyMod=50\r\n[Profiles.Default.IgnoreMods]\r\n_ignore\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       modloader\\Glowmarkers\\Glowmarkers.asi: the one copy"}},
        // ... only where modloader\modloader.asi is: a loader that would load it loads no mod.
        CheckCase{"CopyUnderModloaderWhereTheNewerLoaderFindsNoModloader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  modloader\\Glowmarkers\\Glowmarkers.asi: nothing loads it: modloader is not installed (no "
                   "modloader.asi in the game folder)"},
                  {"ok       modloader"}},
        CheckCase{"ModloaderInItsFolderUnderTheClassicLoader",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  modloader\\Glowmarkers\\Glowmarkers.asi: nothing loads it: modloader is not installed (no modloader.asi in "
                   "the game folder, and no loader here loads modloader\\modloader.asi)"}},
        // A loader of no known kind: the folders that every kind searches.
        CheckCase{"ScriptsGtaSaUnderALoaderOfNoKnownKind", {{L"scripts\\gta_sa\\Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\gta_sa\\Glowmarkers.asi: no .asi loader here looks in scripts\\gta_sa\\ (vorbisFile.dll looks in the "
                   "game folder and scripts\\)",
                   "move it into scripts\\"}},
        CheckCase{"PluginsFolderUnderALoaderOfNoKnownKind", {{L"plugins\\Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  plugins\\Glowmarkers.asi: no .asi loader here looks in plugins\\", "move it into scripts\\"}},
        // The newer loader from 2018 (it stands in for WinINet) to before 6.9: its own folder,
        // scripts\\ and plugins\\, no folder below them, and modloader by itself.
        CheckCase{"PluginsFolderUnderTheOlderNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", OlderUltimateLoader()}, {L"plugins\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       plugins\\Glowmarkers.asi: the one copy"}},
        CheckCase{"ScriptsGtaSaUnderTheOlderNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", OlderUltimateLoader()}, {L"scripts\\gta_sa\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\gta_sa\\Glowmarkers.asi: no .asi loader here looks in scripts\\gta_sa\\ (dinput8.dll looks in the "
                   "game folder, scripts\\ and plugins\\)"}},
        CheckCase{"FolderBelowScriptsUnderTheOlderNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", OlderUltimateLoader()}, {L"scripts\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers\\Glowmarkers.asi: no .asi loader here looks in scripts\\Glowmarkers\\ (dinput8.dll looks in "
                   "the game folder, scripts\\ and plugins\\)"}},
        CheckCase{"OlderNewerLoaderFromScriptsOnly",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", OlderUltimateLoader()},
                   {L"scripts\\global.ini", "[globalsets]\r\nloadfromscriptsonly=1\r\n"}, {L"Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"(LoadFromScriptsOnly=1 in scripts\\global.ini, line 2)",
                   "PROBLEM  Glowmarkers.asi: is not loaded: LoadFromScriptsOnly=1 in scripts\\global.ini, line 2"}},
        // The classic loader's settings.ini is none of its business.
        CheckCase{"OlderNewerLoaderHasNoExcludes",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", OlderUltimateLoader()}, {L"plugins\\Glowmarkers.asi", Plugin()},
                   {L"scripts\\gta_sa\\settings.ini", "[excludes]\r\nGlowmarkers.asi\r\n"}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0, {"ok       plugins\\Glowmarkers.asi: the one copy"}},
        CheckCase{"ModloaderLoadedByTheOlderNewerLoader",
                  {{L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", OlderUltimateLoader()}, {L"modloader\\modloader.asi", OtherDll()},
                   {L"modloader\\Glowmarkers\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll", L"scripts\\Glowmarkers.asi"}, nullptr, 0,
                  {"ok       modloader\\Glowmarkers\\Glowmarkers.asi: the one copy"}},
        // Copies where no loader looks.
        // OverloadFromFolder=mods: the loader looks in mods\ instead of update\, and a copy left in
        // update\ is never looked at; beside the copy that loads, it is no problem.
        CheckCase{"StrayCopyInUpdateWhileModsIsTheUpdateFolder",
                  {{L"gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll"})},
                   {L"vorbisFile.dll", OtherDll()}, {L"dinput8.dll", UltimateLoader97()},
                   {L"global.ini", "[FileLoader]\r\nOverloadFromFolder=mods\r\n"}, {L"update\\Glowmarkers.asi", Plugin()}},
                  {L"vorbisHooked.dll"}, nullptr, 0,
                  {"note     update\\Glowmarkers.asi: no .asi loader here looks in update\\", "scripts\\Glowmarkers.asi loads"},
                  {"PROBLEM"}},
        // The classic loader loads by bare name from scripts\ (vorbisFile.cpp): Windows finds the game
        // folder's file of that name first, and a saved web page there fails the load.
        // A loader of a kind the check does not know as vorbisFile.dll, and the game's own file kept
        // beside it that cannot load: the game's sound library is missing.
        CheckCase{"UnknownLoaderBesideABrokenHookedFile", {{L"vorbisHooked.dll", "<html>saved page</html>"}}, {}, nullptr, 1,
                  {"PROBLEM  vorbisHooked.dll: no Windows DLL at all (a web page or a text saved under the name?). vorbisFile.dll here is "
                   "an .asi loader in the place of the game's own sound library"},
                  {"Everything looks right"}},
        CheckCase{"BrokenFileOfTheNameInTheGameFolder",
                  {{L"vorbisFile.dll", ClassicLoader()}, {L"Glowmarkers.asi", "<html><body>404 Not Found</body></html>"}}, {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.asi: does not load: vorbisFile.dll loads it by its bare name, and Windows finds "
                   "Glowmarkers.asi in the game folder first, which is no Windows DLL at all",
                   "what to do: delete Glowmarkers.asi from the game folder"},
                  {"the one copy"}},
        // A 64-bit build of the plug-in beside a copy that loads: the loaders pass over it (error 193).
        CheckCase{"SixtyFourBitFileBesideAGoodCopy", {{L"scripts\\Glowmarkers (1).asi", SixtyFourBitLoader()}}, {}, nullptr, 0,
                  {"note     scripts\\Glowmarkers (1).asi: is not the Glowmarkers plug-in: a 64-bit DLL",
                   "a loader fails to load it and goes on, and scripts\\Glowmarkers.asi loads"},
                  {"PROBLEM"}},
        // What stands behind a DLL's sections (an installer's payload, a graphics mod's overlay) is
        // no part of it: "*.asi" there makes no loader.
        CheckCase{"AsiPatternBehindTheSectionsOfAGraphicsMod",
                  {{L"vorbisFile.dll", OtherDll()}, {L"d3d9.dll", OtherDll() + std::string("\0\0*.asi\0scripts\\*.asi\0", 22)}},
                  {L"vorbisHooked.dll"}, nullptr, 1, {"PROBLEM  .asi loader: none found"}, {"d3d9.dll: an .asi loader"}},
        // A copy two folders down in a folder no loader searches is found, and named.
        CheckCase{"CopyTwoFoldersDownWhereNoLoaderLooks", {{L"mods\\x\\Glowmarkers.asi", Plugin()}}, {L"scripts\\Glowmarkers.asi"},
                  nullptr, 1, {"PROBLEM  mods\\x\\Glowmarkers.asi: no .asi loader here looks in mods\\x\\"}},
        CheckCase{"CopyInModels", {{L"models\\Glowmarkers.asi", Plugin()}}, {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  models\\Glowmarkers.asi: no .asi loader here looks in models\\", "move it into scripts\\"},
                  {"no copy where"}},
        CheckCase{"CopyInAMistypedScriptFolder", {{L"script\\Glowmarkers.asi", Plugin()}}, {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  script\\Glowmarkers.asi: no .asi loader here looks in script\\"}},
        CheckCase{"CopyInTheFolderExtractAllMakes", {{L"Glowmarkers-1.2.0-win32\\Glowmarkers.asi", Plugin()}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  Glowmarkers-1.2.0-win32\\Glowmarkers.asi: no .asi loader here looks in Glowmarkers-1.2.0-win32\\"}},
        CheckCase{"StillInsideTheZip", {{L"Glowmarkers-1.2.0-win32.zip", "PK\x05\x06" + std::string(18, '\0')}},
                  {L"scripts\\Glowmarkers.asi"}, nullptr, 1,
                  {"PROBLEM  Glowmarkers-1.2.0-win32.zip: Glowmarkers.asi is still inside this zip", "copy Glowmarkers.asi out of it into scripts\\"},
                  {"no copy where"}},
        // Of two copies one is off: switching it on would load a second copy.
        CheckCase{"TwoCopiesOneOff", {{L"Glowmarkers.asi", Plugin()}, {L"Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}, {}, nullptr, 1,
                  {"2 copies", "Glowmarkers.ini, line 2: Enabled=0: this copy is off, and another copy loads and draws the markers",
                   "what to do: keep one copy and delete the other"},
                  {"set Enabled=1", "the game draws its own markers"}},
        CheckCase{"TwoCopies", {{L"modloader\\Markers\\x\\Glowmarkers.asi", Plugin()}, {L"modloader.asi", OtherDll()}}, {}, nullptr, 1,
                  {"PROBLEM  Glowmarkers.asi: 2 copies: scripts\\Glowmarkers.asi (Glowmarkers " GLOWMARKERS_VERSION "), modloader\\Markers\\x\\Glowmarkers.asi",
                   "keep one copy"}},
        CheckCase{"Disabled", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}, {}, nullptr, 1,
                  {"scripts\\Glowmarkers.ini, line 2: Enabled=0: Glowmarkers is off here", "set Enabled=1"}},
        CheckCase{"UnknownKey", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColourR=10\r\n"}}, {}, nullptr, 1,
                  {"line 2: \"ColourR\" is not a setting", "did you mean ColorR?"}},
        CheckCase{"ColourOutOfRange", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=300\r\nColorG=-5\r\n"}}, {},
                  nullptr, 1,
                  {"line 2: \"ColorR=300\" is outside 0..255; Glowmarkers uses 255",
                   "line 3: \"ColorG=-5\" is outside 0..255; Glowmarkers uses 0", "colour 255, 0, 246"}},
        // 0 and 255 are colours; one past the end is not.
        CheckCase{"ColourAtTheEndsOfTheRange", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=255\r\nColorG=0\r\nColorB=256\r\n"}},
                  {}, nullptr, 1,
                  {"line 4: \"ColorB=256\" is outside 0..255; Glowmarkers uses 255", "colour 255, 0, 255"},
                  {"\"ColorR=255\" is outside", "\"ColorG=0\" is outside"}},
        // A line of the README's settings table pasted as it stands: the reader takes the number.
        CheckCase{"NumberFollowedByWords",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=1   1 on, 0 off\r\nColorR=10          red of that colour, 0..255\r\n"}},
                  {}, nullptr, 0,
                  {"note     scripts\\Glowmarkers.ini, line 2: \"Enabled=1   1 on, 0 off\": Glowmarkers reads 1 and Windows ignores the rest (\"1 on, 0 off\")",
                   "line 3: \"ColorR=10          red of that colour, 0..255\": Glowmarkers reads 10", "colour 10, 92, 246",
                   "Everything looks right"}},
        CheckCase{"WordsAfterEnabledZero", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0   1 on, 0 off\r\n"}}, {},
                  nullptr, 1, {"Glowmarkers reads 0 and Windows ignores the rest", "Enabled=0: Glowmarkers is off here"}},
        CheckCase{"LeadingZeros", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=0000000000000000000000000000000000000010\r\n"}},
                  {}, nullptr, 1,
                  {"is longer than Windows reads of a value", "write it without the leading zeros: ColorR=10"},
                  {"does not fit in 32 bits"}},
        CheckCase{"ValueReadOtherwise",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=12abc\r\nColorG=1.5\r\nColorB=0x10\r\nEnabled=4294967297\r\n"}},
                  {}, nullptr, 1,
                  {"\"ColorR=12abc\" is not a whole number; Glowmarkers reads it as 12",
                   "\"ColorG=1.5\" is not a whole number; Glowmarkers reads it as 1",
                   "\"ColorB=0x10\" is not a whole number; Glowmarkers reads it as 16",
                   "\"Enabled=4294967297\" does not fit in 32 bits; Glowmarkers reads it as 1"}},
        // What Windows' reader does with a line, and advice that works.
        CheckCase{"CommentsAndQuotesAfterValues",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=10 ; red\r\nColorG=\"20\"\r\nColorB=30 # blue\r\n"}}, {},
                  nullptr, 0, {"colour 10, 20, 30", "Everything looks right"}},
        CheckCase{"EnabledAsAWord", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=true\r\n"}}, {}, nullptr, 1,
                  {"\"Enabled=true\" is not a whole number; Glowmarkers reads it as 0, so Glowmarkers is off",
                   "write Enabled=1 (on) or Enabled=0 (off)", "note     scripts\\Glowmarkers.ini: Glowmarkers takes Enabled=0"},
                  {"say Enabled=0", "ok       scripts\\Glowmarkers.ini"}},
        CheckCase{"ColourTooLongForItsAdvice",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=1234567890123456789012345678901234567890\r\n"}}, {},
                  nullptr, 1, {"does not fit in 32 bits", "write a whole number from 0 to 255, say ColorR=139"}, {"ColorR=17299", "ColorR=25"}},
        CheckCase{"HeadingWithACommentAfterIt", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers] ; see [notes]\r\nColorR=10\r\n"}},
                  {}, nullptr, 1,
                  {"line 1: \"[Glowmarkers] ; see [notes]\" is read as the section [Glowmarkers] ; see [notes]",
                   "write the heading alone on its line"},
                  {"has no value", "line 2"}},
        CheckCase{"HeadingWithTwoClosingBrackets", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]]\r\nColorR=10\r\n"}}, {},
                  nullptr, 1, {"line 1: \"[Glowmarkers]]\" is read as the section [Glowmarkers]]", "colour 139, 92, 246"},
                  {"has no value", "line 2"}},
        CheckCase{"TwoHeadingsOnALine", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers][x]\r\nColorR=10\r\n"}}, {}, nullptr, 1,
                  {"line 1: \"[Glowmarkers][x]\" is read as the section [Glowmarkers][x]"}, {"has no value", "line 2"}},
        CheckCase{"UnclosedHeading", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers\r\nColorR=10\r\n"}}, {}, nullptr, 1,
                  {"line 1: \"[Glowmarkers\" is no heading: it has no closing ']'", "colour 139, 92, 246"},
                  {"has no value", "line 2"}},
        CheckCase{"UnclosedHeadingOfAnotherSection",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=10\r\n[notes\r\nEnabled=0\r\n"}}, {}, nullptr, 1,
                  {"line 4: Enabled=0: Glowmarkers is off"}, {"stands in section"}},
        CheckCase{"BlanksOfOtherKindsBeforeKeys",
                  {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\n\fEnabled=0\r\n\x1A" "ColorR=10\r\n\vColorG=20\r\n"}}, {},
                  nullptr, 1, {"Enabled=0: Glowmarkers is off", "colour 10, 20, 246"}, {"is not a setting"}},
        // A zero byte ends a name or a value for the reader.
        CheckCase{"NulInsideTheHeading", {{L"scripts\\Glowmarkers.ini", Bytes("[Glow\0markers]\r\nEnabled=0\r\n")}}, {}, nullptr, 1,
                  {"line 1: \"[Glow<NUL>markers]\" holds a zero byte (NUL)", "as the section [Glow], not [Glowmarkers]",
                   "takes Enabled=1"},
                  {"stands in section", "Glowmarkers is off"}},
        CheckCase{"NulInsideAnotherSectionsHeading",
                  {{L"scripts\\Glowmarkers.ini", Bytes("[Glowmarkers]\r\nColorR=10\r\n[no\0tes]\r\nEnabled=0\r\n")}}, {}, nullptr,
                  1, {"line 3: \"[no<NUL>tes]\" holds a zero byte", "line 4: \"Enabled=0\" stands in section [no]", "colour 10, 92, 246"},
                  {"Glowmarkers is off", "not [Glowmarkers]"}},
        CheckCase{"NulAfterAValue", {{L"scripts\\Glowmarkers.ini", Bytes("[Glowmarkers]\r\nColorR=1\0\0\0\r\nColorG=2\r\n")}},
                  {}, nullptr, 1, {"line 2: \"ColorR=1<NUL><NUL><NUL>\" holds a zero byte", "reads it as \"ColorR=1\"", "colour 1, 2, 246"},
                  {"is not a whole number"}},
        CheckCase{"NulInsideAKey", {{L"scripts\\Glowmarkers.ini", Bytes("[Glowmarkers]\r\nEna\0bled=0\r\n")}}, {}, nullptr, 1,
                  {"line 2: \"Ena<NUL>bled=0\" holds a zero byte", "reads it as \"Ena=0\"", "takes Enabled=1"},
                  {"Glowmarkers is off"}},
        CheckCase{"TheFirstOfTwoLinesCounts", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=0x10\r\nColorR=16\r\n"}}, {},
                  nullptr, 1,
                  {"line 2: \"ColorR=0x10\" is not a whole number", "line 3: ColorR is given more than once; line 2 counts"}},
        CheckCase{"Utf16WithoutAMark", {{L"scripts\\Glowmarkers.ini", Utf16WithoutMark("[Glowmarkers]\r\nColorR=10\r\n")}}, {},
                  nullptr, 1, {"saved as UTF-16 without the mark Notepad writes first"}, {"\"\\0"}},
        // Wine's reader takes these two files, Windows' does not: the report says what Windows does
        // and that the values it shows are Wine's.
        CheckCase{"Utf8MarkBeforeTheHeading", {{L"scripts\\Glowmarkers.ini", "\xEF\xBB\xBF[Glowmarkers]\r\nColorR=10\r\n"}}, {},
                  nullptr, 1,
                  {"line 1: the file is saved as \"UTF-8 with BOM\"", "put a comment line", "the values it takes above are Wine's"}},
        CheckCase{"Utf16BigEndianWithAMark",
                  {{L"scripts\\Glowmarkers.ini", "\xFE\xFF" + Utf16WithoutMark("[Glowmarkers]\r\nColorR=10\r\n", true)}}, {}, nullptr, 1,
                  {"saved as UTF-16 BE (so Notepad calls it), and Windows does not read such a file", "the values it takes above are Wine's"},
                  {"<NUL>"}},
        CheckCase{"Utf16BigEndianWithoutAMark", {{L"scripts\\Glowmarkers.ini", Utf16WithoutMark("[Glowmarkers]\r\nColorR=10\r\n", true)}},
                  {}, nullptr, 1, {"saved as UTF-16 BE", "colour 139, 92, 246"}, {"Wine's", "<NUL>"}},
        CheckCase{"Utf8MarkBeforeAComment", {{L"scripts\\Glowmarkers.ini", "\xEF\xBB\xBF; mine\r\n[Glowmarkers]\r\nColorR=10\r\n"}},
                  {}, nullptr, 0, {"colour 10, 92, 246"}},
        // Settings saved under names the plug-in never reads: the player's values go unseen.
        CheckCase{"SettingsSavedWithTxtEnding", {{L"scripts\\Glowmarkers.ini.txt", "[Glowmarkers]\r\nColorR=10\r\n"}}, {},
                  nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.ini.txt: is not read: Glowmarkers reads only a file named Glowmarkers.ini (Windows "
                   "hides the .txt at the end of the name), here scripts\\Glowmarkers.ini",
                   "what to do: rename it to Glowmarkers.ini"}},
        CheckCase{"SettingsSavedWithIniTwice", {{L"scripts\\Glowmarkers.ini.ini", "[Glowmarkers]\r\nColorR=10\r\n"}}, {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.ini.ini: is not read", "hides the second .ini",
                   "what to do: rename it to Glowmarkers.ini\r"}},
        CheckCase{"SettingsSavedAsText", {{L"scripts\\Glowmarkers.txt", "[Glowmarkers]\r\nColorR=10\r\n"},
                                          {L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=1\r\n"}},
                  {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.txt: is not read", "rename it to Glowmarkers.ini, in place of the Glowmarkers.ini there"}},
        CheckCase{"SettingsWithTxtEndingBesideNoCopy", {{L"Glowmarkers.ini.txt", "[Glowmarkers]\r\nColorR=10\r\n"}}, {}, nullptr, 1,
                  {"PROBLEM  Glowmarkers.ini.txt: is not read", "beside each copy: scripts\\Glowmarkers.ini",
                   "make your changes in scripts\\Glowmarkers.ini"}},
        // Values the plug-in loses without a sound: each line is named with what to write.
        CheckCase{"ColonInPlaceOfEquals", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR : 255\r\n"}}, {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.ini, line 2: \"ColorR : 255\" has no '=' between the name and the value, so "
                   "Glowmarkers reads the default 139 for ColorR",
                   "what to do: write it as ColorR=255", "colour 139, 92, 246"}},
        CheckCase{"SeveralSettingsOnOneLine", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=255 ColorG=0 ColorB=0\r\n"}}, {},
                  nullptr, 1,
                  {"line 2: \"ColorR=255 ColorG=0 ColorB=0\" holds several settings, but Windows takes one a line: "
                   "Glowmarkers reads ColorR as 255, and ColorG, ColorB on this line are not read",
                   "what to do: put each on a line of its own: ColorR=255, ColorG=0, ColorB=0", "colour 255, 92, 246"},
                  {"ignores the rest"}},
        // As WordPad saves it: the advice is plain text, not a line-by-line list.
        CheckCase{"WordPadDocument",
                  {{L"scripts\\Glowmarkers.ini",
                    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
                    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 [Glowmarkers]\\par\r\nEnabled=1\\par\r\nColorR=255\\par\r\n}\r\n"}},
                  {}, nullptr, 1,
                  {"PROBLEM  scripts\\Glowmarkers.ini: is a WordPad document (rich text)", "Plain text document",
                   "colour 139, 92, 246"},
                  {"line 3", "line 4", "before any section"}},
        CheckCase{"SettingsBesideNoCopy", {{L"Glowmarkers.ini", "[Glowmarkers]\r\nColorR=10\r\n"}}, {}, nullptr, 1,
                  {"PROBLEM  Glowmarkers.ini: is not read", "scripts\\Glowmarkers.ini"}},
        CheckCase{"KeyWithoutValueAndValueWithoutKey", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR\r\n=5\r\n"}}, {},
                  nullptr, 1, {"line 2: \"ColorR\" has no '='", "line 3: \"=5\" has no setting's name"}},
        CheckCase{"EmptyValue", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=\r\nColorG= \t\r\n"}}, {}, nullptr, 1,
                  {"line 2: \"ColorR=\" has no value; Glowmarkers uses the default 139",
                   "line 3: \"ColorG=\" has no value; Glowmarkers uses the default 92", "colour 139, 92, 246"}},
        CheckCase{"KeyTwice", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorB=10\r\ncolorb=20\r\n"}}, {}, nullptr,
                  1, {"line 3: ColorB is given more than once; line 2 counts"}},
        CheckCase{"KeyOutsideTheSection",
                  {{L"scripts\\Glowmarkers.ini", "ShowRaceArrow=0\r\n[Other]\r\nColorR=1\r\n[Glowmarkers]\r\n"}}, {}, nullptr,
                  1, {"line 1: \"ShowRaceArrow=0\" stands before any section", "line 3: \"ColorR=1\" stands in section [Other]"}},
        CheckCase{"SettingsFileIsAFolder", {}, {}, L"scripts\\Glowmarkers.ini", 1,
                  {"PROBLEM  scripts\\Glowmarkers.ini: is a folder"}}),
    [](const testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

// ---------- the reliability suite's hostile settings files ----------

// Line n (1-based) of a settings file, as the reader splits lines.
std::string LineOf(const std::string& text, int n) {
  // Position where the current line starts. The loop moves it past one line end for each line
  // before n, so n = 1 leaves it at 0.
  size_t at = 0;
  for (int i = 1; i < n && at <= text.size(); ++i) {
    size_t end = text.find_first_of("\r\n", at);
    // The text has fewer than n lines. The empty answer has no '=', so ValueIsEmpty says false for
    // it and a wrong line number in a report fails the test.
    if (end == std::string::npos) return "";
    // CR LF counts as one line end, a single CR or LF as one each. For "a\r\nb" and n = 2 the end
    // is found at 1, the start moves to 3, and the result is "b".
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  // On a last line without a line end the search gives npos. The length is then far too large, and
  // substr cuts it to what is left.
  return text.substr(at, text.find_first_of("\r\n", at) - at);
}

// True for "ColorR=" and for "ColorG= \t", false for "ColorR", which has no '=' at all: the report
// has another message for that.
bool ValueIsEmpty(const std::string& line) {
  size_t equals = line.find('=');
  // Vertical tab, form feed and the byte 1A count as blanks here too, in line with the case
  // BlanksOfOtherKindsBeforeKeys, where the reader passes over them. A narrower set would call
  // such a value present while the report says it is not.
  return equals != std::string::npos && line.find_first_not_of(" \t\v\f\x1A", equals + 1) == std::string::npos;
}

// gtest accepts only letters, digits and underscores in a test's name, while the names of the
// shared cases are free text. Two names that differ only in punctuation would come out the same,
// and gtest refuses duplicates.
std::string CaseName(const HostileSettingsCase& c) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative values, which a plain char above
  // 0x7F may have.
  for (const char* ch = c.name; *ch != '\0'; ++ch) name += isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
  return name;
}

// The cases come from a list shared with the reliability suite, so a file added there is checked
// here too. No exact texts are expected; the test holds rules that every such file must meet.
class FolderCheckOfHostileSettings : public testing::TestWithParam<HostileSettingsCase> {};

// Each file: a short report without raw control characters, "has no value" only for a line with
// nothing after its '=', and the values the plug-in takes from the same file.
TEST_P(FolderCheckOfHostileSettings, SaysWhatThePluginDoes) {
  // Needed by the comparison with the plug-in at the end of the test, which loads it into this
  // process.
  FRESH_GAME();
  const HostileSettingsCase& c = GetParam();
  // The prefix keeps these folders apart from those of the hand-written cases, whatever the shared
  // list calls its files.
  std::wstring name = Widen(("hostile-" + CaseName(c)).c_str());
  // A read-only file of an earlier run would stay in place.
  SetFileAttributesW(FreshFolderPath(name + L"\\scripts\\Glowmarkers.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  std::wstring game = FreshFolder(name);
  MakeGoodGame(game);
  // A file near MAX_PATH is the reliability suite's concern; here it is a file like the others.
  std::wstring path = game + L"\\scripts\\Glowmarkers.ini";
  // Here the settings file's path is itself a folder, so there is no text to write and nothing for
  // the plug-in to read.
  if (c.place == SettingsPlace::Folder) {
    std::filesystem::create_directories(path);
  } else {
    Write(path, c.text);
    // Set only after the text is written, since a read-only file could not be written any more.
    if (c.place == SettingsPlace::ReadOnlyFile) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  auto before = Snapshot(game);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(Snapshot(game), before) << "the check changed the folder";
  // Problems or none are both acceptable for a hostile file. Anything else means that the check
  // refused its arguments or did not end in the ordinary way.
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << "\n" << run.output;
  // A file can hold huge lines or very many bad ones. The limit shows that the report quotes and
  // lists only a part of them.
  EXPECT_LT(run.output.size(), 8192u) << run.output.substr(0, 2000);
  // Bytes from the settings file are quoted in the report, and control characters in a quote could
  // garble a console. Bytes of 0x80 and above pass, as they belong to UTF-8 text; the cast keeps
  // them from counting as negative.
  for (char ch : run.output)
    ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\r' && ch != '\n' && ch != '\t')
        << "a raw control character " << static_cast<int>(ch) << " in the report:\n" << run.output;
  const std::string lineMark = "Glowmarkers.ini, line ";
  // Goes through every place where the report names a line of the settings file, starting each
  // search one character after the last hit.
  for (size_t at = run.output.find(lineMark); at != std::string::npos; at = run.output.find(lineMark, at + 1)) {
    // The rest of that line of the report, from the file's name on. A last line without a newline
    // is taken to the end.
    std::string said = run.output.substr(at, run.output.find('\n', at) - at);
    if (said.find("has no value") == std::string::npos) continue;
    int n = atoi(said.c_str() + lineMark.size());
    EXPECT_TRUE(ValueIsEmpty(LineOf(c.text, n))) << said << "\nline " << n << ": " << LineOf(c.text, n).substr(0, 80);
  }
  // For a folder the report has no line with values, which ExpectThePluginTakesWhatTheReportSays
  // would insist on, so the test ends here.
  if (c.place == SettingsPlace::Folder) {
    EXPECT_NE(run.output.find("scripts\\Glowmarkers.ini: is a folder"), std::string::npos) << run.output;
    return;
  }
  // Last, because the plug-in now works on the folder that has just been compared for changes.
  ExpectThePluginTakesWhatTheReportSays(run.output, game + L"\\scripts");
}

// CaseName has to be the same function that names the folder in the test, so a failed test can be
// matched with the folder it left behind.
INSTANTIATE_TEST_SUITE_P(Cases, FolderCheckOfHostileSettings, testing::ValuesIn(HostileSettingsCases()),
                         [](const testing::TestParamInfo<HostileSettingsCase>& param) { return CaseName(param.param); });

// The folder as it arrives on the command line.
struct FolderArgument {
  const char* name;
  // Put in before the closing quote, so it can lengthen the path or disturb the quoting itself.
  // The other parts of the command line are the same for every case.
  const wchar_t* after;  // what follows the good game folder's path in the argument
  unsigned long exitCode;
  // A single text is enough here: the folder is the good one, and only the way it is named
  // differs.
  const char* says;
};

void PrintTo(const FolderArgument& a, std::ostream* out) { *out << a.name; }

class FolderCheckArgument : public testing::TestWithParam<FolderArgument> {};

TEST_P(FolderCheckArgument, IsTakenAsMeant) {
  const FolderArgument& a = GetParam();
  std::wstring game = FreshFolder(Widen(a.name));
  MakeGoodGame(game);
  // For PowerShellsTrailingQuote the argument ends in a backslash and two quotes. Windows' rules
  // turn the backslash and first quote into a literal quote and let the second close the argument,
  // so the program receives the path with a quote at its end.
  CheckRun run = Check(L"--check \"" + game + a.after + L"\"");
  EXPECT_EQ(run.exitCode, a.exitCode) << run.output;
  EXPECT_NE(run.output.find(a.says), std::string::npos) << run.output;
}

// A stray quote can be put right, so that case has to end with 0 like the good folder. The other
// two name no folder that could be read, which is exit code 2 and not a problem found in a game.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheckArgument,
    testing::Values(
        // PowerShell completes a folder as "C:\...\GTA San Andreas\", which arrives with a stray quote.
        FolderArgument{"PowerShellsTrailingQuote", L"\\\"", 0, "Everything looks right"},
        FolderArgument{"AFileDroppedInPlaceOfTheFolder", L"\\gta_sa.exe", 2, "is a file, not a folder"},
        FolderArgument{"AFolderThatDoesNotExist", L"\\no such folder", 2, "cannot check: there is no folder"}),
    [](const testing::TestParamInfo<FolderArgument>& param) { return std::string(param.param.name); });

// A settings file of thousands of bad lines, or of one huge one: the report stays a few KB.
TEST(FolderCheckOf, AHugeSettingsFileGivesAShortReport) {
  std::wstring game = FreshFolder(L"Huge");
  MakeGoodGame(game);
  // A value of 1,048,576 digits. It tests that the quote of one line is cut, while the 20,000
  // unknown names below test that the number of lines is limited.
  std::string text = "[Glowmarkers]\r\nColorR=" + std::string(1 << 20, '7') + "\r\n";
  for (int i = 0; i < 20000; ++i) text += "Unknown" + std::to_string(i) + "=1\r\n";
  Write(game + L"\\scripts\\Glowmarkers.ini", text);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_LT(run.output.size(), 8192u) << run.output.substr(0, 2000);
  // Ten findings of a kind are listed and the others counted: 20000 - 10 = 19990. The overlong
  // ColorR is a finding of another kind and does not enter this number.
  EXPECT_NE(run.output.find("19990 more lines like the ones above"), std::string::npos) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("\"ColorR=777"), std::string::npos);
  // The quote is cut with "..." before the message goes on, so the reason still stands in the
  // report and is not lost behind a million digits.
  EXPECT_NE(run.output.find("...\" does not fit in 32 bits"), std::string::npos) << run.output.substr(0, 4000);
}

// Started in a folder that holds no game: no install advice for it, and the game folder just
// below or just above it is named.
TEST(FolderCheckOf, AFolderBesideTheGameFolderNamesIt) {
  std::wstring game = FreshFolder(L"Nearby\\GTA San Andreas");
  MakeGoodGame(game);
  std::wstring above = game.substr(0, game.rfind(L'\\'));
  CheckRun run = Check(L"--check \"" + above + L"\"");
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("PROBLEM  gta_sa.exe: missing: this is not the game folder; the game folder is " + Utf8(game)), std::string::npos)
      << run.output;
  for (const char* advice : {"vorbisFile.dll", "install", "Glowmarkers.asi"})
    EXPECT_EQ(run.output.find(advice), std::string::npos) << advice << "\n" << run.output;
  std::wstring nowhere = FreshFolder(L"Nowhere\\Empty");
  run = Check(L"--check \"" + nowhere + L"\"");
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("none stands just above or below it"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("install"), std::string::npos) << run.output;
}

// The check where the player stands: in scripts\ beside the plug-in, deeper in the game folder,
// with no folder named (the program's own, in scripts\), or a path with blanks typed without
// quotes. Each checks the game folder, and its first line names it.
TEST(FolderCheckWhereThePlayerIs, ChecksTheGameFolderItStandsIn) {
  std::wstring game = FreshFolder(L"Where\\GTA San Andreas");
  MakeGoodGame(game);
  std::filesystem::create_directories(game + L"\\modloader\\Some Mod");
  std::wstring program = game + L"\\scripts\\GlowmarkersPreview.exe";
  ASSERT_TRUE(CopyFileW((OwnFolder() + L"\\GlowmarkersPreview.exe").c_str(), program.c_str(), FALSE));
  struct Case {
    const char* what;
    std::wstring command;
    std::wstring given;  // the folder the first line names beside the game folder
  } cases[] = {
      {"scripts\\ named", L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" --check \"" + game + L"\\scripts\"", game + L"\\scripts"},
      {"a folder deeper in", L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" --check \"" + game + L"\\modloader\\Some Mod\"",
       game + L"\\modloader\\Some Mod"},
      {"no folder, from scripts\\", L"\"" + program + L"\" --check", game + L"\\scripts"},
      {"blanks without quotes", L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" --check " + game, L""},
      {"a dropped folder with blanks, unquoted", L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" " + game + L"\\scripts", game + L"\\scripts"},
  };
  for (const Case& c : cases) {
    unsigned long exitCode = 99;
    std::string output = RunProcessWide(c.command, &exitCode);
    std::string first = output.substr(0, output.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    std::string wanted = "Glowmarkers " GLOWMARKERS_VERSION ": checking the game folder " + Utf8(game) +
                         (c.given.empty() ? std::string() : ", which holds " + Utf8(c.given));
    EXPECT_EQ(first, wanted) << c.what << "\n" << output;
    EXPECT_EQ(exitCode, 0u) << c.what << "\n" << output;
    EXPECT_NE(output.find("Everything looks right"), std::string::npos) << c.what << "\n" << output;
  }
  // Words that make no folder: the message says to quote the path.
  CheckRun run = Check(L"--check " + game + L"\\no such");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("put a path with blanks in quotes"), std::string::npos) << run.output;
}

// A heading of thousands of characters is quoted cut, wherever the report names it.
TEST(FolderCheckOf, AHugeHeadingIsQuotedCut) {
  std::wstring game = FreshFolder(L"HugeHeading");
  MakeGoodGame(game);
  // The heading opens a section of its own, so the ColorR below it is reported as standing in the
  // wrong section. That message has to name the heading, and so it is where a cut could be
  // forgotten.
  Write(game + L"\\scripts\\Glowmarkers.ini", "[" + std::string(1 << 20, 'h') + "]\r\nColorR=10\r\n");
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 1u) << run.output.substr(0, 2000);
  EXPECT_LT(run.output.size(), 8192u) << run.output.substr(0, 2000);
  // 57 characters and the three dots make up the 60 that a quote may have; the brackets are added
  // around them.
  EXPECT_NE(run.output.find("in section [" + std::string(57, 'h') + "...]"), std::string::npos) << run.output.substr(0, 2000);
}

// A file another program holds open without sharing: neither the plug-in nor the check can read
// it, and every setting takes its default.
TEST(FolderCheckOf, ASettingsFileHeldOpenWithoutSharing) {
  std::wstring game = FreshFolder(L"HeldOpen");
  MakeGoodGame(game);
  std::wstring ini = game + L"\\scripts\\Glowmarkers.ini";
  Write(ini, "[Glowmarkers]\r\nColorR=255\r\nColorG=0\r\nColorB=0\r\n");
  // Share mode 0 makes every other attempt to open the file fail with error 32, a sharing
  // violation, for as long as this handle is open. It therefore has to stay open until the check
  // has ended.
  HANDLE held = CreateFileW(ini.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without the handle the check would read the file normally, and the failures below would point
  // at the wrong cause.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // Closed before the expectations, so that the file can be deleted when the next run clears the
  // folder.
  CloseHandle(held);
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("PROBLEM  scripts\\Glowmarkers.ini: cannot be read: another program holds it open and lets no one read it (error 32)"),
            std::string::npos)
      << run.output;
  // The defaults, although the file says 255, 0, 0: a file that cannot be read must not have its
  // values shown as taken.
  EXPECT_NE(run.output.find("colour 139, 92, 246"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Everything looks right"), std::string::npos) << run.output;
}

// A settings file of tens of megabytes: a short report, and the check ends as it should.
TEST(FolderCheckOf, AVeryLargeSettingsFile) {
  std::wstring game = FreshFolder(L"VeryLarge");
  MakeGoodGame(game);
  // The setting that counts stands at the very top. Its value must still be reported, however much
  // text follows.
  std::string text = "[Glowmarkers]\r\nColorR=10\r\n";
  std::string filler;
  // Comment lines only, so none of them is a finding and the size alone makes the file remarkable.
  // About a hundred kilobytes are built once and then repeated, until the text has at least 24
  // MiB.
  for (int i = 0; i < 4096; ++i) filler += "; filler line " + std::to_string(i) + "\r\n";
  while (text.size() < (24u << 20)) text += filler;
  Write(game + L"\\scripts\\Glowmarkers.ini", text);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // The size by itself is reported as a problem, which gives 1 although every line of the file is
  // well formed.
  EXPECT_EQ(run.exitCode, 1u) << run.output.substr(0, 2000);
  EXPECT_LT(run.output.size(), 8192u) << run.output.substr(0, 2000);
  EXPECT_NE(run.output.find("bytes long, where a settings file has a few hundred"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("colour 10, 92, 246"), std::string::npos) << run.output;
}

// Ten findings of a kind are listed, one by one; from the eleventh on they are counted.
TEST(FolderCheckOf, ElevenFindingsOfAKind) {
  std::wstring game = FreshFolder(L"ElevenOfAKind");
  MakeGoodGame(game);
  std::string text = "[Glowmarkers]\r\n";
  // Eleven is one more than the report lists, the smallest file that shows where the listing
  // stops.
  for (int i = 0; i < 11; ++i) text += "Unknown" + std::to_string(i) + "=1\r\n";
  Write(game + L"\\scripts\\Glowmarkers.ini", text);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 1u);
  for (int i = 0; i < 10; ++i)
    EXPECT_NE(run.output.find("line " + std::to_string(i + 2) + ": \"Unknown" + std::to_string(i) + "\" is not a setting"),
              std::string::npos)
        << i << "\n" << run.output;
  // The eleventh name must not appear at all; it is only counted in the line that follows the
  // list.
  EXPECT_EQ(run.output.find("\"Unknown10\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 more lines like the ones above"), std::string::npos) << run.output;
}

// A quote shows at most 60 characters of what the file holds: a longer one is cut, with "...".
TEST(FolderCheckOf, QuotesAtMostSixtyCharacters) {
  std::wstring game = FreshFolder(L"LongQuotes");
  MakeGoodGame(game);
  // One name of exactly 60 characters and one of 61, the two sides of the limit. They start with
  // different letters, so one quote cannot be found inside the other.
  std::string sixty = "K" + std::string(59, 'x'), sixtyOne = "L" + std::string(60, 'y');
  Write(game + L"\\scripts\\Glowmarkers.ini", "[Glowmarkers]\r\n" + sixty + "=1\r\n" + sixtyOne + "=1\r\n");
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 1u);
  // At 60 the name is shown whole, with nothing cut and no dots.
  EXPECT_NE(run.output.find("\"" + sixty + "\" is not a setting"), std::string::npos) << run.output;
  // At 61 it is cut to 57 characters and three dots, so what is shown is again 60 long and not 63.
  EXPECT_NE(run.output.find("\"" + sixtyOne.substr(0, 57) + "...\" is not a setting"), std::string::npos) << run.output;
}

// The settings file's path passes 259 characters: the plug-in reads the file of the cut name.
TEST(FolderCheckOf, ASettingsPathTooLongToRead) {
  // The plug-in is loaded at the end of the test, to show that it reads the file with the cut name
  // as the report says.
  FRESH_GAME();
  std::wstring game = FreshFolder(L"LongPath");
  while (game.size() + 8 < 250) game += L"\\" + std::wstring(std::min<size_t>(40, 250 - 8 - game.size() - 1), L'd');
  // The test depends on exact lengths: 250 for the scripts folder, plus 16 for a backslash and
  // Glowmarkers.ini, gives 266. A temp folder that is too long already stops the test here.
  ASSERT_EQ((game + L"\\scripts").size(), 250u);
  MakeGoodGame(game);
  // ColorR=10 is the value that must not arrive. If the report showed red as 10, the file with the
  // full name would have been read.
  Write(game + L"\\scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nColorR=10\r\n");
  // A backslash and Glowmark make 9 characters, and 250 + 9 = 259, the most that fits in MAX_PATH
  // with its terminator. Only this file sets ColorG, so 139, 7, 246 can come from nowhere else.
  Write(game + L"\\scripts\\Glowmark", "[Glowmarkers]\r\nColorG=7\r\n");  // 259 characters
  auto before = Snapshot(game);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("PROBLEM  scripts\\Glowmarkers.ini: is not read: its path is 266 characters long, and Glowmarkers "
                            "reads its settings by the first 259 of them, from \"scripts\\Glowmark\""),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("scripts\\Glowmark: Glowmarkers takes Enabled=1, ShowRaceArrow=1, OverrideRedColor=1, colour 139, 7, 246"),
            std::string::npos)
      << run.output;
  // Has to stand before the plug-in is loaded from this folder, as in the other tests that compare
  // snapshots.
  EXPECT_EQ(Snapshot(game), before);
  // A loader reaches so deep a folder only through the long-path prefix.
  ExpectThePluginTakesWhatTheReportSays(run.output, L"\\\\?\\" + game + L"\\scripts", "scripts\\Glowmark");
}

// ---------- a game under Program Files ----------

struct ProgramFilesCase {
  const char* name;
  // One that starts with a backslash lies inside Program Files. One that starts with anything else
  // continues the name of the folder itself, as " Mods\..." does, and so lies beside it.
  const wchar_t* programFilesTail;  // appended to the Program Files path; a fresh folder elsewhere when null
  // Null leaves the good folder's executable, which has no resources and therefore no manifest.
  const char* manifest;     // the executable's, when not null
  const char* gameFile;     // scripts\Glowmarkers.ini in the game folder, when not null
  const char* storedFile;   // its copy in the VirtualStore, when not null
  // A file in the VirtualStore counts as a problem only where the game would read it in place of
  // the one in its folder; elsewhere the same pair of files has to give 0.
  unsigned long exitCode;
  // The path cannot be written into a case, since it depends on the user's folders, so the test
  // puts it in at run time. Only the first STORED in a text is replaced.
  std::vector<const char*> says;  // STORED stands for the VirtualStore copy's path
  std::vector<const char*> saysNot = {};
  bool manifestInUtf16 = false;  // the manifest saved as UTF-16 with its mark
};

void PrintTo(const ProgramFilesCase& c, std::ostream* out) { *out << c.name; }

std::wstring EnvironmentValue(const wchar_t* name) {
  // Zeroed, so that a variable that is not set gives an empty string and not leftover memory. The
  // test checks the length of the ProgramFiles value before it builds paths on it.
  wchar_t value[MAX_PATH] = {};
  GetEnvironmentVariableW(name, value, MAX_PATH);
  return value;
}

class FolderCheckUnderProgramFiles : public testing::TestWithParam<ProgramFilesCase> {};

// Windows keeps what a game without a manifest writes under Program Files in the player's
// VirtualStore, and the game reads that copy from then on. Wine does not virtualise: the test
// lays out the folders as Windows would leave them and reads what the check says.
TEST_P(FolderCheckUnderProgramFiles, SaysWhichFileTheGameReads) {
  // The folders are real ones outside the temp folder, so the test clears them before it starts
  // and takes them away again before it judges the report.
  const ProgramFilesCase& c = GetParam();
  std::wstring programFiles = EnvironmentValue(L"ProgramFiles");
  // Stops before anything is deleted when the variable is empty or names only a drive: the paths
  // given to remove_all below are built on this value.
  ASSERT_GT(programFiles.size(), 3u);
  std::wstring base = c.programFilesTail != nullptr ? programFiles + c.programFilesTail : FreshFolderPath(L"");
  // A folder beside Program Files (C:\Program Files Mods) is made for the case and goes with it.
  bool beside = c.programFilesTail != nullptr && c.programFilesTail[0] != L'\\';
  // The topmost folder that the test adds: the search for a backslash starts behind the Program
  // Files name. From C:\Program Files Mods\Glowmarkers check it takes C:\Program Files Mods, and
  // for the other cases it stays empty.
  std::wstring made = beside ? base.substr(0, base.find(L'\\', programFiles.size())) : L"";
  std::wstring game = base + L"\\" + Widen(c.name);
  // The VirtualStore repeats the path without its drive, so the two characters "C:" are cut off.
  // C:\Program Files\Glowmarkers check\X becomes VirtualStore\Program Files\Glowmarkers check\X
  // below the local application data.
  std::wstring stored = EnvironmentValue(L"LOCALAPPDATA") + L"\\VirtualStore" + game.substr(2) + L"\\scripts\\Glowmarkers.ini";
  ASSERT_GT(stored.size(), game.size()) << "no LOCALAPPDATA";
  std::error_code ignored;
  // Both sides are cleared, since a stored file left by a run that was broken off would change
  // what the check says about a case that has none.
  for (const std::wstring& folder : {game, stored.substr(0, stored.rfind(L'\\'))}) std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(game);
  MakeGoodGame(game);
  if (c.manifest != nullptr) {
    std::string manifest = c.manifest;
    if (c.manifestInUtf16) {
      // FF FE marks little-endian UTF-16, and each character below is followed by its zero byte.
      // The manifests here are plain ASCII, so nothing more is needed.
      manifest = "\xFF\xFE";
      for (const char* p = c.manifest; *p; ++p) manifest += std::string(1, *p) + '\0';
    }
    // Replaces the executable that MakeGoodGame wrote with the same build plus a resource section.
    // The manifest is then the only difference that counts for the check.
    Write(game + L"\\gta_sa.exe", UsExecutableWithManifest(manifest));
  }
  if (c.gameFile != nullptr) Write(game + L"\\scripts\\Glowmarkers.ini", c.gameFile);
  if (c.storedFile != nullptr) Write(stored, c.storedFile);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // Cleaned up as soon as the report is in hand. The expectations below work on run.output and on
  // path strings only, and do not need the files.
  for (const std::wstring& folder : {game, stored.substr(0, stored.rfind(L'\\'))}) std::filesystem::remove_all(folder, ignored);
  // Only when the case made a folder beside Program Files. Otherwise made is empty and there is
  // nothing more to delete.
  if (beside) std::filesystem::remove_all(made, ignored);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  // Takes a copy of each text, because STORED in it is replaced by the real path, and the case
  // itself must stay as it is.
  for (std::string text : c.says) {
    size_t at = text.find("STORED");
    // 6 is the length of the word STORED. The path goes in as UTF-8, the encoding of the report.
    if (at != std::string::npos) text.replace(at, 6, Utf8(stored));
    EXPECT_NE(run.output.find(text), std::string::npos) << "wanted: " << text << "\n" << run.output;
  }
  for (const char* text : c.saysNot) EXPECT_EQ(run.output.find(text), std::string::npos) << "unwanted: " << text << "\n" << run.output;
}

const wchar_t* const InProgramFiles = L"\\Glowmarkers check";
// The two files differ in every way that shows: this one gives 255, 0, 0. Cases put it in the
// VirtualStore and Blue in the game folder, so the colour in the report tells which file was
// taken.
const char* const Red = "[Glowmarkers]\r\nColorR=255\r\nColorG=0\r\nColorB=0\r\n";
const char* const Blue = "[Glowmarkers]\r\nColorR=0\r\nColorG=0\r\nColorB=255\r\n";

// The same two files come back under changed conditions: inside Program Files, with and without an
// execution level in the manifest, elsewhere, and in folders whose names only begin alike. The
// VirtualStore may be mentioned only where Windows would really redirect the game's writes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheckUnderProgramFiles,
    testing::Values(
        ProgramFilesCase{"CopyInTheVirtualStore", InProgramFiles, nullptr, Blue, Red, 1,
                         {"PROBLEM  scripts\\Glowmarkers.ini: is not the file the game reads", "the game reads that copy, STORED.",
                          "Edits to scripts\\Glowmarkers.ini do nothing", "ok       STORED: Glowmarkers takes Enabled=1, ShowRaceArrow=1, OverrideRedColor=1, colour 255, 0, 0",
                          "what to do: edit STORED, or move the game out of Program Files"},
                         {"colour 0, 0, 255"}},
        ProgramFilesCase{"NoFileYet", InProgramFiles, nullptr, nullptr, nullptr, 0,
                         {"ok       scripts\\Glowmarkers.ini: not there yet; the game folder is under Program Files, so Windows puts the file Glowmarkers writes at the first start in the VirtualStore, STORED,",
                          "Everything looks right"}},
        ProgramFilesCase{"OnlyTheGameFoldersFile", InProgramFiles, nullptr, Blue, nullptr, 0,
                         {"ok       scripts\\Glowmarkers.ini: Glowmarkers takes Enabled=1, ShowRaceArrow=1, OverrideRedColor=1, colour 0, 0, 255",
                          "as long as Windows keeps no copy of it in the VirtualStore (STORED)"}},
        // A manifest that asks for an execution level: Windows does not virtualise the game.
        ProgramFilesCase{"ExecutableWithAManifest", InProgramFiles,
                         "<assembly><trustInfo><security><requestedPrivileges><requestedExecutionLevel level=\"asInvoker\"/>"
                         "</requestedPrivileges></security></trustInfo></assembly>",
                         Blue, Red, 0, {"colour 0, 0, 255", "Everything looks right"}, {"VirtualStore"}},
        // The manifest is XML: a level inside a comment is no level; one in UTF-16 is one.
        ProgramFilesCase{"ExecutionLevelOnlyInAComment", InProgramFiles,
                         "<assembly><!-- <requestedExecutionLevel level=\"asInvoker\"/> --></assembly>", Blue, Red, 1,
                         {"PROBLEM  scripts\\Glowmarkers.ini: is not the file the game reads", "colour 255, 0, 0"}},
        ProgramFilesCase{"ExecutionLevelInAUtf16Manifest", InProgramFiles,
                         "<assembly><trustInfo><security><requestedPrivileges><ms_asmv3:requestedExecutionLevel level=\"asInvoker\"/>"
                         "</requestedPrivileges></security></trustInfo></assembly>",
                         Blue, Red, 0, {"colour 0, 0, 255", "Everything looks right"}, {"VirtualStore"}, true},
        ProgramFilesCase{"ElsewhereWithAStrayCopy", nullptr, nullptr, Blue, Red, 0,
                         {"colour 0, 0, 255", "Everything looks right"}, {"VirtualStore", "Program Files"}},
        // A folder whose name only begins as Program Files' does is not virtualised.
        ProgramFilesCase{"BesideProgramFilesWithASpace", L" Mods\\Glowmarkers check", nullptr, Blue, Red, 0,
                         {"colour 0, 0, 255", "Everything looks right"}, {"VirtualStore"}},
        ProgramFilesCase{"BesideProgramFilesWithALetter", L"X\\Glowmarkers check", nullptr, Blue, Red, 0,
                         {"colour 0, 0, 255", "Everything looks right"}, {"VirtualStore"}}),
    [](const testing::TestParamInfo<ProgramFilesCase>& param) { return std::string(param.param.name); });

// A link below modloader\ that leads out of the game folder is followed, as modloader lists a
// folder through a link or junction like any other: the copy behind it is a copy too.
TEST(FolderCheckOf, ALinkOutOfTheGameFolderIsFollowedAsLoadersFollowIt) {
  // This folder is laid out by the build, with the link in it, and not by FreshFolder, which would
  // delete the link.
  std::wstring game = OwnFolder() + L"\\linked-game\\game";
  DWORD link = GetFileAttributesW((game + L"\\modloader\\Linked").c_str());
  // Asks for the link itself, which Windows marks as a reparse point. An ordinary folder in its
  // place would also give two copies, and the test would pass without following any link.
  ASSERT_TRUE(link != INVALID_FILE_ATTRIBUTES && (link & FILE_ATTRIBUTE_REPARSE_POINT))
      << "the build made no link; this test would show nothing";
  MakeGoodGame(game);
  // Leaves exactly two copies, both below modloader\, one of them reached only through the link.
  // The expected "2 copies" then cannot come from the one in scripts\.
  std::filesystem::remove(game + L"\\scripts\\Glowmarkers.asi");
  Write(game + L"\\modloader.asi", OtherDll());
  Write(game + L"\\modloader\\Real\\Glowmarkers.asi", Plugin());
  Write(game + L"\\modloader\\Linked\\Mod\\Glowmarkers.asi", Plugin());
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // The copy was written through the link into a folder outside the game, so it is taken away
  // again. It goes before the expectations, but after the check that had to see it.
  std::filesystem::remove(game + L"\\modloader\\Linked\\Mod\\Glowmarkers.asi");
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("2 copies:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("modloader\\Linked\\Mod\\Glowmarkers.asi"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("modloader\\Real\\Glowmarkers.asi"), std::string::npos) << run.output;
}

// A file LoadExtraPlugins names outside the game folder (dllmain.cpp, LoadPlugins and LoadLib: by
// the path given, relative to the game folder or not) is a copy that loads: the check names it,
// and asks for no second copy in scripts\.
TEST(FolderCheckOf, ACopyLoadExtraPluginsNamesOutsideTheGameFolder) {
  std::wstring game = FreshFolder(L"extra-outside\\game");
  MakeGoodGame(game);
  std::filesystem::remove(game + L"\\scripts\\Glowmarkers.asi");
  Write(game + L"\\gta_sa.exe", UsExecutableWithImports("", {"vorbisFile.dll", "dinput8.dll", "KERNEL32.dll"}));
  Write(game + L"\\vorbisFile.dll", OtherDll());
  std::filesystem::remove(game + L"\\vorbisHooked.dll");
  Write(game + L"\\dinput8.dll", UltimateLoader97());
  std::wstring shared = FreshFolder(L"extra-outside\\Shared mods");
  Write(shared + L"\\Glowmarkers.asi", Plugin());
  for (const std::string& given : {std::string("..\\Shared mods\\Glowmarkers.asi"), Utf8(shared) + "\\Glowmarkers.asi"}) {
    Write(game + L"\\global.ini", "[GlobalSets]\r\nLoadExtraPlugins=" + given + "\r\n");
    CheckRun run = Check(L"--check \"" + game + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << given << "\n" << run.output;
    EXPECT_NE(run.output.find("shared mods\\glowmarkers.asi: the one copy"), std::string::npos) << given << "\n" << run.output;
    EXPECT_EQ(run.output.find("copy Glowmarkers.asi into"), std::string::npos) << given << "\n" << run.output;
  }
}

// The walk stops at its time bound: given none to speak of, it stops within a folder of a few
// hundred files and says so; with its own bound it walks the same folder whole.
TEST(FolderWalk, StopsAtItsTimeBound) {
  std::wstring game = FreshFolder(L"WalkTimeBound");
  MakeGoodGame(game);
  std::filesystem::create_directories(game + L"\\Mods");
  for (int i = 0; i < 400; ++i) Write(game + L"\\Mods\\readme" + std::to_wstring(i) + L".txt", "x");
  for (DWORD bound : {0ul, 4000ul}) {
    WalkFacts walk;
    walk.longestMs = bound;
    WalkForCopies(game, {}, &walk);
    const std::vector<Copy>& found = walk.copies;
    if (bound == 0) {
      EXPECT_TRUE(walk.cut) << "a walk of " << walk.entriesListed << " entries went past a bound of 0 ms";
    } else {
      EXPECT_FALSE(walk.cut) << walk.entriesListed << " entries";
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].relative, L"scripts\\Glowmarkers.asi");
    }
  }
}

// ---------- a game that runs ----------

struct RunningCase {
  const char* name;
  std::vector<std::pair<const wchar_t*, std::string>> write;  // in a good game folder with dinput8.dll
  std::vector<const wchar_t*> remove;
  const wchar_t* arguments;  // what the stand-in game loads
  std::vector<std::string> says;  // VERSION stands for the build's version
  std::vector<std::string> saysNot = {};
  unsigned long exitCode = 1;  // the check's status; 1 where the folder's files hold a problem
  std::vector<std::pair<const wchar_t*, std::string>> writeAfterStart = {};  // once the game runs
  std::vector<const wchar_t*> removeAfterStart = {};
};

void PrintTo(const RunningCase& c, std::ostream* out) { *out << c.name; }

// Compares the paths exactly, so a case that spells the settings file's path differently would
// also get the default file.
bool IsPathIn(const std::vector<std::pair<const wchar_t*, std::string>>& files, const wchar_t* path) {
  for (const auto& file : files)
    if (wcscmp(file.first, path) == 0) return true;
  return false;
}

class FolderCheckWhileTheGameRuns : public testing::TestWithParam<RunningCase> {};

// What the running game loaded and where its routines lead comes first, and wins over what the
// folder's files say.
TEST_P(FolderCheckWhileTheGameRuns, SaysWhatTheGameReallyLoaded) {
  const RunningCase& c = GetParam();
  std::wstring game = FreshFolder(L"running\\" + Widen(c.name));
  MakeGoodGame(game);
  Write(game + L"\\dinput8.dll", UltimateLoader());
  // The settings file as the plug-in writes it at its first start, before the game runs.
  if (!IsPathIn(c.write, L"scripts\\Glowmarkers.ini")) Write(game + L"\\scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=1\r\n");
  for (const auto& file : c.write) Write(game + L"\\" + file.first, file.second);
  for (const wchar_t* file : c.remove) std::filesystem::remove(game + L"\\" + file);
  RunningStandIn running;
  ASSERT_TRUE(StartGame(game, c.arguments, &running));
  for (const auto& file : c.writeAfterStart) Write(game + L"\\" + file.first, file.second);
  for (const wchar_t* file : c.removeAfterStart) std::filesystem::remove(game + L"\\" + file);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // The first line names the folder; the running game's reading follows right after it.
  size_t folderReading = run.output.find("  gta_sa.exe: ");
  for (std::string text : c.says) {
    for (size_t at; (at = text.find("VERSION")) != std::string::npos;) text.replace(at, 7, GLOWMARKERS_VERSION);
    size_t found = run.output.find(text);
    EXPECT_NE(found, std::string::npos) << "wanted: " << text << "\n" << run.output;
    if (text.rfind("The running game", 0) == 0) {
      EXPECT_LT(found, folderReading) << "not at the top:\n" << run.output;
    }
  }
  for (const std::string& text : c.saysNot)
    EXPECT_EQ(run.output.find(text), std::string::npos) << "unwanted: " << text << "\n" << run.output;
  EXPECT_EQ(run.output.find("Start the game, then run the check"), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  // A game that draws both kinds of marker is contradicted by no problem of the folder's.
  if (c.exitCode == 0) {
    EXPECT_EQ(run.output.find("PROBLEM"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheckWhileTheGameRuns,
    testing::Values(
        RunningCase{"BothRoutinesPatched", {}, {}, L"--load scripts --then dinput8.dll",
                    {"The running game has Glowmarkers VERSION from scripts\\Glowmarkers.asi, and it draws both kinds of marker.",
                     "running game: its .asi loader is dinput8.dll", "scripts\\Glowmarkers.ini: the running game's copy scripts\\Glowmarkers.asi reads this file",
                     // The stand-in's file holds no 1.0 US signature, and no loader loads it: the
                     // running game shows both wrong.
                     "note     gta_sa.exe: no 1.0 US signature in the file", "the running game is the 1.0 US build in memory",
                     "Please send this line in on the Issues page of the Glowmarkers repository", "; NoUsSignature gta_sa.exe",
                     "Everything looks right: the running game draws the markers with Glowmarkers."},
                    {"has not loaded", "Next:"}, 0},
        RunningCase{"CheckpointsRedirectedByAnotherMod", {{L"scripts\\SomeMod.asi", Built(L"checkpoint_mod.dll")}}, {},
                    L"--load scripts --then scripts\\SomeMod.asi",
                    {"The running game has Glowmarkers VERSION from scripts\\Glowmarkers.asi, and it draws 3D markers, but "
                     "another mod (SomeMod.asi) redirects checkpoints.",
                     "Next: take SomeMod.asi out of the game folder (or turn off what it does to markers), then restart the game."},
                    {"both kinds", "PROBLEM  gta_sa.exe"}},
        RunningCase{"NotLoaded", {{L"vorbisFile.dll", OtherDll()}}, {L"dinput8.dll"}, L"", {"The running game has not loaded Glowmarkers"}, {"The running game has Glowmarkers"}},
        RunningCase{"LoadedButOff", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}, {}, L"--load scripts",
                    {"The running game has Glowmarkers VERSION from scripts\\Glowmarkers.asi loaded, but it draws nothing",
                     "Enabled=0 in scripts\\Glowmarkers.ini, line 2",
                     "Next: set Enabled=1 in scripts\\Glowmarkers.ini, line 2, then restart the game. Then run the check again."},
                    {"both kinds", "PROBLEM  gta_sa.exe", "PROBLEM  dinput8.dll"}},
        // Started off, then turned on in the file: the game still draws with what it read.
        RunningCase{"TurnedOnAfterTheStart", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}, {}, L"--load scripts",
                    {"The running game has Glowmarkers VERSION from scripts\\Glowmarkers.asi loaded, but it draws nothing",
                     "scripts\\Glowmarkers.ini was changed after the game started",
                     "Next: restart the game: it reads scripts\\Glowmarkers.ini only as it starts. Then run the check again."},
                    {"never patched", "both kinds"}, 1, {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=1\r\n"}}},
        RunningCase{"TwoCopiesLoaded", {{L"Glowmarkers.asi", Plugin()}}, {}, L"--load . --load scripts",
                    {"The running game has Glowmarkers VERSION from Glowmarkers.asi and Glowmarkers VERSION from "
                     "scripts\\Glowmarkers.asi, and it draws both kinds of marker.",
                     "note     Glowmarkers.asi: 2 copies"},
                    {}, 0},
        // The newer loader's rules say nothing looks in mods\; the running game has it from there.
        RunningCase{"LoadedFromAFolderTheRulesSayNoLoaderSearches", {{L"mods\\Glowmarkers.asi", Plugin()}},
                    {L"scripts\\Glowmarkers.asi"}, L"--load mods --then dinput8.dll",
                    {"The running game has Glowmarkers VERSION from mods\\Glowmarkers.asi, and it draws both kinds of marker.",
                     "mods\\Glowmarkers.asi: loaded in the running game, although this check's reading of the folder says nothing "
                     "loads it",
                     "the running game is right", "loader dinput8.dll", "; LoadedAgainstRules mods\\Glowmarkers.asi"},
                    {"no .asi loader here looks in mods"}},
        // Glowmarkers off, and another mod on the checkpoints' routine alone.
        RunningCase{"OffWhileAnotherModRedirectsCheckpoints",
                    {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}, {L"scripts\\SomeMod.asi", Built(L"checkpoint_mod.dll")}},
                    {}, L"--load scripts --then scripts\\SomeMod.asi",
                    {"The running game has Glowmarkers VERSION from scripts\\Glowmarkers.asi loaded, but another mod (SomeMod.asi) "
                     "redirects checkpoints."},
                    {"redirects 3D markers", "both kinds"}},
        // Enabled=0 written while the game draws: the game draws as the file said at its start.
        RunningCase{"TurnedOffAfterTheStartWhileItDraws", {}, {}, L"--load scripts --then dinput8.dll",
                    {"and it draws both kinds of marker.", "note     scripts\\Glowmarkers.ini, line 2: Enabled=0",
                     "written after the game started", "Everything looks right: the running game draws the markers with Glowmarkers."},
                    {"PROBLEM", "Next:"}, 0, {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}},
        // Started off, then the file deleted: a missing file is the defaults, and the game read
        // the file it had.
        RunningCase{"SettingsDeletedAfterAnOffStart", {{L"scripts\\Glowmarkers.ini", "[Glowmarkers]\r\nEnabled=0\r\n"}}, {},
                    L"--load scripts",
                    {"loaded, but it draws nothing", "scripts\\Glowmarkers.ini was deleted after the game started",
                     "Next: restart the game: it reads scripts\\Glowmarkers.ini only as it starts."},
                    {"Enabled=0 in"}, 1, {}, {L"scripts\\Glowmarkers.ini"}},
        // Only mapped, never started: nothing of Glowmarkers ran, and the missing loader stands.
        RunningCase{"ACopyMappedAndNeverStarted", {{L"vorbisFile.dll", OtherDll()}}, {L"dinput8.dll"}, L"--map scripts",
                    {"The running game has not loaded Glowmarkers",
                     "scripts\\Glowmarkers.asi: mapped into the running game, but never started",
                     "PROBLEM  .asi loader: none found in the game folder",
                     "Next: install an .asi loader in the game folder: the Ultimate ASI Loader (the 32-bit dinput8.dll from "
                     "https://github.com/ThirteenAG/Ultimate-ASI-Loader/releases) or Silent's ASI Loader"},
                    {"The running game has Glowmarkers", "note     .asi loader"}},
        // Wine's own dinput8.dll in the folder loader's place.
        RunningCase{"WinesOwnDinput8InThePlaceOfTheFolders", {}, {}, L"--system dinput8.dll",
                    {"The running game has not loaded Glowmarkers", "the running game loaded Wine's own dinput8.dll",
                     "starting with the first (have Wine take the game folder's file: start the game with "
                     "WINEDLLOVERRIDES=\"dinput8=n,b\""},
                    {"Everything looks right"}}),
    [](const testing::TestParamInfo<RunningCase>& param) { return std::string(param.param.name); });

// A game that runs from another folder is not this folder's: the check says so and reads the
// folder alone, and a problem there ends with the advice to run the check while the game runs.
TEST(FolderCheckWhileAGameRuns, OfAnotherFolderReadsOnlyTheFolder) {
  std::wstring other = FreshFolder(L"running\\OtherFolder");
  MakeGoodGame(other);
  RunningStandIn running;
  // This game has Glowmarkers loaded. If the check took it for this folder's game, the report
  // would speak of "The running game", which is ruled out below.
  ASSERT_TRUE(StartGame(other, L"--load scripts", &running));
  std::wstring game = FreshFolder(L"running\\ThisFolder");
  MakeGoodGame(game);
  std::filesystem::remove(game + L"\\vorbisHooked.dll");
  // With a plain vorbisFile.dll and no vorbisHooked.dll the folder has no loader. The report needs
  // such a problem, since the closing advice is expected only after one.
  Write(game + L"\\vorbisFile.dll", OtherDll());
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // Other tests' games may run too; past ten, they are counted, not listed.
  EXPECT_TRUE(run.output.find("a game runs from another folder, " + Utf8(other) + "\\gta_sa.exe: it is not this folder's game") !=
                  std::string::npos ||
              run.output.find("more games from other folders") != std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("The running game"), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  // Picks out the report's last line: back over the final line ends, then to the newline before
  // it. For "a\nbc\r\n" end is 3 and start is 1, and the two characters from 2 on are "bc".
  size_t end = run.output.find_last_not_of("\r\n");
  size_t start = run.output.rfind('\n', end);
  EXPECT_EQ(run.output.substr(start + 1, end - start),
            "Start the game, then run the check: while the game runs, the check tells what it really loaded.")
      << run.output;
}

// Of two games of the folder, the one started last is read: the player's newest start.
TEST(FolderCheckWhileAGameRuns, OfTwoGamesReadsTheOneStartedLast) {
  std::wstring game = FreshFolder(L"running\\TwoGames");
  MakeGoodGame(game);
  Write(game + L"\\dinput8.dll", UltimateLoader());
  RunningStandIn first, second;
  ASSERT_TRUE(StartGame(game, L"--load scripts", &first));
  ASSERT_TRUE(StartGame(game, L"", &second));
  RunningGame read = ReadRunningGame(game);
  EXPECT_EQ(read.gamesOfFolder, 2);
  EXPECT_EQ(read.processId, second.process.dwProcessId) << "the first game was read, process " << first.process.dwProcessId;
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_NE(run.output.find("2 games run from this folder; this reads the one started last, process " +
                            std::to_string(second.process.dwProcessId)),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("The running game has not loaded Glowmarkers"), std::string::npos) << run.output;
}

// A copy put into the folder after the game started could not have been loaded by it: the
// folder's rules are not wrong for it (the verdicts' table has what each fact makes of the line to
// send in). One put there before is as old as the game.
TEST(FolderCheckWhileAGameRuns, ACopyPutThereAfterTheStartIsNewerThanTheGame) {
  for (bool afterTheStart : {false, true}) {
    std::wstring game = FreshFolder(afterTheStart ? L"running\\CopyAfterTheStart" : L"running\\CopyBeforeTheStart");
    MakeGoodGame(game);
    Write(game + L"\\dinput8.dll", UltimateLoader());
    if (!afterTheStart) Write(game + L"\\Glowmarkers.asi", Plugin());
    RunningStandIn running;
    ASSERT_TRUE(StartGame(game, L"--load scripts", &running));
    if (afterTheStart) Write(game + L"\\Glowmarkers.asi", Plugin());
    FolderFacts facts = ReadFolderFacts(game);
    ASSERT_EQ(facts.game.state, RunningState::Read);
    bool found = false;
    for (size_t i = 0; i < facts.walk.copies.size(); ++i)
      if (facts.walk.copies[i].relative == L"Glowmarkers.asi") {
        found = true;
        EXPECT_EQ(facts.copies[i].newerThanTheGame, afterTheStart) << (afterTheStart ? "written after the start" : "written before the start");
      }
    EXPECT_TRUE(found);
  }
}

// A game that ends while it is read leaves nothing that reads as a game without Glowmarkers.
TEST(FolderCheckWhileAGameRuns, AGameThatEndsWhileReadIsNoReading) {
  std::wstring game = FreshFolder(L"running\\Ending");
  MakeGoodGame(game);
  RunningStandIn running;
  ASSERT_TRUE(StartGame(game, L"--load scripts", &running));
  // A handle of the test's own, with the rights to query the process, read its memory and wait for
  // it. It has no right to terminate, so the game is ended through the handle in running.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE,
                               running.process.dwProcessId);
  ASSERT_NE(process, nullptr);
  RunningGame live = ReadGameProcess(process);
  // Shows first that the reading works through this handle while the game lives. Otherwise the
  // state Ended further down could be explained by a reading that never worked.
  EXPECT_EQ(live.state, RunningState::Read);
  EXPECT_EQ(live.marker.leads, RoutineLeads::IntoModule);
  TerminateProcess(running.process.hProcess, 99);
  // The end has to be complete before the second reading, because TerminateProcess returns before
  // it is.
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  // The handle keeps the ended process's object: a reading through it now is a reading of no game.
  RunningGame ended = ReadGameProcess(process);
  CloseHandle(process);
  // A reading of an ended process finds no modules, which looks like a game without the plug-in. A
  // state of its own keeps the two apart.
  EXPECT_EQ(ended.state, RunningState::Ended);
  // And the whole check, with the game stopped at different moments while it reads.
  for (int i = 0; i < 6; ++i) {
    // Made anew in every round. Its destructor waits for the end of the process, so the next round
    // can copy the executable into the same folder again.
    RunningStandIn again;
    ASSERT_TRUE(StartGame(game, L"--load scripts", &again));
    unsigned long exitCode = 0;
    std::string output;
    // Runs in a thread of its own, because the call returns only when the check has ended, and the
    // game has to be stopped in the middle of it. The thread writes output and exitCode, which may
    // not be touched before the join.
    std::thread check([&] { output = RunProcessWide(L"\"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" --check \"" + game + L"\"", &exitCode); });
    // 0, 40, 80 and so on up to 200 milliseconds, so that the game ends at different stages of the
    // check. Which stage each one hits depends on the machine.
    Sleep(static_cast<DWORD>(40 * i));
    TerminateProcess(again.process.hProcess, 99);
    // There must be no way out of the round between starting the thread and this line: destroying
    // a thread that was not joined ends the whole test program.
    check.join();
    // The one thing that must never be said. The game did have Glowmarkers loaded, so a report
    // about its end, or one that was finished in time, are both fine.
    EXPECT_EQ(output.find("has not loaded"), std::string::npos) << output;
  }
}

// GlowmarkersPreview.exe --set makes the live window's changes from the command line, in the
// file the game reads; a value out of range is refused with the range, and nothing is written.
// The check then finds the written file right, and takes the backup for no problem.
// A good game folder of that name whose scripts\Glowmarkers.ini holds these bytes; its path.
std::wstring GameWithSettings(const wchar_t* name, const std::string& bytes) {
  std::wstring game = FreshFolder(name);
  MakeGoodGame(game);
  Write(game + L"\\scripts\\Glowmarkers.ini", bytes);
  return game;
}

TEST(SetFromTheCommandLine, ChangesTheFileTheGameReads) {
  const std::string before = "; mine\r\n[Glowmarkers]\r\nColorR=139\r\n";
  std::wstring game = GameWithSettings(L"set", before);
  std::wstring ini = game + L"\\scripts\\Glowmarkers.ini";
  CheckRun run = Check(L"--set ColorR=300 ColorG=0 \"" + game + L"\\scripts\"");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("ColorR takes a whole number from 0 to 255, not '300': nothing was changed"), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadWholeFile(ini), before);
  run = Check(L"--set ColorR=0 ColorG=255 \"" + game + L"\\scripts\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("saved ColorR=0, ColorG=255 in " + Utf8(ini)), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(ini), "; mine\r\n[Glowmarkers]\r\nColorR=0\r\nColorG=255\r\n");
  EXPECT_EQ(ReadWholeFile(ini + L".bak"), before);
  run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("ok       scripts\\Glowmarkers.ini: Glowmarkers takes Enabled=1, ShowRaceArrow=1, OverrideRedColor=1, "
                            "colour 0, 255, 246"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(".bak"), std::string::npos) << run.output;
}

// --set as a player types it: on the game folder it changes the file of the copy in scripts\,
// a setting typed with blanks is refused with how to write it, of a key given twice the file
// ends with the last, and with copies in two places it asks which.
TEST(SetFromTheCommandLine, TakesTheGameFolderAndSaysWhatTheFileNowHolds) {
  const std::string before = "[Glowmarkers]\r\nEnabled=1\r\nColorB=246\r\n";
  std::wstring game = GameWithSettings(L"set-game-folder", before);
  std::wstring ini = game + L"\\scripts\\Glowmarkers.ini";
  CheckRun run = Check(L"--set ColorB = 9 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("write each setting with no blanks, as ColorB=9: nothing was changed"), std::string::npos) << run.output;
  run = Check(L"--set ColorB= 9 \"" + game + L"\"");
  EXPECT_NE(run.output.find("as ColorB=9: nothing was changed"), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(ini), before);

  run = Check(L"--set Enabled=0 Enabled=1 ColorB=9 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("saved Enabled=1 (given 2 times: the last one counts), ColorB=9 in " + Utf8(ini)), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadWholeFile(ini), "[Glowmarkers]\r\nEnabled=1\r\nColorB=9\r\n");

  Write(game + L"\\Glowmarkers.asi", Plugin());
  run = Check(L"--set ColorB=1 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("Glowmarkers.asi stands in " + Utf8(game) + " and in its scripts folder"), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(ini), "[Glowmarkers]\r\nEnabled=1\r\nColorB=9\r\n");
}

// --set where no game stands (the unzipped download) saves, and says that no game reads the file.
TEST(SetFromTheCommandLine, SaysWhenNoGameReadsTheFile) {
  std::wstring folder = FreshFolder(L"set-no-game");
  Write(folder + L"\\Glowmarkers.asi", Plugin());
  CheckRun run = Check(L"--set ColorR=1 \"" + folder + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("but no game reads this file: there is no gta_sa.exe in " + Utf8(folder)), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("the file the game reads"), std::string::npos) << run.output;
  std::string expected;
  std::wstring why;
  ASSERT_TRUE(ChangeSettingBytes("", {{L"ColorR", 1}}, &expected, &why));
  EXPECT_EQ(ReadWholeFile(folder + L"\\Glowmarkers.ini"), expected);
}

// "." in scripts\ is that folder, whole: the game folder above it reads the file.
TEST(SetFromTheCommandLine, TakesTheFolderItStandsIn) {
  std::wstring game = FreshFolder(L"set-here");
  MakeGoodGame(game);
  std::wstring scripts = game + L"\\scripts";
  unsigned long exitCode = 99;
  std::string output = RunProcessWide(L"cmd /c \"cd /d \"" + scripts + L"\" && \"" + OwnFolder() + L"\\GlowmarkersPreview.exe\" --set ColorR=139 .\"",
                                      &exitCode);
  EXPECT_EQ(exitCode, 0u) << output;
  EXPECT_NE(output.find("saved ColorR=139 in " + Utf8(scripts) + "\\Glowmarkers.ini, the file the game reads"), std::string::npos) << output;
  EXPECT_EQ(output.find("no game reads this file"), std::string::npos) << output;
}

// The last word is the folder when a folder stands there, whatever its name holds; a setting's
// name without its value is refused by that name, not taken for a folder. With the game running,
// --set says that the game shows the change once restarted.
TEST(SetFromTheCommandLine, TellsTheFolderFromASettingAndTheRunningGame) {
  const std::string before = "[Glowmarkers]\r\nColorR=139\r\n";
  std::wstring game = GameWithSettings(L"set-GTA SA=modded", before);
  std::wstring ini = game + L"\\scripts\\Glowmarkers.ini";
  CheckRun run = Check(L"--set ColorR=12 ColorG");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("ColorG is given no value: write it as ColorG=VALUE, with no blanks: nothing was changed"), std::string::npos)
      << run.output;
  run = Check(L"--set ColorR=13 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("saved ColorR=13 in " + Utf8(ini) + ", the file the game reads"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("The game runs"), std::string::npos) << run.output;
  RunningStandIn running;
  ASSERT_TRUE(StartGame(game, L"--load scripts", &running));
  run = Check(L"--set ColorR=14 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("The game runs: it shows the change once restarted"), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(ini), "[Glowmarkers]\r\nColorR=14\r\n");
}

// A copy elsewhere in the game folder, below modloader\ say, is the one --set changes, as the
// check finds it; of two copies it asks which.
TEST(SetFromTheCommandLine, FindsTheCopyAsTheCheckDoes) {
  std::wstring game = FreshFolder(L"set-modloader");
  MakeGoodGame(game);
  std::filesystem::remove(game + L"\\scripts\\Glowmarkers.asi");
  const std::wstring mod = game + L"\\modloader\\Graphics\\Glowmarkers-1.2.0-win32";
  Write(mod + L"\\Glowmarkers.asi", Plugin());
  CheckRun run = Check(L"--set ColorR=12 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("saved ColorR=12 in " + Utf8(mod) + "\\Glowmarkers.ini"), std::string::npos) << run.output;
  Write(game + L"\\mods\\Glowmarkers.asi", Plugin());
  run = Check(L"--set ColorR=13 \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("holds 2 copies of Glowmarkers.asi"), std::string::npos) << run.output;
}

// --help, -h and /? print the usage, with the window, --check and --set in it; none is a folder.
TEST(CommandLine, HelpPrintsTheUsage) {
  for (const wchar_t* asked : {L"--help", L"-h", L"/?"}) {
    CheckRun run = Check(asked);
    EXPECT_EQ(run.exitCode, 0u) << Utf8(asked) << "\n" << run.output;
    for (const char* part : {"the live window", "--check [GAME FOLDER]", "--set KEY=VALUE", "--out FILE.png"})
      EXPECT_NE(run.output.find(part), std::string::npos) << Utf8(asked) << ": no " << part << "\n" << run.output;
    EXPECT_EQ(run.output.find("checking the game folder"), std::string::npos) << run.output;
  }
}

// Each file once, whichever path reaches it: a second link to the same folder, and a link that
// leads back up the tree, add no copy (by volume and file index, as Windows tells one file).
TEST(FolderCheckOf, EachFileOnceThroughAnyLinks) {
  // The target of the links lies beside the game folder and not inside it, so the copy can be
  // reached only through them. Like the other linked folder, it comes from the build.
  std::wstring game = OwnFolder() + L"\\linked-twice\\game", outside = OwnFolder() + L"\\linked-twice\\outside";
  // Both links have to be there. With only one of them the file would be found once in any case,
  // and the test would not show that the second way to it is left out.
  for (const wchar_t* link : {L"\\modloader\\First", L"\\modloader\\Again"}) {
    DWORD a = GetFileAttributesW((game + link).c_str());
    ASSERT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) << "the build made no link; this test would show nothing";
  }
  MakeGoodGame(game);
  std::filesystem::remove(game + L"\\scripts\\Glowmarkers.asi");
  Write(game + L"\\modloader.asi", OtherDll());
  // One file, written once at its real place; through the two links it appears under two paths in
  // modloader\.
  Write(outside + L"\\Mod\\Glowmarkers.asi", Plugin());
  CheckRun run = Check(L"--check \"" + game + L"\"");
  // Taken away at its real place, which removes it from both links at once and leaves the folders
  // as the build made them.
  std::filesystem::remove(outside + L"\\Mod\\Glowmarkers.asi");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  // Given without a folder, because either link may be the one the walk reaches first.
  EXPECT_NE(run.output.find("Glowmarkers.asi: the one copy"), std::string::npos) << run.output;
  // The plural appears in the message about several copies, so its absence shows that the two
  // paths were counted as one file.
  EXPECT_EQ(run.output.find("copies"), std::string::npos) << run.output;
}

// A folder built past the walk's bounds: the report names a few of a kind, says what was not
// looked at, and stays short.
TEST(FolderCheckOf, AFolderPastTheWalksBoundsGetsAShortReport) {
  std::wstring game = FreshFolder(L"past-the-bounds");
  MakeGoodGame(game);
  for (int i = 0; i < 450; ++i) Write(game + L"\\scripts\\Glowmarkers-" + std::to_wstring(i) + L".asi", "");
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  size_t named = 0;
  for (size_t at = run.output.find("is not the Glowmarkers plug-in"); at != std::string::npos;
       at = run.output.find("is not the Glowmarkers plug-in", at + 1))
    ++named;
  EXPECT_EQ(named, 10u) << run.output;
  EXPECT_NE(run.output.find("more files named Glowmarkers that are not the plug-in"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("the walk of its folders stopped at its bounds"), std::string::npos) << run.output;
  // --check's own time bound, as its note gives it.
  EXPECT_NE(run.output.find("at most 4 seconds"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("was not looked at"), std::string::npos) << run.output;
  EXPECT_LT(run.output.size(), 6000u) << run.output;
}

// An executable held open without sharing cannot be read; the advice is to close what holds it,
// not to give rights.
TEST(FolderCheckOf, AnExecutableHeldOpenIsSaidSo) {
  std::wstring game = FreshFolder(L"held-exe");
  MakeGoodGame(game);
  // Reading is all that is asked for, but share mode 0 still keeps everyone else out until the
  // handle is closed.
  HANDLE held = CreateFileW((game + L"\\gta_sa.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  CloseHandle(held);
  EXPECT_NE(run.output.find("PROBLEM  gta_sa.exe: cannot be read: another program holds it open"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("close the program that holds it"), std::string::npos) << run.output;
  // A file that is held open and one without access rights both fail to open. The error has to be
  // told apart, because giving rights would not help here.
  EXPECT_EQ(run.output.find("give your user the right"), std::string::npos) << run.output;
}

TEST(FolderCheckOf, BadArgumentsCannotBeChecked) {
  // Two folders where one is expected. The words name nothing that exists, but the refusal has to
  // be 2, the code for a check that was not made, and not 1 for a problem found.
  CheckRun run = Check(L"--check one two");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
}

// Dropped onto the program: the folder is the only argument. Its name is one the ANSI code
// page cannot spell, and the report spells it right.
TEST(FolderCheckOf, AFolderNamedInAnyLanguage) {
  std::wstring game = FreshFolder(L"\u0418\u0433\u0440\u044B_GTA");
  ASSERT_TRUE(AnsiCannotSpell(game)) << "the code page spells the name; this test would show nothing";
  MakeGoodGame(game);
  auto before = Snapshot(game);
  CheckRun run = Check(L"--check \"" + game + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find(Utf8(game)), std::string::npos) << run.output;
  EXPECT_EQ(Snapshot(game), before);
}

}  // namespace

namespace {

// The text a console shows, read through a handle of a process attached to it.
std::wstring ConsoleText(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return L"";
  std::wstring text(static_cast<size_t>(info.dwSize.X) * static_cast<size_t>(info.dwSize.Y), L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(out, &text[0], static_cast<DWORD>(text.size()), {0, 0}, &read);
  text.resize(read);
  return text;
}

}  // namespace

// --check started from Explorer (a shortcut that names it) opens a console of its own, which
// waits for Enter. A folder dropped onto the program opens the check's window instead.
TEST(CheckFromExplorer, ItsConsoleShowsTheReportUntilEnter) {
  std::wstring game = FreshFolder(L"dropped");
  MakeGoodGame(game);
  std::wstring program = OwnFolder() + L"\\GlowmarkersPreview.exe", command = L"\"" + program + L"\" --check \"" + game + L"\"";
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process;
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &start, &process));
  // Its console, once the report stands in it.
  std::wstring shown;
  bool attached = false;
  for (int i = 0; i < 1200 && shown.find(L"Press Enter to close.") == std::wstring::npos; ++i) {
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    FreeConsole();
    attached = AttachConsole(process.dwProcessId) != 0;
    if (attached) {
      HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      shown = ConsoleText(out);
      CloseHandle(out);
    }
    if (shown.find(L"Press Enter to close.") == std::wstring::npos) Sleep(50);
  }
  EXPECT_NE(shown.find(L"checking the game folder " + game), std::wstring::npos) << Utf8(shown);
  EXPECT_NE(shown.find(L"Press Enter to close."), std::wstring::npos) << Utf8(shown);
  // It waits for Enter, and ends on it.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT)) << "it did not wait for Enter";
  if (attached) {
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD keys[2] = {};
    for (int k = 0; k < 2; ++k) {
      keys[k].EventType = KEY_EVENT;
      keys[k].Event.KeyEvent.bKeyDown = k == 0;
      keys[k].Event.KeyEvent.wRepeatCount = 1;
      keys[k].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
      keys[k].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    WriteConsoleInputW(in, keys, 2, &written);
    CloseHandle(in);
    FreeConsole();
  }
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << "Enter did not close it";
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}
