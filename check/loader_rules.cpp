#include "check/loader_rules.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "check/file_bytes.h"
#include "check/lower.h"
#include "check/settings_lines.h"
#include "check/settings_lint.h"

const wchar_t* const PluginFolders[3] = {L"", L"scripts", L"plugins"};

const wchar_t* const LoaderNames[] = {
    L"vorbisFile.dll", L"dinput8.dll",  L"d3d8.dll",      L"d3d9.dll",      L"d3d10.dll",     L"d3d11.dll",
    L"d3d12.dll",      L"dxgi.dll",     L"ddraw.dll",     L"dinput.dll",    L"dsound.dll",    L"msacm32.dll",
    L"msvfw32.dll",    L"version.dll",  L"wininet.dll",   L"winmm.dll",     L"winhttp.dll",   L"xlive.dll",
    L"binkw32.dll",    L"bink2w32.dll", L"xinput1_1.dll", L"xinput1_2.dll", L"xinput1_3.dll", L"xinput1_4.dll",
    L"xinput9_1_0.dll", L"xinputuap.dll"};
const int LoaderNameCount = sizeof LoaderNames / sizeof LoaderNames[0];

namespace {

// The versions from which the newer loader does what it does.
const uint64_t RecursiveFrom = VersionNumber(7, 9, 0);      // LoadRecursively
const uint64_t ExtraPluginsFrom = VersionNumber(8, 8, 0);   // LoadExtraPlugins
const uint64_t UltimateFirst = VersionNumber(6, 9, 0);      // IsUltimateASILoader, the update folder

// A settings file of a loader as the profile reader takes it, for the line of a key: the first
// of it in the first section of that name.
std::vector<Line> ReadIni(const std::wstring& path) {
  std::string bytes;
  uint64_t size = 0;
  if (!ReadFileBytes(path, 1u << 20, &bytes, &size)) return {};
  return Parse(DecodeSettingsText(bytes, EncodingOf(bytes)));
}

int LineOf(const std::vector<Line>& lines, const wchar_t* section, const wchar_t* key) {
  int blocks = 0;
  bool inFirst = false;
  for (const Line& line : lines) {
    if (line.kind == LineKind::Heading) {
      bool named = Lower(line.section) == Lower(section);
      inFirst = named && ++blocks == 1;
    } else if (inFirst && line.kind == LineKind::Key && Lower(line.key) == Lower(key)) {
      return line.number;
    }
  }
  return 0;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The profile reader's value of a key, when the file gives one.
bool IniInt(const std::wstring& path, const wchar_t* section, const wchar_t* key, int* value) {
  const int unset = -12345;
  int read = static_cast<int>(GetPrivateProfileIntW(section, key, unset, path.c_str()));
  if (read == unset) return false;
  *value = read;
  return true;
}

bool IniString(const std::wstring& path, const wchar_t* section, const wchar_t* key, std::wstring* value) {
  wchar_t buffer[4096];
  const wchar_t unset[] = L"\x01unset";
  GetPrivateProfileStringW(section, key, unset, buffer, 4096, path.c_str());
  if (wcscmp(buffer, unset) == 0) return false;
  *value = buffer;
  return true;
}

std::wstring TrimAll(const std::wstring& s) {
  size_t first = s.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return L"";
  return s.substr(first, s.find_last_not_of(L" \t\r\n") - first + 1);
}

// The newer loader reads its string settings into a buffer of MAX_PATH characters
// (dllmain.cpp, GetPrivateProfileStringW over its ini files): a value is cut after 259 of them.
const size_t LongestLoaderValue = MAX_PATH - 1;

// LoadExtraPlugins: paths apart by '|', blanks and quotes around each dropped, each loaded with
// LoadLibraryW from the loader's folder (dllmain.cpp, LoadPlugins and LoadLib): "..", "." and
// folders several levels down resolve as Windows resolves them. Relative to the game folder when
// they lead into it, in lower case.
std::vector<std::wstring> ExtraPlugins(const std::wstring& text, const std::wstring& gameFolder) {
  std::vector<std::wstring> entries;
  const std::wstring game = Lower(gameFolder) + L"\\";
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(L'|', at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring entry = TrimAll(text.substr(at, end - at));
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') entry = entry.substr(1, entry.size() - 2);
    for (wchar_t& c : entry)
      if (c == L'/') c = L'\\';
    at = end + 1;
    if (entry.empty()) continue;
    bool absolute = (entry.size() >= 2 && entry[1] == L':') || entry[0] == L'\\';
    wchar_t full[32768];
    DWORD n = GetFullPathNameW((absolute ? entry : gameFolder + L"\\" + entry).c_str(), 32768, full, nullptr);
    if (n == 0 || n >= 32768) continue;
    std::wstring path = Lower(std::wstring(full, n));
    entries.push_back(path.rfind(game, 0) == 0 ? path.substr(game.size()) : path);
  }
  return entries;
}

void ReadNewerSettings(const std::wstring& gameFolder, LoaderKind kind, const std::wstring& loaderName, LoaderSettings* s) {
  std::wstring stem = loaderName.substr(0, loaderName.rfind(L'.'));
  // In the order the loader reads them: a later file's key wins.
  std::vector<std::wstring> files = {stem + L".ini", L"global.ini", L"scripts\\global.ini", L"plugins\\global.ini"};
  if (kind == LoaderKind::Ultimate) files.push_back(L"update\\global.ini");
  std::wstring extra, update;
  bool extraGiven = false, updateGiven = false;
  for (const std::wstring& file : files) {
    std::wstring path = gameFolder + L"\\" + file;
    if (!Exists(path)) continue;
    std::vector<Line> lines = ReadIni(path);
    int value;
    if (IniInt(path, L"GlobalSets", L"LoadPlugins", &value)) {
      s->loadPlugins = value != 0;
      s->loadPluginsSource = {file, LineOf(lines, L"GlobalSets", L"LoadPlugins")};
    }
    if (IniInt(path, L"GlobalSets", L"LoadFromScriptsOnly", &value)) {
      s->fromScriptsOnly = value != 0;
      s->fromScriptsOnlySource = {file, LineOf(lines, L"GlobalSets", L"LoadFromScriptsOnly")};
    }
    if (IniInt(path, L"GlobalSets", L"LoadRecursively", &value)) {
      s->recursively = value != 0;
      s->recursivelySource = {file, LineOf(lines, L"GlobalSets", L"LoadRecursively")};
    }
    if (IniInt(path, L"GlobalSets", L"DontLoadFromDllMain", &value)) {
      s->loadsInDllMain = value == 0;
      s->loadsInDllMainSource = {file, LineOf(lines, L"GlobalSets", L"DontLoadFromDllMain")};
    }
    extraGiven = IniString(path, L"GlobalSets", L"LoadExtraPlugins", &extra) || extraGiven;
    if (IniString(path, L"GlobalSets", L"LoadFromAPI", &s->loadFromApi))
      s->loadFromApiSource = {file, LineOf(lines, L"GlobalSets", L"LoadFromAPI")};
    updateGiven = IniString(path, L"FileLoader", L"OverloadFromFolder", &update) || updateGiven;
  }
  if (extraGiven) s->extraPlugins = ExtraPlugins(extra.substr(0, LongestLoaderValue), gameFolder);
  s->loadFromApi = s->loadFromApi.substr(0, std::min(s->loadFromApi.size(), LongestLoaderValue));
  update = update.substr(0, std::min(update.size(), LongestLoaderValue));
  if (kind != LoaderKind::Ultimate) s->updateFolder = L"";
  if (!updateGiven && !Exists(gameFolder + L"\\" + s->updateFolder)) s->updateFolder = L"";
  if (updateGiven && kind == LoaderKind::Ultimate) {
    // Of several folders, the first that exists.
    std::vector<std::wstring> folders = ExtraPlugins(update, gameFolder);
    s->updateFolder = L"";
    for (const std::wstring& folder : folders)
      if (Exists(gameFolder + L"\\" + folder)) {
        s->updateFolder = folder;
        break;
      }
  }
}

// The classic loader's settings; it reads them relative to the game folder.
void ReadClassicSettings(const std::wstring& gameFolder, LoaderSettings* s) {
  const std::wstring global = L"scripts\\global.ini", exclusive = L"scripts\\gta_sa\\settings.ini";
  int value;
  if (IniInt(gameFolder + L"\\" + global, L"globalsets", L"loadplugins", &value)) {
    s->classicGlobal = value != 0;
    s->classicGlobalSource = {global, LineOf(ReadIni(gameFolder + L"\\" + global), L"globalsets", L"loadplugins")};
  }
  std::wstring path = gameFolder + L"\\" + exclusive;
  s->excludesFile = exclusive;
  if (IniInt(path, L"exclusivesets", L"loadplugins", &value)) {
    s->classicExclusive = value;
    s->classicExclusiveSource = {exclusive, LineOf(ReadIni(path), L"exclusivesets", L"loadplugins")};
  }
  // [excludes]: a file name a line, up to the end of the file, as the loader reads 8-bit text
  // (each line as it stands, nothing trimmed). UTF-16 it reads as bytes, where no line matches.
  std::string bytes;
  uint64_t size = 0;
  if (!ReadFileBytes(path, 1u << 20, &bytes, &size) || IsUtf16(EncodingOf(bytes))) return;
  bool inExcludes = false;
  for (const Line& line : Parse(DecodeSettingsText(bytes, Encoding::Ansi))) {
    if (inExcludes) {
      if (!line.raw.empty() && line.raw[0] != L';') s->excluded.push_back({Lower(line.raw), line.number});
    } else {
      inExcludes = Lower(line.raw) == L"[excludes]";
    }
  }
}

std::wstring FolderOfCopy(const std::wstring& relative) {
  size_t slash = relative.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : relative.substr(0, slash);
}

std::wstring NameOfCopy(const std::wstring& relative) { return relative.substr(relative.rfind(L'\\') + 1); }

FolderReach Yes() { return {Reach::Yes, 0, false, false, {}}; }
FolderReach No() { return {Reach::No, 0, false, false, {}}; }
FolderReach No(LoaderSetting setting, const wchar_t* value, const SettingSource& source) {
  return {Reach::No, 0, false, true, {setting, value, source}};
}

// Whether folder is top itself or one folder right below it.
bool AtOrRightBelow(const std::wstring& folder, const std::wstring& top, bool* below) {
  if (top.empty()) return false;
  if (folder == top) {
    *below = false;
    return true;
  }
  if (folder.size() > top.size() + 1 && folder.compare(0, top.size() + 1, top + L"\\") == 0 &&
      folder.find(L'\\', top.size() + 1) == std::wstring::npos) {
    *below = true;
    return true;
  }
  return false;
}

}  // namespace

bool IsLoader(const ModuleFile& module) { return module.looksForAsi && module.kind == ModuleKind::Dll32; }

LoaderKind KindOf(const ModuleFile& module) {
  if (module.ultimateLoader) return LoaderKind::Ultimate;
  if (module.olderUltimateLoader) return LoaderKind::UltimateOlder;
  if (module.namesVorbisHooked) return LoaderKind::Classic;
  return LoaderKind::Other;
}

bool GameLoads(const std::vector<std::string>& loads, const std::wstring& name) {
  if (loads.empty()) return true;
  std::wstring wanted = Lower(name);
  for (const std::string& dll : loads)
    if (dll.size() == wanted.size() && std::equal(dll.begin(), dll.end(), wanted.begin(), [](char a, wchar_t b) {
          return static_cast<wchar_t>(static_cast<unsigned char>(a)) == b;
        }))
      return true;
  return false;
}

std::vector<std::wstring> NamesTheGameLoads(const std::vector<std::string>& loads) {
  std::vector<std::wstring> names;
  for (int i = 0; i < LoaderNameCount; ++i)
    if (GameLoads(loads, LoaderNames[i])) names.push_back(LoaderNames[i]);
  return names;
}

LoaderSettings ReadLoaderSettings(const std::wstring& gameFolder, LoaderKind kind, const std::wstring& loaderName,
                                  const ModuleFile& module) {
  LoaderSettings settings;
  if (kind == LoaderKind::Classic) ReadClassicSettings(gameFolder, &settings);
  if (kind == LoaderKind::Ultimate || kind == LoaderKind::UltimateOlder) ReadNewerSettings(gameFolder, kind, loaderName, &settings);
  // Versions before 6.9 say 1.0.0.0 in their resource, whatever their release.
  if (kind == LoaderKind::Ultimate && VersionNumber(module) >= UltimateFirst) settings.version = VersionNumber(module);
  return settings;
}

bool LoadsPlugins(LoaderKind kind, const LoaderSettings& settings, CitedSetting* because) {
  if ((kind == LoaderKind::Ultimate || kind == LoaderKind::UltimateOlder) && !settings.loadPlugins) {
    *because = {LoaderSetting::LoadPlugins, L"0", settings.loadPluginsSource};
    return false;
  }
  if (kind == LoaderKind::Classic && !settings.classicGlobal && settings.classicExclusive == -1) {
    *because = {LoaderSetting::ClassicLoadPlugins, L"0", settings.classicGlobalSource};
    return false;
  }
  return true;
}

bool GameCallsLoadFromApi(LoaderKind kind, const LoaderSettings& settings, const std::vector<std::string>& gameImports) {
  // Loading inside its DllMain, it hooks nothing and asks for no function (dllmain.cpp, Init).
  if (kind != LoaderKind::Ultimate || settings.loadFromApi.empty() || settings.loadsInDllMain || gameImports.empty()) return true;
  // "module.Function" asks for a call from that module, whose imports this check does not read.
  if (settings.loadFromApi.find(L'.') != std::wstring::npos) return true;
  // The functions whose hooks load the plug-ins (dllmain.cpp, LoadPluginsAndRestoreIAT's
  // callers), compared as the loader compares them: in their own case.
  static const char* const Hooked[] = {
      "AcquireSRWLockExclusive", "CreateEventA", "CreateEventW", "CreateFileA", "CreateFileW", "FindFirstFileA",
      "FindFirstFileExA", "FindFirstFileExW", "FindFirstFileW", "FindNextFileA", "FindNextFileW", "GetCommandLineA",
      "GetCommandLineW", "GetCurrentProcessId", "GetFileAttributesA", "GetFileAttributesExA", "GetFileAttributesExW",
      "GetFileAttributesW", "GetModuleHandleA", "GetModuleHandleW", "GetProcAddress", "GetShortPathNameA", "GetStartupInfoA",
      "GetStartupInfoW", "GetSystemInfo", "GetSystemTimeAsFileTime", "InterlockedCompareExchange", "Sleep"};
  std::string wanted(settings.loadFromApi.begin(), settings.loadFromApi.end());
  bool hooked = false;
  for (const char* name : Hooked) hooked = hooked || wanted == name;
  if (!hooked) return false;
  for (const std::string& function : gameImports)
    if (function.compare(function.find('!') + 1, std::string::npos, wanted) == 0) return true;
  return false;
}

std::vector<SearchedFolder> FoldersSearched(LoaderKind kind, const LoaderSettings& settings) {
  std::vector<SearchedFolder> folders;
  switch (kind) {
    case LoaderKind::Classic:
      if (settings.classicExclusive == 0) return {{L"scripts\\gta_sa", false, 0}};
      if (!settings.classicGlobal && settings.classicExclusive != 1) return {};
      return {{L"", false, 0}, {L"scripts", false, 0}, {L"scripts\\gta_sa", false, 0}};
    case LoaderKind::UltimateOlder:
    case LoaderKind::Ultimate: {
      if (!settings.loadPlugins) return {};
      // The folders right below: from 7.9.0 on, unless LoadRecursively=0.
      bool below = kind == LoaderKind::Ultimate && settings.recursively && (settings.version == 0 || settings.version >= RecursiveFrom);
      uint64_t from = below && settings.version == 0 ? RecursiveFrom : 0;
      if (!settings.fromScriptsOnly) folders.push_back({L"", false, 0});
      folders.push_back({L"scripts", below, from});
      folders.push_back({L"plugins", below, from});
      if (kind == LoaderKind::Ultimate && !settings.loadsInDllMain && !settings.updateFolder.empty())
        folders.push_back({settings.updateFolder, below, from});
      return folders;
    }
    case LoaderKind::Other:
      break;
  }
  // A loader of no known kind: only the folders every known kind searches (a copy moved into
  // scripts\ loads under any of them).
  return {{L"", false, 0}, {L"scripts", false, 0}};
}

FolderReach Searches(LoaderKind kind, const LoaderSettings& settings, const std::wstring& given) {
  const std::wstring f = Lower(given);
  for (const SearchedFolder& searched : FoldersSearched(kind, settings)) {
    bool below = false;
    if (searched.folder.empty() ? !f.empty() : !AtOrRightBelow(f, Lower(searched.folder), &below)) continue;
    if (!below) return Yes();
    if (searched.below) return searched.belowFrom != 0 ? FolderReach{Reach::FromVersion, searched.belowFrom, false, false, {}} : Yes();
  }
  // Not searched: the setting that keeps the loader out, when one does.
  bool below = false;
  switch (kind) {
    case LoaderKind::Classic:
      if (settings.classicExclusive == 0) return No(LoaderSetting::ClassicLoadPlugins, L"0", settings.classicExclusiveSource);
      if (!settings.classicGlobal && settings.classicExclusive != 1) return No(LoaderSetting::ClassicLoadPlugins, L"0", settings.classicGlobalSource);
      break;
    case LoaderKind::UltimateOlder:
    case LoaderKind::Ultimate:
      if (!settings.loadPlugins) return No(LoaderSetting::LoadPlugins, L"0", settings.loadPluginsSource);
      if (f.empty() && settings.fromScriptsOnly) return No(LoaderSetting::LoadFromScriptsOnly, L"1", settings.fromScriptsOnlySource);
      if (kind == LoaderKind::Ultimate && AtOrRightBelow(f, Lower(settings.updateFolder), &below) && settings.loadsInDllMain)
        // Loading inside its DllMain, it never sets its update folder up (dllmain.cpp, DllMain).
        return No(LoaderSetting::DontLoadFromDllMain, L"0", settings.loadsInDllMainSource);
      if (kind == LoaderKind::Ultimate && !settings.recursively)
        for (const SearchedFolder& searched : FoldersSearched(kind, settings))
          if (!searched.folder.empty() && AtOrRightBelow(f, Lower(searched.folder), &below) && below)
            return No(LoaderSetting::LoadRecursively, L"0", settings.recursivelySource);
      break;
    case LoaderKind::Other:
      break;
  }
  return No();
}

std::wstring AdvisedFolder(LoaderKind kind, const LoaderSettings& settings) {
  return kind == LoaderKind::Classic && settings.classicExclusive == 0 ? L"scripts\\gta_sa" : L"scripts";
}



namespace {

// modloader's wildcards: '*' any run of characters, '?' one.
bool MatchesWildcard(const wchar_t* text, const wchar_t* pattern) {
  if (*pattern == L'\0') return *text == L'\0';
  if (*pattern == L'*') return MatchesWildcard(text, pattern + 1) || (*text != L'\0' && MatchesWildcard(text + 1, pattern));
  return *text != L'\0' && (*pattern == L'?' || *pattern == *text) && MatchesWildcard(text + 1, pattern + 1);
}

// A name as modloader compares it (include\modloader\util\path.hpp, NormalizePath): back
// slashes, lower case, no slash at the end, trimmed.
std::wstring ModName(std::wstring name) {
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  name = Lower(TrimAll(name));
  while (!name.empty() && name.back() == L'\\') name.pop_back();
  return name;
}

// A value without the comment behind it, as modloader's ini reader takes it.
std::wstring ModValue(const std::wstring& value) { return TrimAll(value.substr(0, value.find(L';'))); }

}  // namespace

ModSkipped ModloaderSkips(const std::wstring& gameFolder, const std::wstring& mod) {
  const std::wstring file = L"modloader\\modloader.ini";
  std::vector<Line> lines = ReadIni(gameFolder + L"\\" + file);
  // The profile in use (src\core\profiles.cpp): [Folder.Config] Profile, Default when none.
  std::wstring profile = L"default";
  for (const Line& line : lines)
    if (line.kind == LineKind::Key && Lower(line.section) == L"folder.config" && Lower(line.key) == L"profile" && !ModValue(line.value).empty())
      profile = Lower(ModValue(line.value));
  const std::wstring name = ModName(mod), prefix = L"profiles." + profile + L".";
  bool excludeAll = false, included = false;
  ModSkipped skipped = {false, {}};
  SettingSource excludeLine;
  // Profile::LoadConfigFromINI reads each section of the profile; IsIgnoredNoExclusive and
  // IsIgnoringAll decide.
  for (const Line& line : lines) {
    if ((line.kind != LineKind::Key && line.kind != LineKind::Bare) || Lower(line.section).rfind(prefix, 0) != 0) continue;
    std::wstring type = line.section.substr(prefix.size());
    SettingSource here = {file, line.number};
    if (type == L"Config") {
      std::wstring value = ModValue(line.value);
      bool on = value.size() == 1 ? value != L"0" : Lower(value) != L"false";
      if ((Lower(line.key) == L"ignoreallmods" || Lower(line.key) == L"ignoreallfiles") && on && !skipped.skipped)
        skipped = {true, {Lower(line.key) == L"ignoreallmods" ? LoaderSetting::IgnoreAllMods : LoaderSetting::IgnoreAllFiles, value, here}};
      if (Lower(line.key) == L"excludeallmods") {
        excludeAll = on;
        excludeLine = here;
      }
    } else if (type == L"IgnoreMods" && MatchesWildcard(name.c_str(), ModName(line.key).c_str()) && !skipped.skipped) {
      skipped = {true, {LoaderSetting::IgnoreMods, line.key, here}};
    } else if (type == L"IncludeMods" && MatchesWildcard(name.c_str(), ModName(line.key).c_str())) {
      included = true;
    } else if (type == L"Priority" && ModName(line.key) == name && wcstol(ModValue(line.value).c_str(), nullptr, 0) == 0 &&
               line.kind == LineKind::Key && !skipped.skipped) {
      skipped = {true, {LoaderSetting::Priority, line.key, here}};
    }
  }
  if (!skipped.skipped && excludeAll && !included) skipped = {true, {LoaderSetting::ExcludeAllMods, L"true", excludeLine}};
  return skipped;
}

bool LoadsModloader(LoaderKind kind, const LoaderSettings& settings) {
  if (kind == LoaderKind::UltimateOlder) return settings.loadPlugins;
  if (kind != LoaderKind::Ultimate || !settings.loadPlugins) return false;
  // Before LoadExtraPlugins it loaded modloader by itself; since, by that setting's default.
  if (settings.version != 0 && settings.version < ExtraPluginsFrom) return true;
  for (const std::wstring& extra : settings.extraPlugins)
    if (extra == L"modloader\\modloader.asi") return true;
  return settings.version == 0;
}

std::vector<CopyVerdict> WhatItLoads(LoaderKind kind, const LoaderSettings& settings, const std::vector<std::wstring>& copies) {
  std::vector<CopyVerdict> verdicts(copies.size(), CopyVerdict{CopyFate::NotSearched, std::wstring::npos, No(), {}});
  for (size_t i = 0; i < copies.size(); ++i) {
    verdicts[i].reach = Searches(kind, settings, FolderOfCopy(copies[i]));
    if (verdicts[i].reach.reach == Reach::Yes) verdicts[i].fate = CopyFate::Loads;
    if (verdicts[i].reach.reach == Reach::FromVersion) verdicts[i].fate = CopyFate::FromVersion;
  }
  if (kind == LoaderKind::Ultimate) {
    std::wstring update = settings.loadsInDllMain ? L"" : settings.updateFolder;
    for (size_t i = 0; i < copies.size(); ++i) {
      // LoadExtraPlugins came with 8.8.0: of a loader that tells no version, only from then on.
      for (const std::wstring& extra : settings.extraPlugins)
        if (settings.loadPlugins && Lower(copies[i]) == extra && verdicts[i].fate != CopyFate::Loads) {
          if (settings.version >= ExtraPluginsFrom) verdicts[i].fate = CopyFate::Loads;
          if (settings.version == 0) verdicts[i] = {CopyFate::FromVersion, std::wstring::npos, {Reach::FromVersion, ExtraPluginsFrom, true, false, {}}, {}};
        }
    }
    // A game folder's file with a twin in the update folder is taken from there, in the game
    // folder itself and in every folder below it (dllmain.cpp, OverloadFromFolder's
    // GetOverloadPathW): the twin loads in its place, wherever it stands below the update folder.
    for (size_t i = 0; i < copies.size() && !update.empty(); ++i) {
      const std::wstring copy = Lower(copies[i]);
      if (copy.rfind(update + L"\\", 0) == 0 || verdicts[i].fate != CopyFate::Loads) continue;
      for (size_t j = 0; j < copies.size(); ++j)
        if (Lower(copies[j]) == update + L"\\" + copy) {
          verdicts[i] = {CopyFate::Overloaded, j, verdicts[i].reach, {}};
          verdicts[j] = {CopyFate::Loads, std::wstring::npos, Yes(), {}};
        }
    }
  }
  if (kind == LoaderKind::Classic) {
    // In the loader's order: the game folder and scripts\ with the excludes, then scripts\gta_sa\.
    std::vector<std::pair<std::wstring, int>> excluded = settings.excluded;
    std::vector<std::pair<std::wstring, size_t>> loaded;  // names, in lower case, and the copy
    for (const wchar_t* folder : {L"", L"scripts", L"scripts\\gta_sa"}) {
      bool excludes = wcscmp(folder, L"scripts\\gta_sa") != 0;
      for (size_t i = 0; i < copies.size(); ++i) {
        if (verdicts[i].fate != CopyFate::Loads || Lower(FolderOfCopy(copies[i])) != folder) continue;
        std::wstring name = Lower(NameOfCopy(copies[i]));
        bool passedOver = false;
        for (size_t e = 0; excludes && e < excluded.size() && !passedOver; ++e)
          if (excluded[e].first == name) {
            verdicts[i] = {CopyFate::Excluded, std::wstring::npos, verdicts[i].reach, {settings.excludesFile, excluded[e].second}};
            excluded.erase(excluded.begin() + static_cast<std::ptrdiff_t>(e));
            passedOver = true;
          }
        if (passedOver) continue;
        // LoadLibrary by the bare name looks in the game's folder before the current one
        // (vorbisFile.cpp, FindFiles): a file of that name there loads, though [excludes] passed
        // it over.
        for (size_t g = 0; *folder && g < copies.size() && !passedOver; ++g)
          if (FolderOfCopy(copies[g]).empty() && Lower(NameOfCopy(copies[g])) == name && verdicts[g].fate == CopyFate::Excluded) {
            verdicts[i] = {CopyFate::FoundInTheGameFolder, g, verdicts[i].reach, {}};
            verdicts[g] = {CopyFate::Loads, std::wstring::npos, Yes(), {}};
            loaded.push_back({name, g});
            passedOver = true;
          }
        if (passedOver) continue;
        for (const auto& before : loaded)
          if (before.first == name) {
            verdicts[i] = {CopyFate::SameName, before.second, verdicts[i].reach, {}};
            passedOver = true;
            break;
          }
        if (!passedOver) loaded.push_back({name, i});
      }
    }
  }
  return verdicts;
}
