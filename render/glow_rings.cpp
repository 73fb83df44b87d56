#include "render/glow_rings.h"

#include "render/holo_math.h"

void GlowRingBands(const MarkerLook& look, RingBand rings[GlowRingCount]) {
  float radius = look.radius;
  float rimWidth = ClampRange(radius * 0.075f, 0.07f, 0.24f);
  float rimInner = radius - rimWidth;
  if (!(rimInner > 0.05f)) rimInner = 0.05f;
  float haloWidth = ClampRange(radius * 0.18f, 0.15f, 0.6f);
  float baseGlowHeight = ClampRange(look.height * 0.075f, 0.12f, 0.28f);

  uint32_t rimOuterColor = PackArgb(TruncToInt(look.alphaScale * 225.0f * look.breath), look.highlightColor);
  uint32_t rimInnerColor = PackArgb(TruncToInt(look.alphaScale * 60.0f * look.breath), look.bodyColor);
  uint32_t haloInnerColor = PackArgb(TruncToInt(look.alphaScale * 100.0f * look.breath), look.bodyColor);
  uint32_t baseGlowColor = PackArgb(TruncToInt(look.alphaScale * 175.0f * look.breath), look.highlightColor);
  uint32_t clearEdge = PackArgb(0, look.bodyColor);

  float rimZ = look.baseZ + 0.012f;
  float haloZ = look.baseZ + 0.006f;
  rings[0] = RingBand{rimInner, rimZ, rimInnerColor, radius, rimZ, rimOuterColor};
  rings[1] = RingBand{radius, haloZ, haloInnerColor, radius + haloWidth, haloZ, clearEdge};
  rings[2] = RingBand{radius, look.baseZ, baseGlowColor, radius, look.baseZ + baseGlowHeight, clearEdge};
}

int SweepRingBands(const MarkerLook& look, RingBand rings[SweepRingCount]) {
  if (!(look.sweepFade > 0.02f)) return 0;
  float sweepZ = (look.sweepRise * 0.72f + 0.04f) * look.height + look.baseZ;
  float halfWidth = ClampRange(look.height * 0.045f, 0.07f, 0.18f);
  float sweepRadius = look.radius + 0.01f;
  uint32_t core = PackArgb(TruncToInt(look.alphaScale * 95.0f * look.sweepFade), look.highlightColor);
  uint32_t clearEdge = PackArgb(0, look.bodyColor);
  rings[0] = RingBand{sweepRadius, sweepZ - halfWidth, clearEdge, sweepRadius, sweepZ, core};
  rings[1] = RingBand{sweepRadius, sweepZ, core, sweepRadius, sweepZ + halfWidth, clearEdge};
  return SweepRingCount;
}

void DrawGlowRings(IDirect3DDevice9* device, const MarkerLook& look, RingStripArray* strip) {
  // Additive from here on: each vertex adds its colour, weighted by its alpha.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  RingBand rings[GlowRingCount];
  GlowRingBands(look, rings);
  for (const RingBand& ring : rings) DrawRing(device, strip, ring);
}

void DrawSweepRing(IDirect3DDevice9* device, const MarkerLook& look, RingStripArray* strip) {
  RingBand rings[SweepRingCount];
  int count = SweepRingBands(look, rings);
  for (int i = 0; i < count; ++i) DrawRing(device, strip, rings[i]);
}
