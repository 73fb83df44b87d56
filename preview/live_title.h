// The live window's title: what the game reads, state first, within what title bars show.
#pragma once

#include <string>

#include "check/settings_lint.h"

// Title bars (Wine's, openbox's, Windows' at 960 pixels) cut a longer title.
constexpr size_t LongestTitle = 100;

// On or off first, then the arrow, the red override and the colour; a value the plug-in takes
// otherwise than written says what the file holds ("255 (300 in the file)"). Then the problem
// of the last change, or the keys, and where no game reads the file, that.
std::wstring LiveTitle(const SettingsLint& file, bool ofAGame, const std::wstring& problem);
