#include "render/race_arrow.h"

#include <xmmintrin.h>

#include "render/holo_math.h"

// The arrow's plan, in units of its scale: forward, and side (left of forward is positive),
// in the order of the side-wall loop.
enum ArrowPoint { Tip, WingR, NeckR, TailR, TailL, NeckL, WingL, ArrowPointCount };

static const float ArrowShape[ArrowPointCount][2] = {
    {0.95f, 0.0f}, {0.02f, -0.68f}, {0.12f, -0.22f}, {-0.82f, -0.18f},
    {-0.82f, 0.18f}, {0.12f, 0.22f}, {0.02f, 0.68f},
};

// Top face and outline plate: the head, then the two shaft triangles.
static const ArrowPoint FaceOrder[ArrowFaceVertices] = {Tip, WingR, WingL, NeckR, TailR, TailL, NeckR, TailL, NeckL};
// The bottom face: the same triangles seen from below.
static const ArrowPoint BottomOrder[ArrowFaceVertices] = {Tip, WingL, WingR, NeckR, TailL, TailR, NeckR, NeckL, TailL};

struct ArrowPositions {
  ColorVertex top[ArrowPointCount];
  ColorVertex rimTop[ArrowPointCount];  // the top points in the rim colour, for the side walls
  ColorVertex bottom[ArrowPointCount];
  ColorVertex outline[ArrowPointCount];
};

// One 16-byte move per vertex: the mesh's 69 vertices are copies of these 28.
static void CopyVertex(ColorVertex* to, const ColorVertex& from) { _mm_store_ps(&to->x, _mm_load_ps(&from.x)); }

static uint32_t TopColor(ArrowPoint point) {
  if (point == Tip) return arrowTipColor;
  if (point == TailR || point == TailL) return arrowRimColor;
  return arrowFaceColor;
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

  ArrowPositions at;
  for (int p = 0; p < ArrowPointCount; ++p) {
    float f = arrowScale * ArrowShape[p][0];
    float s = arrowScale * ArrowShape[p][1];
    float x = (cx + f * ux) + s * -uy;
    float y = (cy + f * uy) + s * ux;
    float rise = f * 0.16f;
    at.top[p] = ColorVertex{x, y, (h + cz) + rise, TopColor(static_cast<ArrowPoint>(p))};
    at.rimTop[p] = ColorVertex{x, y, at.top[p].z, arrowRimColor};
    at.bottom[p] = ColorVertex{x, y, (cz - h) + rise, arrowUnderColor};
    float fo = f * 1.09f, so = s * 1.09f;
    at.outline[p] = ColorVertex{(cx + fo * ux) + so * -uy, (cy + fo * uy) + so * ux, (cz - h * 0.15f) + rise,
                                arrowOutlineColor};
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
