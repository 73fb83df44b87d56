// The facts of a game folder check: one record of what the folder and its running game hold,
// read before anything is judged. Each file is read once and within bounds, and nothing is said
// while reading: the verdicts (check/verdicts.h) judge this record, and the words
// (check/words.h) say them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/exe_signature.h"
#include "check/loader_rules.h"
#include "check/module_file.h"
#include "check/running_game.h"
#include "check/settings_lint.h"
#include "check/virtual_store.h"

// The loaders' settings files as one check reads them: each file's bytes once, by its path in
// lower case (empty: not there, or not readable).
struct LoaderFilesRead {
  std::map<std::wstring, std::string> bytes;
};

// A loader that loads plug-ins, as the copies and their settings are judged by it.
struct FoundLoader {
  std::wstring name;
  LoaderKind kind;
  LoaderSettings settings;
};

// gta_sa.exe, or what stands in its place.
struct ExecutableFacts {
  bool isFolder = false;
  bool present = false;        // a file gta_sa.exe; else the Steam build's gta-sa.exe stands there
  ExeSignatureResult signature = {ExeSignature::Unreadable, ExeFault::None, PeFault::None, false, {}, {}, 0};
  bool underProgramFiles = false;
  bool runsAsAdministrator = false;  // "Run as administrator" in its compatibility settings
  bool virtualised = false;          // Windows keeps the game's writes below the folder in the VirtualStore
};

// A DLL under one of the loaders' names in the game folder.
struct LoaderFileFacts {
  std::wstring name;  // as the loaders' names spell it
  ModuleFile module;
  bool gameLoads;     // gta_sa.exe loads a DLL of this name
  LoaderKind kind;
  LoaderSettings settings;  // its own settings, when it is a loader
  bool callsLoadFromApi;    // the game calls the function its LoadFromAPI names
};

// A loader saved a second time by a browser: "dinput8 (1).dll".
struct SavedTwiceFacts {
  std::wstring file, meant;  // meant: the loader name it was saved as
  bool meantIsLoader;        // a loader stands under that name too
};

// A copy of Glowmarkers that the walk found.
struct Copy {
  std::wstring relative;  // path below the game folder
  std::wstring version;
  bool underModloader;
};

// A file named Glowmarkers that is not the plug-in.
struct NotPlugin {
  std::wstring file;
  ModuleKind what;  // Dll32: a DLL whose version resource names no Glowmarkers
  uint64_t size;
  bool failsQuietly;  // no Windows DLL of the game's kind: LoadLibrary fails with ERROR_BAD_EXE_FORMAT
};

// The walk of the folders: each file and folder once, by its volume and file index, whichever
// path reaches it, and no more of them than a game folder holds many times over.
struct WalkFacts {
  std::vector<Copy> copies;
  std::vector<NotPlugin> notPlugins;  // the first few
  int notPluginsFound = 0;
  std::set<std::pair<DWORD, uint64_t>> seen;
  int entriesListed = 0, asiRead = 0;
  bool cut = false;
  DWORD started = 0;
  DWORD longestMs = 4000;  // the walk's time bound (the benchmark shows it; a test gives a smaller one)
};

// Of a copy: whether it was put there after the game started, and, below modloader\, its mod (the
// folder right below modloader\) and whether modloader skips it.
struct CopyFacts {
  bool newerThanTheGame = false;
  std::wstring mod;
  ModSkipped skipped = {false, {}};
};

// The settings file beside a copy, as the game reads it.
struct SettingsFileFacts {
  std::wstring folder;    // of the copy, relative to the game folder, with its backslash
  std::wstring file;      // relative to the game folder: the one the plug-in reads, cut to its path's bound
  size_t pathLength;      // of the full path it stands at
  bool cut;               // its path is too long, and file is the cut name the plug-in reads
  GameSettingsFile read;  // which file the game reads, and where the VirtualStore keeps its copy
  DWORD attributes;       // of file
  bool readFromTheStore;  // the game reads the VirtualStore copy, not file
  bool changedSinceTheGameStarted;  // of the file the game reads
  SettingsLint lint;      // of the file the game reads
};

// A settings file under a name the plug-in never reads, in a folder of plug-ins or of a copy.
struct MisnamedSettingsFacts {
  std::wstring folder;  // as the folder's copies spell it, with its backslash
  int name;             // which of MisnamedSettingsNames
  bool iniBeside;       // a Glowmarkers.ini stands beside it
};
extern const wchar_t* const MisnamedSettingsNames[3];

// The running game of the folder, and its modules as the folder's files are read.
struct RunningModuleFacts {
  std::wstring relative;  // below the game folder, or the full path
  bool inFolder;
  ModuleFile file;        // read only for modules of the folder and those named Glowmarkers
  bool read;
};

struct FolderFacts {
  std::wstring folder;
  bool holdsAGame = false;
  std::wstring nearbyGame;  // with no game here: the game folder just above or below, if any
  bool underWine = false;   // the check runs under Wine (or Proton), as the game beside it does

  RunningGame game;
  std::vector<RunningModuleFacts> modules;  // game.modules, as the folder knows them
  SettingsFileFacts runningCopySettings = {};  // of the running game's first copy

  ExecutableFacts executable;
  bool vorbisFile = false, vorbisHooked = false;
  ModuleFile vorbisHookedFile = {};
  std::vector<LoaderFileFacts> loaderFiles;  // in the order of the loaders' names
  LoaderFilesRead loaderFilesRead;
  std::vector<SavedTwiceFacts> savedTwice;
  std::vector<std::wstring> misplacedLoaders;  // loaders in a folder of plug-ins

  WalkFacts walk;
  std::vector<CopyFacts> copies;  // beside walk.copies
  bool modloaderInFolder = false;  // modloader\modloader.asi
  bool modloaderAsi = false;       // modloader.asi in the game folder
  std::vector<std::wstring> zips;  // named Glowmarkers, in the folders of plug-ins

  std::vector<SettingsFileFacts> settingsFiles;  // one for each folder that holds a copy
  std::vector<MisnamedSettingsFacts> misnamedSettings;
  std::vector<std::wstring> settingsInPluginFolders;  // Glowmarkers.ini in the folders of plug-ins
};

// A loader's own settings, read from the files it reads (check/facts_loader_settings.cpp).
LoaderSettings ReadLoaderSettings(const std::wstring& gameFolder, LoaderKind kind, const std::wstring& loaderName, const ModuleFile& module,
                                  LoaderFilesRead* read);
// modloader\modloader.ini's lines, as its reader takes them.
std::vector<ModloaderFile> ReadModloaderSettings(const std::wstring& gameFolder, LoaderFilesRead* read);

// The game folder a folder stands in: itself when it holds a game, else the nearest folder above
// it that does ("" for none): scripts\, modloader\MyMod and the like lead to their game.
std::wstring GameFolderAtOrAbove(const std::wstring& folder);

// Reads the game folder and its running game; given is the folder as the player gave it, made
// whole. The walk's time bound is walkLongestMs.
FolderFacts ReadFolderFacts(const std::wstring& folder, DWORD walkLongestMs = 4000);

// The walk of the folders for copies (check/facts_walk.cpp): each copy of Glowmarkers near the
// top of the game folder, in the trees loaders search and below modloader\, and the files named
// Glowmarkers that are not it; the loaders' settings say which files they name.
void WalkForCopies(const std::wstring& folder, const std::vector<LoaderFileFacts>& loaders, WalkFacts* walk);
std::vector<std::wstring> ZipsOfGlowmarkers(const std::wstring& folder);
// The folders in folder, links and junctions counted as the folders they lead to.
std::vector<std::wstring> Subfolders(const std::wstring& folder);

// A file written after the game started, other than by the plug-in's own first start (which
// writes the default text to a file made then).
bool ChangedSinceTheGameStarted(const FILETIME& started, const std::wstring& path);

// Small helpers of paths below the game folder.
DWORD Attributes(const std::wstring& path);
bool IsFile(const std::wstring& path);
bool IsFolder(const std::wstring& path);
// The folder part of a path below the game folder, with its backslash ("" for the game folder).
std::wstring FolderOf(const std::wstring& relative);
// A path the facts give relative to the game folder, whole; one outside it (a file LoadExtraPlugins
// names on another drive, say) is given whole already.
bool OutsideTheGameFolder(const std::wstring& relative);
std::wstring PathOf(const std::wstring& game, const std::wstring& relative);
std::wstring FileName(const std::wstring& path);
// A path below the game folder, relative to it; any other as it is.
std::wstring InGameFolder(const std::wstring& gameFolder, const std::wstring& path);
