// The live window's title, from the settings file as the plug-in reads it: the state first, a
// value the plug-in takes otherwise than written with what the file holds, and never longer than
// a title bar shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "check/settings_lint.h"
#include "preview/live_title.h"
#include "tests/test_files.h"

namespace {

struct TitleCase {
  const char* name;
  std::string file;  // below the [Glowmarkers] heading
  bool ofAGame;
  std::wstring problem;
  std::wstring title;  // whole, or its start when it ends in "..."
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class LiveTitles : public testing::TestWithParam<TitleCase> {};

const std::wstring LongProblem =
    L"cannot write C:\\Program Files (x86)\\Rockstar Games\\GTA San Andreas\\scripts\\Glowmarkers.ini: it is read-only";

TEST_P(LiveTitles, PutTheStateFirstAndFitTheTitleBar) {
  const TitleCase& c = GetParam();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"glowmarkers-title\\" + Widen(c.name);
  std::filesystem::create_directories(folder);
  std::wstring path = folder + L"\\Glowmarkers.ini";
  ASSERT_TRUE(WriteWholeFile(path, "[Glowmarkers]\r\n" + c.file));
  std::wstring title = LiveTitle(LintSettingsFile(path), c.ofAGame, c.problem);
  EXPECT_LE(title.size(), LongestTitle) << Utf8(title);
  if (c.title.size() > 3 && c.title.compare(c.title.size() - 3, 3, L"...") == 0)
    EXPECT_EQ(title.rfind(c.title.substr(0, c.title.size() - 3), 0), 0u) << Utf8(title);
  else
    EXPECT_EQ(title, c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveTitles,
    testing::Values(
        TitleCase{"Defaults", "", true, L"", L"On - arrow on, red override on, colour 139, 92, 246 - F1: keys - Glowmarkers preview"},
        // Off, of no game: the program's name and then the words on the state give way.
        TitleCase{"OffOfNoGame", "Enabled=0\r\n", false, L"",
                  L"Off, Enabled=0 - arrow on, red override on, colour 139, 92, 246 - F1: keys - no game reads this file"},
        TitleCase{"Off", "Enabled=0\r\nShowRaceArrow=0\r\n", true, L"",
                  L"Off, Enabled=0: the game's own markers - arrow off, red override on, colour 139, 92, 246 - F1: keys"},
        // Shown as the plug-in takes them, with what the file holds.
        TitleCase{"AColourAboveTheRange", "ColorR=300\r\n", true, L"",
                  L"On - arrow on, red override on, colour 255 (300 in the file), 92, 246 - F1: keys"},
        TitleCase{"AColourInWords", "ColorG=red\r\n", true, L"",
                  L"On - arrow on, red override on, colour 139, 0 (red in the file), 246 - F1: keys"},
        TitleCase{"ASwitchInWords", "Enabled=yes\r\n", true, L"",
                  L"Off, Enabled=0 (yes in the file) - arrow on, red override on, colour 139, 92, 246 - F1: keys"},
        // Three values out of range: the annotations give way from the last, the first only where
        // no game reads the file, which the title says still.
        TitleCase{"ThreeOutOfRange", "ColorR=300\r\nColorG=-5\r\nColorB=1000\r\n", true, L"",
                  L"On - arrow on, red override on, colour 255 (300 in the file), 0 (-5 in the file), 255 - F1: keys"},
        TitleCase{"ThreeOutOfRangeOffOfNoGame", "Enabled=0\r\nColorR=300\r\nColorG=-5\r\nColorB=1000\r\n", false, L"",
                  L"Off, Enabled=0 - arrow on, red override on, colour 255, 0, 255 - F1: keys - no game reads this file"},
        // The problem of the last change stands in F1's place; a long one is cut.
        TitleCase{"AProblem", "", true, L"the file is read-only",
                  L"On - arrow on, red override on, colour 139, 92, 246 - NOT SAVED: the file is read-only"},
        TitleCase{"ALongProblem", "", true, LongProblem,
                  L"On - arrow on, red override on, colour 139, 92, 246 - NOT SAVED: cannot write C:\\Program Files..."}),
    [](const testing::TestParamInfo<TitleCase>& param) { return std::string(param.param.name); });

}  // namespace
