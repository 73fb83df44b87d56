#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstring>
#include <vector>

#include "hooks/marker_hooks.h"
#include "tests/plugin_record.h"
#include "standin/stand_in_game.h"
#include "plugin/settings.h"
#include "render/glow_rings.h"
#include "render/holo_math.h"
#include "render/race_arrow.h"
#include "render/render_pass.h"
#include "tests/recording_device.h"
#include "tests/sample_request.h"

namespace {

struct Expected {
  Call call;
  uint32_t a, b, c;
};

// CreateStateBlock, Capture and the 21 calls of the marker state.
const std::vector<Expected> Opening = {
    {Call::CreateStateBlock, 1, 0, 0},  {Call::Capture, 0, 0, 0},
    {Call::SetTransform, 256, 0, 0},    {Call::SetVertexShader, 0, 0, 0},
    {Call::SetPixelShader, 0, 0, 0},    {Call::SetFVF, 0x42, 0, 0},
    {Call::SetTexture, 0, 0, 0},        {Call::SetTexture, 1, 0, 0},
    {Call::SetRenderState, 137, 0, 0},  {Call::SetRenderState, 28, 0, 0},
    {Call::SetRenderState, 7, 1, 0},    {Call::SetRenderState, 14, 0, 0},
    {Call::SetRenderState, 22, 1, 0},   {Call::SetRenderState, 15, 0, 0},
    {Call::SetRenderState, 27, 1, 0},   {Call::SetRenderState, 19, 5, 0},
    {Call::SetRenderState, 20, 6, 0},   {Call::SetTextureStageState, 0, 1, 2},
    {Call::SetTextureStageState, 0, 2, 0}, {Call::SetTextureStageState, 0, 4, 2},
    {Call::SetTextureStageState, 0, 5, 0}, {Call::SetTextureStageState, 1, 1, 1},
    {Call::SetTextureStageState, 1, 4, 1},
};
const Expected Fan = {Call::DrawPrimitiveUP, 6, 48, 16};
const Expected Strip = {Call::DrawPrimitiveUP, 5, 96, 16};

std::vector<Expected> ExpectedCalls(bool sweep, bool arrow) {
  std::vector<Expected> calls = Opening;
  calls.push_back(Fan);
  for (int i = 0; i < 6; ++i) calls.push_back(Strip);
  calls.push_back({Call::SetRenderState, 19, 5, 0});
  calls.push_back({Call::SetRenderState, 20, 2, 0});
  for (int i = 0; i < 3; ++i) calls.push_back(Strip);
  if (sweep)
    for (int i = 0; i < 2; ++i) calls.push_back(Strip);
  if (arrow) {
    calls.push_back({Call::SetRenderState, 19, 5, 0});
    calls.push_back({Call::SetRenderState, 20, 6, 0});
    calls.push_back({Call::SetRenderState, 14, 1, 0});
    calls.push_back({Call::SetRenderState, 22, 1, 0});
    for (uint32_t n : {3u, 3u, 3u, 14u}) calls.push_back({Call::DrawPrimitiveUP, 4, n, 16});
  }
  calls.push_back({Call::Apply, 0, 0, 0});
  calls.push_back({Call::Release, 0, 0, 0});
  return calls;
}

void ExpectCalls(const RecordingDevice& device, const std::vector<Expected>& expected) {
  ASSERT_EQ(device.calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const DeviceCall& got = device.calls[i];
    EXPECT_EQ(got.call, expected[i].call) << "call " << i;
    EXPECT_EQ(got.a, expected[i].a) << "call " << i;
    EXPECT_EQ(got.b, expected[i].b) << "call " << i;
    EXPECT_EQ(got.c, expected[i].c) << "call " << i;
  }
}

class RenderPass : public testing::Test {
 protected:
  void SetUp() override {
    static bool clockControlled = ControlPluginClock(GetModuleHandleA(nullptr));
    ASSERT_TRUE(clockControlled);
    pluginTickCount = 0;
    PluginSettings = PluginSettingsRecord{true, true, true, 139, 92, 246};
    device = NewRecordingDevice();
    *GameDevicePointer() = DeviceInterface(device);
    for (int i = 0; i < GameMarkerStateWordCount; ++i) GameStateWords()[i] = 0x1234 + i;
  }
  void TearDown() override {
    *GameDevicePointer() = nullptr;
    DeleteRecordingDevice(device);
  }
  void ExpectStateWordsUntouched() {
    for (int i = 0; i < GameMarkerStateWordCount; ++i) EXPECT_EQ(GameStateWords()[i], 0x1234u + i);
  }
  static MarkerDrawRequest Request(bool arrow) { return SampleRequest(40, 200, 90, 255, arrow); }
  RecordingDevice* device = nullptr;
};

TEST_F(RenderPass, NullDeviceIsNotHandledAndTouchesNothing) {
  *GameDevicePointer() = nullptr;
  memset(&UnitCircle, 0, sizeof UnitCircle);
  EXPECT_FALSE(RenderHoloMarker(Request(false)));
  EXPECT_TRUE(device->calls.empty());
  EXPECT_FALSE(UnitCircle.built);
  EXPECT_EQ(UnitCircle.cosine[0], 0.0f);
  ExpectStateWordsUntouched();
}

TEST_F(RenderPass, NoStateBlockIsNotHandledButTheTablesAreBuilt) {
  for (CreateMode mode : {CreateMode::Fail, CreateMode::SucceedWithoutBlock}) {
    memset(&UnitCircle, 0, sizeof UnitCircle);
    device->calls.clear();
    device->createMode = mode;
    EXPECT_FALSE(RenderHoloMarker(Request(false)));
    ASSERT_EQ(device->calls.size(), 1u);
    EXPECT_EQ(device->calls[0].call, Call::CreateStateBlock);
    EXPECT_TRUE(UnitCircle.built);
    EXPECT_EQ(UnitCircle.cosine[0], 1.0f);
    ExpectStateWordsUntouched();
  }
}

// One vertex as the rules write it, a scalar operation at a time: x = px + r × cos[i].
ColorVertex ScalarCircleVertex(float px, float py, float r, int i, float z, uint32_t color) {
  volatile float c = UnitCircle.cosine[i], s = UnitCircle.sine[i];
  volatile float rx = r * c, ry = r * s;
  return ColorVertex{px + rx, py + ry, z, color};
}

// Every vertex of every draw, computed the plain way from the layers' own sizes and colours.
std::vector<ColorVertex> ScalarPass(const MarkerDrawRequest& request, uint32_t tick) {
  MarkerLook look = ComputeMarkerLook(request, PluginSettings, tick);
  float px = request.posX, py = request.posY;
  std::vector<ColorVertex> out;
  out.push_back(ColorVertex{px, py, look.baseZ, PackArgb(TruncToInt(look.alphaScale * 28.0f), look.bodyColor)});
  uint32_t rim = PackArgb(TruncToInt(look.alphaScale * 88.0f * look.breath), look.bodyColor);
  for (int i = 0; i < UnitCircleEntries; ++i) out.push_back(ScalarCircleVertex(px, py, look.radius, i, look.baseZ, rim));
  RingBand rings[WallBandCount + GlowRingCount + SweepRingCount];
  WallRingBands(look, rings);
  GlowRingBands(look, rings + WallBandCount);
  int count = WallBandCount + GlowRingCount + SweepRingBands(look, rings + WallBandCount + GlowRingCount);
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < UnitCircleEntries; ++i) {
      out.push_back(ScalarCircleVertex(px, py, rings[k].r0, i, rings[k].z0, rings[k].c0));
      out.push_back(ScalarCircleVertex(px, py, rings[k].r1, i, rings[k].z1, rings[k].c1));
    }
  ArrowMesh mesh;
  if (BuildRaceArrow(request, look, PluginSettings.ShowRaceArrow, &mesh)) {
    out.insert(out.end(), mesh.outline, mesh.outline + ArrowFaceVertices);
    out.insert(out.end(), mesh.top, mesh.top + ArrowFaceVertices);
    out.insert(out.end(), mesh.bottom, mesh.bottom + ArrowFaceVertices);
    out.insert(out.end(), mesh.walls, mesh.walls + ArrowWallVertices);
  }
  return out;
}

// Sizes from the smallest marker to clamped giants, odd positions, both kinds, every phase of
// the sweep: every vertex the pass submits is bit for bit the plain computation.
TEST_F(RenderPass, EveryVertexIsBitForBitThePlainComputation) {
  const float sizes[] = {0.1f, 0.7f, 3.1f, 4.0f, 5.5f, 6.5f, 13.0f, 31.0f, 1e6f};
  const float positions[][3] = {{10.0f, 20.0f, 5.0f}, {-1234.567f, 2000.25f, -3.0f}, {2.5e5f, -7.1e4f, 100.0f}};
  const uint32_t ticks[] = {0, 250, 1000, 1900, 123456};
  for (float size : sizes)
    for (const auto& at : positions)
      for (uint32_t tick : ticks)
        for (bool arrow : {false, true}) {
          MarkerDrawRequest request = Request(arrow);
          request.size = size;
          request.posX = at[0];
          request.posY = at[1];
          request.posZ = at[2];
          request.alpha = static_cast<uint8_t>(tick % 256);
          request.red = static_cast<uint8_t>(size * 40);
          pluginTickCount = tick;
          DeleteRecordingDevice(device);
          device = NewRecordingDevice();
          *GameDevicePointer() = DeviceInterface(device);
          ASSERT_TRUE(RenderHoloMarker(request));
          std::vector<ColorVertex> expected = ScalarPass(request, tick);
          ASSERT_EQ(device->vertices.size(), expected.size()) << "size " << size << " tick " << tick;
          EXPECT_EQ(memcmp(device->vertices.data(), expected.data(), expected.size() * sizeof(ColorVertex)), 0)
              << "size " << size << " at " << at[0] << " tick " << tick << " arrow " << arrow;
        }
}

TEST_F(RenderPass, PlainMarkerCallOrder) {
  pluginTickCount = 0;  // sweepFade 0: no sweep ring
  EXPECT_TRUE(RenderHoloMarker(Request(false)));
  ExpectCalls(*device, ExpectedCalls(false, false));
  for (int i = 0; i < GameMarkerStateWordCount; ++i) EXPECT_EQ(GameStateWords()[i], 0xFFFFFFFFu);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(device->worldMatrix, std::vector<float>(identity, identity + 16));
  EXPECT_EQ(device->stateBlocksCreated, 1);
  EXPECT_EQ(device->stateBlocksReleased, 1);
}

TEST_F(RenderPass, RaceCheckpointWithSweepAndArrowMakesSixteenDraws) {
  pluginTickCount = 1000;  // sweepFade 0.998
  EXPECT_TRUE(RenderHoloMarker(Request(true)));
  ExpectCalls(*device, ExpectedCalls(true, true));
  EXPECT_EQ(Draws(*device).size(), 16u);
}

TEST_F(RenderPass, ArrowSettingOffDrawsEverythingButTheArrow) {
  pluginTickCount = 1000;
  PluginSettings.ShowRaceArrow = false;
  EXPECT_TRUE(RenderHoloMarker(Request(true)));
  ExpectCalls(*device, ExpectedCalls(true, false));
}

TEST_F(RenderPass, ArrowFlagLeavesTheOtherLayersAlone) {
  pluginTickCount = 1000;
  ASSERT_TRUE(RenderHoloMarker(Request(false)));
  std::vector<ColorVertex> without = device->vertices;
  device->vertices.clear();
  ASSERT_TRUE(RenderHoloMarker(Request(true)));
  ASSERT_EQ(device->vertices.size(), without.size() + 69);
  EXPECT_EQ(memcmp(device->vertices.data(), without.data(), without.size() * sizeof(ColorVertex)), 0);
}

TEST_F(RenderPass, FailingDeviceCallsStillDrawTheWholeMarker) {
  device->failEveryCall = true;
  pluginTickCount = 1000;
  EXPECT_TRUE(RenderHoloMarker(Request(true)));
  EXPECT_EQ(Draws(*device).size(), 16u);
  for (int i = 0; i < GameMarkerStateWordCount; ++i) EXPECT_EQ(GameStateWords()[i], 0xFFFFFFFFu);
}

TEST_F(RenderPass, TablesAreBuiltOnce) {
  ASSERT_TRUE(RenderHoloMarker(Request(false)));
  ASSERT_TRUE(UnitCircle.built);
  float saved = UnitCircle.cosine[0];
  UnitCircle.cosine[0] = UnitCircle.pairs[0][0] = UnitCircle.pairs[0][2] = 5.0f;  // a rebuilt table would put it back
  device->vertices.clear();
  ASSERT_TRUE(RenderHoloMarker(Request(false)));
  EXPECT_FLOAT_EQ(device->vertices[1].x, 10.0f + 2.0f * 5.0f);
  UnitCircle.cosine[0] = UnitCircle.pairs[0][0] = UnitCircle.pairs[0][2] = saved;
}

TEST_F(RenderPass, ConfiguredColourReplacesRedInEveryBodyVertex) {
  MarkerDrawRequest request = Request(false);
  request.red = 255;
  request.green = 0;
  request.blue = 0;
  PluginSettings.ColorR = 1;
  PluginSettings.ColorG = 2;
  PluginSettings.ColorB = 3;
  ASSERT_TRUE(RenderHoloMarker(request));
  std::vector<DeviceCall> draws = Draws(*device);
  for (size_t d = 0; d < 7; ++d)  // floor and wall carry the body colour only
    for (const ColorVertex& v : VerticesOf(*device, draws[d])) EXPECT_EQ(v.color & 0xFFFFFF, 0x010203u) << "draw " << d;
}

// The hooks, called as the patched game would call them, with the stand-in routines as their
// trampolines.
class Hooks : public RenderPass {
 protected:
  void SetUp() override {
    RenderPass::SetUp();
    markerTrampoline = reinterpret_cast<void*>(Game3dMarkerRender);
    checkpointTrampoline = reinterpret_cast<void*>(GameCheckpointRender);
  }
  static GameCheckpoint RaceCheckpoint() {
    GameCheckpoint record = {};
    record.type = 0;
    record.isUsed = 1;
    record.colour[0] = 255;
    record.colour[3] = 255;
    record.position = {10.0f, 20.0f, 5.0f};
    record.direction = {3.0f, 4.0f, 0.0f};
    record.size = 4.0f;
    return record;
  }
};

TEST_F(Hooks, DrawnRecordReturnsOneAndSkipsTheGame) {
  GameCheckpoint record = RaceCheckpoint();
  uint32_t calls = gameCheckpointLog.calls;
  EXPECT_EQ(CheckpointHook(PluginRecord(&record)), 1u);
  EXPECT_EQ(gameCheckpointLog.calls, calls);
  Game3dMarker marker = {};
  marker.type = 1;
  marker.isUsed = 1;
  marker.size = 2.0f;
  calls = gameMarkerLog.calls;
  EXPECT_EQ(MarkerHook(PluginRecord(&marker)), 1u);
  EXPECT_EQ(gameMarkerLog.calls, calls);
}

// A fault inside every device call of the sixteen-draw pass in turn: the game's routine draws
// the record, and the device gets its state back with no state block left over.
TEST_F(Hooks, FaultInsideAnyDeviceCallEndsInTheGameWithStateRestored) {
  pluginTickCount = 1000;
  size_t total = ExpectedCalls(true, true).size();
  GameCheckpoint record = RaceCheckpoint();
  for (size_t k = 1; k <= total; ++k) {
    DeleteRecordingDevice(device);
    device = NewRecordingDevice();
    *GameDevicePointer() = DeviceInterface(device);
    device->faultAtCall = k;
    for (int i = 0; i < GameMarkerStateWordCount; ++i) GameStateWords()[i] = 0x1234 + i;
    uint32_t calls = gameCheckpointLog.calls;

    EXPECT_EQ(CheckpointHook(PluginRecord(&record)), GameCheckpointRoutineResult) << "fault in call " << k;
    EXPECT_EQ(gameCheckpointLog.calls, calls + 1) << "fault in call " << k;
    EXPECT_EQ(gameCheckpointLog.lastRecord, reinterpret_cast<uint32_t>(&record));
    EXPECT_EQ(device->stateBlocksCreated, device->stateBlocksReleased) << "fault in call " << k;
    if (k >= 2) {
      // Captured: the state is put back, after the last call that changed it.
      EXPECT_GE(device->stateBlocksApplied, 1) << "fault in call " << k;
      size_t lastApply = 0, lastChange = 0;
      for (size_t i = 0; i < device->calls.size(); ++i) {
        Call c = device->calls[i].call;
        if (c == Call::Apply) lastApply = i;
        if (c != Call::Apply && c != Call::Release && c != Call::Capture && c != Call::CreateStateBlock) lastChange = i;
      }
      EXPECT_GT(lastApply, lastChange) << "fault in call " << k;
    }
    if (k < total) ExpectStateWordsUntouched();
  }
  // Afterwards the pass runs normally again.
  DeleteRecordingDevice(device);
  device = NewRecordingDevice();
  *GameDevicePointer() = DeviceInterface(device);
  EXPECT_EQ(CheckpointHook(PluginRecord(&record)), 1u);
}

}  // namespace

namespace {

TEST_F(Hooks, DisabledPluginForwardsEveryRecord) {
  PluginSettings.Enabled = false;
  GameCheckpoint record = RaceCheckpoint();
  uint32_t calls = gameCheckpointLog.calls;
  EXPECT_EQ(CheckpointHook(PluginRecord(&record)), GameCheckpointRoutineResult);
  EXPECT_EQ(gameCheckpointLog.calls, calls + 1);
  EXPECT_TRUE(device->calls.empty());
}

}  // namespace
