// What the hooks hand the renderer for one marker: the renderer's own copy, built per call.
#pragma once

#include <cstdint>

struct MarkerDrawRequest {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;
  float posX;
  float posY;
  float posZ;
  float size;
  bool hasArrow;
  float dirX;
  float dirY;
  float dirZ;  // carried along; the renderer does not read it
};
