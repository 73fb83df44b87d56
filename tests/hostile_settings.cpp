#include "tests/hostile_settings.h"

#include <cstdint>
#include <ostream>

namespace {

std::string Repeat(const std::string& s, size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (size_t i = 0; i < times; ++i) out += s;
  return out;
}

// The same bytes for a seed on every run (xorshift32).
std::string Garbage(size_t n, uint32_t seed) {
  uint32_t state = seed;
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    out += static_cast<char>(state);
  }
  return out;
}

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

std::vector<HostileSettingsCase> HostileSettingsCases() {
  const std::string colours = "[Glowmarkers]\r\nColorR=10\r\nColorG=20\r\nColorB=30\r\n";
  const SettingsPlace file = SettingsPlace::File;
  return {
      {"binary garbage", Garbage(4096, 1), file},
      {"garbage around a valid section", Garbage(2000, 2) + "\r\n" + colours + Garbage(2000, 3), file},
      {"values beyond 32 bits", "[Glowmarkers]\r\nColorR=99999999999\r\nColorG=-99999999999\r\nColorB=4294967297\r\n", file},
      {"values at the 32-bit edges", "[Glowmarkers]\r\nColorR=2147483647\r\nColorG=-2147483648\r\nColorB=2147483648\r\nEnabled=4294967296\r\n", file},
      {"an empty file", "", file},
      {"the section alone", "[Glowmarkers]", file},
      {"UTF-16 with a byte-order mark", Utf16("[Glowmarkers]\r\nColorR=10\r\nShowRaceArrow=0\r\n"), file},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + colours, file},
      {"1 MB of text, the section last", Repeat("; filler line of a settings file\r\n", 30000) + colours, file},
      {"1 MB on one line", Repeat("x", 1 << 20), file},
      {"a 100 KB value", "[Glowmarkers]\r\nColorR=" + Repeat("9", 100000) + "\r\nColorG=5\r\n", file},
      {"a read-only file", colours, SettingsPlace::ReadOnlyFile},
      {"a folder of that name", "", SettingsPlace::Folder},
      {"a folder path near the 260-character limit", colours, SettingsPlace::FileNearMaxPath},
      {"blanks around keys and values", "  [Glowmarkers]  \r\n  ColorR  =  77  \r\n\tColorG\t=\t66\r\n", file},
      {"trailing letters and hex", "[Glowmarkers]\r\nColorR=12abc\r\nColorG=0x20\r\nColorB=+7\r\n", file},
      {"duplicate sections and keys", colours + "[Glowmarkers]\r\nColorR=200\r\nColorR=100\r\n", file},
      {"lower-case section and keys", "[glowmarkers]\r\ncolorr=5\r\nenabled=1\r\nshowracearrow=0\r\n", file},
      {"NUL bytes inside", std::string("[Glowmarkers]\r\nColorR=1\0\0\0\r\nColorG=2\r\n", 32), file},
      {"carriage returns only", "[Glowmarkers]\rColorR=40\rColorG=50\r", file},
      {"override off and no arrow", "[Glowmarkers]\nOverrideRedColor=0\nShowRaceArrow=0\n", file},
      {"disabled", "[Glowmarkers]\r\nEnabled=0\r\n", file},
      {"an unterminated section header", "[Glowmarkers\r\nColorR=10\r\n", file},
  };
}

void PrintTo(const HostileSettingsCase& c, std::ostream* out) { *out << c.name; }
