#include "tests/observe_settings.h"

#include <windows.h>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"
#include "tests/recording_device.h"

static ObservedSettings ObserveLoaded(HMODULE plugin) {
  ObservedSettings seen = {};
  // Only once its installer has ended does "not patched" say that it never patches.
  seen.loaded = plugin != nullptr && InstallerCount() > 0 && WaitForInstallers(InstallerTimeoutMs);
  if (!seen.loaded) return seen;
  ControlPluginClock(plugin);
  seen.patched = IsRoutinePatched(Game3dMarkerRender) && IsRoutinePatched(GameCheckpointRender);
  if (!seen.patched) return seen;
  RecordingDevice* device = NewRecordingDevice();
  *GameDevicePointer() = DeviceInterface(device);
  pluginTickCount = 1000;  // sweep visible
  GameCheckpoint record = {};
  record.isUsed = 1;
  record.type = 0;
  record.colour[0] = 255;
  record.colour[3] = 255;
  record.direction = {1.0f, 0.0f, 0.0f};
  record.size = 4.0f;
  if (CallGameCheckpointRoutine(&record) == 1) {
    std::vector<DeviceCall> draws = Draws(*device);
    seen.arrow = draws.size() == 16;
    seen.bodyRgb = VerticesOf(*device, draws[0])[1].color & 0xFFFFFF;
  }
  *GameDevicePointer() = nullptr;
  DeleteRecordingDevice(device);
  return seen;
}

ObservedSettings ObserveSettings(const std::string& folder) { return ObserveLoaded(LoadPluginFrom(folder.c_str())); }
ObservedSettings ObserveSettingsWide(const std::wstring& folder) { return ObserveLoaded(LoadPluginFromWide(folder.c_str())); }
