#include "check/folder_facts.h"

#include <algorithm>

#include "check/file_bytes.h"
#include "check/lower.h"

const wchar_t* const MisnamedSettingsNames[3] = {L"Glowmarkers.ini.txt", L"Glowmarkers.ini.ini", L"Glowmarkers.txt"};

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
bool IsFile(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFolder(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FolderOf(const std::wstring& relative) {
  size_t slash = relative.rfind(L'\\');
  return slash == std::wstring::npos ? L"" : relative.substr(0, slash + 1);
}

std::wstring FileName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

bool OutsideTheGameFolder(const std::wstring& relative) {
  return (relative.size() >= 2 && relative[1] == L':') || (!relative.empty() && relative[0] == L'\\');
}

std::wstring PathOf(const std::wstring& game, const std::wstring& relative) {
  return OutsideTheGameFolder(relative) ? relative : game + L"\\" + relative;
}

std::wstring InGameFolder(const std::wstring& game, const std::wstring& path) {
  if (path.size() > game.size() + 1 && Lower(path.substr(0, game.size())) == Lower(game) && path[game.size()] == L'\\')
    return path.substr(game.size() + 1);
  return path;
}

namespace {

// The plug-in reads its settings by a path of at most 259 characters: a longer one is cut, and
// the file of the cut name is the one it reads (and writes with the defaults when missing).
constexpr size_t LongestSettingsPath = 259;

// A game stands in the folder: its executable (the Steam build's too), or a folder of that name.
bool HoldsAGame(const std::wstring& folder) {
  return Attributes(folder + L"\\gta_sa.exe") != INVALID_FILE_ATTRIBUTES || IsFile(folder + L"\\gta-sa.exe");
}

// The game folder just above or just below: started beside a copy in scripts\, or in the
// folder that holds the game's.
std::wstring GameFolderNear(const std::wstring& folder) {
  size_t slash = folder.rfind(L'\\');
  if (slash != std::wstring::npos && slash > 2 && HoldsAGame(folder.substr(0, slash))) return folder.substr(0, slash);
  for (const std::wstring& name : Subfolders(folder))
    if (HoldsAGame(folder + L"\\" + name)) return folder + L"\\" + name;
  return L"";
}

}  // namespace

// The plug-in writes the default file when there is none, and never again, so a file that holds
// the default text byte for byte and was made after the start is the plug-in's; any other text
// written after the start was written by someone else, and the game read the file as it was before.
bool ChangedSinceTheGameStarted(const FILETIME& started, const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (CompareFileTime(&data.ftLastWriteTime, &started) <= 0) return false;
  if (CompareFileTime(&data.ftCreationTime, &started) <= 0) return true;
  const std::string defaults = DefaultSettingsFileBytes();
  std::string bytes;
  uint64_t size = 0;
  if (!ReadFileBytes(path, defaults.size() + 1, &bytes, &size)) return false;
  return bytes != defaults;
}

namespace {

// A file put there after the game started: the game could not have loaded it.
bool NewerThan(const FILETIME& started, const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
         CompareFileTime(&data.ftLastWriteTime, &started) > 0 || CompareFileTime(&data.ftCreationTime, &started) > 0;
}

bool GameRead(const FolderFacts& facts) { return facts.game.state == RunningState::Read; }

// The settings file beside a copy in folder (relative, with its backslash), as the game reads it.
SettingsFileFacts ReadSettingsFile(const FolderFacts& facts, const std::wstring& folder) {
  SettingsFileFacts s = {};
  s.folder = folder;
  s.file = folder + L"Glowmarkers.ini";
  std::wstring path = PathOf(facts.folder, s.file);
  s.pathLength = path.size();
  if (path.size() > LongestSettingsPath) {
    s.cut = true;
    path = path.substr(0, LongestSettingsPath);
    s.file = InGameFolder(facts.folder, path);
  }
  s.attributes = Attributes(path);
  s.read = SettingsFileRead(path, facts.executable.virtualised);
  s.readFromTheStore = s.read.reads != path;
  bool aFile = s.attributes != INVALID_FILE_ATTRIBUTES && !(s.attributes & FILE_ATTRIBUTE_DIRECTORY);
  // A file that is not there, or that cannot be a file, gives the plug-in its defaults.
  if (s.readFromTheStore || aFile)
    s.lint = LintSettingsFile(s.read.reads);
  else
    ::ReadSettingsFile(s.read.reads.c_str(), &s.lint.settings);
  // The plug-in writes its file at its start when there is none: one missing while the game runs
  // was taken away since.
  s.changedSinceTheGameStarted =
      GameRead(facts) && (!IsFile(s.read.reads) || ChangedSinceTheGameStarted(facts.game.started, s.read.reads));
  return s;
}

void ReadExecutable(FolderFacts* facts) {
  ExecutableFacts& exe = facts->executable;
  std::wstring path = facts->folder + L"\\gta_sa.exe";
  exe.isFolder = IsFolder(path);
  exe.present = IsFile(path);
  if (!exe.present) return;
  exe.signature = ReadExeSignature(path);
  exe.underProgramFiles = IsUnderProgramFiles(facts->folder);
  exe.runsAsAdministrator = exe.underProgramFiles && RunsAsAdministrator(path);
  exe.virtualised = GameIsVirtualised(exe.signature, facts->folder);
}

void ReadLoaders(FolderFacts* facts) {
  const std::wstring& game = facts->folder;
  facts->vorbisFile = IsFile(game + L"\\vorbisFile.dll");
  facts->vorbisHooked = IsFile(game + L"\\vorbisHooked.dll");
  if (facts->vorbisHooked) facts->vorbisHookedFile = ReadModuleFile(game + L"\\vorbisHooked.dll");
  const ExeSignatureResult& exe = facts->executable.signature;
  for (int i = 0; i < LoaderNameCount; ++i) {
    std::wstring name = LoaderNames[i];
    if (!IsFile(game + L"\\" + name)) continue;
    LoaderFileFacts loader = {name, ReadModuleFile(game + L"\\" + name), GameLoads(exe.loads, name), LoaderKind::Other, {}, true};
    if (IsLoader(loader.module)) {
      loader.kind = KindOf(loader.module);
      loader.settings = ReadLoaderSettings(game, loader.kind, name, loader.module, &facts->loaderFilesRead);
      loader.callsLoadFromApi = GameCallsLoadFromApi(loader.kind, loader.settings, exe.imports);
    }
    facts->loaderFiles.push_back(loader);
  }
  // A loader saved a second time by a browser, "dinput8 (1).dll": the game loads no DLL of that name.
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((game + L"\\* (*).dll").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring file = entry.cFileName;
      size_t open = file.rfind(L" (");
      if (open == std::wstring::npos || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      std::wstring meant = Lower(file.substr(0, open) + L".dll");
      for (int i = 0; i < LoaderNameCount; ++i) {
        if (meant != Lower(LoaderNames[i]) || !IsLoader(ReadModuleFile(game + L"\\" + file))) continue;
        bool loaderThere = false;
        for (const LoaderFileFacts& loader : facts->loaderFiles) loaderThere = loaderThere || (loader.name == LoaderNames[i] && IsLoader(loader.module));
        facts->savedTwice.push_back({file, LoaderNames[i], loaderThere});
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  for (const wchar_t* folder : PluginFolders)
    for (int i = 0; *folder && i < LoaderNameCount; ++i) {
      std::wstring file = std::wstring(folder) + L"\\" + LoaderNames[i];
      if (IsFile(game + L"\\" + file) && IsLoader(ReadModuleFile(game + L"\\" + file))) facts->misplacedLoaders.push_back(file);
    }
}

// The mod a copy below modloader\ belongs to: the folder right below modloader\.
std::wstring ModOfCopy(const std::wstring& relative) {
  size_t start = relative.find(L'\\') + 1;
  return relative.substr(start, relative.find(L'\\', start) - start);
}

void ReadCopies(FolderFacts* facts) {
  const std::wstring& game = facts->folder;
  WalkForCopies(game, facts->loaderFiles, &facts->walk);
  facts->modloaderInFolder = IsFile(game + L"\\modloader\\modloader.asi");
  facts->modloaderAsi = IsFile(game + L"\\modloader.asi");
  std::vector<ModloaderFile> modloaderIni;
  bool modloaderIniRead = false;
  for (const Copy& copy : facts->walk.copies) {
    CopyFacts c;
    c.newerThanTheGame = GameRead(*facts) && NewerThan(facts->game.started, PathOf(game, copy.relative));
    if (copy.underModloader) {
      c.mod = ModOfCopy(copy.relative);
      if (!modloaderIniRead) modloaderIni = ReadModloaderSettings(game, &facts->loaderFilesRead);
      modloaderIniRead = true;
      c.skipped = ModloaderSkips(modloaderIni, c.mod, copy.relative.substr(std::min(copy.relative.size(), 11 + c.mod.size())));
    }
    facts->copies.push_back(c);
  }
  // Still in the zip the release comes in.
  if (facts->walk.copies.empty())
    for (const wchar_t* sub : PluginFolders)
      for (const std::wstring& zip : ZipsOfGlowmarkers(*sub ? game + L"\\" + sub : game))
        facts->zips.push_back(*sub ? std::wstring(sub) + L"\\" + zip : zip);
}

void ReadSettingsFiles(FolderFacts* facts) {
  const std::wstring& game = facts->folder;
  // Copies side by side read the one settings file beside them.
  std::vector<std::wstring> folders;  // as the copies spell them
  for (const Copy& copy : facts->walk.copies) {
    std::wstring folder = FolderOf(copy.relative);
    bool known = false;
    for (const std::wstring& f : folders) known = known || Lower(f) == Lower(folder);
    if (known) continue;
    folders.push_back(folder);
    facts->settingsFiles.push_back(ReadSettingsFile(*facts, folder));
  }
  // Settings files saved under a name the plug-in never reads: looked for beside each copy and
  // where players put the file.
  std::vector<std::wstring> looked;
  for (const wchar_t* folder : PluginFolders) {
    std::wstring f = *folder ? std::wstring(folder) + L"\\" : L"";
    for (const std::wstring& spelt : folders)
      if (Lower(spelt) == f) f = spelt;
    looked.push_back(f);
  }
  for (const std::wstring& folder : folders) {
    bool known = false;
    for (const std::wstring& f : looked) known = known || Lower(f) == Lower(folder);
    if (!known) looked.push_back(folder);
  }
  for (const std::wstring& folder : looked)
    for (int m = 0; m < 3; ++m)
      if (IsFile(game + L"\\" + folder + MisnamedSettingsNames[m]))
        facts->misnamedSettings.push_back({folder, m, IsFile(game + L"\\" + folder + L"Glowmarkers.ini")});
  for (const wchar_t* plugins : PluginFolders) {
    std::wstring folder = *plugins ? std::wstring(plugins) + L"\\" : L"";
    if (IsFile(game + L"\\" + folder + L"Glowmarkers.ini")) facts->settingsInPluginFolders.push_back(folder);
  }
}

// The running game's modules, as the folder's files are read: those of the folder, and those
// named Glowmarkers wherever they stand, each read once.
void ReadRunningModules(FolderFacts* facts) {
  for (const RunningModule& module : facts->game.modules) {
    RunningModuleFacts m = {InGameFolder(facts->folder, module.path), false, {}, false};
    m.inFolder = m.relative != module.path;
    if (m.inFolder || Lower(module.path).find(L"glowmarkers") != std::wstring::npos) {
      m.file = ReadModuleFile(module.path);
      m.read = true;
    }
    facts->modules.push_back(m);
  }
  for (const RunningModuleFacts& m : facts->modules)
    if (m.read && m.file.kind == ModuleKind::Dll32 && m.file.productName == L"Glowmarkers") {
      facts->runningCopySettings = ReadSettingsFile(*facts, FolderOf(m.relative));
      break;
    }
}

}  // namespace

std::wstring GameFolderAtOrAbove(const std::wstring& folder) {
  for (std::wstring at = folder;;) {
    if (HoldsAGame(at)) return at;
    size_t slash = at.rfind(L'\\');
    // Up to the drive's root, "C:" of "C:\\Games", and no further.
    if (slash == std::wstring::npos || slash < 2) return L"";
    at = at.substr(0, slash);
  }
}

FolderFacts ReadFolderFacts(const std::wstring& folder, DWORD walkLongestMs) {
  FolderFacts facts;
  facts.folder = folder;
  facts.walk.longestMs = walkLongestMs;
  facts.holdsAGame = HoldsAGame(folder);
  facts.underWine = RunsOnWine();
  if (!facts.holdsAGame) {
    facts.nearbyGame = GameFolderNear(folder);
    return facts;
  }
  // The running game first: what changed since it started is known by its start.
  facts.game = ReadRunningGame(folder);
  ReadExecutable(&facts);
  ReadRunningModules(&facts);
  ReadLoaders(&facts);
  ReadCopies(&facts);
  ReadSettingsFiles(&facts);
  return facts;
}
