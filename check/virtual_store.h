// Windows' file virtualisation. A 32-bit program without a manifest that asks for an execution
// level, run without administrator rights, may not write under Program Files: Windows writes its
// files to the user's VirtualStore instead, and from then on the program reads that copy. The
// retail game installs to Program Files, and gta_sa.exe has no manifest.
#pragma once

#include <string>

#include "check/exe_signature.h"

// True when folder is Program Files or lies below it (either of the two on 64-bit Windows), in
// long or short (8.3) names.
bool IsUnderProgramFiles(const std::wstring& folder);

// Where Windows keeps the virtualised copy of a file under Program Files:
// %LOCALAPPDATA%\VirtualStore\ and the path without its drive. Empty when unknown.
std::wstring VirtualStorePath(const std::wstring& path);

// Whether the program is set to "Run as administrator" in its compatibility settings (for this
// user or for all): it then runs elevated, and Windows virtualises none of its files.
bool RunsAsAdministrator(const std::wstring& program);

// Whether Windows virtualises the game of this executable in this folder: a sound executable
// (the 1.0 US build or another) whose manifest asks for no execution level, under Program Files,
// not set to run as administrator.
bool GameIsVirtualised(const ExeSignatureResult& exe, const std::wstring& gameFolder);

// The settings file of a copy of the plug-in in pluginFolder, as the game started from its game
// folder (pluginFolder, or the one above it for a copy in scripts\) reads and writes it.
struct GameSettingsFile {
  std::wstring beside;  // the file beside the plug-in
  std::wstring reads;   // the file the game reads: the VirtualStore copy once there is one
  std::wstring writes;  // where a change goes: the VirtualStore copy whenever Windows virtualises
  bool virtualised;
  bool ofAGame;         // a game stands there (gta_sa.exe in the folder or the one above)
};
GameSettingsFile SettingsFileOfTheGame(const std::wstring& pluginFolder);
// The same for the settings file beside a copy, when it is known whether Windows virtualises
// the game: the one answer to which file the game reads, for the check, the window and --set.
GameSettingsFile SettingsFileRead(const std::wstring& beside, bool gameVirtualised);
