// The per-marker values every layer reads, derived once per marker from the request, the
// settings and the tick count.
#pragma once

#include <cstdint>

#include "plugin/settings.h"
#include "render/marker_request.h"

struct LookColor {
  int32_t red;
  int32_t green;
  int32_t blue;
};

struct MarkerLook {
  float radius;        // floor disc, wall and rings, 0.35..15
  float height;        // base glow band, sweep ring and arrow lift, 1.85..4.2
  float baseZ;         // the floor disc's height
  LookColor bodyColor;
  LookColor highlightColor;
  float alphaScale;    // 0.55..1, from the marker's alpha byte
  float clockSeconds;  // restarts every 600 s
  float breath;        // slow pulse of the glow layers, 0.72..1
  float sweepPhase;    // progress of the current sweep, 0..1
  float sweepRise;     // eased height of the sweep ring, 0..1
  float sweepFade;     // brightness of the sweep ring, 0 at both ends
};

// Red and near-black markers (mission markers, for one) take the configured colour while the
// override is on.
bool TakesTheOverrideColour(uint8_t red, uint8_t green, uint8_t blue);

MarkerLook ComputeMarkerLook(const MarkerDrawRequest& request, const PluginSettingsRecord& settings,
                             uint32_t tickMilliseconds);

inline uint32_t ClampChannel(int32_t value) {
  if (value < 0) return 0;
  if (value > 255) return 255;
  return static_cast<uint32_t>(value);
}

// Each channel clamped to 0..255, packed as a D3DCOLOR: alpha << 24 | red << 16 | green << 8 | blue.
// Inline: a pass packs seventeen colours.
inline uint32_t PackArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
  return ClampChannel(alpha) << 24 | ClampChannel(red) << 16 | ClampChannel(green) << 8 | ClampChannel(blue);
}

inline uint32_t PackArgb(int32_t alpha, const LookColor& color) {
  return PackArgb(alpha, color.red, color.green, color.blue);
}
