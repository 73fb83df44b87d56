// The floor disc, the six wall bands, and the ring strip every band and ring is made of.
#pragma once

#include <d3d9.h>

#include "render/color_vertex.h"
#include "render/marker_look.h"

constexpr int FloorFanVertices = 50;
constexpr int RingStripVertices = 98;
constexpr int WallBandCount = 6;

// One strip between two circles about the marker's vertical axis.
struct RingBand {
  float r0, z0;
  uint32_t c0;  // first circle: radius, height, colour
  float r1, z1;
  uint32_t c1;  // second circle
};

// The pass's one strip array, refilled for each strip, and the radii its vertices' x and y were
// last computed for: a strip on the same two circles as the one before it (the six wall bands,
// the sweep ring's two halves) rewrites only z and colour, which is all that differs.
struct RingStripArray {
  ColorVertex vertex[RingStripVertices];
  float px, py;
  bool placed;  // x and y hold the circles of radii r0Bits and r1Bits
  uint32_t r0Bits, r1Bits;
};

void StartRingStrips(RingStripArray* strip, float px, float py);
// Vertex 2i on the first circle, 2i + 1 on the second, i = 0..48.
void FillRingStrip(RingStripArray* strip, const RingBand& ring);
// The same into an array of its own.
void RingStrip(float px, float py, const RingBand& ring, ColorVertex strip[RingStripVertices]);

// Fills the strip and draws it: one triangle strip of 96 triangles.
void DrawRing(IDirect3DDevice9* device, RingStripArray* strip, const RingBand& ring);

void FillFloorDisc(float px, float py, const MarkerLook& look, ColorVertex fan[FloorFanVertices]);
float WallHeight(float radius);
void WallRingBands(const MarkerLook& look, RingBand bands[WallBandCount]);

void DrawFloorDisc(IDirect3DDevice9* device, const MarkerDrawRequest& request, const MarkerLook& look);
void DrawWallBands(IDirect3DDevice9* device, const MarkerLook& look, RingStripArray* strip);
