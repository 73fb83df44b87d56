// The loaders' settings files and modloader's, read for the facts of a check: each file once,
// whichever loader asks for it. Their values are read by the system's profile reader, as the
// loaders read them; the lines they stand on are this check's reading of the same bytes.
#include <windows.h>

#include <algorithm>

#include "check/file_bytes.h"
#include "check/folder_facts.h"
#include "check/lower.h"
#include "check/settings_lines.h"
#include "check/settings_lint.h"

namespace {

// A settings file's bytes, read the first time a loader asks for it; empty when it is not there.
const std::string& BytesOf(LoaderFilesRead* read, const std::wstring& path) {
  auto known = read->bytes.find(Lower(path));
  if (known != read->bytes.end()) return known->second;
  std::string bytes;
  uint64_t size = 0;
  if (!ReadFileBytes(path, 1u << 20, &bytes, &size)) bytes.clear();
  return read->bytes.emplace(Lower(path), bytes).first->second;
}

// A settings file of a loader as the profile reader takes it, for the line of a key: the first
// of it in the first section of that name.
std::vector<Line> ReadIni(LoaderFilesRead* read, const std::wstring& path) {
  const std::string& bytes = BytesOf(read, path);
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
// Any number may be the value a line gives: the key is not given only when the reader hands back
// either of two defaults as it is.
bool IniInt(const std::wstring& path, const wchar_t* section, const wchar_t* key, int* value) {
  int read = static_cast<int>(GetPrivateProfileIntW(section, key, -12345, path.c_str()));
  if (read == -12345 && static_cast<int>(GetPrivateProfileIntW(section, key, -12346, path.c_str())) == -12346) return false;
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

void ReadNewerSettings(const std::wstring& gameFolder, LoaderKind kind, const std::wstring& loaderName, LoaderFilesRead* read, LoaderSettings* s) {
  std::wstring stem = loaderName.substr(0, loaderName.rfind(L'.'));
  // In the order the loader reads them: a later file's key wins.
  std::vector<std::wstring> files = {stem + L".ini", L"global.ini", L"scripts\\global.ini", L"plugins\\global.ini"};
  if (kind == LoaderKind::Ultimate) files.push_back(L"update\\global.ini");
  std::wstring extra, update;
  bool extraGiven = false, updateGiven = false;
  for (const std::wstring& file : files) {
    std::wstring path = gameFolder + L"\\" + file;
    if (!Exists(path)) continue;
    std::vector<Line> lines = ReadIni(read, path);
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
    if (IniString(path, L"GlobalSets", L"LoadExtraPlugins", &extra)) {
      extraGiven = true;
      s->extraPluginsSource = {file, LineOf(lines, L"GlobalSets", L"LoadExtraPlugins")};
    }
    if (IniString(path, L"GlobalSets", L"LoadFromAPI", &s->loadFromApi))
      s->loadFromApiSource = {file, LineOf(lines, L"GlobalSets", L"LoadFromAPI")};
    updateGiven = IniString(path, L"FileLoader", L"OverloadFromFolder", &update) || updateGiven;
  }
  if (extraGiven) {
    s->extraPluginsText = extra.substr(0, LongestLoaderValue);
    s->extraPlugins = ExtraPlugins(s->extraPluginsText, gameFolder);
  }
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
void ReadClassicSettings(const std::wstring& gameFolder, LoaderFilesRead* read, LoaderSettings* s) {
  const std::wstring global = L"scripts\\global.ini", exclusive = L"scripts\\gta_sa\\settings.ini";
  int value;
  if (IniInt(gameFolder + L"\\" + global, L"globalsets", L"loadplugins", &value)) {
    s->classicGlobal = value != 0;
    s->classicGlobalSource = {global, LineOf(ReadIni(read, gameFolder + L"\\" + global), L"globalsets", L"loadplugins")};
  }
  std::wstring path = gameFolder + L"\\" + exclusive;
  s->excludesFile = exclusive;
  if (IniInt(path, L"exclusivesets", L"loadplugins", &value)) {
    s->classicExclusive = value;
    s->classicExclusiveSource = {exclusive, LineOf(ReadIni(read, path), L"exclusivesets", L"loadplugins")};
  }
  // [excludes]: a file name a line, up to the end of the file, as the loader reads 8-bit text
  // (each line as it stands, nothing trimmed). UTF-16 it reads as bytes, where no line matches.
  const std::string& bytes = BytesOf(read, path);
  if (bytes.empty() || IsUtf16(EncodingOf(bytes))) return;
  bool inExcludes = false;
  for (const Line& line : Parse(DecodeSettingsText(bytes, Encoding::Ansi))) {
    if (inExcludes) {
      if (!line.raw.empty() && line.raw[0] != L';') s->excluded.push_back({Lower(line.raw), line.number});
    } else {
      inExcludes = Lower(line.raw) == L"[excludes]";
    }
  }
}

}  // namespace

LoaderSettings ReadLoaderSettings(const std::wstring& gameFolder, LoaderKind kind, const std::wstring& loaderName, const ModuleFile& module,
                                  LoaderFilesRead* read) {
  LoaderSettings settings;
  if (kind == LoaderKind::Classic) ReadClassicSettings(gameFolder, read, &settings);
  if (kind == LoaderKind::Ultimate || kind == LoaderKind::UltimateOlder) ReadNewerSettings(gameFolder, kind, loaderName, read, &settings);
  settings.version = LoaderVersion(kind, module);
  return settings;
}

std::vector<ModloaderFile> ReadModloaderSettings(const std::wstring& gameFolder, LoaderFilesRead* read) {
  // modloader.ini first, then the profiles modloader keeps in .profiles\ (loader.cpp, profilesPath).
  std::vector<ModloaderFile> files = {{ModloaderSettingsFile, ReadModloaderIni(BytesOf(read, gameFolder + L"\\" + ModloaderSettingsFile))}};
  const std::wstring profiles = L"modloader\\.profiles\\";
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((gameFolder + L"\\" + profiles + L"*.ini").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring file = profiles + entry.cFileName;
    files.push_back({file, ReadModloaderIni(BytesOf(read, gameFolder + L"\\" + file))});
  } while (FindNextFileW(find, &entry) && files.size() < 64);
  FindClose(find);
  return files;
}
