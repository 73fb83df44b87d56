// The live preview follows its settings file: the plug-in reads Glowmarkers.ini once per
// process, so a change to the file (saved and closed) is shown by a fresh preview process in
// the same place and at the same size. The fresh one shows its window over the old one once it
// has drawn its first frame, and only then does the old one close: at no moment is there no
// picture.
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

// Where the window stands when neither minimised nor maximised, and its client size there: where
// and how large it comes back when the player restores it.
struct NormalPlace {
  POINT at;      // the outer top-left corner
  SIZE client;   // the client area's size
};

// Keeps normal as the window stands while it is neither minimised nor maximised. (A minimised
// window stands far out of sight, and Wine reports no normal place of a window maximised from
// outside.)
void FollowNormalPlace(HWND window, NormalPlace* normal);

// Starts this program again with its window at normal's place and size (maximised if the window
// is, or comes back so), and the same standard handles and folder, to take window's place; null
// when it cannot be started, else the fresh process (for the caller to close).
// keptBackup: this window has kept Glowmarkers.ini.bak already, and the fresh one keeps no other.
// The fresh window comes to the front only when this one is in front (--behind otherwise): a
// file saved in an editor leaves the keyboard with the editor.
// undoSteps: what Ctrl+Z takes back, carried on (the steps' text, without blanks).
HANDLE StartFreshPreview(HWND window, const NormalPlace& normal, bool keptBackup, const std::wstring& undoSteps);

// The message a fresh preview posts to the window whose place it has taken, once its own window
// shows its first frame.
UINT TakenOverMessage();
