#include "render/floor_wall.h"

#include "render/holo_math.h"

// Band boundary k: its height as a fraction of the wall, and its alpha before scaling.
static const float WallBandHeights[WallBandCount + 1] = {0.0f, 0.04f, 0.11f, 0.22f, 0.45f, 0.75f, 1.0f};
static const float WallBandAlphas[WallBandCount + 1] = {130.0f, 82.0f, 44.0f, 26.0f, 16.0f, 7.0f, 0.0f};

void RingStrip(float px, float py, const RingSpec& ring, ColorVertex strip[RingStripVertices]) {
  for (int i = 0; i < UnitCircleEntries; ++i) {
    float c = UnitCircle.cosine[i];
    float s = UnitCircle.sine[i];
    strip[2 * i] = ColorVertex{px + ring.r0 * c, py + ring.r0 * s, ring.z0, ring.c0};
    strip[2 * i + 1] = ColorVertex{px + ring.r1 * c, py + ring.r1 * s, ring.z1, ring.c1};
  }
}

void DrawRing(IDirect3DDevice9* device, float px, float py, const RingSpec& ring,
              ColorVertex strip[RingStripVertices]) {
  RingStrip(px, py, ring, strip);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, RingStripVertices - 2, strip, sizeof(ColorVertex));
}

void FillFloorDisc(float px, float py, const MarkerLook& look, ColorVertex fan[FloorFanVertices]) {
  uint32_t rim = PackArgb(TruncToInt(look.alphaScale * 88.0f * look.breath), look.bodyColor);
  uint32_t centre = PackArgb(TruncToInt(look.alphaScale * 28.0f), look.bodyColor);  // does not pulse
  fan[0] = ColorVertex{px, py, look.baseZ, centre};
  for (int i = 0; i < UnitCircleEntries; ++i) {
    fan[1 + i] = ColorVertex{px + look.radius * UnitCircle.cosine[i], py + look.radius * UnitCircle.sine[i],
                             look.baseZ, rim};
  }
}

float WallHeight(float radius) { return ClampRange(radius * 8.0f, 16.0f, 26.0f); }

void WallBandRings(const MarkerLook& look, RingSpec bands[WallBandCount]) {
  float wallHeight = WallHeight(look.radius);
  for (int k = 0; k < WallBandCount; ++k) {
    float zLow = look.baseZ + wallHeight * WallBandHeights[k];
    float zHigh = look.baseZ + wallHeight * WallBandHeights[k + 1];
    uint32_t low = PackArgb(TruncToInt(look.alphaScale * WallBandAlphas[k] * look.breath), look.bodyColor);
    uint32_t high = PackArgb(TruncToInt(look.alphaScale * WallBandAlphas[k + 1] * look.breath), look.bodyColor);
    bands[k] = RingSpec{look.radius, zLow, low, look.radius, zHigh, high};
  }
}

void DrawFloorDisc(IDirect3DDevice9* device, const MarkerDrawRequest& request, const MarkerLook& look) {
  ColorVertex fan[FloorFanVertices];
  FillFloorDisc(request.posX, request.posY, look, fan);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, FloorFanVertices - 2, fan, sizeof(ColorVertex));
}

void DrawWallBands(IDirect3DDevice9* device, const MarkerDrawRequest& request, const MarkerLook& look,
                   ColorVertex strip[RingStripVertices]) {
  RingSpec bands[WallBandCount];
  WallBandRings(look, bands);
  for (const RingSpec& band : bands) DrawRing(device, request.posX, request.posY, band, strip);
}
