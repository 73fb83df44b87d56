// Prints what one holographic marker costs on a device that does nothing, against its floor:
// the same device calls submitting the same bytes copied from precomputed arrays; what a record
// the hooks hand back costs against calling the game's routine directly; the plug-in's heap
// allocations, stack and size; and frame times on Wine's real Direct3D 9 device. Within a run each
// figure is the median of repeated measurements and the ratios are taken from alternating ones;
// the summary gives every figure's spread over several runs, each a fresh process.
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hooks/marker_hooks.h"
#include "tests/plugin_record.h"
#include "standin/game_device.h"
#include "instruments/allocation_counter.h"
#include "standin/stand_in_game.h"
#include "instruments/null_device.h"
#include "plugin/settings.h"
#include "render/glow_rings.h"
#include "render/race_arrow.h"
#include "render/render_pass.h"
#include "instruments/child_process.h"
#include "tests/sample_request.h"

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
  std::vector<RingBand> rings(WallBandCount + GlowRingCount + SweepRingCount);
  WallRingBands(look, rings.data());
  GlowRingBands(look, rings.data() + WallBandCount);
  int sweeps = SweepRingBands(look, rings.data() + WallBandCount + GlowRingCount);
  rings.resize(WallBandCount + GlowRingCount + sweeps);
  for (const RingBand& ring : rings) {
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
  for (int i = 0; i < GameMarkerStateWordCount; ++i) GameStateWords()[i] = 0xFFFFFFFF;
}

MarkerDrawRequest Request(bool race) { return SampleRequest(40, 200, 90, 200, race); }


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
    GameCheckpoint record = {};
    record.isUsed = 1;
    record.type = static_cast<uint16_t>(i % 3);
    record.colour[0] = static_cast<uint8_t>(40 * i);
    record.colour[1] = 180;
    record.colour[2] = 255;
    record.colour[3] = 200;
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
  return Median(frames);
}

// A frame of `draws` user-pointer draws of `triangles` triangles each, every triangle a few
// pixels in screen space and blended like the markers: what the device spends per draw and per
// triangle, apart from the pixels it fills.
double TinyTriangleFrameNs(GameDevice* game, int draws, int triangles) {
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
  };
  std::vector<ScreenVertex> vertices;
  for (int t = 0; t < triangles; ++t) {
    float x = static_cast<float>(20 + (t * 7) % 600), y = static_cast<float>(20 + (t * 13) % 320);
    vertices.push_back({x, y, 0.5f, 1.0f, 0x80FFFFFF});
    vertices.push_back({x + 3.0f, y, 0.5f, 1.0f, 0x80FFFFFF});
    vertices.push_back({x, y + 3.0f, 0.5f, 1.0f, 0x80FFFFFF});
  }
  IDirect3DDevice9* device = game->device;
  std::vector<double> frames;
  for (int f = 0; f < 15; ++f) {
    IDirect3DQuery9* query = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &query);
    double start = NowNs();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(6, 8, 12), 1.0f, 0);
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (int d = 0; d < draws; ++d)
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(triangles), vertices.data(), sizeof(ScreenVertex));
    device->EndScene();
    if (query != nullptr) {
      query->Issue(D3DISSUE_END);
      while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
      }
      query->Release();
    }
    frames.push_back(NowNs() - start);
  }
  return Median(frames);
}

// ---- stack ----

const size_t StackProbeBytes = 128 * 1024;
size_t stackUsed;

__attribute__((noinline)) void PaintAndCall() {
  volatile uint8_t* sp = static_cast<volatile uint8_t*>(__builtin_frame_address(0));
  volatile uint8_t* low = sp - StackProbeBytes;
  for (volatile uint8_t* p = sp - 512; p >= low; --p) *p = 0xA5;
  GameCheckpoint record = {};
  record.isUsed = 1;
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

long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}


// ---- one run ----

// Every figure of one run, printed as "figure NAME VALUE" lines for the summary.
void Figure(const char* name, double value) { printf("figure %s %.6g\n", name, value); }

int RunOnce() {
  PrepareGame();
  ControlPluginClock(GetModuleHandleA(nullptr));
  *GameDevicePointer() = NullDevice();
  IDirect3DDevice9* device = static_cast<IDirect3DDevice9*>(NullDevice());

  struct Case { const char* name; bool race; uint32_t tick; } cases[] = {{"plain", false, 0}, {"race", true, 1000}};
  for (const Case& c : cases) {
    pluginTickCount = c.tick;
    MarkerDrawRequest request = Request(c.race);
    std::vector<Submission> draws = PrecomputedDraws(request, c.tick);
    Comparison pass = Compare([&] { RenderHoloMarker(request); }, [&] { FloorPass(device, draws); });
    Figure((std::string(c.name) + "-pass-ns").c_str(), pass.a);
    Figure((std::string(c.name) + "-floor-ns").c_str(), pass.b);
    Figure((std::string(c.name) + "-ratio").c_str(), pass.ratio);
  }

  // The hook against the game's routine called directly: the plug-in's own hook, with the
  // stand-in routine as its trampoline, before the plug-in's DLL patches that routine.
  Game3dMarker idle = {};
  markerTrampoline = reinterpret_cast<void*>(Game3dMarkerRender);
  Comparison hook = Compare([&] { MarkerHook(PluginRecord(&idle)); }, [&] { CallGameMarkerRoutine(&idle); });
  Figure("hook-ns", hook.a);
  Figure("direct-ns", hook.b);

  HMODULE plugin = LoadPluginFromWide(OwnFolder().c_str());
  if (plugin == nullptr || !WaitForPatches(InstallerTimeoutMs)) {
    fprintf(stderr, "marker_bench: Glowmarkers.asi beside the benchmark did not load and patch\n");
    return 1;
  }
  ControlPluginClock(plugin);
  Figure("patched-hook-ns", MedianNsPerCall([&] { CallGameMarkerRoutine(&idle); }));

  // Allocations: every allocator the DLL imports must be one the counter watches, or the count
  // would miss it.
  std::string unwatched = UnwatchedAllocatorImports(plugin);
  if (!unwatched.empty()) {
    fprintf(stderr, "marker_bench: FAILED: Glowmarkers.asi imports allocators the counter does not watch: %s\n",
            unwatched.c_str());
    return 1;
  }
  Figure("watched-allocators", CountPluginAllocations(plugin));
  pluginAllocations = 0;
  GameCheckpoint race = {};
  race.isUsed = 1;
  race.type = 0;
  race.direction = {1.0f, 0.0f, 0.0f};
  race.size = 4.0f;
  for (int i = 0; i < 10000; ++i) {
    pluginTickCount = static_cast<uint32_t>(i * 7);
    CallGameCheckpointRoutine(&race);
  }
  Figure("allocations", pluginAllocations);
  Figure("stack-bytes", static_cast<double>(StackBytesOfOnePass()));
  Figure("dll-bytes", static_cast<double>(FileSize(OwnFolder() + L"\\Glowmarkers.asi")));

  struct Size { const char* name; UINT width, height; } sizes[] = {{"640x360", 640, 360}, {"160x90", 160, 90}, {"1280x720", 1280, 720}};
  for (const Size& size : sizes) {
    GameDevice game;
    if (!CreateGameDevice(&game, size.width, size.height, false, false)) {
      fprintf(stderr, "marker_bench: no Direct3D 9 device\n");
      return 1;
    }
    *GameDevicePointer() = game.device;
    SetGameCamera(&game, GameVector{-10.0f, -20.0f, 30.0f}, GameVector{27.0f, 27.0f, 0.0f}, 1.1f);
    pluginTickCount = 1000;
    FrameNs(&game, 100, false);  // warm up
    std::string prefix = std::string("frame-") + size.name + "-";
    if (size.width == 640) {
      double empty = MedianFrameNs(&game, 0, false);
      Figure((prefix + "0-us").c_str(), empty / 1000);
      double hundred = 0;
      for (int n : {1, 10, 100}) {
        double frame = MedianFrameNs(&game, n, false);
        if (n == 100) hundred = frame;
        Figure((prefix + std::to_string(n) + "-us").c_str(), frame / 1000);
      }
      double perMarker = (hundred - empty) / 100;
      Figure("marker-us", perMarker / 1000);
      Figure("state-block-us", (MedianFrameNs(&game, 100, true) - empty) / 100 / 1000);
      // Per draw and per triangle: many draws of one tiny triangle, few draws of many.
      double base = TinyTriangleFrameNs(&game, 0, 1);
      double manyDraws = TinyTriangleFrameNs(&game, 1000, 1) - base;    // 1000 draws, 1000 triangles
      double manyTriangles = TinyTriangleFrameNs(&game, 10, 1000) - base;  // 10 draws, 10,000 triangles
      double perTriangle = (manyTriangles - manyDraws / 100) / (10000 - 10);
      double perDraw = (manyDraws - 1000 * perTriangle) / 1000;
      Figure("triangle-us", perTriangle / 1000);
      Figure("draw-us", perDraw / 1000);
    } else {
      Figure((prefix + "100-us").c_str(), MedianFrameNs(&game, 100, false) / 1000);
    }
    *GameDevicePointer() = nullptr;
    ReleaseGameDevice(&game);
  }
  return 0;
}

// ---- the summary over several runs ----

struct Row {
  const char* name;
  const char* label;
  const char* unit;
  int decimals;
};

const Row Rows[] = {
    {"plain-pass-ns", "pass, plain 3D marker (10 draws)", "ns", 0},
    {"plain-floor-ns", "  its floor", "ns", 0},
    {"plain-ratio", "  pass / floor (median of alternating runs)", "", 2},
    {"race-pass-ns", "pass, race checkpoint (16 draws)", "ns", 0},
    {"race-floor-ns", "  its floor", "ns", 0},
    {"race-ratio", "  pass / floor (median of alternating runs)", "", 2},
    {"hook-ns", "hook, record handed back", "ns", 1},
    {"direct-ns", "  game's routine called directly", "ns", 2},
    {"patched-hook-ns", "  record handed back through the patched routine", "ns", 1},
    {"allocations", "allocations by Glowmarkers.asi in 10,000 markers", "", 0},
    {"watched-allocators", "  allocating imports watched", "", 0},
    {"stack-bytes", "stack bytes of one pass (hook and pass)", "", 0},
    {"dll-bytes", "size of Glowmarkers.asi in bytes", "", 0},
    {"frame-640x360-0-us", "Wine frame 640x360, 0 markers", "us", 0},
    {"frame-640x360-1-us", "  1 marker", "us", 0},
    {"frame-640x360-10-us", "  10 markers", "us", 0},
    {"frame-640x360-100-us", "  100 markers", "us", 0},
    {"frame-160x90-100-us", "  100 markers at 160x90", "us", 0},
    {"frame-1280x720-100-us", "  100 markers at 1280x720", "us", 0},
    {"marker-us", "  per marker (0 to 100 at 640x360)", "us", 0},
    {"state-block-us", "  state block per marker", "us", 2},
    {"draw-us", "  per draw, apart from its triangles", "us", 2},
    {"triangle-us", "  per triangle of a few pixels", "us", 2},
};

int Summarise(int runs) {
  std::string self = ProgramPath();
  std::map<std::string, std::vector<double>> values;
  for (int r = 0; r < runs; ++r) {
    unsigned long exitCode = 0;
    std::string output = RunProcess("\"" + self + "\" --once", &exitCode);
    if (exitCode != 0) {
      fprintf(stderr, "marker_bench: run %d failed (exit code %lu):\n%s", r + 1, exitCode, output.c_str());
      return 1;
    }
    for (size_t at = output.find("figure "); at != std::string::npos; at = output.find("figure ", at + 1)) {
      char name[64];
      double value;
      if (sscanf(output.c_str() + at, "figure %63s %lf", name, &value) == 2) values[name].push_back(value);
    }
    printf("run %d: pass / floor %.2f (plain), %.2f (race checkpoint)\n", r + 1, values["plain-ratio"].back(),
           values["race-ratio"].back());
    fflush(stdout);
  }
  printf("\nOver %d runs, each a fresh process (min / median / max):\n", runs);
  printf("  %-50s %10s %10s %10s\n", "", "min", "median", "max");
  for (const Row& row : Rows) {
    std::vector<double> v = values[row.name];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    printf("  %-50s %10.*f %10.*f %10.*f %s\n", row.label, row.decimals, v.front(), row.decimals, Median(v), row.decimals,
           v.back(), row.unit);
  }
  return 0;
}

}  // namespace

// Without arguments: five runs in fresh processes and their spread. --once: one run, its figures
// as lines; --runs N: N runs.
int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "--once") == 0) return RunOnce();
  int runs = 5;
  if (argc >= 3 && strcmp(argv[1], "--runs") == 0) runs = atoi(argv[2]);
  if (runs < 1) {
    fprintf(stderr, "usage: marker_bench [--once | --runs N]\n");
    return 2;
  }
  return Summarise(runs);
}
