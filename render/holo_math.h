// The renderer's arithmetic: single precision, one rounding per operation; sines, cosines and
// the square root are taken in double precision on the widened argument and rounded back.
#pragma once

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>

// Below lo gives lo, above hi gives hi, otherwise the value; NaN passes both tests unchanged.
inline float ClampRange(float value, float lo, float hi) {
  float m = value < lo ? lo : value;
  return value > hi ? hi : m;
}

inline float SinSingle(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float CosSingle(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float SqrtSingle(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// Toward zero; a value out of range (or NaN) gives INT32_MIN, which a colour clamp makes 0.
inline int32_t TruncToInt(float x) { return _mm_cvtt_ss2si(_mm_set_ss(x)); }
