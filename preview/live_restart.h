// The live preview follows its settings file: the plug-in reads Glowmarkers.ini once per
// process, so a change to the file (saved and closed) is shown by a fresh preview process in
// the same place and at the same size.
#pragma once

#include <windows.h>

#include <string>

struct SettingsWatch {
  std::wstring path;
  bool present;
  FILETIME written;
  ULONGLONG size;
};

SettingsWatch WatchSettings(const std::wstring& path);
// True once the file differs from what the watch last saw and no one has it open any more.
bool SettingsChangedAndClosed(SettingsWatch* watch);

// Starts this program again with the window's normal place (maximised if it is or comes back
// so), its client size, and the same standard handles and folder; false when it cannot be
// started.
bool StartFreshPreview(HWND window, UINT width, UINT height);
