// The verdicts of a game folder check: pure functions of its facts (check/folder_facts.h), with
// no file, no process and no sentence. A verdict is a kind, the file and setting it cites, what
// else it names, and a rank; its words are check/words.h's. The precedence lives here, once:
// what the running game shows wins over the folder's reading, a running game that draws both
// kinds of marker leaves no problem of the folder's about drawing, and the running cause of a
// game that draws less is the first thing to do.
#pragma once

#include <cstdint>
#include <string>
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
  // The folder.
  NotAGameFolder,  // other: the game folder nearby, if any
  // The running game.
  OtherGameRuns,          // other: its executable
  MoreOtherGames,         // number
  GameNotReadable,        // number: its process id
  GameEnded,              // number: its process id
  SeveralGamesOfFolder,   // number: how many, second: the process id read
  RunningHasNoCopy,       // loader: its .asi loader, if any
  RunningDrawsBoth,       // names: its copies, "version from file"
  RunningDrawsOne,        // names: its copies; flag: 3D markers (else checkpoints); number 1: a mod redirects the other kind (redirect, other)
  RunningRedirected,      // names: its copies; redirect, other: what redirects; kinds
  RunningDrawsNothing,    // names: its copies; the cause below says why
  RunningLoader,          // loader: its .asi loader, if any
  // The running game's cause of drawing less, the first thing to do.
  CauseRedirected,        // file: the module (none outside modules); redirect, other: what redirects; kinds
  CauseNotTheBuild,       // file: the settings file of the copy; other: the copy
  CauseOff,               // source: the line, when known; flag: changed since the start
  CauseChanged,           // file: the settings file; other: the copy
  CauseUnpatched,         // other: the copy
  // gta_sa.exe.
  ExeIsFolder,
  SteamBuild,
  RunsAsAdministrator,
  UsBuild,
  NoUsSignature,
  ExeBroken,        // exeFault, damage
  ExeUnreadable,    // number: the system's error
  // The .asi loaders.
  VorbisFileMissing,      // flag: vorbisHooked.dll stands there
  LoaderFileBroken,       // module, number: its size; flag: the game loads it as it starts
  NotALoader,             // flag: vorbisFile.dll, the game's own
  LoaderNotLoaded,        // names: the loader names the game loads; other: the one to advise
  ClassicWithoutHooked,
  HookedBroken,           // module, number: its size
  LoaderWorks,            // number: its version, if known; flag: with vorbisHooked.dll
  FromScriptsOnly,        // source
  SecondUltimateLoader,   // other: the loader that starts first; flag: that one loads none
  IdleLoaderBesideOther,  // setting, source; other: the loader that loads
  IdleLoader,             // setting, source
  SavedTwiceBesideLoader, // other: the loader name it was meant as
  SavedTwice,             // other: the loader name it was meant as
  MisplacedLoader,        // rank Problem with no loader that loads, else a note
  NoLoaderFound,          // names: the loaders' names
  // The copies.
  LoadedAgainstRules,     // the running game has it, the rules say nothing loads it
  NotLoadedAgainstRules,  // said only in the line to send in
  SameNameLoaded,         // other: the copy Windows hands back
  FoundInTheGameFolder,   // other: the game folder's copy that loads in its place
  Overloaded,             // other: the update folder's twin; loader
  ExcludedBesideOther,    // source; other: the copy that loads in its place
  Excluded,               // source
  LoadsFromVersion,       // loader; number: the version; flag: by LoadExtraPlugins
  ModSkippedByModloader,  // setting, source; other: the mod
  ModloaderMissing,       // flag: modloader\modloader.asi stands there, and no loader loads it
  NotLoadedInDllMain,     // setting, source; loader; other: the copy's folder
  KeptOutBySetting,       // setting, source; loader (if any); other: the copy's folder; looking; names[0]: the folder to advise
  NotSearched,            // other: the copy's folder; looking
  NotPluginBesideCopy,    // module, number: size; other: the copy that loads
  NotPlugin,              // module, number: size
  MoreNotPlugins,         // number
  WalkCut,                // number: entries listed, second: .asi files read, third: its bound in seconds, fourth: copies found
  StillInZip,
  NoCopy,                 // looking
  OneCopy,                // version
  SeveralCopies,          // names: "file (version)" pairs as file, version, ...; number: how many
  // The settings files.
  SettingsPathTooLong,    // number: the path's length; other: the cut name it reads
  NotTheFileRead,         // other: the VirtualStore copy the game reads
  NotThereYetStored,      // other: where the VirtualStore will keep it
  NotThereYet,
  SettingsIsFolder,
  ReadUntilStored,        // other: the VirtualStore copy that would take its place
  RunningReadsChanged,    // other: the running copy
  RunningReads,           // other: the running copy
  SettingsTaken,          // values; rank Ok when Glowmarkers is on, else a note
  SettingsLine,           // finding: what the settings file's line does; source: its file and line
  OffBesideAnotherCopy,   // source
  MisnamedSettings,       // number: which name; flag: beside a copy; other: the ini beside it; names: the files read; second: an ini stands there
  StraySettings,          // names: the files read
  Count  // of the kinds above
};

// Which kinds of marker a verdict speaks of.
enum class MarkerKinds { Markers3D, Checkpoints, Both };

// Where a redirected routine leads instead of Glowmarkers' hook.
enum class Redirect {
  OutsideModules,       // code outside any module: another mod
  AnotherMod,           // another module: other names it
  IntoACopysData,       // a jump into a copy's header or data (other: the copy's file name)
  IntoACopyNotStarted,  // a jump into a copy mapped without being started
};

// What the running game shows against a folder's verdict, when it overrules it.
enum class Overruled { No, ByTheBuildInMemory, ByACopyLoaded, ByBothDrawn };

struct Verdict {
  VerdictKind kind;
  VerdictRank rank;
  CheckRoom room;
  std::wstring file;        // what the line is about, as the report names it; empty: what the kind speaks of
  SettingSource source;     // the setting it cites
  std::wstring setting;     // the setting as written: "LoadPlugins=0"
  std::wstring other;       // another file or name it names
  std::wstring loader;      // the loader it concerns
  std::wstring version;
  std::vector<std::wstring> names;
  std::vector<FoundLoader> looking;  // the loaders whose folders it names (none: every kind's)
  ModuleKind module = ModuleKind::Dll32;
  ExeFault exeFault = ExeFault::None;
  PeFault damage = PeFault::None;
  uint64_t number = 0, second = 0, third = 0, fourth = 0;
  bool flag = false;
  PluginSettingsRecord values = {};  // SettingsTaken
  SettingsFinding finding = {};      // SettingsLine
  Redirect redirect = Redirect::OutsideModules;
  MarkerKinds kinds = MarkerKinds::Both;
  std::vector<Verdict> because;      // RunningDrawsNothing: its cause
  Overruled overruled = Overruled::No;
};

inline Verdict MakeVerdict(VerdictKind kind, VerdictRank rank, CheckRoom room, const std::wstring& file) {
  Verdict v;
  v.kind = kind;
  v.rank = rank;
  v.room = room;
  v.file = file;
  return v;
}

// The running game, as the verdicts take it.
struct RunningVerdict {
  bool read = false;
  bool loaded = false;          // a copy of Glowmarkers is loaded in it
  bool supportedBuild = false;  // the 1.0 US build in memory
  bool drawsBoth = false;       // both routines lead into the code of a started copy
  std::vector<std::wstring> loadedCopies;  // relative to the game folder, in lower case
  std::wstring loaderLoaded;    // its .asi loader module of the folder, with its version
  bool hasCause = false;        // why it draws less, with what to do
  Verdict cause = {};
};

// Whether the running game has the copy at this path below the game folder loaded.
bool LoadedInTheRunningGame(const RunningVerdict& running, const std::wstring& relative);

struct FolderJudgement {
  std::vector<Verdict> verdicts;   // in the order they are said
  int problems = 0;
  size_t firstProblem = 0;         // of verdicts, when there is a problem
  std::vector<Verdict> rulesWrong; // where the running game and the folder's rules disagree
  RunningVerdict running;
};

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
// first, then its cause, then the folder's verdicts, those it contradicts made notes.
FolderJudgement JudgeAgainstTheRunningGame(const RunningVerdict& running, const std::vector<Verdict>& found,
                                           std::vector<Verdict> rulesWrong);
// Every verdict on a folder's facts.
FolderJudgement JudgeFolder(const FolderFacts& facts);
