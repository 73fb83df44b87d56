#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"
#include "tests/fresh_game.h"
#include "tests/recording_device.h"

namespace {

struct ForwardCase {
  std::string what;
  bool checkpoint;
  const void* record;
};

// A record that runs into a no-access page: its first bytes can be read, the rest faults.
template <typename Record>
Record* RecordAtPageEnd(size_t readable) {
  uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  DWORD old;
  VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old);
  return reinterpret_cast<Record*>(pages + 4096 - readable);
}

TEST(Hooks, RecordsNotTakenReachTheGameWithTheSameRecordAndResult) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  ASSERT_NE(StartPlugin(), nullptr);
  RecordingDevice* device = NewRecordingDevice();
  *GameDevicePointer() = DeviceInterface(device);

  static Game3dMarker markerType0 = {}, markerType3 = {}, markerIdle = {};
  markerType0.isUsed = 1;
  markerType3.isUsed = 1;
  markerType3.type = 3;
  markerIdle.type = 1;
  static GameCheckpoint checkpointType3 = {}, checkpointType65535 = {}, checkpointIdle = {};
  checkpointType3.isUsed = 1;
  checkpointType3.type = 3;
  checkpointType65535.isUsed = 1;
  checkpointType65535.type = 65535;
  checkpointIdle.type = 0;
  uint8_t* freed = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  VirtualFree(freed, 0, MEM_RELEASE);
  // isUsed and type are read before the rest: keep them readable, let the colour fault.
  Game3dMarker* markerCut = RecordAtPageEnd<Game3dMarker>(0x54);
  markerCut->isUsed = 1;
  markerCut->type = 1;
  GameCheckpoint* checkpointCut = RecordAtPageEnd<GameCheckpoint>(0x04);
  checkpointCut->isUsed = 1;
  checkpointCut->type = 0;

  std::vector<ForwardCase> cases = {
      {"null marker", false, nullptr},
      {"null checkpoint", true, nullptr},
      {"marker type 0", false, &markerType0},
      {"marker type 3", false, &markerType3},
      {"marker not in use", false, &markerIdle},
      {"checkpoint type 3", true, &checkpointType3},
      {"checkpoint type 65535", true, &checkpointType65535},
      {"checkpoint not in use", true, &checkpointIdle},
      {"marker in freed memory", false, freed},
      {"checkpoint in freed memory", true, freed},
      {"marker running into a no-access page", false, markerCut},
      {"checkpoint running into a no-access page", true, checkpointCut},
  };
  for (const ForwardCase& c : cases) {
    GameRoutineLog& log = c.checkpoint ? gameCheckpointLog : gameMarkerLog;
    uint32_t calls = log.calls;
    uint32_t result = c.checkpoint ? CallGameCheckpointRoutine(c.record) : CallGameMarkerRoutine(c.record);
    EXPECT_EQ(result, c.checkpoint ? GameCheckpointRoutineResult : GameMarkerRoutineResult) << c.what;
    EXPECT_EQ(log.calls, calls + 1) << c.what;
    EXPECT_EQ(log.lastRecord, reinterpret_cast<uint32_t>(c.record)) << c.what;
  }
  EXPECT_TRUE(device->calls.empty()) << "no record above may reach the device";

  // No device: the renderer declines, the game draws.
  *GameDevicePointer() = nullptr;
  Game3dMarker drawable = {};
  drawable.isUsed = 1;
  drawable.type = 2;
  uint32_t calls = gameMarkerLog.calls;
  EXPECT_EQ(CallGameMarkerRoutine(&drawable), GameMarkerRoutineResult);
  EXPECT_EQ(gameMarkerLog.calls, calls + 1);
}

struct DrawCase {
  std::string what;
  bool checkpoint;
  uint16_t type;
  uint32_t tick;
  size_t draws;
};

TEST(Hooks, EveryDrawableRecordIsDrawnAndReportedHandled) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  ASSERT_NE(StartPlugin(), nullptr);
  std::vector<DrawCase> cases = {
      {"marker type 1", false, 1, 0, 10},       {"marker type 2, sweeping", false, 2, 1000, 12},
      {"checkpoint type 1", true, 1, 0, 10},    {"checkpoint type 2, sweeping", true, 2, 1000, 12},
      {"checkpoint type 0", true, 0, 0, 14},    {"checkpoint type 0, sweeping", true, 0, 1000, 16},
  };
  for (const DrawCase& c : cases) {
    RecordingDevice* device = NewRecordingDevice();
    *GameDevicePointer() = DeviceInterface(device);
    for (int i = 0; i < GameMarkerStateWordCount; ++i) GameStateWords()[i] = 0;
    pluginTickCount = c.tick;
    Game3dMarker marker = {};
    marker.isUsed = 1;
    marker.type = c.type;
    marker.size = 4.0f;
    marker.position = {1.0f, 2.0f, 3.0f};
    GameCheckpoint checkpoint = {};
    checkpoint.isUsed = 1;
    checkpoint.type = c.type;
    checkpoint.size = 4.0f;
    checkpoint.position = {1.0f, 2.0f, 3.0f};
    checkpoint.direction = {0.0f, 1.0f, 0.0f};
    GameRoutineLog& log = c.checkpoint ? gameCheckpointLog : gameMarkerLog;
    uint32_t calls = log.calls;
    uint32_t result = c.checkpoint ? CallGameCheckpointRoutine(&checkpoint) : CallGameMarkerRoutine(&marker);
    EXPECT_EQ(result, 1u) << c.what;
    EXPECT_EQ(log.calls, calls) << c.what;
    EXPECT_EQ(Draws(*device).size(), c.draws) << c.what;
    EXPECT_EQ(VerticesOf(*device, Draws(*device)[0])[0].x, 1.0f) << c.what;
    EXPECT_EQ(device->stateBlocksCreated, 1) << c.what;
    EXPECT_EQ(device->stateBlocksReleased, 1) << c.what;
    for (int i = 0; i < GameMarkerStateWordCount; ++i) EXPECT_EQ(GameStateWords()[i], 0xFFFFFFFFu) << c.what;
  }
}

// A fault inside the device during the pass ends in the game's routine, with the state block
// applied and released.
TEST(Hooks, FaultInsideTheDeviceEndsInTheGame) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  ASSERT_NE(StartPlugin(), nullptr);
  RecordingDevice* device = NewRecordingDevice();
  device->faultAtCall = 30;  // a draw of the wall
  *GameDevicePointer() = DeviceInterface(device);
  Game3dMarker marker = {};
  marker.isUsed = 1;
  marker.type = 1;
  uint32_t calls = gameMarkerLog.calls;
  EXPECT_EQ(CallGameMarkerRoutine(&marker), GameMarkerRoutineResult);
  EXPECT_EQ(gameMarkerLog.calls, calls + 1);
  EXPECT_EQ(gameMarkerLog.lastRecord, reinterpret_cast<uint32_t>(&marker));
  EXPECT_EQ(device->stateBlocksApplied, 1);
  EXPECT_EQ(device->stateBlocksReleased, 1);
  EXPECT_EQ(device->calls.back().call, Call::Release);
}

}  // namespace
