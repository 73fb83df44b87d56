#include "check/loader_rules.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "check/lower.h"
#include "check/settings_lines.h"
#include "check/settings_lint.h"

const wchar_t* const PluginFolders[3] = {L"", L"scripts", L"plugins"};
const wchar_t* const ModloaderSettingsFile = L"modloader\\modloader.ini";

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

uint64_t LoaderVersion(LoaderKind kind, const ModuleFile& module) {
  // Versions before 6.9 say 1.0.0.0 in their resource, whatever their release.
  return kind == LoaderKind::Ultimate && VersionNumber(module) >= UltimateFirst ? VersionNumber(module) : 0;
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
  // "module.Function" asks for a call of Function from that module, and with the game's imports
  // hooked the loader counts only the game's own calls (LoadPluginsAndRestoreIAT): a module named
  // without an extension is a DLL to GetModuleHandle, never gta_sa.exe, so nothing loads.
  if (settings.loadFromApi.find(L'.') != std::wstring::npos) return false;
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

std::wstring TrimAll(const std::wstring& s) {
  size_t first = s.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return L"";
  return s.substr(first, s.find_last_not_of(L" \t\r\n") - first + 1);
}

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


}  // namespace

namespace {

bool SameName(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

// A profile as modloader reads it from the file that first names it.
struct ModloaderProfile {
  std::wstring name;
  const ModloaderFile* file = nullptr;
  bool ignoreAll = false, excludeAll = false;
  CitedSetting ignoreAllLine, excludeAllLine;
  std::vector<std::wstring> parents;  // in lower case
  std::vector<std::pair<std::wstring, CitedSetting>> priorities, ignoreMods, ignoreFiles, includeMods, exclusiveMods;
};

// "Profiles.NAME.TYPE", exactly three parts with "Profiles" first (Profile::GetProfileComps).
bool ProfileSection(const std::wstring& section, std::wstring* name, std::wstring* type) {
  size_t first = section.find(L'.'), second = first == std::wstring::npos ? first : section.find(L'.', first + 1);
  if (second == std::wstring::npos || section.find(L'.', second + 1) != std::wstring::npos || section.substr(0, first) != L"Profiles")
    return false;
  *name = section.substr(first + 1, second - first - 1);
  *type = section.substr(second + 1);
  return true;
}

bool ModBool(const std::wstring& value) { return value.size() == 1 ? value != L"0" : Lower(value) != L"false"; }

// Profile::LoadConfigFromINI: every section of the profile's name (in any case) in its file.
void ReadProfile(ModloaderProfile* p) {
  for (const auto& section : p->file->ini) {
    std::wstring name, type;
    if (!ProfileSection(section.first, &name, &type) || !SameName(name, p->name)) continue;
    for (const ModloaderKey& k : section.second) {
      CitedSetting cited = {LoaderSetting::IgnoreMods, k.key, {p->file->file, k.line}};
      if (type == L"Config") {
        if (SameName(k.key, L"IgnoreAllFiles") || SameName(k.key, L"IgnoreAllMods")) {
          p->ignoreAll = ModBool(k.value);
          p->ignoreAllLine = {SameName(k.key, L"IgnoreAllMods") ? LoaderSetting::IgnoreAllMods : LoaderSetting::IgnoreAllFiles, k.value,
                              {p->file->file, k.line}};
        } else if (SameName(k.key, L"ExcludeAllMods")) {
          p->excludeAll = ModBool(k.value);
          p->excludeAllLine = {LoaderSetting::ExcludeAllMods, k.value, {p->file->file, k.line}};
        } else if (SameName(k.key, L"Parents")) {
          for (size_t at = 0; at <= k.value.size();) {
            size_t comma = k.value.find(L',', at);
            if (comma == std::wstring::npos) comma = k.value.size();
            std::wstring parent = Lower(TrimAll(k.value.substr(at, comma - at)));
            if (!parent.empty()) p->parents.push_back(parent);
            at = comma + 1;
          }
        }
      } else if (type == L"Priority") {
        // strtol, then clamped to 0..100: a negative number or none at all is 0.
        long priority = wcstol(k.value.c_str(), nullptr, 0);
        cited.setting = LoaderSetting::Priority;
        cited.value = k.key;
        p->priorities.push_back({ModName(k.key), cited});
        if (priority > 0) p->priorities.pop_back();
      } else if (type == L"IgnoreMods") {
        p->ignoreMods.push_back({ModName(k.key), cited});
      } else if (type == L"IgnoreFiles") {
        cited.setting = LoaderSetting::IgnoreFiles;
        p->ignoreFiles.push_back({ModName(k.key), cited});
      } else if (type == L"IncludeMods") {
        p->includeMods.push_back({ModName(k.key), cited});
      } else if (type == L"ExclusiveMods") {
        cited.setting = LoaderSetting::ExclusiveMods;
        cited.value = k.key + L" of the profile " + p->name;
        p->exclusiveMods.push_back({ModName(k.key), cited});
      }
    }
  }
}

const CitedSetting* Matching(const std::vector<std::pair<std::wstring, CitedSetting>>& patterns, const std::wstring& name) {
  for (const auto& pattern : patterns)
    if (MatchesWildcard(name.c_str(), pattern.first.c_str())) return &pattern.second;
  return nullptr;
}

}  // namespace

ModSkipped ModloaderSkips(const std::vector<ModloaderFile>& files, const std::wstring& mod, const std::wstring& fileInMod) {
  // The profiles of modloader.ini, then of .profiles\*.ini: of a name given twice, the first.
  std::vector<ModloaderProfile> profiles;
  for (const ModloaderFile& file : files)
    for (const auto& section : file.ini) {
      std::wstring name, type;
      if (!ProfileSection(section.first, &name, &type)) continue;
      if (std::none_of(profiles.begin(), profiles.end(), [&](const ModloaderProfile& p) { return SameName(p.name, name); }))
      {
        ModloaderProfile profile;
        profile.name = name;
        profile.file = &file;
        profiles.push_back(profile);
      }
    }
  for (ModloaderProfile& p : profiles) ReadProfile(&p);
  // [Folder.Config] Profile, as written, in modloader.ini; one no file defines leaves Default.
  std::wstring wanted = L"Default";
  if (!files.empty()) {
    auto config = files[0].ini.find(L"Folder.Config");
    if (config != files[0].ini.end())
      for (const ModloaderKey& k : config->second)
        if (k.key == L"Profile") wanted = k.value;
  }
  auto named = [&](const std::wstring& name) -> const ModloaderProfile* {
    for (const ModloaderProfile& p : profiles)
      if (SameName(p.name, name)) return &p;
    return nullptr;
  };
  const ModloaderProfile* current = named(wanted);
  if (current == nullptr) current = named(L"Default");
  if (current == nullptr) return {false, {}};
  // The profile and those it inherits (Profile::CallHierarchy).
  std::vector<const ModloaderProfile*> hierarchy = {current};
  for (const std::wstring& parent : current->parents)
    if (const ModloaderProfile* p = named(parent)) hierarchy.push_back(p);
  const std::wstring name = ModName(mod), file = ModName(fileInMod), fileName = file.substr(file.rfind(L'\\') + 1);
  if (current->ignoreAll) return {true, current->ignoreAllLine};
  // IsIgnoredNoExclusive.
  if (current->excludeAll) {
    bool included = false;
    for (const ModloaderProfile* p : hierarchy) included = included || Matching(p->includeMods, name) != nullptr;
    if (!included) return {true, current->excludeAllLine};
  } else {
    for (const ModloaderProfile* p : hierarchy)
      if (const CitedSetting* ignored = Matching(p->ignoreMods, name)) return {true, *ignored};
    for (const ModloaderProfile* p : hierarchy) {
      auto it = std::find_if(p->priorities.begin(), p->priorities.end(), [&](const auto& e) { return e.first == name; });
      if (it != p->priorities.end()) return {true, it->second};
    }
  }
  // IsExcluded: the mod exclusive to another profile, which this one does not inherit.
  if (Matching(current->exclusiveMods, name) == nullptr) {
    const CitedSetting* exclusive = nullptr;
    bool inherited = false;
    for (const ModloaderProfile& other : profiles)
      if (&other != current)
        if (const CitedSetting* theirs = Matching(other.exclusiveMods, name)) {
          if (exclusive == nullptr) exclusive = theirs;
          inherited = inherited || std::find(hierarchy.begin(), hierarchy.end(), &other) != hierarchy.end();
        }
    if (exclusive != nullptr && !inherited) return {true, *exclusive};
  }
  // IsFilePathIgnored: the file's name, or its path below the mod.
  for (const ModloaderProfile* p : hierarchy)
    if (const CitedSetting* ignored = Matching(p->ignoreFiles, fileName)) return {true, *ignored};
  for (const ModloaderProfile* p : hierarchy)
    if (const CitedSetting* ignored = Matching(p->ignoreFiles, file)) return {true, *ignored};
  return {false, {}};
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

std::vector<CopyVerdict> WhatItLoads(LoaderKind kind, const LoaderSettings& settings, const std::vector<std::wstring>& copies,
                                     const std::vector<std::wstring>& brokenInTheGameFolder) {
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
        // ... and a file of that name there that is no loadable DLL fails the load: this copy
        // never loads.
        for (size_t b = 0; *folder && b < brokenInTheGameFolder.size() && !passedOver; ++b)
          if (Lower(brokenInTheGameFolder[b]) == name) {
            verdicts[i] = {CopyFate::ShadowedByBrokenFile, std::wstring::npos, verdicts[i].reach, {}};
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
