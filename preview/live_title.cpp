#include "preview/live_title.h"

#include <vector>

namespace {

// The value a line writes, as it stands after its '='.
std::wstring WrittenValue(const std::wstring& line) {
  size_t equals = line.find(L'=');
  std::wstring value = equals == std::wstring::npos ? L"" : line.substr(equals + 1);
  size_t first = value.find_first_not_of(L" \t"), last = value.find_last_not_of(L" \t");
  return first == std::wstring::npos ? L"" : value.substr(first, last - first + 1);
}

// A piece of the title, and when it gives way to keep the title short: 0 never, else the
// larger first.
struct Piece {
  std::wstring text;
  int givesWay;
};

}  // namespace

std::wstring LiveTitle(const SettingsLint& file, bool ofAGame, const std::wstring& problem) {
  // What the file holds where the plug-in takes another value.
  std::wstring written[SettingKeyCount];
  for (const SettingsFinding& f : file.findings)
    if ((f.kind == SettingsFindingKind::Range || f.kind == SettingsFindingKind::Value) && !f.note && f.key >= 0 &&
        f.key < SettingKeyCount)
      written[f.key] = WrittenValue(f.text);
  // The annotations give way from the last to the first, the first only where the title cannot
  // say otherwise that no game reads the file.
  int annotated = 0;
  auto shown = [&](int k, const std::wstring& value) {
    std::vector<Piece> pieces = {{value, 0}};
    if (!written[k].empty()) pieces.push_back({L" (" + written[k] + L" in the file)", annotated++ == 0 ? 5 : 10 + k});
    return pieces;
  };
  const PluginSettingsRecord& v = file.settings;
  std::vector<Piece> title;
  auto add = [&](const std::vector<Piece>& pieces) { title.insert(title.end(), pieces.begin(), pieces.end()); };
  int enabled = 0, arrow = 1, red = 2;
  if (v.Enabled) {
    add(shown(enabled, L"On"));
  } else {
    add(shown(enabled, L"Off, Enabled=0"));
    title.push_back({L": the game's own markers", 20});
  }
  title.push_back({L" - arrow ", 0});
  add(shown(arrow, v.ShowRaceArrow ? L"on" : L"off"));
  title.push_back({L", red override ", 0});
  add(shown(red, v.OverrideRedColor ? L"on" : L"off"));
  title.push_back({L", colour ", 0});
  const int32_t channels[3] = {v.ColorR, v.ColorG, v.ColorB};
  for (int c = 0; c < 3; ++c) {
    if (c > 0) title.push_back({L", ", 0});
    add(shown(3 + c, std::to_wstring(channels[c])));
  }
  title.push_back({problem.empty() ? L" - F1: keys" : L" - NOT SAVED: " + problem, 0});
  if (!ofAGame) title.push_back({L" - no game reads this file", 0});
  title.push_back({L" - Glowmarkers preview", 30});

  auto length = [&] {
    size_t n = 0;
    for (const Piece& p : title) n += p.text.size();
    return n;
  };
  while (length() > LongestTitle) {
    auto most = title.end();
    for (auto p = title.begin(); p != title.end(); ++p)
      if (p->givesWay > 0 && (most == title.end() || p->givesWay > most->givesWay)) most = p;
    if (most == title.end()) break;
    title.erase(most);
  }
  std::wstring text;
  for (const Piece& p : title) text += p.text;
  // Only a long problem is left to cut: its start says what it is, and the console says it whole.
  if (text.size() > LongestTitle) text = text.substr(0, LongestTitle - 3) + L"...";
  return text;
}
