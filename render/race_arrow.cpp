#include "render/race_arrow.h"

#include <emmintrin.h>

#include "render/holo_math.h"

// The arrow's plan, in units of its scale: forward, and side (left of forward is positive),
// in the order of the side-wall loop.
enum ArrowPoint { Tip, WingR, NeckR, TailR, TailL, NeckL, WingL, ArrowPointCount };

// Forward and side of each point, four points to a row; the eighth lane is padding.
constexpr int ArrowLanes = 8;
alignas(16) static const float ArrowForward[ArrowLanes] = {0.95f, 0.02f, 0.12f, -0.82f, -0.82f, 0.12f, 0.02f, 0.0f};
alignas(16) static const float ArrowSide[ArrowLanes] = {0.0f, -0.68f, -0.22f, -0.18f, 0.18f, 0.22f, 0.68f, 0.0f};
// The top face's colours: a white tip, rim-coloured tail corners, the face colour elsewhere.
alignas(16) static const uint32_t ArrowTopColors[ArrowLanes] = {
    arrowTipColor, arrowFaceColor, arrowFaceColor, arrowRimColor, arrowRimColor, arrowFaceColor, arrowFaceColor, 0};

// Top face and outline plate: the head, then the two shaft triangles.
static const ArrowPoint FaceOrder[ArrowFaceVertices] = {Tip, WingR, WingL, NeckR, TailR, TailL, NeckR, TailL, NeckL};
// The bottom face: the same triangles seen from below.
static const ArrowPoint BottomOrder[ArrowFaceVertices] = {Tip, WingL, WingR, NeckR, TailL, TailR, NeckR, NeckL, TailL};

struct ArrowPositions {
  ColorVertex top[ArrowLanes];
  ColorVertex rimTop[ArrowLanes];  // the top points in the rim colour, for the side walls
  ColorVertex bottom[ArrowLanes];
  ColorVertex outline[ArrowLanes];
};

// One 16-byte move per vertex: the mesh's 69 vertices are copies of these 28.
static void CopyVertex(ColorVertex* to, const ColorVertex& from) { _mm_store_ps(&to->x, _mm_load_ps(&from.x)); }

static __m128 Splat(float value) { return _mm_set1_ps(value); }
static __m128 SplatColor(uint32_t color) { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(color))); }

// Four vertices from four lanes of x, y, z and colour, stored in turn.
static void StoreVertices(ColorVertex* out, __m128 x, __m128 y, __m128 z, __m128 color) {
  _MM_TRANSPOSE4_PS(x, y, z, color);
  _mm_store_ps(&out[0].x, x);
  _mm_store_ps(&out[1].x, y);
  _mm_store_ps(&out[2].x, z);
  _mm_store_ps(&out[3].x, color);
}

bool BuildRaceArrow(const MarkerDrawRequest& request, const MarkerLook& look, bool showRaceArrow,
                    ArrowMesh* mesh) {
  if (!showRaceArrow) return false;
  if (!request.hasArrow) return false;
  float dx = request.dirX, dy = request.dirY;
  float length = SqrtSingle(dx * dx + dy * dy);
  if (!(length > 0.001f)) return false;

  float ux = dx / length, uy = dy / length;
  float arrowScale = ClampRange(look.radius * 0.62f, 0.55f, 1.35f);
  float arrowBob = SinSingle(look.clockSeconds * 3.8f) * (arrowScale * 0.14f);
  float arrowLift = ClampRange(look.height * 0.44f, 1.1f, 1.85f);
  float cx = arrowBob * ux + request.posX;
  float cy = arrowBob * uy + request.posY;
  float cz = look.baseZ + arrowLift;
  float h = arrowScale * 0.09f;

  // Four points at a time: each lane runs the per-point operations in the order written,
  //   f = scale × forward, s = scale × side, x = (cx + f × ux) + s × −uy, y = (cy + f × uy) + s × ux,
  //   rise = f × 0.16, top z = (h + cz) + rise, bottom z = (cz − h) + rise,
  //   and the outline the same with f × 1.09 and s × 1.09 at z = (cz − h × 0.15) + rise.
  const __m128 scale = Splat(arrowScale), vux = Splat(ux), vuy = Splat(uy), vMinusUy = Splat(-uy);
  const __m128 vcx = Splat(cx), vcy = Splat(cy);
  const __m128 topBase = Splat(h + cz), bottomBase = Splat(cz - h), outlineBase = Splat(cz - h * 0.15f);
  const __m128 riseRate = Splat(0.16f), outlineGrowth = Splat(1.09f);
  ArrowPositions at;
  for (int p = 0; p < ArrowLanes; p += 4) {
    __m128 f = _mm_mul_ps(scale, _mm_load_ps(ArrowForward + p));
    __m128 s = _mm_mul_ps(scale, _mm_load_ps(ArrowSide + p));
    __m128 x = _mm_add_ps(_mm_add_ps(vcx, _mm_mul_ps(f, vux)), _mm_mul_ps(s, vMinusUy));
    __m128 y = _mm_add_ps(_mm_add_ps(vcy, _mm_mul_ps(f, vuy)), _mm_mul_ps(s, vux));
    __m128 rise = _mm_mul_ps(f, riseRate);
    __m128 topZ = _mm_add_ps(topBase, rise);
    __m128 fo = _mm_mul_ps(f, outlineGrowth), so = _mm_mul_ps(s, outlineGrowth);
    __m128 ox = _mm_add_ps(_mm_add_ps(vcx, _mm_mul_ps(fo, vux)), _mm_mul_ps(so, vMinusUy));
    __m128 oy = _mm_add_ps(_mm_add_ps(vcy, _mm_mul_ps(fo, vuy)), _mm_mul_ps(so, vux));
    StoreVertices(at.top + p, x, y, topZ, _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(ArrowTopColors + p))));
    StoreVertices(at.rimTop + p, x, y, topZ, SplatColor(arrowRimColor));
    StoreVertices(at.bottom + p, x, y, _mm_add_ps(bottomBase, rise), SplatColor(arrowUnderColor));
    StoreVertices(at.outline + p, ox, oy, _mm_add_ps(outlineBase, rise), SplatColor(arrowOutlineColor));
  }

  for (int v = 0; v < ArrowFaceVertices; ++v) {
    CopyVertex(&mesh->outline[v], at.outline[FaceOrder[v]]);
    CopyVertex(&mesh->top[v], at.top[FaceOrder[v]]);
    CopyVertex(&mesh->bottom[v], at.bottom[BottomOrder[v]]);
  }
  // Each edge of the loop: A top, A bottom, B bottom, A top, B bottom, B top.
  for (int a = 0; a < ArrowPointCount; ++a) {
    int b = a + 1 < ArrowPointCount ? a + 1 : 0;
    ColorVertex* wall = mesh->walls + 6 * a;
    CopyVertex(&wall[0], at.rimTop[a]);
    CopyVertex(&wall[1], at.bottom[a]);
    CopyVertex(&wall[2], at.bottom[b]);
    CopyVertex(&wall[3], at.rimTop[a]);
    CopyVertex(&wall[4], at.bottom[b]);
    CopyVertex(&wall[5], at.rimTop[b]);
  }
  return true;
}

void DrawRaceArrow(IDirect3DDevice9* device, const MarkerDrawRequest& request, const MarkerLook& look,
                   bool showRaceArrow) {
  ArrowMesh mesh;
  if (!BuildRaceArrow(request, look, showRaceArrow, &mesh)) return;
  // Back to ordinary blending; the arrow is solid, so it alone writes depth.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, mesh.outline, sizeof(ColorVertex));
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, mesh.top, sizeof(ColorVertex));
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, mesh.bottom, sizeof(ColorVertex));
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 14, mesh.walls, sizeof(ColorVertex));
}
