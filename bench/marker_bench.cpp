// Prints what one holographic marker costs on a device that does nothing, against its floor:
// the same device calls submitting the same bytes copied from precomputed arrays; what a record
// the hooks hand back costs against calling the game's routine directly; the plug-in's heap
// allocations, stack and size; and frame times on Wine's real Direct3D 9 device. Each figure is
// the median of repeated runs; the ratios are taken within one run.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hooks/marker_hooks.h"
#include "host/game_device.h"
#include "host/game_host.h"
#include "host/null_device.h"
#include "plugin/settings.h"
#include "render/glow_rings.h"
#include "render/race_arrow.h"
#include "render/render_pass.h"

namespace {

constexpr int CallsPerRun = 4000;
constexpr int Runs = 31;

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Two kinds of work measured in alternating runs, so that a drift of the machine's speed (the
// clock ramping up, a neighbour's load) weighs on both alike: medians of each, and the median
// of the per-run ratios.
struct Comparison {
  double a, b, ratio;
};

template <typename WorkA, typename WorkB>
Comparison Compare(WorkA workA, WorkB workB) {
  for (int i = 0; i < 60 * CallsPerRun; ++i) workA();  // warm up: the clock ramps up first
  std::vector<double> as, bs, ratios;
  for (int r = 0; r < Runs; ++r) {
    double start = NowNs();
    for (int i = 0; i < CallsPerRun; ++i) workA();
    double middle = NowNs();
    for (int i = 0; i < CallsPerRun; ++i) workB();
    double end = NowNs();
    as.push_back((middle - start) / CallsPerRun);
    bs.push_back((end - middle) / CallsPerRun);
    ratios.push_back(as.back() / bs.back());
  }
  return Comparison{Median(as), Median(bs), Median(ratios)};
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


// ---- on the real device ----

// A frame of the stand-in game: clear, `markers` records through the patched checkpoint routine
// (or only the state-block work of as many passes), and a wait until the device has finished.
double FrameNs(GameDevice* game, int markers, bool stateBlocksOnly) {
  IDirect3DDevice9* device = game->device;
  IDirect3DQuery9* query = nullptr;
  device->CreateQuery(D3DQUERYTYPE_EVENT, &query);
  double start = NowNs();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(6, 8, 12), 1.0f, 0);
  device->BeginScene();
  for (int i = 0; i < markers; ++i) {
    if (stateBlocksOnly) {
      IDirect3DStateBlock9* block = nullptr;
      device->CreateStateBlock(D3DSBT_ALL, &block);
      block->Capture();
      block->Apply();
      block->Release();
      continue;
    }
    HostCheckpoint record = {};
    record.inUse = 1;
    record.type = static_cast<uint16_t>(i % 3);
    record.color[0] = static_cast<uint8_t>(40 * i);
    record.color[1] = 180;
    record.color[2] = 255;
    record.color[3] = 200;
    record.position = {static_cast<float>(i % 10) * 6.0f, static_cast<float>(i / 10) * 6.0f, 0.0f};
    record.direction = {1.0f, 1.0f, 0.0f};
    record.size = 4.0f;
    CallGameCheckpointRoutine(&record);
  }
  device->EndScene();
  if (query != nullptr) {
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
    query->Release();
  }
  return NowNs() - start;
}

double MedianFrameNs(GameDevice* game, int markers, bool stateBlocksOnly) {
  std::vector<double> frames;
  for (int i = 0; i < 15; ++i) frames.push_back(FrameNs(game, markers, stateBlocksOnly));
  std::sort(frames.begin(), frames.end());
  return frames[frames.size() / 2];
}

// ---- stack ----

const size_t StackProbeBytes = 128 * 1024;
size_t stackUsed;

__attribute__((noinline)) void PaintAndCall() {
  volatile uint8_t* sp = static_cast<volatile uint8_t*>(__builtin_frame_address(0));
  volatile uint8_t* low = sp - StackProbeBytes;
  for (volatile uint8_t* p = sp - 512; p >= low; --p) *p = 0xA5;
  HostCheckpoint record = {};
  record.inUse = 1;
  record.type = 0;
  record.direction = {1.0f, 0.0f, 0.0f};
  record.size = 4.0f;
  pluginTickCount = 1000;
  CallGameCheckpointRoutine(&record);
  volatile uint8_t* p = low;
  while (p < sp - 512 && *p == 0xA5) ++p;
  stackUsed = static_cast<size_t>(sp - p);
}

DWORD WINAPI StackProbeThread(LPVOID) {
  PaintAndCall();
  return 0;
}

size_t StackBytesOfOnePass() {
  // The whole probe area committed up front, so painting it never meets a guard page.
  HANDLE thread = CreateThread(nullptr, StackProbeBytes + 64 * 1024, StackProbeThread, nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return stackUsed;
}

long long FileSize(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::string OwnFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.rfind('\\'));
}

}  // namespace

int main() {
  PrepareGame();
  ControlPluginClock(GetModuleHandleA(nullptr));
  *hostDevice() = NullDevice();
  IDirect3DDevice9* device = static_cast<IDirect3DDevice9*>(NullDevice());

  printf("On a device whose calls do nothing (medians of %d alternating runs of %d markers):\n", Runs, CallsPerRun);
  printf("  %-42s %10s %10s %7s\n", "", "ns/marker", "floor ns", "ratio");
  struct Case { const char* name; bool race; uint32_t tick; } cases[] = {
      {"pass, plain 3D marker (10 draws)", false, 0},
      {"pass, race checkpoint (16 draws)", true, 1000},
  };
  for (const Case& c : cases) {
    pluginTickCount = c.tick;
    MarkerDrawRequest request = Request(c.race);
    std::vector<Submission> draws = PrecomputedDraws(request, c.tick);
    Comparison pass = Compare([&] { RenderHoloMarker(request); }, [&] { FloorPass(device, draws); });
    printf("  %-42s %10.0f %10.0f %7.2f\n", c.name, pass.a, pass.b, pass.ratio);
  }

  // The hook against the game's routine called directly: the plug-in's own hook, with the
  // stand-in routine as its trampoline, before the plug-in's DLL patches that routine.
  HostMarker idle = {};
  markerTrampoline = reinterpret_cast<void*>(HostDrawMarker);
  Comparison hook = Compare([&] { MarkerHook(&idle); }, [&] { CallGameMarkerRoutine(&idle); });

  std::string folder = OwnFolder();
  HMODULE plugin = LoadPluginFrom(folder.c_str());
  if (plugin == nullptr || !WaitForPatches(2000)) {
    fprintf(stderr, "marker_bench: Glowmarkers.asi beside the benchmark did not load and patch\n");
    return 1;
  }
  ControlPluginClock(plugin);
  printf("  %-42s %10.1f %10s %7.2f\n", "hook, record handed back (vs direct call)", hook.a, "", hook.ratio);
  printf("  %-42s %10.1f\n", "game's routine called directly", hook.b);
  double patched = MedianNsPerCall([&] { CallGameMarkerRoutine(&idle); });
  printf("  %-42s %10.1f\n", "record handed back through the patched routine", patched);

  printf("\nMemory:\n");
  int counted = CountPluginAllocations(plugin);
  pluginAllocations = 0;
  HostCheckpoint race = {};
  race.inUse = 1;
  race.type = 0;
  race.direction = {1.0f, 0.0f, 0.0f};
  race.size = 4.0f;
  for (int i = 0; i < 10000; ++i) {
    pluginTickCount = static_cast<uint32_t>(i * 7);
    CallGameCheckpointRoutine(&race);
  }
  printf("  %-42s %10u   (%d allocation imports watched)\n", "heap allocations in 10,000 markers", static_cast<unsigned>(pluginAllocations), counted);
  printf("  %-42s %10u\n", "stack bytes of one pass (hook and pass)", static_cast<unsigned>(StackBytesOfOnePass()));
  printf("  %-42s %10lld\n", "size of Glowmarkers.asi in bytes", FileSize((folder + "\\Glowmarkers.asi").c_str()));

  GameDevice game;
  if (!CreateGameDevice(&game, 640, 360, false, false)) {
    fprintf(stderr, "marker_bench: no Direct3D 9 device\n");
    return 1;
  }
  *hostDevice() = game.device;
  SetGameCamera(&game, GameVector{-10.0f, -20.0f, 30.0f}, GameVector{27.0f, 27.0f, 0.0f}, 1.1f);
  pluginTickCount = 1000;
  FrameNs(&game, 100, false);  // warm up
  printf("\nOn Wine's Direct3D 9 device, 640x360, frame until the device is done (median of 15 frames):\n");
  double empty = MedianFrameNs(&game, 0, false);
  printf("  %-42s %10.0f\n", "frame, 0 markers (us)", empty / 1000);
  double hundred = 0;
  for (int n : {1, 10, 100}) {
    double frame = MedianFrameNs(&game, n, false);
    if (n == 100) hundred = frame;
    char label[64];
    snprintf(label, sizeof label, "frame, %d marker%s (us)", n, n == 1 ? "" : "s");
    printf("  %-42s %10.0f\n", label, frame / 1000);
  }
  double perMarker = (hundred - empty) / 100;
  double blocks = (MedianFrameNs(&game, 100, true) - empty) / 100;
  printf("  %-42s %10.0f\n", "ns per marker (from 0 to 100)", perMarker);
  printf("  %-42s %10.0f   (%.0f%% of a marker)\n", "state block per marker (create..release), ns", blocks,
         100.0 * blocks / perMarker);
  ReleaseGameDevice(&game);
  return 0;
}
