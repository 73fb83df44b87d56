// The plug-in's settings seen from outside: load it into this stand-in game, then draw a red
// race checkpoint on a recording device and see what it did.
#pragma once

#include <cstdint>
#include <string>

struct ObservedSettings {
  bool loaded;       // the DLL loaded and its installer ran to its end
  bool patched;      // Enabled
  bool arrow;        // ShowRaceArrow: the checkpoint took 16 draws
  uint32_t bodyRgb;  // the floor's colour: 0xFF0000 unless the override replaced red
};

// Loads folder\Glowmarkers.asi (the long-path prefix is allowed) and observes it.
ObservedSettings ObserveSettings(const std::string& folder);
ObservedSettings ObserveSettingsWide(const std::wstring& folder);
