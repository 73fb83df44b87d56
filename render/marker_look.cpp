/*
 * Derives one marker's look from its request, the settings and the tick count, keeping nothing
 * between calls; order matters, as height needs the clamped radius, and pulse and sweep need
 * clockSeconds.
 */
#include "render/marker_look.h"

#include "render/holo_math.h"

static const float Pi = 3.14159265f;  // 0x40490FDB

// The limits are strict for red: (141, 79, 79) matches, (140, 0, 0) does not; (20, 20, 20) still
// counts as near black.
bool TakesTheOverrideColour(uint8_t r, uint8_t g, uint8_t b) {
  bool redLike = r > 140 && g < 80 && b < 80;
  bool nearBlack = r <= 20 && g <= 20 && b <= 20;
  return redLike || nearBlack;
}

static LookColor BodyColor(const MarkerDrawRequest& request, const PluginSettingsRecord& settings) {
  uint8_t r = request.red, g = request.green, b = request.blue;
  if (settings.OverrideRedColor && TakesTheOverrideColour(r, g, b)) return LookColor{settings.ColorR, settings.ColorG, settings.ColorB};
  return LookColor{r, g, b};
}

// Caps only the top, so 200 + 82 gives 255; PackArgb clamps both ends later.
static int32_t Lift(int32_t channel, int32_t amount) {
  int32_t lifted = channel + amount;
  return lifted > 255 ? 255 : lifted;
}

MarkerLook ComputeMarkerLook(const MarkerDrawRequest& request, const PluginSettingsRecord& settings,
                             uint32_t tickMilliseconds) {
  MarkerLook look;
  float s = request.size * 0.5f;
  look.radius = ClampRange(s, 0.35f, 15.0f);
  look.height = ClampRange(look.radius * 1.45f, 1.85f, 4.2f);
  look.baseZ = request.posZ + 0.035f;

  look.bodyColor = BodyColor(request, settings);
  look.highlightColor = LookColor{Lift(look.bodyColor.red, 82), Lift(look.bodyColor.green, 122),
                                  Lift(look.bodyColor.blue, 9)};

  // Alpha 210 and above gives full strength; 105 gives 0.5, raised to 0.55.
  float a = static_cast<float>(request.alpha) / 210.0f;
  look.alphaScale = ClampRange(a, 0.55f, 1.0f);

  // Reduced while still an integer: below 600000 every millisecond count is exact in a float.
  uint32_t rem = tickMilliseconds % 600000u;
  look.clockSeconds = static_cast<float>(rem) * 0.001f;
  look.breath = SinSingle(look.clockSeconds * 2.8f) * 0.14f + 0.86f;
  // The fraction of a product from 0 to 312: subtracting its truncation is exact in double
  // precision, the same value fmod(p, 1) gives, without the library call.
  double sweeps = static_cast<double>(look.clockSeconds * 0.52f);
  look.sweepPhase = static_cast<float>(sweeps - static_cast<double>(static_cast<int32_t>(sweeps)));
  // Halfway, d is 0.5 and the rise already 0.75: the ring starts fast and slows towards the top.
  float d = 1.0f - look.sweepPhase;
  look.sweepRise = 1.0f - d * d;
  look.sweepFade = SinSingle(look.sweepPhase * Pi);
  return look;
}
