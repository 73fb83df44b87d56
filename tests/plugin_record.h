// A record laid out by the stand-in game, handed to the plug-in's own functions as the game hands
// it to the hooks: by its address, read through the plug-in's description of the record.
#pragma once

#include "hooks/host_game.h"
#include "standin/game_image.h"

inline const HostMarker* PluginRecord(const Game3dMarker* record) { return reinterpret_cast<const HostMarker*>(record); }
inline const HostCheckpoint* PluginRecord(const GameCheckpoint* record) {
  return reinterpret_cast<const HostCheckpoint*>(record);
}
