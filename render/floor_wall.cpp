#include "render/floor_wall.h"

#include <xmmintrin.h>

#include <cstring>

#include "render/holo_math.h"

// Band boundary k: its height as a fraction of the wall, and its alpha before scaling.
static const float WallBandHeights[WallBandCount + 1] = {0.0f, 0.04f, 0.11f, 0.22f, 0.45f, 0.75f, 1.0f};
static const float WallBandAlphas[WallBandCount + 1] = {130.0f, 82.0f, 44.0f, 26.0f, 16.0f, 7.0f, 0.0f};

// Both vertices of a pair in one packed multiply and one packed add: (c, s, c, s) × (r0, r0, r1,
// r1) + (px, py, px, py). Each lane rounds exactly as the scalar px + r × c would.
void RingStrip(float px, float py, const RingSpec& ring, ColorVertex strip[RingStripVertices]) {
  const __m128 radii = _mm_setr_ps(ring.r0, ring.r0, ring.r1, ring.r1);
  const __m128 centre = _mm_setr_ps(px, py, px, py);
  float c0, c1;
  memcpy(&c0, &ring.c0, 4);
  memcpy(&c1, &ring.c1, 4);
  const __m128 tail0 = _mm_setr_ps(ring.z0, c0, 0.0f, 0.0f);  // z and the colour's bits
  const __m128 tail1 = _mm_setr_ps(ring.z1, c1, 0.0f, 0.0f);
  float* out = &strip[0].x;
  for (int i = 0; i < UnitCircleEntries; ++i) {
    __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_load_ps(UnitCircle.pairs[i]), radii), centre);  // x0 y0 x1 y1
    _mm_storeu_ps(out + 8 * i, _mm_movelh_ps(xy, tail0));
    _mm_storeu_ps(out + 8 * i + 4, _mm_shuffle_ps(xy, tail1, _MM_SHUFFLE(1, 0, 3, 2)));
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
