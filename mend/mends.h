// The mends of a game folder check: for the causes players meet most, the one exact step the
// check's verdicts already name, made only on the player's yes, recorded so that Undo puts the
// folder back as it was. Each mend is made of what its verdict carries (the files and lines it
// names); the mend that changes least is the one offered: Glowmarkers' own files are moved or
// renamed, a loader's settings are never touched.
#pragma once

#include <string>
#include <vector>

#include "check/folder_facts.h"
#include "check/verdicts.h"
#include "settings_writer/settings_writer.h"

enum class MendKind {
  MoveCopy,        // a copy where no loader looks, with its settings file, into a folder one searches
  SetAsideCopies,  // of several copies that load, all but one leave the game folder, into the undo folder
  SetSetting,      // a settings line set through the settings writer
  RenameKey,       // a misspelt setting's name written as the one it means, through the settings writer
  RenameSettings,  // a settings file saved under another name, to Glowmarkers.ini
  RenameLoader,    // a loader saved twice by a browser, to the name the game loads
  MoveLoader,      // a loader put into a folder of plug-ins, into the game folder
};

// A file moved or renamed, both relative to the game folder. Nothing stands at to.
struct FileMove {
  std::wstring from, to;
};

struct Mend {
  MendKind kind;
  VerdictKind mends;          // the verdict it mends
  std::wstring verdictFile;   // that verdict's file
  std::vector<FileMove> moves;         // MoveCopy, RenameSettings, RenameLoader, MoveLoader
  std::wstring keep;                   // SetAsideCopies: the copy kept
  std::vector<std::wstring> setAside;  // SetAsideCopies: the files that leave the game folder
  std::wstring pluginFolder;           // SetSetting, RenameKey: the folder of the copy, relative, with its backslash
  std::wstring settingsFile;           // SetSetting, RenameKey: the file the verdict names
  SettingChange change = {};           // SetSetting; RenameKey: the name meant (its value unused)
  int line = 0;                        // SetSetting, RenameKey: the line the verdict names
  std::wstring written;                // RenameKey: the name as written
};

// The mends the judged folder allows, in the order its problems are said. Pure: no file is read.
std::vector<Mend> MendsOf(const FolderFacts& facts, const FolderJudgement& judgement);
// Whether a mend's verdict still stands in the folder judged again after it.
bool MendsVerdictStands(const Mend& mend, const FolderJudgement& judgement);

// What a mend changes, in a player's words: "move Glowmarkers.asi to scripts\Glowmarkers.asi".
std::wstring MendText(const Mend& mend);
// What a mend does, in a few words, for its button: "Move Glowmarkers.asi where the loader looks".
std::wstring MendTitle(const Mend& mend);
