#include <gtest/gtest.h>

#include <windows.h>

#include "hooks/host_game.h"
#include "host/game_host.h"
#include "plugin/detour.h"
#include "tests/fresh_game.h"
#include "tests/recording_device.h"

namespace {

HostMarker DrawableMarker() {
  HostMarker marker = {};
  marker.inUse = 1;
  marker.type = 1;
  marker.size = 2.0f;
  return marker;
}

TEST(Install, PatchesBothRoutinesAboutOneHundredFiftyMillisecondsAfterLoading) {
  FRESH_GAME();
  CopyPluginInto(caseFolder);
  DWORD start = GetTickCount();
  HMODULE plugin = LoadPluginFrom(caseFolder.c_str());
  ASSERT_NE(plugin, nullptr);
  EXPECT_FALSE(IsRoutinePatched(HostDrawMarker)) << "the installer waits before it patches";
  ASSERT_TRUE(WaitForPatches(InstallerTimeoutMs));
  // The installer sleeps first; how long it takes after that is the benchmark's business.
  EXPECT_GE(GetTickCount() - start, 140u);
  // Byte 5 is the no-op; the bytes behind the patch are the game's.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(HostDrawMarker)[5], 0x90);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(HostDrawCheckpoint)[5], 0x90);
  HostMarker notDrawn = {};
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
  *hostDevice() = DeviceInterface(device);
  FreeLibrary(plugin);
  FreeLibrary(plugin);
  EXPECT_TRUE(IsRoutinePatched(HostDrawMarker));
  HostMarker marker = DrawableMarker();
  EXPECT_EQ(CallGameMarkerRoutine(&marker), 1u);
  marker.inUse = 0;
  EXPECT_EQ(CallGameMarkerRoutine(&marker), GameMarkerRoutineResult);
  HostCheckpoint checkpoint = {};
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
  ASSERT_TRUE(InstallDetour(HostDrawMarker, reinterpret_cast<const void*>(&OtherPluginHook), &otherTrampoline));
  CopyPluginInto(caseFolder);
  ASSERT_NE(StartPlugin(), nullptr);

  HostMarker notDrawn = {};
  uint32_t calls = gameMarkerLog.calls;
  EXPECT_EQ(CallGameMarkerRoutine(&notDrawn), GameMarkerRoutineResult + 0x100);
  EXPECT_EQ(otherCalls, 1u);
  EXPECT_EQ(gameMarkerLog.calls, calls + 1);
  EXPECT_EQ(gameMarkerLog.lastRecord, reinterpret_cast<uint32_t>(&notDrawn));

  RecordingDevice* device = NewRecordingDevice();
  *hostDevice() = DeviceInterface(device);
  HostMarker drawn = DrawableMarker();
  EXPECT_EQ(CallGameMarkerRoutine(&drawn), 1u);
  EXPECT_EQ(otherCalls, 1u);
}

}  // namespace
