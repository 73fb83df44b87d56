#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/marker_look.h"

namespace {

const PluginSettingsRecord Defaults = {true, true, true, 139, 92, 246};

MarkerDrawRequest Request(float size, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255, uint8_t a = 255) {
  MarkerDrawRequest request = {};
  request.red = r;
  request.green = g;
  request.blue = b;
  request.alpha = a;
  request.size = size;
  return request;
}

uint32_t Bits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits;
}

TEST(MarkerLook, Sizes) {
  struct Case { float size, radius, height; } cases[] = {
      {0.0f, 0.35f, 1.85f}, {-3.0f, 0.35f, 1.85f}, {4.0f, 2.0f, 2.9f},
      {2.56f, 1.28f, 1.856f}, {100.0f, 15.0f, 4.2f}};
  for (const Case& c : cases) {
    MarkerLook look = ComputeMarkerLook(Request(c.size), Defaults, 0);
    EXPECT_FLOAT_EQ(look.radius, c.radius) << "size " << c.size;
    EXPECT_FLOAT_EQ(look.height, c.height) << "size " << c.size;
  }
  // The clamps' bounds are the exact single-precision constants.
  EXPECT_EQ(Bits(ComputeMarkerLook(Request(0.0f), Defaults, 0).radius), 0x3EB33333u);
  EXPECT_EQ(Bits(ComputeMarkerLook(Request(0.0f), Defaults, 0).height), 0x3FECCCCDu);
  EXPECT_EQ(Bits(ComputeMarkerLook(Request(100.0f), Defaults, 0).height), 0x40866666u);
}

TEST(MarkerLook, NotANumberSizePassesThrough) {
  MarkerLook look = ComputeMarkerLook(Request(NAN), Defaults, 0);
  EXPECT_TRUE(std::isnan(look.radius));
  EXPECT_TRUE(std::isnan(look.height));
}

TEST(MarkerLook, BaseHeightIsTheSingleSum) {
  MarkerDrawRequest request = Request(4.0f);
  request.posZ = 5.0f;
  EXPECT_EQ(ComputeMarkerLook(request, Defaults, 0).baseZ, 5.0349998f);
}

TEST(MarkerLook, AlphaScale) {
  struct Case { uint8_t alpha; float scale; } cases[] = {
      {0, 0.55f}, {115, 0.55f}, {116, 0.552381f}, {128, 0.609524f}, {210, 1.0f}, {255, 1.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(ComputeMarkerLook(Request(4.0f, 1, 2, 3, c.alpha), Defaults, 0).alphaScale, c.scale, 1e-6f)
        << "alpha " << int(c.alpha);
}

TEST(MarkerLook, BodyColourOverride) {
  struct Case { bool override; uint8_t r, g, b; int32_t er, eg, eb; } cases[] = {
      {true, 141, 79, 79, 139, 92, 246},  {true, 140, 0, 0, 140, 0, 0},    {true, 141, 80, 0, 141, 80, 0},
      {true, 21, 0, 0, 21, 0, 0},         {true, 20, 20, 20, 139, 92, 246}, {true, 0, 0, 0, 139, 92, 246},
      {true, 255, 0, 0, 139, 92, 246},    {true, 141, 0, 80, 141, 0, 80},  {true, 255, 20, 255, 255, 20, 255},
      {false, 141, 79, 79, 141, 79, 79}, {false, 0, 0, 0, 0, 0, 0},
      {false, 20, 20, 20, 20, 20, 20},    {false, 255, 0, 0, 255, 0, 0}};
  for (const Case& c : cases) {
    PluginSettingsRecord settings = Defaults;
    settings.OverrideRedColor = c.override;
    MarkerLook look = ComputeMarkerLook(Request(4.0f, c.r, c.g, c.b, 77), settings, 0);
    EXPECT_EQ(look.bodyColor.red, c.er) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " override " << c.override;
    EXPECT_EQ(look.bodyColor.green, c.eg);
    EXPECT_EQ(look.bodyColor.blue, c.eb);
  }
  PluginSettingsRecord custom = Defaults;
  custom.ColorR = 1; custom.ColorG = 2; custom.ColorB = 3;
  MarkerLook look = ComputeMarkerLook(Request(4.0f, 200, 10, 10), custom, 0);
  EXPECT_EQ(look.bodyColor.red, 1);
  EXPECT_EQ(look.bodyColor.green, 2);
  EXPECT_EQ(look.bodyColor.blue, 3);
}

TEST(MarkerLook, HighlightColour) {
  struct Case { uint8_t r, g, b; int32_t hr, hg, hb; } cases[] = {
      {139, 92, 246, 221, 214, 255}, {255, 0, 0, 255, 122, 9}, {0, 0, 0, 82, 122, 9}};
  PluginSettingsRecord settings = Defaults;
  settings.OverrideRedColor = false;
  for (const Case& c : cases) {
    MarkerLook look = ComputeMarkerLook(Request(4.0f, c.r, c.g, c.b), settings, 0);
    EXPECT_EQ(look.highlightColor.red, c.hr);
    EXPECT_EQ(look.highlightColor.green, c.hg);
    EXPECT_EQ(look.highlightColor.blue, c.hb);
  }
}

TEST(MarkerLook, AnimationClock) {
  struct Case { uint32_t tick; float clock, breath, phase, rise, fade; } cases[] = {
      {0, 0.0f, 0.86f, 0.0f, 0.0f, 0.0f},
      {600000, 0.0f, 0.86f, 0.0f, 0.0f, 0.0f},
      {4200000000u, 0.0f, 0.86f, 0.0f, 0.0f, 0.0f},  // 7000 × 600000
      {1000, 1.0f, 0.906898f, 0.52f, 0.7696f, 0.998027f},
      {601000, 1.0f, 0.906898f, 0.52f, 0.7696f, 0.998027f},
      {1500, 1.5000001f, 0.737979f, 0.78f, 0.9516f, 0.637424f},
  };
  for (const Case& c : cases) {
    MarkerLook look = ComputeMarkerLook(Request(4.0f), Defaults, c.tick);
    EXPECT_FLOAT_EQ(look.clockSeconds, c.clock) << "tick " << c.tick;
    EXPECT_NEAR(look.breath, c.breath, 1e-6f) << "tick " << c.tick;
    EXPECT_NEAR(look.sweepPhase, c.phase, 1e-6f) << "tick " << c.tick;
    EXPECT_NEAR(look.sweepRise, c.rise, 1e-5f) << "tick " << c.tick;
    EXPECT_NEAR(look.sweepFade, c.fade, 1e-6f) << "tick " << c.tick;
  }
  EXPECT_EQ(ComputeMarkerLook(Request(4.0f), Defaults, 1500).clockSeconds, 1.5000001f);
  MarkerLook last = ComputeMarkerLook(Request(4.0f), Defaults, 599999);
  EXPECT_FLOAT_EQ(last.clockSeconds, 599.999f);
  EXPECT_NEAR(last.sweepPhase, 0.999481f, 2e-6f);
}

TEST(PackArgb, ClampsEachChannel) {
  EXPECT_EQ(PackArgb(-5, 300, 128, 0), 0x00FF8000u);
  EXPECT_EQ(PackArgb(256, -1, 255, 9), 0xFF00FF09u);
  EXPECT_EQ(PackArgb(88, 255, 0, 0), 0x58FF0000u);
  EXPECT_EQ(PackArgb(INT32_MIN, INT32_MAX, 0, 1), 0x00FF0001u);
}

}  // namespace
