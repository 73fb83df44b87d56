// What the .asi loaders do, in one place, as their public source has it: the names they stand
// under, how to tell the kinds apart, which folders each kind searches for .asi files, which of
// the copies found there it loads, and the settings of its own that stop it or narrow it. The
// rules answer with facts (folders, the setting with its file and line, a version from which a
// folder is searched); the report words them.
//
// Ultimate ASI Loader 6.9 and later (Ultimate: it exports IsUltimateASILoader; its version
// resource carries its version) reads <its name>.ini, global.ini, scripts\global.ini,
// plugins\global.ini and update\global.ini beside it, a later file's key over an earlier one's.
// [GlobalSets] LoadPlugins=0 loads no plug-in, LoadFromScriptsOnly=1 skips its own folder,
// LoadRecursively (on unless 0, from 7.9.0 on) takes the folders right below scripts\,
// plugins\ and the update folder too. LoadExtraPlugins (paths apart by '|', modloader\modloader.asi
// by default) are loaded by path. [FileLoader] OverloadFromFolder names the update folder
// ("update" by default), searched when it exists, unless DontLoadFromDllMain=0 has plug-ins load
// inside its DllMain; a game folder's file with a twin there is taken from there. It loads every
// copy by its full path.
//
// Before 6.9 (UltimateOlder: it stands in for DirectInput, DirectSound and WinINet at once, as
// the versions from 2018 on do; their version resource says 1.0.0.0) it reads the same files but
// update\global.ini, searches its own folder, scripts\ and plugins\, no folder below them, and
// loads modloader\modloader.asi itself.
//
// The classic loader (Silent's ASI Loader, versions 1.2 to 1.4) takes the place of
// vorbisFile.dll, loads the game's own file, kept as vorbisHooked.dll, by name (without it, or
// when that file cannot load, it loads nothing), and searches the game folder, scripts\ and
// scripts\gta_sa\ (the folder named for the game's executable), in that order, as
// scripts\global.ini and scripts\gta_sa\settings.ini say. It loads each file by its bare name,
// and Windows hands back a module of that name already loaded: of copies of one name only the
// first loads. A name under [excludes] is passed over at its first match only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/module_file.h"
#include "check/modloader_ini.h"
#include "check/settings_lines.h"

enum class LoaderKind { Other, Classic, Ultimate, UltimateOlder };

// A DLL that looks for .asi files, and which kind it is by what it holds.
bool IsLoader(const ModuleFile& module);
LoaderKind KindOf(const ModuleFile& module);

// The folders where plug-ins are put, relative to the game folder, the game folder first: the
// ones every newer loader searches ("" is the game folder itself).
extern const wchar_t* const PluginFolders[3];

// The names under which loaders stand in a game folder.
extern const wchar_t* const LoaderNames[];
extern const int LoaderNameCount;

// Whether the game loads a DLL of that name from its folder, by the DLLs it is known to load
// (its imports and the names it loads at run time, in lower case). True for any name when that
// is not known (a packed executable).
bool GameLoads(const std::vector<std::string>& loads, const std::wstring& name);
// The loader names the game loads, in the order of LoaderNames.
std::vector<std::wstring> NamesTheGameLoads(const std::vector<std::string>& loads);

// Where a setting that decides something stands: a file relative to the game folder and its
// line (0 when the line is not known). Empty file: the setting's default.
struct SettingSource {
  std::wstring file;
  int line = 0;
};

// A setting of a loader's, or of modloader's profile, that decides what loads: which one it is,
// its value as written and where it stands. The report words it.
enum class LoaderSetting {
  LoadPlugins,          // the newer loader's [GlobalSets]
  LoadFromScriptsOnly,
  LoadRecursively,
  DontLoadFromDllMain,  // [FileLoader]
  LoadFromApi,          // LoadFromAPI
  ClassicLoadPlugins,   // the classic loader's loadplugins
  IgnoreAllMods,        // modloader's profile: [Profiles.NAME.Config]
  IgnoreAllFiles,
  ExcludeAllMods,
  IgnoreMods,           // [Profiles.NAME.IgnoreMods]: value is the line's pattern
  Priority,             // [Profiles.NAME.Priority]: value is the mod's name, given 0
  LoadExtraPlugins,     // the newer loader's [GlobalSets]: a value of one's own replaces modloader\modloader.asi
  ExclusiveMods,        // [Profiles.NAME.ExclusiveMods] of another profile: value is the pattern and that profile
  IgnoreFiles,          // [Profiles.NAME.IgnoreFiles]: value is the pattern
};
struct CitedSetting {
  LoaderSetting setting = LoaderSetting::LoadPlugins;
  std::wstring value;
  SettingSource source;
};

// A loader's own settings, and the file and line that set each when one did.
struct LoaderSettings {
  // The newer loader's.
  bool loadPlugins = true;
  bool fromScriptsOnly = false;
  bool recursively = true;
  bool loadsInDllMain = false;            // DontLoadFromDllMain=0
  std::wstring updateFolder = L"update";  // OverloadFromFolder, relative to the game folder
  std::vector<std::wstring> extraPlugins = {L"modloader\\modloader.asi"};  // LoadExtraPlugins
  std::wstring extraPluginsText;  // LoadExtraPlugins as given, when a settings file gives it
  SettingSource extraPluginsSource;
  SettingSource loadPluginsSource, fromScriptsOnlySource, recursivelySource, loadsInDllMainSource;
  std::wstring loadFromApi;  // LoadFromAPI: plug-ins load when the game calls this function ("" for the first it calls)
  SettingSource loadFromApiSource;
  // Its version from the version resource: VersionNumber(...), 0 when the resource tells none.
  uint64_t version = 0;
  // The classic loader's: scripts\global.ini [globalsets] loadplugins, and scripts\gta_sa\settings.ini
  // [exclusivesets] loadplugins (1 loads all the same, 0 only scripts\gta_sa\, -1 not given)
  // with the names its [excludes] lists, in lower case, each with its line.
  bool classicGlobal = true;
  int classicExclusive = -1;
  SettingSource classicGlobalSource, classicExclusiveSource;
  std::vector<std::pair<std::wstring, int>> excluded;
  std::wstring excludesFile;  // where they stand
};
// Its version as the rules take it: what its resource tells, but for the versions before 6.9,
// which say 1.0.0.0 whatever their release.
uint64_t LoaderVersion(LoaderKind kind, const ModuleFile& module);
// Whether a loader with these settings loads any plug-in, and, when not, the setting that says so.
bool LoadsPlugins(LoaderKind kind, const LoaderSettings& settings, CitedSetting* because);
// Whether the game calls the function LoadFromAPI names, by the functions its executable imports
// ("kernel32.dll!GetStartupInfoA"; empty when not known): the newer loader loads plug-ins when
// the executable calls it through one of the functions it hooks, and never otherwise.
bool GameCallsLoadFromApi(LoaderKind kind, const LoaderSettings& settings, const std::vector<std::string>& gameImports);

// Whether a loader of this kind loads .asi files from a folder, given relative to the game folder
// ("" for the game folder itself, "scripts\\Mod"): not, yes, or only from a version on (when its
// version is not known); with the setting that decides it when one does.
enum class Reach { No, Yes, FromVersion };
struct FolderReach {
  Reach reach;
  uint64_t fromVersion;  // for FromVersion
  bool byExtraPlugins;   // FromVersion: it loads the copy as LoadExtraPlugins names it, not by its folder
  bool bySetting;        // a setting decides: this one
  CitedSetting setting;
};
FolderReach Searches(LoaderKind kind, const LoaderSettings& settings, const std::wstring& folder);
// The folders a loader of this kind searches with these settings, the one list that Searches and
// the report's words read: each relative to the game folder, with whether it searches the
// folders right below it too, and from which version on when its version is not known.
struct SearchedFolder {
  std::wstring folder;
  bool below;
  uint64_t belowFrom;  // 0: whatever its version
};
std::vector<SearchedFolder> FoldersSearched(LoaderKind kind, const LoaderSettings& settings);
// The folder to advise a copy into, relative to the game folder: one every version of the kind
// searches with these settings.
std::wstring AdvisedFolder(LoaderKind kind, const LoaderSettings& settings);

// What one loader does with each copy of the walk (paths relative to the game folder, in the
// order the walk found them, which is the order of the folders' entries).
enum class CopyFate {
  Loads,
  NotSearched,  // in a folder it does not search
  FromVersion,  // in a folder it searches from a version on, and its version is not known
  Excluded,     // named under the classic loader's [excludes]
  SameName,     // a copy of the same name loaded before it: Windows hands that one back
  Overloaded,   // a game folder's copy that the loader takes from the update folder instead
  FoundInTheGameFolder,  // the classic loader's bare name finds the game folder's file of that name first
  ShadowedByBrokenFile,  // likewise, and that file is no DLL that loads: the load fails, and this copy never loads
};
struct CopyVerdict {
  CopyFate fate;
  size_t other;          // SameName, Overloaded, FoundInTheGameFolder: the copy it is taken for (an index, or npos)
  FolderReach reach;     // NotSearched, FromVersion
  SettingSource setting; // Excluded: the file and line that name it
};
// brokenInTheGameFolder: the names of the game folder's own files that are no loadable DLL, which
// the classic loader's bare-name loads find first.
std::vector<CopyVerdict> WhatItLoads(LoaderKind kind, const LoaderSettings& settings, const std::vector<std::wstring>& copies,
                                     const std::vector<std::wstring>& brokenInTheGameFolder = {});

// Whether modloader skips a mod (a folder right below modloader\, by its name), as
// Whether modloader skips a mod, as its profile in use says (src/core/profiles.cpp, folder.cpp):
// the profile [Folder.Config] Profile names (Default when it names none there is), from
// modloader\modloader.ini or modloader\.profiles\*.ini, with the profiles its Parents name;
// IgnoreAllMods (or IgnoreAllFiles), ExcludeAllMods without the mod under IncludeMods, the mod
// under IgnoreMods, its priority 0 (a negative or missing number clamps to 0), the mod under
// another profile's ExclusiveMods, or its file under IgnoreFiles. With the setting, its file and
// line, when it does. fileInMod: the copy's path below the mod's folder.
struct ModSkipped {
  bool skipped;
  CitedSetting setting;
};
ModSkipped ModloaderSkips(const std::vector<ModloaderFile>& files, const std::wstring& mod, const std::wstring& fileInMod);
// modloader's settings file, relative to the game folder.
extern const wchar_t* const ModloaderSettingsFile;

// Whether a loader of this kind loads modloader (modloader\modloader.asi) by itself.
bool LoadsModloader(LoaderKind kind, const LoaderSettings& settings);
