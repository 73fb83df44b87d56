#include "render/floor_wall.h"

#include <emmintrin.h>

#include <cstring>

#include "render/holo_math.h"

// Band boundary k: its height as a fraction of the wall, and its alpha before scaling.
static const float WallBandHeights[WallBandCount + 1] = {0.0f, 0.04f, 0.11f, 0.22f, 0.45f, 0.75f, 1.0f};
static const float WallBandAlphas[WallBandCount + 1] = {130.0f, 82.0f, 44.0f, 26.0f, 16.0f, 7.0f, 0.0f};

static uint32_t BitsOf(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return bits;
}

// z and the colour of a vertex, bit for bit, in the two low lanes.
static __m128 VertexTail(float z, uint32_t color) {
  return _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(BitsOf(z)), static_cast<int>(color), 0, 0));
}

// Both vertices of entry i in one packed multiply and add: (c, s, c, s) × (r0, r0, r1, r1) +
// (px, py, px, py), each lane rounding exactly as the scalar px + r × c would; then one aligned
// store per vertex.
static void FillWholeStrip(float px, float py, const RingBand& ring, ColorVertex strip[RingStripVertices]) {
  const __m128 radii = _mm_setr_ps(ring.r0, ring.r0, ring.r1, ring.r1);
  const __m128 centre = _mm_setr_ps(px, py, px, py);
  const __m128 tail0 = VertexTail(ring.z0, ring.c0);
  const __m128 tail1 = VertexTail(ring.z1, ring.c1);
  for (int i = 0; i < UnitCircleEntries; ++i) {
    __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_load_ps(UnitCircle.pairs[i]), radii), centre);  // x0 y0 x1 y1
    _mm_store_ps(&strip[2 * i].x, _mm_movelh_ps(xy, tail0));
    _mm_store_ps(&strip[2 * i + 1].x, _mm_shuffle_ps(xy, tail1, _MM_SHUFFLE(1, 0, 3, 2)));
  }
}

void StartRingStrips(RingStripArray* strip, float px, float py) {
  strip->px = px;
  strip->py = py;
  strip->placed = false;
}

void FillRingStrip(RingStripArray* strip, const RingBand& ring) {
  // By bits: NaN radii compare equal to themselves too, and their x and y are NaN either way.
  uint32_t r0 = BitsOf(ring.r0), r1 = BitsOf(ring.r1);
  if (!(strip->placed && strip->r0Bits == r0 && strip->r1Bits == r1)) {
    FillWholeStrip(strip->px, strip->py, ring, strip->vertex);
    strip->placed = true;
    strip->r0Bits = r0;
    strip->r1Bits = r1;
    return;
  }
  const __m128 tail0 = VertexTail(ring.z0, ring.c0);
  const __m128 tail1 = VertexTail(ring.z1, ring.c1);
  for (int i = 0; i < UnitCircleEntries; ++i) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&strip->vertex[2 * i].z), tail0);
    _mm_storel_pi(reinterpret_cast<__m64*>(&strip->vertex[2 * i + 1].z), tail1);
  }
}

void RingStrip(float px, float py, const RingBand& ring, ColorVertex strip[RingStripVertices]) {
  FillWholeStrip(px, py, ring, strip);
}

void DrawRing(IDirect3DDevice9* device, RingStripArray* strip, const RingBand& ring) {
  FillRingStrip(strip, ring);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, RingStripVertices - 2, strip->vertex, sizeof(ColorVertex));
}

// Two entries per packed multiply and add: (c_i, s_i, c_i+1, s_i+1) × radius + (px, py, px, py).
void FillFloorDisc(float px, float py, const MarkerLook& look, ColorVertex fan[FloorFanVertices]) {
  uint32_t rim = PackArgb(TruncToInt(look.alphaScale * 88.0f * look.breath), look.bodyColor);
  uint32_t centre = PackArgb(TruncToInt(look.alphaScale * 28.0f), look.bodyColor);  // does not pulse
  fan[0] = ColorVertex{px, py, look.baseZ, centre};
  const __m128 radius = _mm_set1_ps(look.radius);
  const __m128 centreXY = _mm_setr_ps(px, py, px, py);
  const __m128 tail = VertexTail(look.baseZ, rim);
  for (int i = 0; i < UnitCircleEntries; i += 2) {
    // Entry 49 does not exist: the last row pairs entry 48 with itself.
    int next = i + 1 < UnitCircleEntries ? i + 1 : i;
    __m128 cs = _mm_shuffle_ps(_mm_load_ps(UnitCircle.pairs[i]), _mm_load_ps(UnitCircle.pairs[next]), _MM_SHUFFLE(1, 0, 1, 0));
    __m128 xy = _mm_add_ps(_mm_mul_ps(cs, radius), centreXY);
    _mm_store_ps(&fan[1 + i].x, _mm_movelh_ps(xy, tail));
    if (i + 1 < UnitCircleEntries) _mm_store_ps(&fan[2 + i].x, _mm_shuffle_ps(xy, tail, _MM_SHUFFLE(1, 0, 3, 2)));
  }
}

float WallHeight(float radius) { return ClampRange(radius * 8.0f, 16.0f, 26.0f); }

void WallRingBands(const MarkerLook& look, RingBand bands[WallBandCount]) {
  float wallHeight = WallHeight(look.radius);
  // Adjacent bands share a boundary: each of the seven is computed once.
  float z[WallBandCount + 1];
  uint32_t color[WallBandCount + 1];
  for (int k = 0; k <= WallBandCount; ++k) {
    z[k] = look.baseZ + wallHeight * WallBandHeights[k];
    color[k] = PackArgb(TruncToInt(look.alphaScale * WallBandAlphas[k] * look.breath), look.bodyColor);
  }
  for (int k = 0; k < WallBandCount; ++k) bands[k] = RingBand{look.radius, z[k], color[k], look.radius, z[k + 1], color[k + 1]};
}

void DrawFloorDisc(IDirect3DDevice9* device, const MarkerDrawRequest& request, const MarkerLook& look) {
  ColorVertex fan[FloorFanVertices];
  FillFloorDisc(request.posX, request.posY, look, fan);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, FloorFanVertices - 2, fan, sizeof(ColorVertex));
}

void DrawWallBands(IDirect3DDevice9* device, const MarkerLook& look, RingStripArray* strip) {
  RingBand bands[WallBandCount];
  WallRingBands(look, bands);
  for (const RingBand& band : bands) DrawRing(device, strip, band);
}
