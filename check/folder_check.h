// GlowmarkersPreview.exe --check [FOLDER]: why the markers may not show in a game folder. It
// prints one line for each thing checked and, for each finding, the file it concerns, what is
// wrong and what to do. It writes nothing and loads no DLL.
#pragma once

#include <string>

// Exit status of the check: nothing found that keeps Glowmarkers from drawing with the
// settings as written, something found, or the folder cannot be checked (or bad arguments).
constexpr int CheckClean = 0;
constexpr int CheckFound = 1;
constexpr int CheckCannot = 2;

// The walk of the folders stops after walkLongestMs (a test gives a smaller bound).
int CheckGameFolder(const std::wstring& folder, unsigned long walkLongestMs = 4000);

// True when the program's arguments ask for the check: --check, or a folder as the only
// argument (a folder dropped onto the program).
bool IsCheckCommand(int argc, wchar_t** argv);
// Runs the check the arguments name (ownFolder without one), then, when the program has a
// console of its own, waits for Enter so that the player can read the report.
int RunCheckCommand(int argc, wchar_t** argv, const std::wstring& ownFolder);

// A folder as the player gave it, made whole: a stray quote and trailing slashes dropped.
std::wstring WholeFolderPath(const std::wstring& given);
// The arguments from first on, joined by blanks: a path with blanks typed without quotes.
std::wstring JoinedArguments(int argc, wchar_t** argv, int first);
