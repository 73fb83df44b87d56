// The check's verdicts on facts given by hand, with no folder and no process: which verdicts a
// folder's facts give, which of them are problems, and how the running game's word overrules
// the folder's reading.
#include <gtest/gtest.h>

#include <optional>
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

// The game's own dinput8.dll of Wine's system folder is loaded, and not the folder's loader.
void LoadsWinesOwnDinput8(FolderFacts* f) {
  f->underWine = true;
  f->game.modules.push_back({L"C:\\windows\\system32\\dinput8.dll", 0x60000000, 0x10000, true});
  f->modules.push_back({L"C:\\windows\\system32\\dinput8.dll", false, {}, false});
}

void RunsWithoutACopy(FolderFacts* f) {
  Runs(f, {});
  f->game.marker = f->game.checkpoint = {RoutineLeads::GamesOwn, 0, 0, false};
}

// Enabled=0 written into the running copy's file after the game started.
void TurnedOffAfterTheStart(FolderFacts* f) {
  f->settingsFiles[0].lint = Off();
  f->settingsFiles[0].changedSinceTheGameStarted = true;
  f->runningCopySettings = f->settingsFiles[0];
}

using K = VerdictKind;

// What the check says of one situation: its outcome, the problems in the order said (the first is
// the first "Next"), the folder verdicts the running game made notes, the parts of the line to
// send in, the start of its last line, and whether it leaves nothing to do (exit status 0).
struct OutcomeCase {
  const char* name;
  void (*change)(FolderFacts*);
  Outcome outcome;
  std::optional<K> headline;  // the running game's first line
  std::vector<K> problems;
  std::vector<K> overruled;
  std::vector<std::wstring> sent;
  const wchar_t* last;
  bool nothingToDo;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class Verdicts : public testing::TestWithParam<OutcomeCase> {};

TEST_P(Verdicts, OneOutcomeSaysTheFirstLineNextTheLastLineAndTheStatus) {
  const OutcomeCase& c = GetParam();
  FolderFacts facts = GoodFolder();
  c.change(&facts);
  FolderJudgement j = JudgeFolder(facts);
  EXPECT_EQ(j.outcome, c.outcome);
  std::vector<K> problems, overruled;
  std::optional<K> headline;
  for (const Verdict& v : j.verdicts) {
    if (v.rank == VerdictRank::Problem) problems.push_back(v.kind);
    if (v.overruled != Overruled::No) overruled.push_back(v.kind);
    if (v.rank == VerdictRank::Said && !headline) headline = v.kind;
  }
  EXPECT_EQ(headline, c.headline);
  EXPECT_EQ(problems, c.problems);
  EXPECT_EQ(j.problems, static_cast<int>(c.problems.size()));
  EXPECT_EQ(overruled, c.overruled);
  std::vector<std::wstring> lines = ReportLines(j);
  ASSERT_FALSE(lines.empty());
  std::wstring all;
  for (const std::wstring& line : lines) all += line + L"\n";
  EXPECT_EQ(lines.back().rfind(c.last, 0), 0u) << all;
  EXPECT_EQ(NothingToDo(j), c.nothingToDo) << all;
  // The first "Next" is the first problem's, and only a check with something to do has one.
  size_t next = all.find(L"Next: ");
  if (c.problems.empty()) {
    EXPECT_EQ(next, std::wstring::npos) << all;
  } else {
    EXPECT_EQ(j.verdicts[j.firstProblem].kind, c.problems[0]);
    std::wstring todo = WordsOf(j.verdicts[j.firstProblem]).todo;
    EXPECT_FALSE(todo.empty()) << all;
    EXPECT_NE(all.find(todo, next), std::wstring::npos) << all;
  }
  // "Send this line in" comes with a line, and that line names the kinds.
  size_t send = all.find(L"Please send this line in");
  EXPECT_EQ(send != std::wstring::npos, !c.sent.empty()) << all;
  for (const std::wstring& part : c.sent) EXPECT_NE(all.find(L"; " + part, send), std::wstring::npos) << part << "\n" << all;
  // The running game's own lines come before any of the folder's.
  bool folderSeen = false;
  for (const Verdict& v : j.verdicts) {
    if (RoomOf(v.kind) != CheckRoom::RunningGame) folderSeen = true;
    EXPECT_FALSE(folderSeen && RoomOf(v.kind) == CheckRoom::RunningGame) << KindName(v.kind);
  }
}

const wchar_t* const Drawn = L"Everything looks right: the running game draws the markers with Glowmarkers.";
const wchar_t* const WillDraw = L"Everything looks right: start the game, and Glowmarkers draws the markers.";
const wchar_t* const StartIt = L"Start the game, then run the check";
const wchar_t* const Next = L"Next: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdicts,
    testing::Values(
        // The folder alone.
        OutcomeCase{"GoodFolder", [](FolderFacts*) {}, Outcome::FolderWillDraw, std::nullopt, {}, {}, {}, WillDraw, true},
        OutcomeCase{"NoLoader", [](FolderFacts* f) { f->loaderFiles.clear(); }, Outcome::FolderWillNotDraw, std::nullopt,
                    {K::NoLoaderFound}, {}, {}, StartIt, false},
        // A folder where the game itself does not start: its last line does not ask for a start.
        OutcomeCase{"VorbisFileGone", [](FolderFacts* f) { f->vorbisFile = false; }, Outcome::FolderWillNotDraw, std::nullopt,
                    {K::VorbisFileMissing}, {}, {}, L"Once the game starts again, run the check while it runs", false},
        OutcomeCase{"OtherBuild", [](FolderFacts* f) { f->executable.signature.kind = ExeSignature::NotFound; },
                    Outcome::FolderWillNotDraw, std::nullopt, {K::NoUsSignature}, {}, {}, StartIt, false},
        OutcomeCase{"TwoCopiesOneOff",
                    [](FolderFacts* f) {
                      f->walk.copies.push_back({L"Glowmarkers.asi", L"1.2.0", false});
                      f->copies.resize(2);
                      f->settingsFiles.push_back(SettingsFile(L"", Off()));
                    },
                    Outcome::FolderWillNotDraw, std::nullopt, {K::SeveralCopies, K::OffBesideAnotherCopy}, {}, {}, StartIt, false},
        // An idle loader beside one that loads is a note; alone it is the cause.
        OutcomeCase{"IdleLoaderAlone",
                    [](FolderFacts* f) {
                      f->loaderFiles[0].settings.loadPlugins = false;
                      f->loaderFiles[0].settings.loadPluginsSource = {L"dinput8.ini", 2};
                    },
                    Outcome::FolderWillNotDraw, std::nullopt, {K::IdleLoader}, {}, {}, StartIt, false},
        OutcomeCase{"NotAGameFolder", [](FolderFacts* f) { f->holdsAGame = false; }, Outcome::CannotTell, std::nullopt,
                    {K::NotAGameFolder}, {}, {}, Next, false},
        // It draws both kinds: what says it cannot draw is a note and a line to send in.
        OutcomeCase{"DrawsBoth", [](FolderFacts* f) { Runs(f); }, Outcome::DrawsBoth, K::RunningDrawsBoth, {}, {}, {}, Drawn, true},
        OutcomeCase{"NoLoaderOtherBuildWhileItDraws",
                    [](FolderFacts* f) {
                      f->loaderFiles.clear();
                      f->executable.signature.kind = ExeSignature::NotFound;
                      Runs(f);
                    },
                    Outcome::DrawsBoth, K::RunningDrawsBoth, {}, {K::NoUsSignature, K::NoLoaderFound},
                    {L"NoUsSignature gta_sa.exe", L"NoLoaderFound .asi loader"}, Drawn, true},
        // The rules say nothing searches mods\; the running game has it from there.
        OutcomeCase{"LoadedFromAFolderNoLoaderSearches",
                    [](FolderFacts* f) {
                      f->walk.copies[0].relative = L"mods\\Glowmarkers.asi";
                      f->settingsFiles[0] = SettingsFile(L"mods\\", On());
                      Runs(f, {L"mods\\Glowmarkers.asi"});
                    },
                    Outcome::DrawsBoth, K::RunningDrawsBoth, {}, {}, {L"LoadedAgainstRules mods\\Glowmarkers.asi"}, Drawn, true},
        // A lost setting stays a problem whatever the game draws.
        OutcomeCase{"ATyposLineWhileItDraws",
                    [](FolderFacts* f) {
                      SettingsFinding typo = {};
                      typo.line = 3;
                      typo.kind = SettingsFindingKind::Unknown;
                      f->settingsFiles[0].lint.findings.push_back(typo);
                      Runs(f);
                    },
                    Outcome::DrawsBoth, K::RunningDrawsBoth, {K::SettingsLine}, {}, {}, Next, false},
        // Enabled=0 written after the start, while the game draws as the file said then: it
        // counts from the next start.
        OutcomeCase{"TurnedOffAfterTheStartWhileItDraws",
                    [](FolderFacts* f) {
                      Runs(f);
                      TurnedOffAfterTheStart(f);
                    },
                    Outcome::DrawsBoth, K::RunningDrawsBoth, {}, {K::SettingsLine}, {}, Drawn, true},
        // It draws one kind.
        OutcomeCase{"AnotherModRedirectsCheckpoints",
                    [](FolderFacts* f) {
                      Runs(f);
                      AnotherModOnCheckpoints(f);
                      f->loaderFiles.clear();
                    },
                    Outcome::DrawsOne, K::RunningDrawsOne, {K::CauseRedirected}, {K::NoLoaderFound}, {L"NoLoaderFound .asi loader"}, Next,
                    false},
        OutcomeCase{"CheckpointsLeftToTheGame",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.checkpoint = {RoutineLeads::GamesOwn, 0, 0, false};
                    },
                    Outcome::DrawsOne, K::RunningDrawsOne, {K::CauseUnpatched}, {}, {}, Next, false},
        OutcomeCase{"CheckpointsRedirectedFromOutsideModules",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.checkpoint = {RoutineLeads::OutsideModules, 0, 0x30000000, false};
                    },
                    Outcome::DrawsOne, K::RunningDrawsOne, {K::CauseRedirected}, {}, {}, Next, false},
        // It draws nothing, for each cause.
        OutcomeCase{"BothRedirectedByAnotherMod",
                    [](FolderFacts* f) {
                      Runs(f);
                      AnotherModOnCheckpoints(f);
                      f->game.marker = f->game.checkpoint;
                    },
                    Outcome::DrawsNothing, K::RunningRedirected, {K::CauseRedirected}, {}, {}, Next, false},
        OutcomeCase{"BothRedirectedFromOutsideModules",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.marker = f->game.checkpoint = {RoutineLeads::OutsideModules, 0, 0x30000000, false};
                    },
                    Outcome::DrawsNothing, K::RunningRedirected, {K::CauseRedirected}, {}, {}, Next, false},
        // A jump into a copy's data is no hook of Glowmarkers': it does not draw.
        OutcomeCase{"AJumpIntoACopysData",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.marker.intoCode = false;
                      f->loaderFiles.clear();
                    },
                    Outcome::DrawsOne, K::RunningDrawsOne, {K::CauseRedirected}, {K::NoLoaderFound}, {L"NoLoaderFound .asi loader"}, Next,
                    false},
        OutcomeCase{"RoutinesTakenBack",
                    [](FolderFacts* f) {
                      Runs(f);
                      DrawsNothing(f);
                    },
                    Outcome::DrawsNothing, K::RunningDrawsNothing, {K::CauseUnpatched}, {}, {}, Next, false},
        // Another build in memory, while the file holds the 1.0 US signature.
        OutcomeCase{"NotTheBuildInMemory",
                    [](FolderFacts* f) {
                      Runs(f);
                      DrawsNothing(f);
                      f->game.supportedBuild = false;
                    },
                    Outcome::DrawsNothing, K::RunningDrawsNothing, {K::CauseNotTheBuild}, {}, {}, Next, false},
        // Loaded but off: the line that turns it off is the first thing to do, said once.
        OutcomeCase{"LoadedButOff",
                    [](FolderFacts* f) {
                      f->settingsFiles[0].lint = Off();
                      Runs(f);
                      DrawsNothing(f);
                      f->executable.signature.kind = ExeSignature::NotFound;
                    },
                    Outcome::DrawsNothing, K::RunningDrawsNothing, {K::CauseOff}, {K::NoUsSignature}, {L"NoUsSignature gta_sa.exe"}, Next,
                    false},
        // Turned on in the file after an off start: the file changed is the cause.
        OutcomeCase{"TurnedOnAfterTheStart",
                    [](FolderFacts* f) {
                      Runs(f);
                      DrawsNothing(f);
                      f->runningCopySettings.changedSinceTheGameStarted = true;
                    },
                    Outcome::DrawsNothing, K::RunningDrawsNothing, {K::CauseChanged}, {}, {}, Next, false},
        // The running copy's file deleted since: the defaults, and a change since the start.
        OutcomeCase{"SettingsFileDeletedSinceTheStart",
                    [](FolderFacts* f) {
                      Runs(f);
                      DrawsNothing(f);
                      f->settingsFiles[0].attributes = INVALID_FILE_ATTRIBUTES;
                      f->settingsFiles[0].lint = On();
                      f->settingsFiles[0].changedSinceTheGameStarted = true;
                      f->runningCopySettings = f->settingsFiles[0];
                    },
                    Outcome::DrawsNothing, K::RunningDrawsNothing, {K::CauseChanged}, {}, {}, Next, false},
        // It has not loaded Glowmarkers.
        OutcomeCase{"NotLoadedWhileTheFilesSayItLoads", RunsWithoutACopy, Outcome::NotLoaded, K::RunningHasNoCopy,
                    {K::CauseNotLoadedAgainstTheFiles}, {}, {L"NotLoadedAgainstRules scripts\\Glowmarkers.asi"}, Next, false},
        // A copy put there after the game started could not have been loaded by it.
        OutcomeCase{"NotLoadedWithACopyNewerThanTheGame",
                    [](FolderFacts* f) {
                      RunsWithoutACopy(f);
                      f->copies[0].newerThanTheGame = true;
                    },
                    Outcome::NotLoaded, K::RunningHasNoCopy, {K::CauseNotLoadedAgainstTheFiles}, {}, {}, Next, false},
        OutcomeCase{"NotLoadedWithNoLoader",
                    [](FolderFacts* f) {
                      RunsWithoutACopy(f);
                      f->loaderFiles.clear();
                    },
                    Outcome::NotLoaded, K::RunningHasNoCopy, {K::NoLoaderFound}, {}, {}, Next, false},
        OutcomeCase{"NotLoadedUnderWineWithItsOwnDinput8",
                    [](FolderFacts* f) {
                      RunsWithoutACopy(f);
                      LoadsWinesOwnDinput8(f);
                    },
                    Outcome::NotLoaded, K::RunningHasNoCopy, {K::CauseSystemLoader}, {}, {L"NotLoadedAgainstRules scripts\\Glowmarkers.asi"},
                    Next, false},
        // A copy mapped, never started: nothing of it ran, and the folder's problem stands.
        OutcomeCase{"ACopyMappedAndNeverStarted",
                    [](FolderFacts* f) {
                      Runs(f);
                      f->game.modules[0].started = false;
                      f->loaderFiles.clear();
                    },
                    Outcome::NotLoaded, K::RunningHasNoCopy, {K::NoLoaderFound}, {}, {}, Next, false}),
    [](const testing::TestParamInfo<OutcomeCase>& c) { return std::string(c.param.name); });

// The words of a verdict the running game overrules name what it shows, and ask for nothing.
TEST(VerdictWords, AnOverruledProblemSaysWhatTheRunningGameShows) {
  FolderFacts facts = GoodFolder();
  facts.executable.signature.kind = ExeSignature::NotFound;
  Runs(&facts);
  FolderJudgement j = JudgeFolder(facts);
  std::vector<std::wstring> lines = ReportLines(j);
  std::wstring all;
  for (const std::wstring& line : lines) all += line + L"\n";
  EXPECT_NE(all.find(L"note     gta_sa.exe: no 1.0 US signature in the file"), std::wstring::npos) << all;
  EXPECT_NE(all.find(L"yet the running game is the 1.0 US build in memory: the running game is right"), std::wstring::npos) << all;
  EXPECT_NE(all.find(L" check: loader none loaded; NoUsSignature gta_sa.exe\n"), std::wstring::npos) << all;
  EXPECT_EQ(all.find(L"PROBLEM"), std::wstring::npos) << all;
  EXPECT_EQ(lines.back(), Drawn);
}

// Under Wine, the check says how to have Wine take the folder's loader.
TEST(VerdictWords, WinesOwnLoaderGetsTheOverride) {
  FolderFacts facts = GoodFolder();
  RunsWithoutACopy(&facts);
  LoadsWinesOwnDinput8(&facts);
  FolderJudgement j = JudgeFolder(facts);
  ASSERT_GT(j.problems, 0);
  VerdictWords words = WordsOf(j.verdicts[j.firstProblem]);
  EXPECT_NE(words.what.find(L"Wine's own dinput8.dll (C:\\windows\\system32\\dinput8.dll)"), std::wstring::npos) << words.what;
  EXPECT_NE(words.todo.find(L"WINEDLLOVERRIDES=\"dinput8=n,b\" %command%"), std::wstring::npos) << words.todo;
}

// Every kind of verdict has its words, and its own record: a kind made with another kind's
// record would fail where it is said.
TEST(VerdictWords, EveryKindIsSaid) {
  for (int k = 0; k < VerdictKindCount; ++k) {
    VerdictKind kind = static_cast<VerdictKind>(k);
    Verdict v = {kind, VerdictRank::Problem, L"some.file", EmptyRecordOf(kind), Overruled::No};
    VerdictWords words = WordsOf(v);
    EXPECT_FALSE(words.what.empty()) << "kind " << KindName(kind);
    EXPECT_NE(std::wstring(KindName(kind)), L"") << k;
  }
}

}  // namespace

namespace {

// A folder with a great many findings gives a report that stays readable: the ok lines past its
// bound are counted, not shown, and the first problem is shown wherever it stands.
TEST(Report, StaysReadableAndCountsWhatItDoesNotShow) {
  FolderJudgement judgement;
  judgement.outcome = Outcome::FolderWillNotDraw;
  for (int i = 0; i < 2000; ++i) judgement.verdicts.push_back(Make<VerdictKind::UsBuild>(VerdictRank::Ok, L"gta_sa.exe"));
  judgement.verdicts.push_back(Make<VerdictKind::ExeIsFolder>(VerdictRank::Problem, L"gta_sa.exe"));
  judgement.problems = 1;
  judgement.firstProblem = judgement.verdicts.size() - 1;
  std::wstring all;
  for (const std::wstring& line : ReportLines(judgement)) all += line + L"\n";
  EXPECT_LT(all.size(), 20000u);
  EXPECT_NE(all.find(L"PROBLEM  gta_sa.exe: is a folder"), std::wstring::npos);
  size_t shownOk = 0;
  for (size_t at = all.find(L"ok       "); at != std::wstring::npos; at = all.find(L"ok       ", at + 1)) ++shownOk;
  EXPECT_GT(shownOk, 100u);
  EXPECT_NE(all.find(L"... and " + std::to_wstring(2000 - shownOk) + L" more findings not shown"), std::wstring::npos) << shownOk;
  EXPECT_NE(all.find(L"Next: check the folder that holds the game's gta_sa.exe"), std::wstring::npos);
}

}  // namespace
