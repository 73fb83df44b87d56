// The additive layers: rim, halo and base glow rings, and the sweep ring climbing the wall.
#pragma once

#include "render/floor_wall.h"

constexpr int GlowRingCount = 3;
constexpr int SweepRingCount = 2;

void GlowRingBands(const MarkerLook& look, RingBand rings[GlowRingCount]);
// The two halves of the sweep ring, lower first; 0 while the sweep is too faint to draw.
int SweepRingBands(const MarkerLook& look, RingBand rings[SweepRingCount]);

void DrawGlowRings(IDirect3DDevice9* device, const MarkerLook& look, RingStripArray* strip);
void DrawSweepRing(IDirect3DDevice9* device, const MarkerLook& look, RingStripArray* strip);
