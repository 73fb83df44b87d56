#include <gtest/gtest.h>

#include <windows.h>

#include "standin/game_image.h"
#include "standin/stand_in_game.h"
#include "plugin/detour.h"
#include "tests/fresh_game.h"
#include "tests/held_installers.h"
#include "tests/recording_device.h"

namespace {

Game3dMarker DrawableMarker() {
  Game3dMarker marker = {};
  marker.isUsed = 1;
  marker.type = 1;
  marker.size = 2.0f;
  return marker;
}

// The installer sleeps 150 ms before it patches; the sleep is taken over, so the test sees the
// routines untouched while the installer sleeps and patched once its sleep ends.
TEST(Install, SleepsOneHundredFiftyMillisecondsThenPatchesBothRoutines) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  std::wstring folder = Widen(caseFolder);
  const wchar_t* folders[1] = {folder.c_str()};
  HMODULE plugin = nullptr;
  ASSERT_EQ(LoadPluginsTogether(folders, 1, &plugin, HoldInstallerSleep, nullptr), 1);
  ASSERT_TRUE(WaitUntilInstallersAsleep(1)) << "the installer does not sleep";
  EXPECT_EQ(InstallerSleepAsked(0), 150u);
  EXPECT_FALSE(IsRoutinePatched(Game3dMarkerRender)) << "the installer patches before its sleep ends";
  EXPECT_FALSE(IsRoutinePatched(GameCheckpointRender)) << "the installer patches before its sleep ends";
  ReleaseInstallers();
  ASSERT_TRUE(WaitForPatches(InstallerTimeoutMs));
  // Byte 5 is the no-op; the bytes behind the patch are the game's.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(Game3dMarkerRender)[5], 0x90);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(GameCheckpointRender)[5], 0x90);
  Game3dMarker notDrawn = {};
  EXPECT_EQ(CallGameMarkerRoutine(&notDrawn), GameMarkerRoutineResult);
}

// The plug-in is pinned once it has patched: unloading it must not leave the game jumping into
// unmapped code.
TEST(Install, FreeLibraryAfterPatchingKeepsTheRoutinesWorking) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  HMODULE plugin = static_cast<HMODULE>(StartPlugin());
  ASSERT_NE(plugin, nullptr);
  RecordingDevice* device = NewRecordingDevice();
  *GameDevicePointer() = DeviceInterface(device);
  FreeLibrary(plugin);
  FreeLibrary(plugin);
  EXPECT_TRUE(IsRoutinePatched(Game3dMarkerRender));
  Game3dMarker marker = DrawableMarker();
  EXPECT_EQ(CallGameMarkerRoutine(&marker), 1u);
  marker.isUsed = 0;
  EXPECT_EQ(CallGameMarkerRoutine(&marker), GameMarkerRoutineResult);
  GameCheckpoint checkpoint = {};
  checkpoint.type = 5;
  EXPECT_EQ(CallGameCheckpointRoutine(&checkpoint), GameCheckpointRoutineResult);
}

// Another plug-in hooked the marker routine first: both run, ours in front.
void* otherTrampoline;
volatile uint32_t otherCalls;
uint32_t __attribute__((thiscall)) OtherPluginHook(const void* record) {
  ++otherCalls;
  return CallGameRoutine(reinterpret_cast<uintptr_t>(otherTrampoline), record) + 0x100;
}

TEST(Install, ChainsBehindAnotherPluginsHook) {
  FRESH_GAME();
  ASSERT_TRUE(InstallDetour(Game3dMarkerRender, reinterpret_cast<const void*>(&OtherPluginHook), &otherTrampoline));
  CopyPluginInto(caseFolder);
  ASSERT_NE(StartPlugin(), nullptr);

  Game3dMarker notDrawn = {};
  uint32_t calls = gameMarkerLog.calls;
  EXPECT_EQ(CallGameMarkerRoutine(&notDrawn), GameMarkerRoutineResult + 0x100);
  EXPECT_EQ(otherCalls, 1u);
  EXPECT_EQ(gameMarkerLog.calls, calls + 1);
  EXPECT_EQ(gameMarkerLog.lastRecord, reinterpret_cast<uint32_t>(&notDrawn));

  RecordingDevice* device = NewRecordingDevice();
  *GameDevicePointer() = DeviceInterface(device);
  Game3dMarker drawn = DrawableMarker();
  EXPECT_EQ(CallGameMarkerRoutine(&drawn), 1u);
  EXPECT_EQ(otherCalls, 1u);
}

}  // namespace
