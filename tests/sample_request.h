// The marker that the render tests and the benchmark draw: at (10, 20, 5), size 4, pointing
// along (3, 4), in the colour and with the arrow each asks for.
#pragma once

#include <cstdint>

#include "render/marker_request.h"

inline MarkerDrawRequest SampleRequest(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool arrow) {
  MarkerDrawRequest request = {};
  request.red = red;
  request.green = green;
  request.blue = blue;
  request.alpha = alpha;
  request.posX = 10.0f;
  request.posY = 20.0f;
  request.posZ = 5.0f;
  request.size = 4.0f;
  request.hasArrow = arrow;
  request.dirX = 3.0f;
  request.dirY = 4.0f;
  return request;
}
