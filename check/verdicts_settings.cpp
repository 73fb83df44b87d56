#include <algorithm>

#include "check/lower.h"
#include "check/verdicts.h"

namespace {

struct SettingsJudge {
  const FolderFacts& facts;
  const std::vector<Copy>& copies;  // those that load
  const RunningVerdict& running;
  std::vector<Verdict>* out;

  void Add(Verdict v) { out->push_back(std::move(v)); }

  // The settings file a copy loaded in the running game reads, and whether the values below are
  // the ones it draws with: it read them when the game started.
  void WhatTheRunningCopyReads(const Copy& copy, const SettingsFileFacts& s, const std::wstring& file) {
    if (!LoadedInTheRunningGame(running, copy.relative)) return;
    Add(MakeOf(s.changedSinceTheGameStarted ? VerdictKind::RunningReadsChanged : VerdictKind::RunningReads, VerdictRank::Note, file,
               ReadBy{copy.relative}));
  }

  // What the plug-in takes from one settings file, and what in it works otherwise than written.
  void Values(const SettingsFileFacts& s, const std::wstring& file) {
    Add(Make<VerdictKind::SettingsTaken>(s.lint.settings.Enabled ? VerdictRank::Ok : VerdictRank::Note, file, {s.lint.settings}));
    for (const SettingsFinding& f : s.lint.findings) {
      // The other copy draws; switched on, this one would draw every marker a second time.
      bool offBesideAnother = !f.note && f.kind == SettingsFindingKind::Off && copies.size() > 1;
      Add(MakeOf(offBesideAnother ? VerdictKind::OffBesideAnotherCopy : VerdictKind::SettingsLine,
                 f.note ? VerdictRank::Note : VerdictRank::Problem, file, SettingsLineFound{{file, f.line}, f, s.folder}));
    }
  }

  void OfACopy(const Copy& copy, const SettingsFileFacts& s) {
    std::wstring file = s.file;
    if (s.cut) Add(Make<VerdictKind::SettingsPathTooLong>(VerdictRank::Problem, s.folder + L"Glowmarkers.ini", {s.pathLength, s.file}));
    const std::wstring stored = s.read.virtualised ? s.read.writes : L"";
    if (s.readFromTheStore) {
      Add(Make<VerdictKind::NotTheFileRead>(VerdictRank::Problem, file, {stored}));
      WhatTheRunningCopyReads(copy, s, stored);
      Values(s, stored);
      return;
    }
    if (s.attributes == INVALID_FILE_ATTRIBUTES) {
      if (!stored.empty())
        Add(Make<VerdictKind::NotThereYetStored>(VerdictRank::Ok, file, {stored}));
      else
        Add(Make<VerdictKind::NotThereYet>(VerdictRank::Ok, file));
      return;
    }
    if (s.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      Add(Make<VerdictKind::SettingsIsFolder>(VerdictRank::Problem, file));
      return;
    }
    if (!stored.empty()) Add(Make<VerdictKind::ReadUntilStored>(VerdictRank::Note, file, {stored}));
    WhatTheRunningCopyReads(copy, s, file);
    Values(s, file);
  }

  bool BesideACopy(const std::wstring& folder) const {
    for (const Copy& copy : copies)
      if (Lower(FolderOf(copy.relative)) == Lower(folder)) return true;
    return false;
  }

  // Settings files where no copy reads them: under a name the plug-in never reads, or beside no
  // copy that loads. They hold the player's values, which the game does not see.
  void Strays() {
    std::vector<std::wstring> read;
    for (const Copy& copy : copies) read.push_back(FolderOf(copy.relative) + L"Glowmarkers.ini");
    for (const MisnamedSettingsFacts& m : facts.misnamedSettings) {
      bool pluginFolder = false;
      for (const wchar_t* folder : PluginFolders)
        pluginFolder = pluginFolder || Lower(m.folder) == (*folder ? std::wstring(folder) + L"\\" : L"");
      bool beside = BesideACopy(m.folder);
      if (!pluginFolder && !beside) continue;
      Add(Make<VerdictKind::MisnamedSettings>(VerdictRank::Problem, m.folder + MisnamedSettingsNames[m.name],
                                              {m.name, beside, m.iniBeside, m.folder + L"Glowmarkers.ini", read}));
    }
    for (const std::wstring& folder : facts.settingsInPluginFolders)
      if (!BesideACopy(folder) && !copies.empty()) Add(Make<VerdictKind::StraySettings>(VerdictRank::Problem, folder + L"Glowmarkers.ini", {read}));
  }
};

}  // namespace

void JudgeSettings(const FolderFacts& facts, const std::vector<Copy>& copies, const RunningVerdict& running, std::vector<Verdict>* out) {
  SettingsJudge judge = {facts, copies, running, out};
  // Copies side by side read the one settings file beside them: it is judged once.
  std::vector<std::wstring> judged;
  for (const Copy& copy : copies) {
    std::wstring folder = Lower(FolderOf(copy.relative));
    if (std::find(judged.begin(), judged.end(), folder) != judged.end()) continue;
    judged.push_back(folder);
    for (const SettingsFileFacts& s : facts.settingsFiles)
      if (Lower(s.folder) == folder) {
        judge.OfACopy(copy, s);
        break;
      }
  }
  judge.Strays();
}
