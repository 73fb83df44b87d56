#include "check/file_bytes.h"
#include "check/folder_facts.h"

#include "check/lower.h"
#include "check/module_file.h"

namespace {
// A folder tree is walked this deep at most: real mod trees are far shallower.
constexpr int DeepestFolder = 8;
// What the walk lists and reads at most: a game folder with its mods holds a small part of it.
constexpr int MostEntriesListed = 20000;
constexpr int MostAsiRead = 400;
// Of files named Glowmarkers that are not the plug-in, this many are named one by one.
constexpr int MostNotPluginsNamed = 10;

// A file or folder by its volume and index: one file, whatever link or junction reaches it.
bool FirstVisit(WalkFacts* walk, const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return true;
  return walk->seen.insert({info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow}).second;
}

// The names of the entries of folder that match pattern and pass keep(attributes, name).
template <typename Keep>
std::vector<std::wstring> EntriesOf(const std::wstring& folder, const wchar_t* pattern, Keep keep) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = entry.cFileName;
    if (keep(entry.dwFileAttributes, name)) names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

}  // namespace

// The folders in folder. Links and junctions count as the folders they lead to, wherever that
// is: a loader lists a folder through a junction as any other.
std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  return EntriesOf(folder, L"*", [](DWORD attributes, const std::wstring& name) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
  });
}

namespace {

// One listing of a folder, as the walk takes it: its .asi files (by the long name's ending, as
// loaders take them) and its folders. Every entry counts against the walk's bound, and so does
// the time the walk has taken.
struct Listing {
  std::vector<std::wstring> asi, folders;
};

Listing ListFolder(WalkFacts* walk, const std::wstring& folder) {
  Listing listing;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return listing;
  do {
    if (++walk->entriesListed > MostEntriesListed || GetTickCount() - walk->started > walk->longestMs) {
      walk->cut = true;
      break;
    }
    std::wstring name = entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name != L"." && name != L"..") listing.folders.push_back(name);
    } else if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == L".asi") {
      listing.asi.push_back(name);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return listing;
}

// One file that may be a copy: Glowmarkers by its version resource, or one named Glowmarkers
// that is not. False once the walk's bound is reached.
bool LookAtFile(WalkFacts* walk, const std::wstring& path, const std::wstring& file, bool underModloader) {
  // Each file is opened to tell whether it was seen (thousands of hard links of one copy are one
  // file): the bound counts there too.
  if (GetTickCount() - walk->started > walk->longestMs) {
    walk->cut = true;
    return false;
  }
  if (!FirstVisit(walk, path)) return true;
  if (++walk->asiRead > MostAsiRead) {
    walk->cut = true;
    return false;
  }
  ModuleFile module = ReadModuleFile(path);
  // A file read past the walk's bound was given up half read: the walk ends there.
  if (GetTickCount() - walk->started > walk->longestMs) {
    walk->cut = true;
    return false;
  }
  if (module.kind == ModuleKind::Dll32 && module.productName == L"Glowmarkers") {
    walk->copies.push_back({file, module.productVersion, underModloader});
    return true;
  }
  if (Lower(FileName(file)).find(L"glowmarkers") == std::wstring::npos) return true;  // another plug-in
  // No Windows DLL of the game's kind: LoadLibrary fails with ERROR_BAD_EXE_FORMAT. Of an empty
  // file, the system's own error counts: Wine's loader gives that one, Windows' another.
  bool failsQuietly = module.kind == ModuleKind::NotWindows || module.kind == ModuleKind::CutShort ||
                      module.kind == ModuleKind::Other || module.kind == ModuleKind::OtherProcessor ||
                      module.kind == ModuleKind::Unmappable ||
                      (module.kind == ModuleKind::Empty && ImageError(path) == ERROR_BAD_EXE_FORMAT);
  if (++walk->notPluginsFound <= MostNotPluginsNamed) walk->notPlugins.push_back({file, module.kind, module.size, failsQuietly});
  return true;
}

// A path below folder with each name as the folder holds it, not as a setting spells it.
std::wstring AsTheFolderSpellsIt(const std::wstring& folder, const std::wstring& relative) {
  std::wstring spelt;
  for (size_t at = 0; at < relative.size();) {
    size_t end = relative.find(L'\\', at);
    if (end == std::wstring::npos) end = relative.size();
    std::wstring name = relative.substr(at, end - at);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\" + spelt + name).c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      name = entry.cFileName;
      FindClose(find);
    }
    spelt += name + (end < relative.size() ? L"\\" : L"");
    at = end + 1;
  }
  return spelt;
}

// The folders below the game folder that loaders search, whose trees are walked as deep as any:
// a copy far below them is named with its place.
bool SearchedTree(const std::vector<LoaderFileFacts>& loaders, const std::wstring& name) {
  std::wstring lower = Lower(name);
  for (const wchar_t* folder : PluginFolders)
    if (*folder && lower == folder) return true;
  if (lower == LoaderSettings{}.updateFolder) return true;
  for (const LoaderFileFacts& loader : loaders)
    if (!loader.settings.updateFolder.empty() && lower == loader.settings.updateFolder.substr(0, loader.settings.updateFolder.find(L'\\')))
      return true;
  return false;
}

// Every .asi in folder (and in the folders levelsBelow levels under it) that is Glowmarkers by
// its version resource, or named Glowmarkers.
void FindCopies(const std::wstring& game, const std::vector<LoaderFileFacts>& loaders, WalkFacts* walk,
                const std::wstring& relative, int levelsBelow, bool underModloader) {
  std::wstring folder = relative.empty() ? game : game + L"\\" + relative;
  if (walk->cut || !FirstVisit(walk, folder)) return;
  Listing listing = ListFolder(walk, folder);
  for (const std::wstring& name : listing.asi)
    if (!LookAtFile(walk, folder + L"\\" + name, relative.empty() ? name : relative + L"\\" + name, underModloader)) return;
  if (levelsBelow <= 0) return;
  for (const std::wstring& name : listing.folders) {
    if (walk->cut) return;
    // Modloader's own tree is walked as modloader reads it, below.
    if (relative.empty() && Lower(name) == L"modloader") continue;
    FindCopies(game, loaders, walk, relative.empty() ? name : relative + L"\\" + name,
               relative.empty() && SearchedTree(loaders, name) ? DeepestFolder - 1 : levelsBelow - 1, underModloader);
  }
}

// Where players put copies by mistake lies near the top: the game folder and two folders below.
constexpr int DeepestMistake = 2;

void WalkWithinBound(const std::wstring& game, const std::vector<LoaderFileFacts>& loaders, WalkFacts* walk) {
  // Every copy near the top of the game folder, the folders no loader searches included.
  FindCopies(game, loaders, walk, L"", DeepestMistake, false);
  // Modloader loads the mods in the folders below it, not files beside it.
  for (const std::wstring& name : Subfolders(game + L"\\modloader"))
    FindCopies(game, loaders, walk, L"modloader\\" + name, DeepestFolder - 1, true);
  // The files LoadExtraPlugins names, wherever they stand: below the game folder, or outside it
  // (another folder or drive, "..\\Shared mods", a \\?\\ path), which the loader loads by that path.
  for (const LoaderFileFacts& loader : loaders)
    for (const std::wstring& extra : loader.settings.extraPlugins) {
      if (walk->cut || !IsLoader(loader.module) || Lower(extra).rfind(L"modloader\\", 0) == 0) continue;
      if (OutsideTheGameFolder(extra)) {
        if (IsFile(extra)) LookAtFile(walk, extra, extra, false);
      } else if (IsFile(game + L"\\" + extra)) {
        std::wstring relative = AsTheFolderSpellsIt(game, extra);
        LookAtFile(walk, game + L"\\" + relative, relative, false);
      }
    }
}

}  // namespace

void WalkForCopies(const std::wstring& game, const std::vector<LoaderFileFacts>& loaders, WalkFacts* walk) {
  walk->started = GetTickCount();
  // The bound holds inside a file too: one huge file read whole would outlast it.
  ReadUntil((walk->started + walk->longestMs) | 1);
  WalkWithinBound(game, loaders, walk);
  ReadUntil(0);
}

std::vector<std::wstring> ZipsOfGlowmarkers(const std::wstring& folder) {
  return EntriesOf(folder, L"*.zip", [](DWORD attributes, const std::wstring& name) {
    return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && Lower(name).find(L"glowmarkers") != std::wstring::npos;
  });
}
