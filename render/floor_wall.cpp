#include "render/floor_wall.h"

#include <emmintrin.h>

#include <cstring>

#include "render/holo_math.h"

// Band boundary k: its height as a fraction of the wall, and its alpha before scaling.
static const float WallBandHeights[WallBandCount + 1] = {0.0f, 0.04f, 0.11f, 0.22f, 0.45f, 0.75f, 1.0f};
static const float WallBandAlphas[WallBandCount + 1] = {130.0f, 82.0f, 44.0f, 26.0f, 16.0f, 7.0f, 0.0f};

// Two entries per packed multiply and add: (c_i, s_i, c_i+1, s_i+1) × r + (px, py, px, py). Each
// lane rounds exactly as the scalar px + r × c would.
static void ComputeCircle(float px, float py, float radius, CirclePoints* out) {
  const __m128 r = _mm_set1_ps(radius);
  const __m128 centre = _mm_setr_ps(px, py, px, py);
  for (int i = 0; i < UnitCircleEntries + 1; i += 2)
    _mm_store_ps(out->xy[i], _mm_add_ps(_mm_mul_ps(_mm_load_ps(UnitCircle.cosineSine[i]), r), centre));
}

static uint32_t BitsOf(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return bits;
}

void StartMarkerCircles(MarkerCircles* circles, float px, float py) {
  circles->px = px;
  circles->py = py;
  circles->used = 0;
}

const CirclePoints& CircleOfRadius(MarkerCircles* circles, float radius, int spare) {
  uint32_t bits = BitsOf(radius);  // by bits: a NaN radius finds its own circle too
  for (int i = 0; i < circles->used; ++i)
    if (circles->radiusBits[i] == bits) return circles->slot[i];
  CirclePoints* out = &circles->spare[spare];
  if (circles->used < MarkerCircleSlots) {
    circles->radiusBits[circles->used] = bits;
    out = &circles->slot[circles->used++];
  }
  ComputeCircle(circles->px, circles->py, radius, out);
  return *out;
}

// The lanes a vertex takes after its x and y: z and the colour, bit for bit.
static __m128 VertexTail(float z, uint32_t color) {
  return _mm_castsi128_ps(_mm_setr_epi32(0, 0, static_cast<int>(BitsOf(z)), static_cast<int>(color)));
}

// One aligned 16-byte store per vertex: x and y from the circle, z and colour from the tail.
static void PutVertex(ColorVertex* vertex, __m128 tail, const float xy[2]) {
  _mm_store_ps(&vertex->x, _mm_loadl_pi(tail, reinterpret_cast<const __m64*>(xy)));
}

void RingStripOnCircles(const CirclePoints& first, float z0, uint32_t c0, const CirclePoints& second, float z1,
                        uint32_t c1, ColorVertex strip[RingStripVertices]) {
  const __m128 tail0 = VertexTail(z0, c0);
  const __m128 tail1 = VertexTail(z1, c1);
  for (int i = 0; i < UnitCircleEntries; ++i) {
    PutVertex(&strip[2 * i], tail0, first.xy[i]);
    PutVertex(&strip[2 * i + 1], tail1, second.xy[i]);
  }
}

void RingStrip(float px, float py, const RingSpec& ring, ColorVertex strip[RingStripVertices]) {
  MarkerCircles circles;
  StartMarkerCircles(&circles, px, py);
  const CirclePoints& first = CircleOfRadius(&circles, ring.r0, 0);
  const CirclePoints& second = CircleOfRadius(&circles, ring.r1, 1);
  RingStripOnCircles(first, ring.z0, ring.c0, second, ring.z1, ring.c1, strip);
}

void DrawRing(IDirect3DDevice9* device, MarkerCircles* circles, const RingSpec& ring,
              ColorVertex strip[RingStripVertices]) {
  const CirclePoints& first = CircleOfRadius(circles, ring.r0, 0);
  const CirclePoints& second = CircleOfRadius(circles, ring.r1, 1);
  RingStripOnCircles(first, ring.z0, ring.c0, second, ring.z1, ring.c1, strip);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, RingStripVertices - 2, strip, sizeof(ColorVertex));
}

void FillFloorDisc(const MarkerLook& look, MarkerCircles* circles, ColorVertex fan[FloorFanVertices]) {
  uint32_t rim = PackArgb(TruncToInt(look.alphaScale * 88.0f * look.breath), look.bodyColor);
  uint32_t centre = PackArgb(TruncToInt(look.alphaScale * 28.0f), look.bodyColor);  // does not pulse
  fan[0] = ColorVertex{circles->px, circles->py, look.baseZ, centre};
  const CirclePoints& edge = CircleOfRadius(circles, look.radius, 0);
  const __m128 tail = VertexTail(look.baseZ, rim);
  for (int i = 0; i < UnitCircleEntries; ++i) PutVertex(&fan[1 + i], tail, edge.xy[i]);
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

void DrawFloorDisc(IDirect3DDevice9* device, const MarkerLook& look, MarkerCircles* circles) {
  ColorVertex fan[FloorFanVertices];
  FillFloorDisc(look, circles, fan);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, FloorFanVertices - 2, fan, sizeof(ColorVertex));
}

void DrawWallBands(IDirect3DDevice9* device, const MarkerLook& look, MarkerCircles* circles,
                   ColorVertex strip[RingStripVertices]) {
  RingSpec bands[WallBandCount];
  WallBandRings(look, bands);
  for (const RingSpec& band : bands) DrawRing(device, circles, band, strip);
}
