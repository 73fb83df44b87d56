#include "check/folder_report.h"

#include <algorithm>
#include <cstring>

#include "check/file_bytes.h"
#include "check/lower.h"
#include "check/settings_lint.h"
#include "check/virtual_store.h"

namespace {
std::wstring Summary(const PluginSettingsRecord& s) {
  return L"Enabled=" + std::to_wstring(s.Enabled) + L", ShowRaceArrow=" + std::to_wstring(s.ShowRaceArrow) +
         L", OverrideRedColor=" + std::to_wstring(s.OverrideRedColor) + L", colour " + std::to_wstring(s.ColorR) + L", " +
         std::to_wstring(s.ColorG) + L", " + std::to_wstring(s.ColorB);
}

// The plug-in reads its settings by a path of at most 259 characters: a longer one is cut, and
// the file of the cut name is the one it reads (and writes with the defaults when missing).
constexpr size_t LongestSettingsPath = 259;

void ReportSettings(Report* report, const std::wstring& file, const std::wstring& path);

}  // namespace

// A file written after the game started, other than by the plug-in's own first start: it writes
// the default file when there is none, and never again, so a file that holds the default text
// byte for byte and was made after the start is the plug-in's; any other text written after the
// start was written by someone else, and the game read the file as it was before.
bool ChangedSinceTheGameStarted(const Report& report, const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (CompareFileTime(&data.ftLastWriteTime, &report.gameStarted) <= 0) return false;
  if (CompareFileTime(&data.ftCreationTime, &report.gameStarted) <= 0) return true;
  const std::string defaults = DefaultSettingsFileBytes();
  std::string bytes;
  uint64_t size = 0;
  if (!ReadFileBytes(path, defaults.size() + 1, &bytes, &size)) return false;
  return bytes != defaults;
}

namespace {

// The settings file a copy loaded in the running game reads, and whether the values below are
// the ones it draws with: it read them when the game started.
void SayWhatTheRunningCopyReads(const Report& report, const Copy& copy, const std::wstring& file, const std::wstring& path) {
  if (!report.gameRead || !IsLoadedInTheRunningGame(report, copy.relative)) return;
  if (ChangedSinceTheGameStarted(report, path))
    Note(file, L"the running game's copy " + copy.relative + L" reads this file, but it was changed after the game "
               L"started: the game draws with the values it had then. Restart the game to see the ones below");
  else
    Note(file, L"the running game's copy " + copy.relative + L" reads this file, and draws with the values below");
}

}  // namespace

void CheckSettings(Report* report, const Copy& copy) {
  std::wstring file = FolderOf(copy.relative) + L"Glowmarkers.ini";
  std::wstring path = report->folder + L"\\" + file;
  if (path.size() > LongestSettingsPath) {
    std::wstring cut = path.substr(0, LongestSettingsPath);
    std::wstring cutFile = cut.size() > report->folder.size() + 1 ? cut.substr(report->folder.size() + 1) : cut;
    Finding(report, file,
            L"is not read: its path is " + std::to_wstring(path.size()) +
                L" characters long, and Glowmarkers reads its settings by the first 259 of them, from \"" + cutFile + L"\"",
            L"move the game to a folder with a shorter path");
    path = cut;
    file = cutFile;
  }
  DWORD a = Attributes(path);
  const GameSettingsFile read = SettingsFileRead(path, report->virtualised);
  const std::wstring stored = read.virtualised ? read.writes : L"";
  if (read.reads != path) {
    Finding(report, file,
            L"is not the file the game reads: the game folder is under Program Files, where Windows keeps what the game "
            L"writes in the VirtualStore, and from then on the game reads that copy, " + stored + L". Edits to " + file +
                L" do nothing",
            L"edit " + stored + L", or move the game out of Program Files (started as administrator, the game reads " + file +
                L" again, not the copy)");
    SayWhatTheRunningCopyReads(*report, copy, stored, stored);
    ReportSettings(report, stored, stored);
    return;
  }
  if (a == INVALID_FILE_ATTRIBUTES) {
    if (!stored.empty())
      Ok(file, L"not there yet; the game folder is under Program Files, so Windows puts the file Glowmarkers writes at the "
               L"first start in the VirtualStore, " + stored + L", and the game reads it there");
    else
      Ok(file, L"not there yet; Glowmarkers writes it with the defaults at the first start");
    return;
  }
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    Finding(report, file, L"is a folder, so Glowmarkers can neither write nor read its settings and uses the defaults",
            L"delete the folder " + file);
    return;
  }
  if (!stored.empty())
    Note(file, L"the game folder is under Program Files: the game reads this file as long as Windows keeps no copy of it in "
               L"the VirtualStore (" + stored + L")");
  SayWhatTheRunningCopyReads(*report, copy, file, path);
  ReportSettings(report, file, path);
}

namespace {

// What the plug-in takes from one settings file, and what in it works otherwise than written.
void ReportSettings(Report* report, const std::wstring& file, const std::wstring& path) {
  SettingsLint lint = LintSettingsFile(path);
  std::wstring takes = L"Glowmarkers takes " + Summary(lint.settings);
  if (lint.settings.Enabled)
    Ok(file, takes);
  else
    Note(file, takes);
  for (const SettingsFinding& f : lint.findings) {
    std::wstring where = Where({file, f.line});
    if (f.note)
      Note(where, f.what);
    else if (f.kind == SettingsFindingKind::Off && report->severalCopies)
      // The other copy draws; switched on, this one would draw every marker a second time.
      Finding(report, where,
              L"Enabled=0: this copy is off, and another copy loads and draws the markers",
              L"keep one copy and delete the other");
    else
      Finding(report, where, f.what, f.todo);
  }
}

// A settings file where no copy reads it.
// Settings files saved under a name the plug-in never reads: they hold the player's values, which
// the game does not see. Looked for beside each copy and where players put the file.
void CheckMisnamedSettings(Report* report, const std::vector<Copy>& copies, const std::wstring& read) {
  struct Misnamed {
    const wchar_t* name;
    const wchar_t* why;
  };
  const Misnamed names[] = {{L"Glowmarkers.ini.txt", L" (Windows hides the .txt at the end of the name)"},
                            {L"Glowmarkers.ini.ini", L" (Windows hides the second .ini at the end of the name)"},
                            {L"Glowmarkers.txt", L", not a text file of another name"}};
  std::vector<std::wstring> folders;
  for (const wchar_t* folder : PluginFolders) folders.push_back(*folder ? std::wstring(folder) + L"\\" : L"");
  for (const Copy& copy : copies)
    if (std::find(folders.begin(), folders.end(), Lower(FolderOf(copy.relative))) == folders.end())
      folders.push_back(Lower(FolderOf(copy.relative)));
  for (const std::wstring& folder : folders) {
    bool beside = false;
    std::wstring folderShown = folder;
    for (const Copy& copy : copies)
      if (Lower(FolderOf(copy.relative)) == Lower(folder)) {
        beside = true;
        folderShown = FolderOf(copy.relative);
      }
    for (const Misnamed& m : names) {
      std::wstring file = folderShown + m.name;
      if (!IsFile(report->folder + L"\\" + file)) continue;
      std::wstring ini = folderShown + L"Glowmarkers.ini";
      std::wstring todo = beside ? L"rename it to Glowmarkers.ini" + std::wstring(IsFile(report->folder + L"\\" + ini)
                                                                         ? L", in place of the Glowmarkers.ini there"
                                                                         : L"")
                        : read.empty() ? std::wstring(L"rename it to Glowmarkers.ini and keep it beside Glowmarkers.asi")
                                       : L"make your changes in " + read + L", or rename this file to Glowmarkers.ini there";
      Finding(report, file,
              L"is not read: Glowmarkers reads only a file named Glowmarkers.ini" + std::wstring(m.why) +
                  (beside ? L", here " + ini : read.empty() ? L"" : L", beside each copy: " + read),
              todo);
    }
  }
}

}  // namespace

void CheckStraySettings(Report* report, const std::vector<Copy>& copies) {
  std::wstring read;
  for (const Copy& copy : copies) read += (read.empty() ? L"" : L", ") + FolderOf(copy.relative) + L"Glowmarkers.ini";
  CheckMisnamedSettings(report, copies, read);
  for (const wchar_t* plugins : PluginFolders) {
    std::wstring folder = *plugins ? std::wstring(plugins) + L"\\" : L"";
    std::wstring file = folder + L"Glowmarkers.ini";
    if (!IsFile(report->folder + L"\\" + file)) continue;
    bool beside = false;
    for (const Copy& copy : copies) beside = beside || Lower(FolderOf(copy.relative)) == Lower(folder);
    if (!beside && !copies.empty())
      Finding(report, file,
              L"is not read: each copy of Glowmarkers reads the Glowmarkers.ini beside itself, here " + read,
              L"make your changes in " + read + L", or delete this file");
  }
}

