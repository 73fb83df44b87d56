// Prints what one holographic marker costs on a device that does nothing, against its floor:
// the same device calls submitting the same bytes copied from precomputed arrays. Also what a
// record the hooks forward costs against calling the game's routine directly. Each figure is
// the median of repeated runs; the ratios are taken within one run.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hooks/marker_hooks.h"
#include "host/game_host.h"
#include "host/null_device.h"
#include "plugin/settings.h"
#include "render/glow_rings.h"
#include "render/race_arrow.h"
#include "render/render_pass.h"

namespace {

constexpr int CallsPerRun = 4000;
constexpr int Runs = 21;

double NowNs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double MedianNsPerCall(Work work) {
  std::vector<double> runs;
  for (int r = 0; r < Runs; ++r) {
    double start = NowNs();
    for (int i = 0; i < CallsPerRun; ++i) work();
    runs.push_back((NowNs() - start) / CallsPerRun);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// The vertices one pass submits, computed once.
struct Submission {
  D3DPRIMITIVETYPE type;
  UINT primitives;
  std::vector<ColorVertex> vertices;
};

std::vector<Submission> PrecomputedDraws(const MarkerDrawRequest& request, uint32_t tick) {
  if (!UnitCircle.built) BuildUnitCircle();
  MarkerLook look = ComputeMarkerLook(request, PluginSettings, tick);
  std::vector<Submission> draws;
  ColorVertex fan[FloorFanVertices];
  FillFloorDisc(request.posX, request.posY, look, fan);
  draws.push_back({D3DPT_TRIANGLEFAN, 48, std::vector<ColorVertex>(fan, fan + FloorFanVertices)});
  std::vector<RingSpec> rings(WallBandCount + GlowRingCount + SweepRingCount);
  WallBandRings(look, rings.data());
  GlowRingSpecs(look, rings.data() + WallBandCount);
  int sweeps = SweepRingSpecs(look, rings.data() + WallBandCount + GlowRingCount);
  rings.resize(WallBandCount + GlowRingCount + sweeps);
  for (const RingSpec& ring : rings) {
    ColorVertex strip[RingStripVertices];
    RingStrip(request.posX, request.posY, ring, strip);
    draws.push_back({D3DPT_TRIANGLESTRIP, 96, std::vector<ColorVertex>(strip, strip + RingStripVertices)});
  }
  ArrowMesh mesh;
  if (BuildRaceArrow(request, look, PluginSettings.ShowRaceArrow, &mesh)) {
    draws.push_back({D3DPT_TRIANGLELIST, 3, std::vector<ColorVertex>(mesh.outline, mesh.outline + 9)});
    draws.push_back({D3DPT_TRIANGLELIST, 3, std::vector<ColorVertex>(mesh.top, mesh.top + 9)});
    draws.push_back({D3DPT_TRIANGLELIST, 3, std::vector<ColorVertex>(mesh.bottom, mesh.bottom + 9)});
    draws.push_back({D3DPT_TRIANGLELIST, 14, std::vector<ColorVertex>(mesh.walls, mesh.walls + 42)});
  }
  return draws;
}

// The floor: every device call of the pass, each draw's bytes copied into the call's own
// arrays first, and nothing computed.
__attribute__((noinline)) void FloorPass(IDirect3DDevice9* device, const std::vector<Submission>& draws) {
  static const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  IDirect3DStateBlock9* block = nullptr;
  device->CreateStateBlock(D3DSBT_ALL, &block);
  block->Capture();
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  for (int i = 0; i < 9; ++i) device->SetRenderState(D3DRS_LIGHTING, FALSE);
  for (int i = 0; i < 6; ++i) device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  ColorVertex fan[FloorFanVertices];
  ColorVertex strip[RingStripVertices];
  ColorVertex arrow[ArrowWallVertices];
  for (size_t d = 0; d < draws.size(); ++d) {
    const Submission& s = draws[d];
    ColorVertex* target = s.type == D3DPT_TRIANGLEFAN ? fan : s.type == D3DPT_TRIANGLESTRIP ? strip : arrow;
    memcpy(target, s.vertices.data(), s.vertices.size() * sizeof(ColorVertex));
    if (d == 7) {
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    device->DrawPrimitiveUP(s.type, s.primitives, target, sizeof(ColorVertex));
  }
  if (draws.size() == 16)
    for (int i = 0; i < 4; ++i) device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  block->Apply();
  block->Release();
  for (int i = 0; i < HostStateWordCount; ++i) hostStateWords()[i] = 0xFFFFFFFF;
}

MarkerDrawRequest Request(bool race) {
  MarkerDrawRequest request = {};
  request.red = 40;
  request.green = 200;
  request.blue = 90;
  request.alpha = 200;
  request.posX = 10.0f;
  request.posY = 20.0f;
  request.posZ = 5.0f;
  request.size = 4.0f;
  request.hasArrow = race;
  request.dirX = 3.0f;
  request.dirY = 4.0f;
  return request;
}

}  // namespace

int main() {
  PrepareGame();
  ControlPluginClock(GetModuleHandleA(nullptr));
  *hostDevice() = NullDevice();
  IDirect3DDevice9* device = static_cast<IDirect3DDevice9*>(NullDevice());

  printf("%-44s %12s %12s %8s\n", "figure", "ns/marker", "floor ns", "ratio");
  struct Case { const char* name; bool race; uint32_t tick; } cases[] = {
      {"pass, plain 3D marker (10 draws)", false, 0},
      {"pass, race checkpoint (16 draws)", true, 1000},
  };
  for (const Case& c : cases) {
    pluginTickCount = c.tick;
    MarkerDrawRequest request = Request(c.race);
    std::vector<Submission> draws = PrecomputedDraws(request, c.tick);
    double pass = MedianNsPerCall([&] { RenderHoloMarker(request); });
    double floor = MedianNsPerCall([&] { FloorPass(device, draws); });
    printf("%-44s %12.0f %12.0f %8.2f\n", c.name, pass, floor, pass / floor);
  }

  markerTrampoline = reinterpret_cast<void*>(HostDrawMarker);
  HostMarker idle = {};
  double hooked = MedianNsPerCall([&] { MarkerHook(&idle); });
  double direct = MedianNsPerCall([&] { CallGameMarkerRoutine(&idle); });
  printf("%-44s %12.1f %12.1f %8.2f\n", "hook, forwarded record (vs direct call)", hooked, direct, hooked / direct);
  return 0;
}
