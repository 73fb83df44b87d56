#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"
#include "tests/fresh_game.h"
#include "plugin/detour.h"
#include "tests/observe_settings.h"

namespace {

const char DefaultText[] =
    "; ==============================================================================\r\n"
    "; Glowmarkers.ini - settings of the Glowmarkers plug-in\r\n"
    "; Draws every 3D marker and checkpoint as an animated holographic marker.\r\n"
    "; ==============================================================================\r\n"
    "\r\n"
    "[Glowmarkers]\r\n"
    "Enabled=1\r\n"
    "ShowRaceArrow=1\r\n"
    "OverrideRedColor=1\r\n"
    "ColorR=139\r\n"
    "ColorG=92\r\n"
    "ColorB=246\r\n";

// What the plug-in did with its settings, with the load itself checked.
struct Observed {
  bool patched;
  bool arrow;
  bool redReplaced;
  uint32_t bodyRgb;
};

Observed Observe(const std::string& folder) {
  ObservedSettings seen = ObserveSettings(folder);
  EXPECT_TRUE(seen.loaded) << "LoadLibrary failed";
  return Observed{seen.patched, seen.arrow, seen.patched && seen.bodyRgb != 0xFF0000, seen.bodyRgb};
}

std::string SettingsPath() { return caseFolder + "\\Glowmarkers.ini"; }

TEST(Settings, MissingFileIsWrittenWithTheDefaultsAndTheyApply) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  Observed seen = Observe(caseFolder);
  EXPECT_EQ(ReadWholeFile(SettingsPath()), DefaultText);
  EXPECT_TRUE(seen.patched);
  EXPECT_TRUE(seen.arrow);
  EXPECT_TRUE(seen.redReplaced);
  EXPECT_EQ(seen.bodyRgb, 0x8B5CF6u);  // 139, 92, 246
}

struct FileCase {
  const char* name;
  const char* text;
  bool patched;
  bool arrow;
  bool redReplaced;
  uint32_t bodyRgb;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class SettingsFile : public testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, AppliesWhatTheFileSaysAndNeverChangesIt) {
  FRESH_GAME();
  const FileCase& c = GetParam();
  CopyPluginInto(caseFolder);
  ASSERT_TRUE(WriteWholeFile(SettingsPath(), c.text));
  Observed seen = Observe(caseFolder);
  EXPECT_EQ(ReadWholeFile(SettingsPath()), c.text);
  EXPECT_EQ(seen.patched, c.patched);
  if (!c.patched) {
    // The game's own routines keep running unpatched.
    Game3dMarker marker = {};
    marker.isUsed = 1;
    marker.type = 1;
    EXPECT_EQ(CallGameMarkerRoutine(&marker), GameMarkerRoutineResult);
    return;
  }
  EXPECT_EQ(seen.arrow, c.arrow);
  EXPECT_EQ(seen.redReplaced, c.redReplaced);
  EXPECT_EQ(seen.bodyRgb, c.bodyRgb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    testing::Values(
        FileCase{"SectionAndOneKey", "[Glowmarkers]\nColorR=10\n", true, true, true, 0x0A5CF6},
        FileCase{"ClampsHighAndLow", "[Glowmarkers]\r\nColorR=300\r\nColorG=-5\r\nColorB=255\r\n", true, true, true, 0xFF00FF},
        FileCase{"ClampZero", "[Glowmarkers]\r\nColorR=0\r\nColorG=0\r\nColorB=0\r\n", true, true, true, 0x000000},
        FileCase{"EnabledTwo", "[Glowmarkers]\r\nEnabled=2\r\n", true, true, true, 0x8B5CF6},
        FileCase{"EnabledMinusOne", "[Glowmarkers]\r\nEnabled=-1\r\n", true, true, true, 0x8B5CF6},
        FileCase{"EnabledZero", "[Glowmarkers]\r\nEnabled=0\r\n", false, false, false, 0},
        FileCase{"ArrowOff", "[Glowmarkers]\r\nShowRaceArrow=0\r\n", true, false, true, 0x8B5CF6},
        FileCase{"OverrideOff", "[Glowmarkers]\r\nOverrideRedColor=0\r\nColorR=1\r\n", true, true, false, 0xFF0000},
        FileCase{"OtherSectionOnly", "[Other]\r\nEnabled=0\r\nColorR=1\r\n", true, true, true, 0x8B5CF6},
        FileCase{"Empty", "", true, true, true, 0x8B5CF6}),
    [](const testing::TestParamInfo<FileCase>& param) { return std::string(param.param.name); });

TEST(Settings, FolderNamedLikeTheFileCountsAsPresent) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  std::filesystem::create_directory(SettingsPath());
  Observed seen = Observe(caseFolder);
  EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
  EXPECT_TRUE(std::filesystem::is_empty(SettingsPath()));
  EXPECT_TRUE(seen.patched);
  EXPECT_TRUE(seen.arrow);
  EXPECT_EQ(seen.bodyRgb, 0x8B5CF6u);
}

// The file cannot be created: every _wfopen in this process fails from here on.
FILE* __cdecl FailingFopen(const wchar_t*, const wchar_t*) { return nullptr; }

TEST(Settings, FileThatCannotBeCreatedLeavesTheDefaults) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  void* fopenEntry = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "_wfopen"));
  ASSERT_NE(fopenEntry, nullptr);
  void* unused;
  ASSERT_TRUE(InstallDetour(reinterpret_cast<uintptr_t>(fopenEntry), reinterpret_cast<const void*>(&FailingFopen), &unused));
  Observed seen = Observe(caseFolder);
  EXPECT_EQ(GetFileAttributesA(SettingsPath().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(seen.patched);
  EXPECT_TRUE(seen.arrow);
  EXPECT_EQ(seen.bodyRgb, 0x8B5CF6u);
}

// A folder so deep that "<folder>\\Glowmarkers.ini" passes 259 characters: the path is cut,
// and the cut path is where the file is looked for, written and read. A loader reaches such a
// folder only through the long-path prefix.
std::string DeepFolder(size_t length) {
  std::string folder = caseFolder;
  while (folder.size() < length) {
    size_t part = std::min<size_t>(40, length - folder.size() - 1);
    if (part == 0) part = 1;
    folder += "\\" + std::string(part, 'd');
  }
  return folder.substr(0, length);
}

std::string ReportedPluginFolder() {
  wchar_t path[1024];
  GetModuleFileNameW(GetModuleHandleA("Glowmarkers.asi"), path, 1024);
  std::wstring wide(path);
  std::string narrow(wide.begin(), wide.end());
  return narrow.substr(0, narrow.rfind('\\'));
}

TEST(Settings, OverlongPathIsCutAndTheCutPathIsUsed) {
  FRESH_GAME();
  std::string folder = DeepFolder(250);
  std::filesystem::create_directories(folder);
  CopyPluginInto(folder);
  std::string cutPath = folder + "\\Glowmark";  // 259 characters
  ASSERT_TRUE(WriteWholeFile(cutPath, "[Glowmarkers]\r\nColorG=7\r\n"));
  Observed seen = Observe("\\\\?\\" + folder);
  ASSERT_EQ(ReportedPluginFolder(), folder);
  EXPECT_EQ(ReadWholeFile(cutPath), "[Glowmarkers]\r\nColorG=7\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "\\Glowmarkers.ini"));
  EXPECT_EQ(seen.bodyRgb, 0x8B07F6u);
}

TEST(Settings, OverlongPathGetsTheDefaultFileUnderTheCutName) {
  FRESH_GAME();
  std::string folder = DeepFolder(247);
  std::filesystem::create_directories(folder);
  CopyPluginInto(folder);
  Observed seen = Observe("\\\\?\\" + folder);
  ASSERT_EQ(ReportedPluginFolder(), folder);
  EXPECT_EQ(ReadWholeFile(folder + "\\Glowmarkers"), DefaultText);  // 259 characters
  EXPECT_FALSE(std::filesystem::exists(folder + "\\Glowmarkers.ini"));
  EXPECT_TRUE(seen.patched);
}

}  // namespace
