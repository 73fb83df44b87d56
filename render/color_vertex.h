// The one vertex type of every layer, and the circle table all rings are built from.
#pragma once

#include <cstddef>
#include <cstdint>

// Matches D3DFVF_XYZ | D3DFVF_DIFFUSE; world coordinates, z up. 16-aligned, so that every
// vertex array takes one aligned store per vertex.
struct alignas(16) ColorVertex {
  float x;
  float y;
  float z;
  uint32_t color;  // D3DCOLOR, as PackArgb gives it
};
static_assert(sizeof(ColorVertex) == 16, "ColorVertex is the 16-byte XYZ | DIFFUSE vertex");
static_assert(offsetof(ColorVertex, color) == 12, "ColorVertex layout");

constexpr int UnitCircleEntries = 49;  // entry i at i/48 of a full turn; entry 48 closes the loop

struct UnitCircleTables {
  float cosine[UnitCircleEntries];
  float sine[UnitCircleEntries];
  // The same values as (cosine, sine, cosine, sine), one 16-byte row per entry, for the strips'
  // packed arithmetic.
  alignas(16) float pairs[UnitCircleEntries][4];
  bool built;  // set only once every table is complete
};

extern UnitCircleTables UnitCircle;

// Fills both tables; the render pass calls it once, on first use.
void BuildUnitCircle();
