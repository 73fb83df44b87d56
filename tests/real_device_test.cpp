// The plug-in in the stand-in game on a real Direct3D 9 device: Wine's, over Mesa's software
// OpenGL on the build's X display.
#include <gtest/gtest.h>

#include <d3d9.h>
#include <windows.h>

#include <cmath>
#include <utility>
#include <vector>

#include "standin/game_image.h"
#include "standin/game_device.h"
#include "standin/stand_in_game.h"
#include "tests/fresh_game.h"

namespace {

constexpr UINT Width = 320;
constexpr UINT Height = 240;

struct Pixel {
  int r, g, b;
};

std::vector<Pixel> ReadBack(const GameDevice& game) {
  std::vector<Pixel> pixels;
  for (uint32_t rgb : ReadBackPixels(game))
    pixels.push_back(Pixel{static_cast<int>(rgb >> 16 & 255), static_cast<int>(rgb >> 8 & 255), static_cast<int>(rgb & 255)});
  return pixels;
}

const Pixel& PixelAt(const GameDevice& game, const std::vector<Pixel>& pixels, GameVector p) {
  int x, y;
  ProjectToScreen(game, p, &x, &y);
  return pixels[y * Width + x];
}

// Depth values written this frame: any below the cleared 1.0.
int WrittenDepthSamples(IDirect3DDevice9* device) {
  IDirect3DSurface9* depth = nullptr;
  int written = -1;
  if (SUCCEEDED(device->GetDepthStencilSurface(&depth))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      written = 0;
      for (UINT y = 0; y < Height; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < Width; ++x) written += row[x] != 0xFFFF;
      }
      depth->UnlockRect();
    }
    depth->Release();
  }
  return written;
}

GameCheckpoint Checkpoint(uint16_t type, uint8_t r, uint8_t g, uint8_t b) {
  GameCheckpoint record = {};
  record.type = type;
  record.isUsed = 1;
  record.colour[0] = r;
  record.colour[1] = g;
  record.colour[2] = b;
  record.colour[3] = 255;
  record.position = {0.0f, 0.0f, 0.0f};
  record.direction = {1.0f, 0.0f, 0.0f};
  record.size = 4.0f;
  return record;
}

// One frame with one record drawn through the patched game routine.
std::vector<Pixel> DrawFrame(const GameDevice& game, const GameCheckpoint& record, int* depthWritten = nullptr) {
  IDirect3DDevice9* device = game.device;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
  device->BeginScene();
  EXPECT_EQ(CallGameCheckpointRoutine(&record), 1u);
  device->EndScene();
  if (depthWritten != nullptr) *depthWritten = WrittenDepthSamples(device);
  return ReadBack(game);
}

// The stand-in's camera has square pixels on a wide target: a point as far right of the view's
// centre as another is above it lands as many pixels right as the other lands up.
TEST(GameCamera, PixelsAreSquareOnAWideTarget) {
  GameDevice game;
  ASSERT_TRUE(CreateGameDevice(&game, 480, 160, false, false)) << "no Direct3D 9 device";
  SetGameCamera(&game, GameVector{0, -10, 0}, GameVector{0, 0, 0}, 1.0f);
  int cx, cy, rx, ry, ux, uy;
  ProjectToScreen(game, GameVector{0, 0, 0}, &cx, &cy);
  ProjectToScreen(game, GameVector{1, 0, 0}, &rx, &ry);
  ProjectToScreen(game, GameVector{0, 0, 1}, &ux, &uy);
  ReleaseGameDevice(&game);
  EXPECT_EQ(cx, 240);
  EXPECT_EQ(cy, 80);
  EXPECT_GT(rx - cx, 10);
  EXPECT_NEAR(rx - cx, cy - uy, 1) << "a unit right is " << rx - cx << " pixels, a unit up " << cy - uy;
}

class RealDevice : public testing::Test {
 protected:
  bool Start() {
    CopyPluginInto(caseFolder);
    if (!CreateGameDevice(&game, Width, Height, false, true)) {
      ADD_FAILURE() << "no Direct3D 9 device";
      return false;
    }
    SetGameCamera(&game, GameVector{0, -11, 7}, GameVector{0, 0, 2}, 1.0f);
    *GameDevicePointer() = game.device;
    if (StartPlugin() == nullptr) return false;
    pluginTickCount = 1000;  // breath 0.91, sweep ring half-way up
    return true;
  }
  GameDevice game;
};

TEST_F(RealDevice, MarkerIsDrawnInItsBodyColour) {
  FRESH_GAME();
  ASSERT_TRUE(Start());
  int depthWritten = -1;
  std::vector<Pixel> pixels = DrawFrame(game, Checkpoint(1, 0, 255, 0), &depthWritten);
  ASSERT_EQ(pixels.size(), Width * Height);
  int lit = 0, green = 0;
  for (const Pixel& p : pixels) {
    if (p.r + p.g + p.b > 30) ++lit;
    if (p.g > 30 && p.g > p.r + 10 && p.g > p.b + 10) ++green;
  }
  EXPECT_GT(green, 2000) << "lit " << lit;
  // The disc at the marker's foot, seen from above, and the wall just above the rim.
  const Pixel& atCentre = PixelAt(game, pixels, GameVector{0, 0, 0.035f});
  EXPECT_GT(atCentre.g, 5);
  EXPECT_EQ(atCentre.r, 0);
  EXPECT_EQ(atCentre.b, 0);
  EXPECT_EQ(depthWritten, 0) << "only the arrow writes depth";
}

TEST_F(RealDevice, RedMarkerTakesTheConfiguredColour) {
  FRESH_GAME();
  ASSERT_TRUE(Start());
  std::vector<Pixel> pixels = DrawFrame(game, Checkpoint(1, 255, 0, 0));
  int violet = 0, red = 0;
  for (const Pixel& p : pixels) {
    if (p.r + p.g + p.b < 30) continue;
    if (p.b > p.r && p.r > p.g) ++violet;   // 139, 92, 246
    if (p.r > p.b + 10) ++red;
  }
  EXPECT_GT(violet, 2000);
  EXPECT_EQ(red, 0);
}

TEST_F(RealDevice, RaceArrowIsSolidAndWritesDepth) {
  FRESH_GAME();
  ASSERT_TRUE(Start());
  int withoutDepth = -1, withDepth = -1;
  std::vector<Pixel> without = DrawFrame(game, Checkpoint(1, 0, 255, 0), &withoutDepth);
  std::vector<Pixel> with = DrawFrame(game, Checkpoint(0, 0, 255, 0), &withDepth);
  EXPECT_EQ(withoutDepth, 0);
  EXPECT_GT(withDepth, 100);
  // The arrow's top face near its middle: pale lavender, nearly opaque, over a dim interior.
  GameVector middle = {0.1f, 0.0f, 0.035f + 1.276f + 0.1116f};
  const Pixel& arrow = PixelAt(game, with, middle);
  const Pixel& plain = PixelAt(game, without, middle);
  EXPECT_GT(arrow.r, 120);
  EXPECT_GT(arrow.b, 180);
  EXPECT_GE(arrow.b, arrow.g);
  EXPECT_GT(arrow.r + arrow.g + arrow.b, plain.r + plain.g + plain.b + 200);
}

// The device states the game may have set, and their values: everything the pass sets, and
// more besides that it must not touch.
const D3DRENDERSTATETYPE RenderStates[] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR, D3DRS_STENCILENABLE,
    D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_COLORVERTEX, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP,
    D3DRS_SCISSORTESTENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA};
const D3DTEXTURESTAGESTATETYPE StageStates[] = {
    D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
    D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0, D3DTSS_RESULTARG,
    D3DTSS_CONSTANT};

struct DeviceState {
  std::vector<DWORD> renderStates;
  std::vector<DWORD> stageStates;
  IDirect3DBaseTexture9* textures[2];
  IDirect3DVertexShader9* vertexShader;
  IDirect3DPixelShader9* pixelShader;
  DWORD fvf;
  D3DMATRIX world;
};

DeviceState ReadState(IDirect3DDevice9* device) {
  DeviceState state = {};
  for (D3DRENDERSTATETYPE s : RenderStates) {
    DWORD value = 0xDEADBEEF;
    device->GetRenderState(s, &value);
    state.renderStates.push_back(value);
  }
  for (DWORD stage = 0; stage < 2; ++stage)
    for (D3DTEXTURESTAGESTATETYPE s : StageStates) {
      DWORD value = 0xDEADBEEF;
      device->GetTextureStageState(stage, s, &value);
      state.stageStates.push_back(value);
    }
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->GetTexture(stage, &state.textures[stage]);
    if (state.textures[stage]) state.textures[stage]->Release();
  }
  device->GetVertexShader(&state.vertexShader);
  if (state.vertexShader) state.vertexShader->Release();
  device->GetPixelShader(&state.pixelShader);
  if (state.pixelShader) state.pixelShader->Release();
  device->GetFVF(&state.fvf);
  device->GetTransform(D3DTS_WORLD, &state.world);
  return state;
}

TEST_F(RealDevice, EveryStateTheGameSetIsBackAfterTheMarker) {
  FRESH_GAME();
  ASSERT_TRUE(Start());
  IDirect3DDevice9* device = game.device;
  // Game state unlike the marker's everywhere the pass touches it.
  const std::pair<D3DRENDERSTATETYPE, DWORD> gameStates[] = {
      {D3DRS_ZENABLE, D3DZB_FALSE},        {D3DRS_ZWRITEENABLE, TRUE},       {D3DRS_CULLMODE, D3DCULL_CW},
      {D3DRS_ALPHATESTENABLE, TRUE},       {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},    {D3DRS_LIGHTING, TRUE},           {D3DRS_FOGENABLE, TRUE},
      {D3DRS_ALPHAREF, 77},                {D3DRS_FOGCOLOR, 0x00102030},     {D3DRS_AMBIENT, 0x00405060}};
  for (const auto& s : gameStates) device->SetRenderState(s.first, s.second);
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_ADD);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  }
  IDirect3DTexture9* texture[2] = {};
  for (DWORD stage = 0; stage < 2; ++stage) {
    ASSERT_TRUE(SUCCEEDED(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture[stage], nullptr)));
    device->SetTexture(stage, texture[stage]);
  }
  // vs_1_1: dcl_position v0; mov oPos, v0. ps_1_1: mov r0, c0.
  const DWORD vertexCode[] = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
  const DWORD pixelCode[] = {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF};
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  ASSERT_TRUE(SUCCEEDED(device->CreateVertexShader(vertexCode, &vertexShader)));
  ASSERT_TRUE(SUCCEEDED(device->CreatePixelShader(pixelCode, &pixelShader)));
  device->SetVertexShader(vertexShader);
  device->SetPixelShader(pixelShader);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  D3DMATRIX world = {{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}}};
  device->SetTransform(D3DTS_WORLD, &world);

  DeviceState before = ReadState(device);
  ASSERT_EQ(before.textures[1], texture[1]);
  ASSERT_EQ(before.vertexShader, vertexShader);
  for (uint16_t type : {uint16_t{0}, uint16_t{1}}) {
    GameCheckpoint record = Checkpoint(type, 0, 255, 0);
    device->BeginScene();
    EXPECT_EQ(CallGameCheckpointRoutine(&record), 1u);
    device->EndScene();
    DeviceState after = ReadState(device);
    for (size_t i = 0; i < before.renderStates.size(); ++i)
      EXPECT_EQ(after.renderStates[i], before.renderStates[i]) << "render state " << RenderStates[i] << ", type " << type;
    for (size_t i = 0; i < before.stageStates.size(); ++i)
      EXPECT_EQ(after.stageStates[i], before.stageStates[i]) << "stage " << i / 12 << " state " << StageStates[i % 12];
    EXPECT_EQ(after.textures[0], before.textures[0]);
    EXPECT_EQ(after.textures[1], before.textures[1]);
    EXPECT_EQ(after.vertexShader, before.vertexShader);
    EXPECT_EQ(after.pixelShader, before.pixelShader);
    EXPECT_EQ(after.fvf, before.fvf);
    EXPECT_EQ(memcmp(&after.world, &before.world, sizeof world), 0);
  }
  for (int i = 0; i < GameMarkerStateWordCount; ++i) EXPECT_EQ(GameStateWords()[i], 0xFFFFFFFFu);
}

}  // namespace
