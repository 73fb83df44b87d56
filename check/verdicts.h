// The verdicts of a game folder check: pure functions of its facts (check/folder_facts.h), with
// no file, no process and no sentence. A verdict is a kind, the file it is about, a rank, and
// the record its kind carries (check/verdict_kinds.def); its words are check/words.h's. The
// precedence lives here, once: what the running game shows wins over the folder's reading, a
// running game that draws both kinds of marker leaves no problem of the folder's about drawing,
// the running cause of a game that draws less is the first thing to do, and the whole check has
// one outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "check/folder_facts.h"

// What a verdict speaks of.
enum class CheckRoom {
  Folder,       // the folder itself (no game here)
  RunningGame,  // the running game's reading
  Executable,   // gta_sa.exe
  Loaders,      // the .asi loaders
  Copies,       // the copies of Glowmarkers.asi
  Settings,     // the settings files
};

enum class VerdictRank { Said, Ok, Note, Problem };

enum class VerdictKind {
#define VERDICT(kind, room, record) kind,
#include "check/verdict_kinds.def"
#undef VERDICT
};
constexpr int VerdictKindCount = 0
#define VERDICT(kind, room, record) +1
#include "check/verdict_kinds.def"
#undef VERDICT
    ;

// The kind's stable name, as the line to send in names it: "LoadedAgainstRules".
const wchar_t* KindName(VerdictKind kind);
CheckRoom RoomOf(VerdictKind kind);

// Which kinds of marker a verdict speaks of.
enum class MarkerKinds { Markers3D, Checkpoints, Both };

// Where a redirected routine leads instead of Glowmarkers' hook.
enum class Redirect {
  OutsideModules,       // code outside any module: another mod
  AnotherMod,           // another module
  IntoACopysData,       // a jump into a copy's header or data
  IntoACopyNotStarted,  // a jump into a copy mapped without being started
};

// What the running game shows against a folder's verdict, when it overrules it: the first three
// say the folder's rules were wrong; the last, that the player changed the file after the game
// read it.
enum class Overruled { No, ByTheBuildInMemory, ByACopyLoaded, ByBothDrawn, ChangedAfterTheStart };

// The folders one loader searches, as the verdict computed them: each relative to the game
// folder, below which from which version on.
struct LoaderLooks {
  std::wstring loader;                  // empty: loaders of every kind
  std::vector<SearchedFolder> folders;  // none: it loads no plug-in
  bool onlyItsExclusiveFolder;          // the classic loader with loadplugins=0 in scripts\gta_sa\settings.ini
};
LoaderLooks LooksOf(const std::wstring& loader, LoaderKind kind, const LoaderSettings& settings);
std::vector<LoaderLooks> LooksOf(const std::vector<FoundLoader>& loaders);

struct Verdict;

// What each kind of verdict carries (check/verdict_kinds.def names each kind's).
struct NoRecord {};
struct NearbyGame { std::wstring gameFolder; };  // empty: none just above or below
struct OtherGame { std::wstring program; };
struct MoreOfThem { uint64_t more = 0; };
struct GameProcess { unsigned long processId = 0; };
struct GamesOfFolder { int games = 0; unsigned long processRead = 0; };
struct LoaderInTheGame { std::wstring loader; };  // its .asi loader of the folder, with its version, if any
struct RunningCopy { std::wstring version, file; };
struct Redirection {
  Redirect how = Redirect::OutsideModules;
  std::wstring into;  // the module's file name, but outside modules
  MarkerKinds kinds = MarkerKinds::Both;
};
struct RunningCopies {
  std::vector<RunningCopy> copies;
  MarkerKinds drawn = MarkerKinds::Both;  // RunningDrawsOne: the kind it draws
  bool redirected = false;                // RunningDrawsOne: the other kind is another mod's
  Redirection by;                         // RunningDrawsOne when redirected, RunningRedirected
  std::vector<Verdict> because;           // RunningDrawsNothing: its cause
};
struct CopyCause {
  std::wstring copy;
  SettingSource line;        // CauseOff: the line, when known
  bool changedSinceTheStart = false;  // CauseOff: the file changed since the game started
  bool gone = false;                  // CauseChanged: the file is no longer there
  MarkerKinds kinds = MarkerKinds::Both;  // CauseUnpatched: the routines left to the game
};
struct SystemLoader {
  std::wstring name, path;  // the loader's name, and the file of that name the game loaded instead
  bool underWine = false;
};
struct ExeDamage { ExeFault fault = ExeFault::None; PeFault damage = PeFault::None; };
struct ReadError { unsigned long error = 0; };
struct VorbisMissing { bool hookedStands = false; };
struct BrokenModule { ModuleKind what = ModuleKind::Dll32; uint64_t size = 0; bool gameLoadsItAtStart = false; };
struct NotALoaderFile { bool gamesOwnVorbisFile = false; };
struct LoaderNameUnloaded { std::vector<std::wstring> gameLoads; std::wstring advised; };
struct WorkingLoader { uint64_t version = 0; bool withVorbisHooked = false; };
struct ByLoaderSetting { CitedSetting setting; std::wstring loaderThatLoads; };
struct SearchedBySetting { CitedSetting setting; std::vector<SearchedFolder> folders; };
struct FirstLoader { std::wstring startsFirst; bool loadsNone = false; };
struct MeantLoader { std::wstring meant; };
struct LoaderNamesTaken { std::vector<std::wstring> names; };
struct TakenFor { std::wstring copy, loader; };  // loader: Overloaded's
struct ExcludedBy { SettingSource line; std::wstring instead; };
struct FromVersion {
  std::wstring loader;
  uint64_t version = 0;
  bool byExtraPlugins = false;
  std::vector<SearchedFolder> below;  // the folders it searches the folders right below of from then on
};
struct SkippedMod { CitedSetting setting; std::wstring mod; };
struct NoModloader {
  bool modloaderInItsFolder = false;
  std::optional<CitedSetting> extraPlugins;  // the LoadExtraPlugins line that leaves modloader\modloader.asi out
};
struct KeptOut {
  std::wstring loader;  // the loader kept out (none: no loader found)
  std::wstring folder;  // the copy's
  bool bySetting = false;
  CitedSetting setting;
  std::wstring advised;  // the folder to move it into, one every version of the loader searches
  std::vector<LoaderLooks> looking;
  std::wstring copyThatLoads;  // NotSearchedBesideCopy: the copy that loads in its place
};
struct NotPluginFile { ModuleKind what = ModuleKind::Dll32; uint64_t size = 0; std::wstring copyThatLoads; };
// A copy the classic loader would load by its bare name, and the game folder's file of that name,
// no loadable DLL, that Windows finds first (in copyThatLoads: its name).
struct ShadowedCopy { std::wstring loader; NotPluginFile shadow; };
struct WalkBounds { int entriesListed = 0, asiRead = 0; unsigned long boundSeconds = 0; size_t copiesFound = 0; };
struct WhereLoadersLook { std::vector<LoaderLooks> looking; };
struct CopyVersion { std::wstring version; };
struct CopiesLoaded { std::vector<Copy> copies; };
struct PathTooLong { size_t length = 0; std::wstring cutName; };
struct StoredCopy { std::wstring store; };
struct ReadBy { std::wstring copy; };
struct TakenValues { PluginSettingsRecord values = {}; };
struct SettingsLineFound {
  SettingSource line;
  SettingsFinding finding = {};
  std::wstring copyFolder;  // of the copies that read the file, relative to the game folder, with its backslash
};
struct Misnamed {
  int name = 0;  // of MisnamedSettingsNames
  bool besideACopy = false, iniStands = false;
  std::wstring ini;  // the Glowmarkers.ini beside it
  std::vector<std::wstring> read;  // the files the copies read
};
struct FilesRead { std::vector<std::wstring> files; };

using VerdictRecord =
    std::variant<NoRecord, NearbyGame, OtherGame, MoreOfThem, GameProcess, GamesOfFolder, LoaderInTheGame, RunningCopies, Redirection,
                 CopyCause, SystemLoader, ExeDamage, ReadError, VorbisMissing, BrokenModule, NotALoaderFile, LoaderNameUnloaded,
                 WorkingLoader, ByLoaderSetting, SearchedBySetting, FirstLoader, MeantLoader, LoaderNamesTaken, TakenFor, ExcludedBy, FromVersion,
                 SkippedMod, NoModloader, KeptOut, NotPluginFile, ShadowedCopy, WalkBounds, WhereLoadersLook, CopyVersion, CopiesLoaded,
                 PathTooLong, StoredCopy, ReadBy, TakenValues, SettingsLineFound, Misnamed, FilesRead>;

// The record each kind carries, by its kind.
template <VerdictKind K>
struct RecordOf;
#define VERDICT(kind, room, record)            \
  template <>                                  \
  struct RecordOf<VerdictKind::kind> {         \
    using type = record;                       \
  };
#include "check/verdict_kinds.def"
#undef VERDICT

struct Verdict {
  VerdictKind kind;
  VerdictRank rank;
  std::wstring file;  // what the line is about, as the report names it; empty: what the kind speaks of
  VerdictRecord record;
  Overruled overruled = Overruled::No;
};

// A verdict of kind K with its record.
template <VerdictKind K>
Verdict Make(VerdictRank rank, const std::wstring& file, typename RecordOf<K>::type record = {}) {
  return Verdict{K, rank, file, VerdictRecord(std::move(record)), Overruled::No};
}
// A verdict whose kind is one of several that carry the same record.
template <class Record>
Verdict MakeOf(VerdictKind kind, VerdictRank rank, const std::wstring& file, Record record) {
  return Verdict{kind, rank, file, VerdictRecord(std::move(record)), Overruled::No};
}
// What a verdict of kind K carries.
template <VerdictKind K>
const typename RecordOf<K>::type& RecordIn(const Verdict& v) {
  return std::get<typename RecordOf<K>::type>(v.record);
}
// A kind's record as made with no facts: what a verdict of it carries when nothing is known.
VerdictRecord EmptyRecordOf(VerdictKind kind);
// The settings line a verdict cites, if any.
SettingSource LineCited(const Verdict& v);

// The one outcome of the whole check, decided once: its first line, its first "Next", its last
// line and its exit status are all made from it.
enum class Outcome {
  DrawsBoth,          // the running game draws both kinds of marker with Glowmarkers
  DrawsOne,           // the running game draws one kind with Glowmarkers; its cause says why not the other
  DrawsNothing,       // the running game has Glowmarkers loaded and draws nothing; its cause says why
  NotLoaded,          // the running game runs without Glowmarkers
  FolderWillDraw,     // no game of the folder read, and nothing in the folder keeps Glowmarkers from drawing
  FolderWillNotDraw,  // no game of the folder read, and the folder holds a problem
  CannotTell,         // not a game folder
};

// The running game, as the verdicts take it.
struct RunningVerdict {
  bool read = false;
  Outcome outcome = Outcome::CannotTell;  // of a game read: DrawsBoth, DrawsOne, DrawsNothing or NotLoaded
  bool supportedBuild = false;            // the 1.0 US build in memory
  std::vector<std::wstring> loadedCopies; // the copies started in it, relative to the game folder, in lower case
  std::wstring loaderLoaded;              // its .asi loader module of the folder, with its version
  std::optional<Verdict> cause;           // why it draws less, with what to do; of a game without Glowmarkers, what it loaded instead
  bool settingsChanged = false;           // the running copy's settings file changed since the game started
  std::wstring settingsFile;              // that file, as the settings verdicts name it
};

// Whether the running game has the copy at this path below the game folder loaded (and started).
bool LoadedInTheRunningGame(const RunningVerdict& running, const std::wstring& relative);

struct FolderJudgement {
  Outcome outcome = Outcome::CannotTell;
  std::vector<Verdict> verdicts;   // in the order they are said
  int problems = 0;
  size_t firstProblem = 0;         // of verdicts, when there is a problem: the first thing to do
  std::vector<Verdict> rulesWrong; // where the running game and the folder's rules disagree
  std::wstring loaderLoaded;       // the running game's .asi loader, for the line to send in
  bool gameWillNotStart = false;   // a problem keeps the game itself from starting
};

// Whether this problem keeps the game from starting at all (its program, or a DLL it loads as it
// starts, is missing or cannot load).
bool KeepsTheGameFromStarting(const Verdict& v);

// Whether the check leaves nothing to do: Glowmarkers draws, or will draw, both kinds of marker,
// and nothing else is wrong. Every other outcome has a problem first, its first thing to do.
bool NothingToDo(const FolderJudgement& judgement);

// The rooms' verdicts, each a pure function of the facts and of what the rooms before it found.
RunningVerdict JudgeRunningGame(const FolderFacts& facts, std::vector<Verdict>* out);
void JudgeExecutable(const FolderFacts& facts, std::vector<Verdict>* out);
// The loaders that load plug-ins.
std::vector<FoundLoader> JudgeLoaders(const FolderFacts& facts, std::vector<Verdict>* out);
// The copies that load, and where the running game's loading and the rules disagree.
std::vector<Copy> JudgeCopies(const FolderFacts& facts, const std::vector<FoundLoader>& loaders, const RunningVerdict& running,
                              std::vector<Verdict>* out, std::vector<Verdict>* rulesWrong);
void JudgeSettings(const FolderFacts& facts, const std::vector<Copy>& copies, const RunningVerdict& running,
                   std::vector<Verdict>* out);

// The rooms' verdicts in the order they were found, judged against the running game: its lines
// first, then its cause, then the folder's verdicts, those it contradicts made notes; and the one
// outcome of them all.
FolderJudgement JudgeAgainstTheRunningGame(const RunningVerdict& running, const std::vector<Verdict>& found,
                                           std::vector<Verdict> rulesWrong, bool holdsAGame);
// Every verdict on a folder's facts.
FolderJudgement JudgeFolder(const FolderFacts& facts);
