// The report of a game folder check, shared by the check's rooms (the executable and its loaders,
// the copies and the walk that finds them, the settings files, the running game): the record of
// what was found, and the words of its lines: ok, note, and PROBLEM with what to do.
#pragma once

#include "check/module_file.h"

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "check/loader_rules.h"
#include "check/report_verdicts.h"
#include "check/running_game.h"

struct FoundLoader {
  std::wstring name;
  LoaderKind kind;
  LoaderSettings settings;
};

struct Report {
  std::wstring folder;
  int findings;
  bool virtualised;  // Windows keeps the game's writes below the folder in the VirtualStore
  std::vector<std::string> gameLoads;    // the DLLs gta_sa.exe loads from its folder; empty when unknown
  std::vector<std::string> gameImports;  // the functions it imports, "kernel32.dll!GetStartupInfoA"; empty when unknown
  std::vector<FoundLoader> loaders;      // the loaders that load plug-ins
  // Loaders that their settings keep from loading plug-ins: a problem only when no other loads any.
  struct IdleLoader {
    std::wstring file, setting;  // "LoadPlugins=0"
    SettingSource source;
    std::wstring meaning;        // what the setting does, when its words do not say it
    LoaderKind kind;
    LoaderSettings settings;
  };
  std::vector<IdleLoader> idleLoaders;
  bool severalCopies;                    // more than one copy loads
  // The running game of the folder, when one was read: the copies it loaded (relative to the
  // game folder, in lower case), when it started, and where its reading and the rules disagree.
  bool gameRead;
  std::vector<std::wstring> loadedCopies;
  FILETIME gameStarted;
  std::wstring loaderLoaded;  // the .asi loader module it loaded, with its version
  std::vector<std::wstring> rulesWrong;
  RunningFacts running;       // what it draws, and why not, for the verdicts
  // The walk of the folders: each file and folder once, by its volume and file index, whichever
  // path reaches it, and no more of them than a game folder holds many times over.
  std::set<std::pair<DWORD, uint64_t>> seen;
  int entriesListed = 0, asiRead = 0, notPlugins = 0;
  // Files named Glowmarkers that are not the plug-in, with what they are: the first few.
  struct NotPlugin {
    std::wstring file, what;
    bool failsQuietly;  // no Windows DLL of the game's kind: LoadLibrary fails with ERROR_BAD_EXE_FORMAT
  };
  std::vector<NotPlugin> notPluginFiles;
  bool walkCut = false;
  DWORD walkStarted = 0;
  DWORD walkLongestMs = 4000;  // the walk's time bound (the benchmark shows it; a test gives a smaller one)
};

// A copy of Glowmarkers that the walk found.
struct Copy {
  std::wstring relative;  // path below the game folder
  std::wstring version;
  bool underModloader;
};

// The report's lines, said by the room entered last and kept until the verdicts are judged:
// nothing is printed while the rooms read.
void EnterRoom(CheckRoom room);
std::vector<ReportLine> TakeSaidLines();
void PrintLines(const std::vector<ReportLine>& lines);
void Out(const std::wstring& text);
void Ok(const std::wstring& file, const std::wstring& what);
void Note(const std::wstring& file, const std::wstring& what);
void Finding(Report* report, const std::wstring& file, const std::wstring& what, const std::wstring& todo);

DWORD Attributes(const std::wstring& path);
bool IsFile(const std::wstring& path);
bool IsFolder(const std::wstring& path);
std::wstring List(const std::vector<std::wstring>& names);
// A setting's file and line, as the report names them.
std::wstring Where(const SettingSource& source);
// What a DLL or .asi file is when it is no 32-bit DLL, in a player's words: "0 bytes, no DLL at all".
std::wstring WhatTheFileIs(const ModuleFile& module);
// The folder part of a path below the game folder, with its backslash ("" for the game folder).
std::wstring FolderOf(const std::wstring& relative);
// A path as the report names it: below the game folder, relative to it.
std::wstring InGameFolder(const Report& report, const std::wstring& path);
std::wstring FileName(const std::wstring& path);
bool IsLoadedInTheRunningGame(const Report& report, const std::wstring& relative);
// The folders in folder, links and junctions counted as the folders they lead to.
std::vector<std::wstring> Subfolders(const std::wstring& folder);
// A file written after the game started, other than by the plug-in's own first start.
bool ChangedSinceTheGameStarted(const Report& report, const std::wstring& path);

// The rooms. The executable and the .asi loaders (check/loaders_check.cpp).
void CheckExecutable(Report* report);
void CheckLoader(Report* report);
// The walk of the folders (check/folder_walk.cpp): each copy of Glowmarkers near the top of the
// game folder and below modloader\, each file once and within the walk's bounds, the files named
// Glowmarkers that are not it said as findings; and the zips named Glowmarkers in a folder.
std::vector<Copy> WalkForCopies(Report* report);
std::vector<std::wstring> ZipsOfGlowmarkers(const std::wstring& folder);
// What the loaders make of each copy (check/copies_check.cpp): the copies that load.
std::vector<Copy> CheckCopies(Report* report);
// The settings file of a copy, and those no copy reads (check/settings_check.cpp).
void CheckSettings(Report* report, const Copy& copy);
void CheckStraySettings(Report* report, const std::vector<Copy>& copies);
// What the running game of the folder really loaded: the report's first lines (check/running_report.cpp).
void ReportRunningGame(Report* report, const RunningGame& game);
