// Where the game reads a settings file other than the one beside the plug-in (its VirtualStore
// copy, under Program Files), the preview loads the plug-in from a folder of its own in %TEMP%,
// GlowmarkersPreview-<pid>, beside a copy of that file. The folder goes once the preview has
// ended: a window that took another's place removes the other's, a preview that ends on its own
// leaves a small process of this program to remove it, and each start removes those a crash left.
#pragma once

#include <windows.h>

#include <string>

#include "check/virtual_store.h"

// The folder the plug-in is loaded from: folder itself, or the preview's own copy folder.
std::wstring FolderReadingAsTheGame(const std::wstring& folder, const GameSettingsFile& file);

// Removes the copy folder of the preview process pid, if it has one and nothing holds it.
void RemoveReadingCopy(DWORD pid);

// Starts this program to remove this process's copy folder once this process has ended; does
// nothing when there is none.
void RemoveReadingCopyOnceEnded();

// --remove-reading-copy PID: waits until that process has ended, then removes its copy folder.
bool IsRemoveReadingCopyCommand(int argc, wchar_t** argv);
int RunRemoveReadingCopyCommand(int argc, wchar_t** argv);
