// The floor disc, the six wall bands, and the ring strip every band and ring is made of.
#pragma once

#include <d3d9.h>

#include "render/color_vertex.h"
#include "render/marker_look.h"

constexpr int FloorFanVertices = 50;
constexpr int RingStripVertices = 98;
constexpr int WallBandCount = 6;

// One strip between two circles about the marker's vertical axis.
struct RingSpec {
  float r0, z0;
  uint32_t c0;  // first circle: radius, height, colour
  float r1, z1;
  uint32_t c1;  // second circle
};

// x = px + r × cos[i] and y = py + r × sin[i] of one circle, i = 0..48 (and a spare entry 49).
struct CirclePoints {
  alignas(16) float xy[UnitCircleEntries + 1][2];
};

// The circles of one marker, each radius computed once and shared by every strip that stands on
// it (the floor's rim, the wall, the base glow and an edge of the rim and halo rings all stand on
// the marker's radius). A marker has four radii; a fifth or sixth in one marker is computed in
// a spare slot each time it is asked for.
constexpr int MarkerCircleSlots = 4;
struct MarkerCircles {
  float px, py;
  int used;
  uint32_t radiusBits[MarkerCircleSlots];
  CirclePoints slot[MarkerCircleSlots];
  CirclePoints spare[2];
};

void StartMarkerCircles(MarkerCircles* circles, float px, float py);
// The circle of that radius about the marker's centre; `spare` (0 or 1) is where it is computed
// when every slot holds another radius, so a strip's two circles never overwrite each other.
const CirclePoints& CircleOfRadius(MarkerCircles* circles, float radius, int spare);

// Vertex 2i on the first circle, 2i + 1 on the second, i = 0..48.
void RingStripOnCircles(const CirclePoints& first, float z0, uint32_t c0, const CirclePoints& second, float z1,
                        uint32_t c1, ColorVertex strip[RingStripVertices]);
// The same for one strip alone, its circles computed for it.
void RingStrip(float px, float py, const RingSpec& ring, ColorVertex strip[RingStripVertices]);

// Fills the strip and draws it: one triangle strip of 96 triangles.
void DrawRing(IDirect3DDevice9* device, MarkerCircles* circles, const RingSpec& ring,
              ColorVertex strip[RingStripVertices]);

void FillFloorDisc(const MarkerLook& look, MarkerCircles* circles, ColorVertex fan[FloorFanVertices]);
float WallHeight(float radius);
void WallBandRings(const MarkerLook& look, RingSpec bands[WallBandCount]);

void DrawFloorDisc(IDirect3DDevice9* device, const MarkerLook& look, MarkerCircles* circles);
void DrawWallBands(IDirect3DDevice9* device, const MarkerLook& look, MarkerCircles* circles,
                   ColorVertex strip[RingStripVertices]);
