#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/glow_rings.h"
#include "render/holo_math.h"
#include "render/race_arrow.h"
#include "tests/sample_request.h"

namespace {

const PluginSettingsRecord NoOverride = {true, true, false, 139, 92, 246};

// The worked example: a red marker of size 4 at (10, 20, 5), full alpha, at tick 0 (breath 0.86).
MarkerDrawRequest WorkedRequest() { return SampleRequest(255, 0, 0, 255, true); }

MarkerLook WorkedLook() {
  if (!UnitCircle.built) BuildUnitCircle();
  return ComputeMarkerLook(WorkedRequest(), NoOverride, 0);
}

MarkerLook WithPulse(float alphaScale, float breath) {
  MarkerLook look = WorkedLook();
  look.alphaScale = alphaScale;
  look.breath = breath;
  return look;
}

uint32_t AlphaOf(uint32_t color) { return color >> 24; }
uint32_t RgbOf(uint32_t color) { return color & 0xFFFFFF; }

void ExpectVertex(const ColorVertex& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(UnitCircle, Entries) {
  BuildUnitCircle();
  struct Case { int i; float c, s; } cases[] = {
      {0, 1.0f, 0.0f}, {1, 0.99144489f, 0.13052620f}, {6, 0.70710677f, 0.70710677f},
      {12, -4.3711388e-8f, 1.0f}, {24, -1.0f, -8.7422777e-8f}, {36, 1.1924881e-8f, -1.0f},
      {48, 1.0f, 1.7484555e-7f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(UnitCircle.cosine[c.i], c.c) << "entry " << c.i;
    EXPECT_FLOAT_EQ(UnitCircle.sine[c.i], c.s) << "entry " << c.i;
  }
  EXPECT_TRUE(UnitCircle.built);
}

TEST(FloorDisc, WorkedExample) {
  ColorVertex fan[FloorFanVertices];
  FillFloorDisc(10.0f, 20.0f, WorkedLook(), fan);
  ExpectVertex(fan[0], 10.0f, 20.0f, 5.035f);
  ExpectVertex(fan[1], 12.0f, 20.0f, 5.035f);
  ExpectVertex(fan[13], 10.0f, 22.0f, 5.035f);
  for (const ColorVertex& v : fan) EXPECT_EQ(v.z, fan[0].z);  // flat
  // The last rim vertex closes the disc.
  ExpectVertex(fan[49], fan[1].x, fan[1].y, fan[1].z);
  EXPECT_EQ(fan[1].color, 0x4BFF0000u);  // alpha trunc(88 × 0.86) = 75
  EXPECT_EQ(fan[0].color, 0x1CFF0000u);  // alpha 28: the centre does not pulse
}

TEST(FloorAndWall, AlphasTruncatedFromScaleAndBreath) {
  struct Case { float scale, breath; uint32_t rim, centre; uint32_t bands[7]; } cases[] = {
      {1.0f, 1.0f, 88, 28, {130, 82, 44, 26, 16, 7, 0}},
      {1.0f, 0.86f, 75, 28, {111, 70, 37, 22, 13, 6, 0}},
      {0.55f, 0.72f, 34, 15, {51, 32, 17, 10, 6, 2, 0}},
  };
  for (const Case& c : cases) {
    MarkerLook look = WithPulse(c.scale, c.breath);
    ColorVertex fan[FloorFanVertices];
    FillFloorDisc(10.0f, 20.0f, look, fan);
    EXPECT_EQ(AlphaOf(fan[1].color), c.rim) << c.scale << " " << c.breath;
    EXPECT_EQ(AlphaOf(fan[0].color), c.centre) << c.scale << " " << c.breath;
    RingBand bands[WallBandCount];
    WallRingBands(look, bands);
    for (int k = 0; k < WallBandCount; ++k) {
      EXPECT_EQ(AlphaOf(bands[k].c0), c.bands[k]) << "band " << k;
      EXPECT_EQ(AlphaOf(bands[k].c1), c.bands[k + 1]) << "band " << k;
      EXPECT_EQ(RgbOf(bands[k].c0), 0xFF0000u);
      EXPECT_EQ(RgbOf(bands[k].c1), 0xFF0000u);
    }
  }
}

TEST(WallBands, HeightFollowsRadius) {
  struct Case { float radius, wall; } cases[] = {{0.35f, 16.0f}, {2.0f, 16.0f}, {2.5f, 20.0f}, {3.25f, 26.0f}, {15.0f, 26.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(WallHeight(c.radius), c.wall) << "radius " << c.radius;
  EXPECT_TRUE(std::isnan(WallHeight(NAN)));

  struct Boundaries { float radius; float above[7]; } boundaries[] = {
      {2.0f, {0, 0.64f, 1.76f, 3.52f, 7.2f, 12, 16}}, {2.5f, {0, 0.8f, 2.2f, 4.4f, 9, 15, 20}}};
  for (const Boundaries& b : boundaries) {
    MarkerLook look = WorkedLook();
    look.radius = b.radius;
    RingBand bands[WallBandCount];
    WallRingBands(look, bands);
    for (int k = 0; k < WallBandCount; ++k) {
      EXPECT_NEAR(bands[k].z0, look.baseZ + b.above[k], 2e-6f) << "band " << k;
      EXPECT_NEAR(bands[k].z1, look.baseZ + b.above[k + 1], 2e-6f) << "band " << k;
      EXPECT_EQ(bands[k].r0, b.radius);
      EXPECT_EQ(bands[k].r1, b.radius);
    }
  }
}

TEST(WallBands, WorkedExampleVertices) {
  MarkerLook look = WorkedLook();
  RingBand bands[WallBandCount];
  WallRingBands(look, bands);
  ColorVertex strip[RingStripVertices];
  RingStrip(10.0f, 20.0f, bands[0], strip);
  ExpectVertex(strip[0], 12.0f, 20.0f, 5.035f);
  ExpectVertex(strip[1], 12.0f, 20.0f, 5.675f);
  EXPECT_NEAR(strip[24].x, 10.0f, 1e-5f);
  EXPECT_NEAR(strip[24].y, 22.0f, 1e-5f);
  EXPECT_NEAR(strip[25].x, 10.0f, 1e-5f);
  EXPECT_NEAR(strip[25].y, 22.0f, 1e-5f);
  ExpectVertex(strip[96], strip[0].x, strip[0].y, strip[0].z);  // the strip closes on itself
  ExpectVertex(strip[97], strip[1].x, strip[1].y, strip[1].z);
  for (int i = 0; i < RingStripVertices; ++i) EXPECT_EQ(strip[i].color, i % 2 == 0 ? bands[0].c0 : bands[0].c1);
  RingStrip(10.0f, 20.0f, bands[5], strip);
  EXPECT_NEAR(strip[1].z, 21.035f, 2e-6f);
  EXPECT_EQ(AlphaOf(strip[1].color), 0u);
}

// Every coordinate is px + r × cos[i] (or sine), rounded once per operation, however the strip
// is computed.
TEST(RingStrip, EveryVertexIsTheSingleRoundedSum) {
  BuildUnitCircle();
  const RingBand rings[] = {{1.85f, 5.047f, 0x33FF0000, 2.0f, 5.047f, 0xC1FF7A09},
                            {0.35f, -3.0f, 0x01020304, 15.0f, 1e6f, 0xFFFFFFFF},
                            {NAN, 0.0f, 0, 1e-30f, INFINITY, 0x80000000}};
  const float centres[][2] = {{10.0f, 20.0f}, {-1234.567f, 0.001f}, {3e7f, -3e7f}};
  for (const RingBand& ring : rings)
    for (const auto& centre : centres) {
      ColorVertex strip[RingStripVertices];
      RingStrip(centre[0], centre[1], ring, strip);
      for (int i = 0; i < UnitCircleEntries; ++i) {
        volatile float c = UnitCircle.cosine[i], s = UnitCircle.sine[i];
        ColorVertex first = {centre[0] + ring.r0 * c, centre[1] + ring.r0 * s, ring.z0, ring.c0};
        ColorVertex second = {centre[0] + ring.r1 * c, centre[1] + ring.r1 * s, ring.z1, ring.c1};
        EXPECT_EQ(memcmp(&strip[2 * i], &first, sizeof first), 0) << "entry " << i;
        EXPECT_EQ(memcmp(&strip[2 * i + 1], &second, sizeof second), 0) << "entry " << i;
      }
    }
}

// A strip on the same circles as the one before rewrites only z and colour; any other strip is
// filled whole. Either way it holds what a strip filled alone holds.
TEST(RingStrip, RefilledStripsHoldWhatAFreshStripHolds) {
  BuildUnitCircle();
  RingStripArray shared;
  StartRingStrips(&shared, 10.0f, 20.0f);
  const float radii[][2] = {{2.0f, 2.0f}, {2.0f, 2.0f}, {1.85f, 2.0f}, {2.0f, 2.36f}, {2.0f, 2.0f},
                            {2.0f, 2.0f}, {NAN, NAN}, {NAN, NAN}, {2.36f, 2.0f}};
  for (size_t k = 0; k < sizeof radii / sizeof radii[0]; ++k) {
    RingBand ring = {radii[k][0], 1.0f + static_cast<float>(k), 0x11111111u * static_cast<uint32_t>(k),
                     radii[k][1], 2.0f * static_cast<float>(k), 0x01010101u * static_cast<uint32_t>(k)};
    ColorVertex alone[RingStripVertices];
    RingStrip(10.0f, 20.0f, ring, alone);
    FillRingStrip(&shared, ring);
    EXPECT_EQ(memcmp(shared.vertex, alone, sizeof alone), 0) << "strip " << k;
  }
}

TEST(GlowRings, SizesFollowRadiusAndHeight) {
  struct Case { float radius, height, rimInner, haloOuter, baseGlow, halfWidth; } cases[] = {
      {2.0f, 2.9f, 1.85f, 2.36f, 0.2175f, 0.1305f},
      {0.35f, 1.85f, 0.28f, 0.5f, 0.13875f, 0.08325f},
      {3.5f, 4.2f, 3.26f, 4.1f, 0.28f, 0.18f},
  };
  for (const Case& c : cases) {
    MarkerLook look = WorkedLook();
    look.radius = c.radius;
    look.height = c.height;
    look.sweepRise = 0.0f;
    look.sweepFade = 1.0f;
    RingBand rings[GlowRingCount];
    GlowRingBands(look, rings);
    EXPECT_FLOAT_EQ(rings[0].r0, c.rimInner) << "radius " << c.radius;
    EXPECT_FLOAT_EQ(rings[0].r1, c.radius);
    EXPECT_FLOAT_EQ(rings[1].r0, c.radius);
    EXPECT_FLOAT_EQ(rings[1].r1, c.haloOuter);
    EXPECT_NEAR(rings[2].z1 - rings[2].z0, c.baseGlow, 1e-6f);  // a difference of two heights near 5
    RingBand sweep[SweepRingCount];
    ASSERT_EQ(SweepRingBands(look, sweep), 2);
    EXPECT_NEAR(sweep[0].z1 - sweep[0].z0, c.halfWidth, 2e-6f);
    EXPECT_NEAR(sweep[1].z1 - sweep[1].z0, c.halfWidth, 2e-6f);
    EXPECT_FLOAT_EQ(sweep[0].r0, c.radius + 0.01f);
  }
}

TEST(SweepRing, RisesFromBottomToTop) {
  MarkerLook look = WorkedLook();
  look.sweepFade = 1.0f;
  RingBand sweep[SweepRingCount];
  look.sweepRise = 0.0f;
  ASSERT_EQ(SweepRingBands(look, sweep), 2);
  EXPECT_NEAR(sweep[0].z1, look.baseZ + 0.116f, 2e-6f);
  EXPECT_NEAR(sweep[1].z0, look.baseZ + 0.116f, 2e-6f);
  look.sweepRise = 1.0f;
  ASSERT_EQ(SweepRingBands(look, sweep), 2);
  EXPECT_NEAR(sweep[0].z1, look.baseZ + 2.204f, 2e-6f);
}

TEST(GlowRings, Alphas) {
  struct Case { float scale, breath; uint32_t rimOuter, rimInner, halo, base; } cases[] = {
      {1.0f, 1.0f, 225, 60, 100, 175}, {0.55f, 0.72f, 89, 23, 39, 69}};
  for (const Case& c : cases) {
    RingBand rings[GlowRingCount];
    GlowRingBands(WithPulse(c.scale, c.breath), rings);
    EXPECT_EQ(AlphaOf(rings[0].c1), c.rimOuter);
    EXPECT_EQ(AlphaOf(rings[0].c0), c.rimInner);
    EXPECT_EQ(AlphaOf(rings[1].c0), c.halo);
    EXPECT_EQ(AlphaOf(rings[2].c0), c.base);
    EXPECT_EQ(AlphaOf(rings[1].c1), 0u);
    EXPECT_EQ(AlphaOf(rings[2].c1), 0u);
  }
}

TEST(SweepRing, CoreAlphaAndVisibility) {
  struct Case { float scale, fade; int drawn; uint32_t core; } cases[] = {
      {1.0f, 1.0f, 2, 95}, {1.0f, 0.5f, 2, 47}, {1.0f, 0.0f, 0, 0}, {1.0f, 0.02f, 0, 0},
      {1.0f, 0.0200001f, 2, 1}, {0.55f, 0.0200001f, 2, 1}, {1.0f, NAN, 0, 0}};
  for (const Case& c : cases) {
    MarkerLook look = WithPulse(c.scale, 1.0f);
    look.sweepFade = c.fade;
    RingBand sweep[SweepRingCount];
    ASSERT_EQ(SweepRingBands(look, sweep), c.drawn) << "fade " << c.fade;
    if (c.drawn == 0) continue;
    EXPECT_EQ(sweep[0].c1, sweep[1].c0);
    EXPECT_EQ(AlphaOf(sweep[0].c1), c.core) << "fade " << c.fade << " scale " << c.scale;
    EXPECT_EQ(RgbOf(sweep[0].c1), 0xFF7A09u);  // highlight of red
    EXPECT_EQ(sweep[0].c0, 0x00FF0000u);       // clear edges carry the body colour
    EXPECT_EQ(sweep[1].c1, 0x00FF0000u);
  }
}

TEST(GlowRings, WorkedExampleVertices) {
  MarkerLook look = WorkedLook();
  RingBand rings[GlowRingCount];
  GlowRingBands(look, rings);
  ColorVertex strip[RingStripVertices];
  struct Expect { float x0, z0; uint32_t c0; float x1, z1; uint32_t c1; float y24, y25; } expected[] = {
      {11.85f, 5.047f, 0x33FF0000, 12.0f, 5.047f, 0xC1FF7A09, 21.85f, 22.0f},
      {12.0f, 5.041f, 0x56FF0000, 12.36f, 5.041f, 0x00FF0000, 22.0f, 22.36f},
      {12.0f, 5.035f, 0x96FF7A09, 12.0f, 5.2525f, 0x00FF0000, 22.0f, 22.0f},
  };
  for (int r = 0; r < GlowRingCount; ++r) {
    RingStrip(10.0f, 20.0f, rings[r], strip);
    const Expect& e = expected[r];
    ExpectVertex(strip[0], e.x0, 20.0f, e.z0);
    ExpectVertex(strip[1], e.x1, 20.0f, e.z1);
    EXPECT_EQ(strip[0].color, e.c0) << "ring " << r;
    EXPECT_EQ(strip[1].color, e.c1) << "ring " << r;
    EXPECT_NEAR(strip[24].x, 10.0f, 1e-5f);
    EXPECT_NEAR(strip[24].y, e.y24, 1e-5f);
    EXPECT_NEAR(strip[25].y, e.y25, 1e-5f);
  }
}

// ---- race arrow ----

ArrowMesh BuildArrow(const MarkerDrawRequest& request, const MarkerLook& look) {
  ArrowMesh mesh;
  EXPECT_TRUE(BuildRaceArrow(request, look, true, &mesh));
  return mesh;
}

TEST(RaceArrow, Gates) {
  MarkerLook look = WorkedLook();
  ArrowMesh mesh;
  MarkerDrawRequest request = WorkedRequest();
  EXPECT_FALSE(BuildRaceArrow(request, look, false, &mesh)) << "ShowRaceArrow off";
  request.hasArrow = false;
  EXPECT_FALSE(BuildRaceArrow(request, look, true, &mesh)) << "no arrow flag";
  struct Case { float x, y, z; bool drawn; } cases[] = {
      {0, 0, 1, false}, {0, 0, 0, false}, {0.001f, 0, 0, false}, {0.0006f, 0.0008f, 5, false},
      {0.0011f, 0, 0, true}, {NAN, 0, 0, false}, {3, 4, 0, true}};
  for (const Case& c : cases) {
    request = WorkedRequest();
    request.dirX = c.x;
    request.dirY = c.y;
    request.dirZ = c.z;
    EXPECT_EQ(BuildRaceArrow(request, look, true, &mesh), c.drawn) << c.x << "," << c.y << "," << c.z;
  }
}

TEST(RaceArrow, WorkedExample) {
  ArrowMesh mesh = BuildArrow(WorkedRequest(), WorkedLook());
  const float t = 1e-4f;
  ExpectVertex(mesh.top[0], 10.7068f, 20.9424f, 6.6111f, t);
  ExpectVertex(mesh.outline[0], 10.7704f, 21.0272f, 6.4827f, t);
  ExpectVertex(mesh.top[1], 10.6894f, 19.5139f, 6.4266f, t);   // WingR
  ExpectVertex(mesh.top[5], 9.2114f, 19.3205f, 6.2599f, t);    // TailL
  ExpectVertex(mesh.bottom[0], 10.7068f, 20.9424f, 6.3879f, t);
  EXPECT_EQ(mesh.top[0].color, arrowTipColor);
  EXPECT_EQ(mesh.top[1].color, arrowFaceColor);
  EXPECT_EQ(mesh.top[4].color, arrowRimColor);
  for (const ColorVertex& v : mesh.outline) EXPECT_EQ(v.color, arrowOutlineColor);
  for (const ColorVertex& v : mesh.bottom) EXPECT_EQ(v.color, arrowUnderColor);
  // The outline's tip is 1.09 times as far ahead of the centre (10, 20), 1.15 h = 0.12834 below.
  EXPECT_NEAR(mesh.outline[0].x - 10.0f, (mesh.top[0].x - 10.0f) * 1.09f, 1e-5f);
  EXPECT_NEAR(mesh.top[0].z - mesh.outline[0].z, 0.1116f * 1.15f, 1e-5f);
}

// Every arrow point as the rules write it, one scalar operation at a time: the tip's top and
// outline vertices and every top, bottom and outline point of the plan match bit for bit.
TEST(RaceArrow, EveryPointIsBitForBitThePlainComputation) {
  const float plan[7][2] = {{0.95f, 0.0f}, {0.02f, -0.68f}, {0.12f, -0.22f}, {-0.82f, -0.18f},
                            {-0.82f, 0.18f}, {0.12f, 0.22f}, {0.02f, 0.68f}};
  const int topSlot[7] = {0, 1, 3, 4, 5, 8, 2};  // where each plan point first appears in FaceOrder
  const float sizes[] = {0.5f, 4.0f, 6.1f, 40.0f};
  const float directions[][2] = {{3.0f, 4.0f}, {-0.002f, 0.0011f}, {1e5f, -3.0f}};
  const uint32_t ticks[] = {0, 777, 59999};
  for (float size : sizes)
    for (const auto& d : directions)
      for (uint32_t tick : ticks) {
        MarkerDrawRequest request = WorkedRequest();
        request.size = size;
        request.dirX = d[0];
        request.dirY = d[1];
        request.posX = -321.5f;
        if (!UnitCircle.built) BuildUnitCircle();
        MarkerLook look = ComputeMarkerLook(request, NoOverride, tick);
        ArrowMesh mesh = BuildArrow(request, look);
        volatile float dx = d[0], dy = d[1];
        float length = SqrtSingle(dx * dx + dy * dy);
        volatile float ux = dx / length, uy = dy / length;
        volatile float scale = ClampRange(look.radius * 0.62f, 0.55f, 1.35f);
        volatile float bob = SinSingle(look.clockSeconds * 3.8f) * (scale * 0.14f);
        volatile float lift = ClampRange(look.height * 0.44f, 1.1f, 1.85f);
        volatile float cx = bob * ux + request.posX, cy = bob * uy + request.posY, cz = look.baseZ + lift;
        volatile float h = scale * 0.09f;
        for (int p = 0; p < 7; ++p) {
          volatile float f = scale * plan[p][0], side = scale * plan[p][1];
          volatile float rise = f * 0.16f, fo = f * 1.09f, so = side * 1.09f;
          ColorVertex top = {(cx + f * ux) + side * -uy, (cy + f * uy) + side * ux, (h + cz) + rise, mesh.top[topSlot[p]].color};
          ColorVertex outline = {(cx + fo * ux) + so * -uy, (cy + fo * uy) + so * ux, (cz - h * 0.15f) + rise, arrowOutlineColor};
          EXPECT_EQ(memcmp(&mesh.top[topSlot[p]], &top, sizeof top), 0) << "point " << p << " size " << size;
          EXPECT_EQ(memcmp(&mesh.outline[topSlot[p]], &outline, sizeof outline), 0) << "point " << p << " size " << size;
          // The side walls hold every point's top and bottom: point p's edge starts at walls[6p].
          EXPECT_EQ(mesh.walls[6 * p].x, top.x);
          EXPECT_EQ(mesh.walls[6 * p].z, top.z);
          volatile float bottomZ = (cz - h) + rise;
          EXPECT_EQ(mesh.walls[6 * p + 1].z, bottomZ) << "point " << p;
          EXPECT_EQ(mesh.walls[6 * p + 1].y, top.y) << "point " << p;
        }
      }
}

TEST(RaceArrow, FacesAndWallsUseTheLoopPoints) {
  ArrowMesh mesh = BuildArrow(WorkedRequest(), WorkedLook());
  // Bottom order Tip, WingL, WingR, NeckR, TailL, TailR, NeckR, NeckL, TailL against the top's
  // Tip, WingR, WingL, NeckR, TailR, TailL, NeckR, TailL, NeckL.
  const int bottomFromTop[9] = {0, 2, 1, 3, 5, 4, 6, 8, 7};
  for (int v = 0; v < 9; ++v) {
    EXPECT_EQ(mesh.bottom[v].x, mesh.top[bottomFromTop[v]].x) << v;
    EXPECT_EQ(mesh.bottom[v].y, mesh.top[bottomFromTop[v]].y) << v;
    EXPECT_LT(mesh.bottom[v].z, mesh.top[bottomFromTop[v]].z) << v;
  }
  // Wall 0 runs Tip -> WingR: A top, A bottom, B bottom, A top, B bottom, B top.
  const ColorVertex* wall = mesh.walls;
  EXPECT_EQ(wall[0].z, mesh.top[0].z);
  EXPECT_EQ(wall[1].z, mesh.bottom[0].z);
  EXPECT_EQ(wall[2].x, mesh.top[1].x);
  EXPECT_EQ(wall[5].z, mesh.top[1].z);
  EXPECT_EQ(wall[0].color, arrowRimColor);
  EXPECT_EQ(wall[1].color, arrowUnderColor);
  EXPECT_EQ(wall[5].color, arrowRimColor);
  // The last wall runs WingL -> Tip and closes the loop.
  EXPECT_EQ(mesh.walls[36].x, mesh.top[2].x);
  EXPECT_EQ(mesh.walls[41].x, mesh.top[0].x);
  EXPECT_EQ(mesh.walls[41].z, mesh.top[0].z);
}

bool SameMesh(const ArrowMesh& a, const ArrowMesh& b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST(RaceArrow, OnlyTheHorizontalDirectionCounts) {
  MarkerLook look = WorkedLook();
  MarkerDrawRequest request = WorkedRequest();
  ArrowMesh reference = BuildArrow(request, look);
  for (auto dir : {std::vector<float>{3, 4, 7}, std::vector<float>{6, 8, -2}}) {
    request.dirX = dir[0];
    request.dirY = dir[1];
    request.dirZ = dir[2];
    EXPECT_TRUE(SameMesh(BuildArrow(request, look), reference));
  }
}

TEST(RaceArrow, ColourAlphaAndOverrideDoNotChangeIt) {
  MarkerDrawRequest request = WorkedRequest();
  ArrowMesh reference = BuildArrow(request, WorkedLook());
  request.red = 0;
  request.green = 200;
  request.alpha = 3;
  PluginSettingsRecord other = {true, true, true, 1, 2, 3};
  EXPECT_TRUE(SameMesh(BuildArrow(request, ComputeMarkerLook(request, other, 0)), reference));
}

TEST(RaceArrow, BobsAlongForward) {
  MarkerDrawRequest request = WorkedRequest();
  MarkerLook look = WorkedLook();
  ArrowMesh rest = BuildArrow(request, look);
  for (float sign : {1.0f, -1.0f}) {
    look.clockSeconds = static_cast<float>(M_PI / 2 / 3.8) * (sign > 0 ? 1.0f : 3.0f);
    ArrowMesh moved = BuildArrow(request, look);
    for (int v = 0; v < 9; ++v) {
      EXPECT_NEAR(moved.top[v].x - rest.top[v].x, sign * 0.10416f, 2e-5f);
      EXPECT_NEAR(moved.top[v].y - rest.top[v].y, sign * 0.13888f, 2e-5f);
      EXPECT_EQ(moved.top[v].z, rest.top[v].z);
    }
  }
}

TEST(RaceArrow, SmallestAndLargestMarkers) {
  MarkerDrawRequest request = {};
  request.hasArrow = true;
  request.dirX = 1.0f;
  request.size = 0.0f;
  MarkerLook look = ComputeMarkerLook(request, NoOverride, 0);
  ArrowMesh mesh = BuildArrow(request, look);
  ExpectVertex(mesh.top[0], 0.5225f, 0.0f, 1.2681f, 1e-4f);

  request.size = 7.0f;  // radius 3.5: scale 1.35, lift 1.848 (h 0.1215)
  look = ComputeMarkerLook(request, NoOverride, 0);
  mesh = BuildArrow(request, look);
  EXPECT_NEAR(mesh.top[0].x, 1.35f * 0.95f, 1e-5f);
  EXPECT_NEAR(mesh.top[0].z, 0.035f + 1.848f + 0.1215f + 1.35f * 0.95f * 0.16f, 1e-5f);
}

}  // namespace
