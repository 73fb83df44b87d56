// The check's verdicts on facts given by hand, with no folder and no process: which verdicts a
// folder's facts give, which of them are problems, and how the running game's word overrules
// the folder's reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/verdicts.h"
#include "check/words.h"

namespace {

ModuleFile Dll(const wchar_t* product, bool loader) {
  ModuleFile m = {};
  m.kind = ModuleKind::Dll32;
  m.size = 100000;
  m.productName = product;
  m.productVersion = L"1.2.0";
  m.looksForAsi = loader;
  return m;
}

SettingsLint On() {
  SettingsLint lint = {};
  lint.settings = {true, true, true, 139, 92, 246};
  return lint;
}

// Glowmarkers turned off on line 2 of its file.
SettingsLint Off() {
  SettingsLint lint = On();
  lint.settings.Enabled = false;
  SettingsFinding off = {};
  off.line = 2;
  off.kind = SettingsFindingKind::Off;
  lint.findings.push_back(off);
  return lint;
}

SettingsFileFacts SettingsFile(const std::wstring& folder, const SettingsLint& lint) {
  SettingsFileFacts s = {};
  s.folder = folder;
  s.file = folder + L"Glowmarkers.ini";
  s.pathLength = 40;
  s.read.beside = s.read.reads = s.read.writes = L"C:\\Game\\" + s.file;
  s.attributes = FILE_ATTRIBUTE_NORMAL;
  s.lint = lint;
  return s;
}

// A sound game folder: the 1.0 US executable, the newer loader as dinput8.dll, one copy in
// scripts\ with its settings file; no game runs.
FolderFacts GoodFolder() {
  FolderFacts f;
  f.folder = L"C:\\Game";
  f.holdsAGame = true;
  f.executable.present = true;
  f.executable.signature.kind = ExeSignature::UsBuild;
  f.vorbisFile = true;
  f.loaderFiles.push_back({L"dinput8.dll", Dll(L"", true), true, LoaderKind::Ultimate, LoaderSettings{}, true});
  f.walk.copies.push_back({L"scripts\\Glowmarkers.asi", L"1.2.0", false});
  f.copies.resize(1);
  f.settingsFiles.push_back(SettingsFile(L"scripts\\", On()));
  return f;
}

// The game runs, with the copies at these paths loaded and both routines leading into the first.
void Runs(FolderFacts* f, const std::vector<std::wstring>& copies = {L"scripts\\Glowmarkers.asi"}) {
  f->game.state = RunningState::Read;
  f->game.supportedBuild = true;
  for (const std::wstring& copy : copies) {
    f->game.modules.push_back({L"C:\\Game\\" + copy, 0x10000000, 0x100000, true});
    f->modules.push_back({copy, true, Dll(L"Glowmarkers", false), true});
  }
  f->game.marker = f->game.checkpoint = {RoutineLeads::IntoModule, 0, 0x10001000, true};
  f->runningCopySettings = f->settingsFiles[0];
}

// Both routines are the game's own again: the running copy draws nothing.
void DrawsNothing(FolderFacts* f) { f->game.marker = f->game.checkpoint = {RoutineLeads::GamesOwn, 0, 0, false}; }

void AnotherModOnCheckpoints(FolderFacts* f) {
  f->game.modules.push_back({L"C:\\Game\\scripts\\SomeMod.asi", 0x20000000, 0x10000, true});
  f->modules.push_back({L"scripts\\SomeMod.asi", true, Dll(L"", false), true});
  f->game.checkpoint = {RoutineLeads::IntoModule, f->game.modules.size() - 1, 0x20001000, true};
}

using K = VerdictKind;

struct VerdictCase {
  const char* name;
  void (*change)(FolderFacts*);
  std::vector<K> problems;   // in the order said
  std::vector<K> overruled;  // folder verdicts the running game made notes
  size_t rulesWrong;         // parts of the line to send in
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, JudgeTheFactsWithTheRunningGameFirst) {
  const VerdictCase& c = GetParam();
  FolderFacts facts = GoodFolder();
  c.change(&facts);
  FolderJudgement j = JudgeFolder(facts);
  std::vector<K> problems, overruled;
  for (const Verdict& v : j.verdicts) {
    if (v.rank == VerdictRank::Problem) problems.push_back(v.kind);
    if (v.overruled != Overruled::No) overruled.push_back(v.kind);
  }
  EXPECT_EQ(problems, c.problems);
  EXPECT_EQ(j.problems, static_cast<int>(c.problems.size()));
  if (!c.problems.empty()) {
    EXPECT_EQ(j.verdicts[j.firstProblem].kind, c.problems[0]);
  }
  EXPECT_EQ(overruled, c.overruled);
  EXPECT_EQ(j.rulesWrong.size(), c.rulesWrong);
  // The running game's own lines come before any of the folder's.
  bool folderSeen = false;
  for (const Verdict& v : j.verdicts) {
    if (v.room != CheckRoom::RunningGame) folderSeen = true;
    EXPECT_FALSE(folderSeen && v.room == CheckRoom::RunningGame) << static_cast<int>(v.kind);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdicts,
    testing::Values(
        VerdictCase{"GoodFolder", [](FolderFacts*) {}, {}, {}, 0},
        // No game runs: the folder's reading stands.
        VerdictCase{"NoLoader", [](FolderFacts* f) { f->loaderFiles.clear(); }, {K::NoLoaderFound}, {}, 0},
        VerdictCase{"OtherBuild", [](FolderFacts* f) { f->executable.signature.kind = ExeSignature::NotFound; }, {K::NoUsSignature}, {}, 0},
        // It draws both kinds: what says it cannot draw is a note and a line to send in.
        VerdictCase{"NoLoaderOtherBuildWhileItDraws",
                    [](FolderFacts* f) {
                      f->loaderFiles.clear();
                      f->executable.signature.kind = ExeSignature::NotFound;
                      Runs(f);
                    },
                    {}, {K::NoUsSignature, K::NoLoaderFound}, 2},
        // A lost setting stays a problem whatever the game draws.
        VerdictCase{"ATyposLineWhileItDraws",
                    [](FolderFacts* f) {
                      SettingsFinding typo = {};
                      typo.line = 3;
                      typo.kind = SettingsFindingKind::Unknown;
                      f->settingsFiles[0].lint.findings.push_back(typo);
                      Runs(f);
                    },
                    {K::SettingsLine}, {}, 0},
        // Loaded but off: the line that turns it off is the first thing to do, said once.
        VerdictCase{"LoadedButOff",
                    [](FolderFacts* f) {
                      f->settingsFiles[0].lint = Off();
                      Runs(f);
                      DrawsNothing(f);
                      f->executable.signature.kind = ExeSignature::NotFound;
                    },
                    {K::CauseOff}, {K::NoUsSignature}, 1},
        // Turned on in the file after an off start: the file changed is the cause.
        VerdictCase{"TurnedOnAfterTheStart",
                    [](FolderFacts* f) {
                      Runs(f);
                      DrawsNothing(f);
                      f->runningCopySettings.changedSinceTheGameStarted = true;
                    },
                    {K::CauseChanged}, {}, 0},
        // Another build in memory: no remedy of its own, so the folder's lines come first.
        VerdictCase{"NotTheBuildInMemory",
                    [](FolderFacts* f) {
                      f->executable.signature.kind = ExeSignature::NotFound;
                      Runs(f);
                      DrawsNothing(f);
                      f->game.supportedBuild = false;
                    },
                    {K::NoUsSignature}, {}, 0},
        VerdictCase{"AnotherModRedirectsCheckpoints",
                    [](FolderFacts* f) {
                      Runs(f);
                      AnotherModOnCheckpoints(f);
                      f->loaderFiles.clear();
                    },
                    {K::CauseRedirected}, {K::NoLoaderFound}, 1},
        // Code outside every module: nothing to take out, no cause of its own.
        VerdictCase{"RedirectedFromOutsideModules",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.checkpoint = {RoutineLeads::OutsideModules, 0, 0x30000000, false};
                    },
                    {}, {}, 0},
        // A jump into a copy's data is no hook of Glowmarkers': it does not draw.
        VerdictCase{"AJumpIntoACopysData",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.marker.intoCode = false;
                      f->loaderFiles.clear();
                    },
                    {K::CauseRedirected}, {K::NoLoaderFound}, 1},
        // The rules say nothing searches mods\; the running game has it from there.
        VerdictCase{"LoadedFromAFolderNoLoaderSearches",
                    [](FolderFacts* f) {
                      f->walk.copies[0].relative = L"mods\\Glowmarkers.asi";
                      f->settingsFiles[0] = SettingsFile(L"mods\\", On());
                      Runs(f, {L"mods\\Glowmarkers.asi"});
                    },
                    {}, {}, 1},
        // Two copies that load, one off: the other draws, and two are still two.
        VerdictCase{"TwoCopiesOneOff",
                    [](FolderFacts* f) {
                      f->walk.copies.push_back({L"Glowmarkers.asi", L"1.2.0", false});
                      f->copies.resize(2);
                      f->settingsFiles.push_back(SettingsFile(L"", Off()));
                    },
                    {K::SeveralCopies, K::OffBesideAnotherCopy}, {}, 0},
        // An idle loader beside one that loads is a note; alone it is the cause.
        VerdictCase{"IdleLoaderAlone",
                    [](FolderFacts* f) {
                      f->loaderFiles[0].settings.loadPlugins = false;
                      f->loaderFiles[0].settings.loadPluginsSource = {L"dinput8.ini", 2};
                    },
                    {K::IdleLoader}, {}, 0}),
    [](const testing::TestParamInfo<VerdictCase>& c) { return std::string(c.param.name); });

// The words of a verdict the running game overrules name what it shows, and ask for nothing.
TEST(VerdictWords, AnOverruledProblemSaysWhatTheRunningGameShows) {
  FolderFacts facts = GoodFolder();
  facts.executable.signature.kind = ExeSignature::NotFound;
  Runs(&facts);
  FolderJudgement j = JudgeFolder(facts);
  std::vector<std::wstring> lines = ReportLines(j, true);
  std::wstring all;
  for (const std::wstring& line : lines) all += line + L"\n";
  EXPECT_NE(all.find(L"note     gta_sa.exe: no 1.0 US signature in the file"), std::wstring::npos) << all;
  EXPECT_NE(all.find(L"yet the running game is the 1.0 US build in memory: the running game is right"), std::wstring::npos) << all;
  EXPECT_NE(all.find(L"runs, rules said gta_sa.exe: no 1.0 US signature in the file"), std::wstring::npos) << all;
  EXPECT_EQ(all.find(L"PROBLEM"), std::wstring::npos) << all;
  EXPECT_EQ(lines.back(), L"Everything looks right: the running game draws the markers with Glowmarkers.");
}

}  // namespace

namespace {

// Every kind of verdict has its words: a kind added without them would print an empty line.
TEST(VerdictWords, EveryKindIsSaid) {
  for (int k = 0; k < static_cast<int>(VerdictKind::Count); ++k) {
    Verdict v = MakeVerdict(static_cast<VerdictKind>(k), VerdictRank::Problem, CheckRoom::Folder, L"some.file");
    v.names = {L"1.2.0", L"scripts\\Glowmarkers.asi"};
    v.number = 2;
    v.source = {L"dinput8.ini", 2};
    v.setting = L"LoadPlugins=0";
    v.because = {MakeVerdict(VerdictKind::CauseUnpatched, VerdictRank::Problem, CheckRoom::RunningGame, L"x")};
    VerdictWords words = WordsOf(v);
    EXPECT_FALSE(words.what.empty()) << "kind " << k;
  }
}

}  // namespace
