#include "preview/preview_scene.h"

#include <cmath>
#include <vector>

#include "render/marker_look.h"
#include "standin/game_image.h"
#include "standin/stand_in_game.h"

namespace {

struct GroundVertex {
  float x, y, z;
  uint32_t color;
};

const float GroundExtent = 60.0f;
const uint32_t GroundColor = 0xFF101319;
const uint32_t GridColor = 0xFF262C38;

void DrawGround(IDirect3DDevice9* device) {
  // The world as the game leaves it before its markers: opaque, lit by nothing, depth written.
  D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

  const float e = GroundExtent;
  GroundVertex plane[4] = {{-e, -e, 0, GroundColor}, {e, -e, 0, GroundColor}, {-e, e, 0, GroundColor}, {e, e, 0, GroundColor}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plane, sizeof(GroundVertex));
  std::vector<GroundVertex> lines;
  for (float v = -e; v <= e; v += 2.0f) {
    lines.push_back({v, -e, 0.01f, GridColor});
    lines.push_back({v, e, 0.01f, GridColor});
    lines.push_back({-e, v, 0.01f, GridColor});
    lines.push_back({e, v, 0.01f, GridColor});
  }
  device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(lines.size() / 2), lines.data(), sizeof(GroundVertex));
}

struct SceneMarker {
  bool checkpoint;
  uint16_t type;
  uint8_t r, g, b, a;
  float x, y;
  float size;
};

// Front row: 3D markers, small to mid-size, with a red mission marker and a near-black one,
// and a race checkpoint whose arrow points at the next checkpoint. Back row: large checkpoints.
const SceneMarker Markers[] = {
    {false, 1, 255, 200, 0, 220, 0.0f, 0.0f, 1.0f},
    {false, 2, 40, 130, 255, 200, 5.0f, 0.0f, 2.0f},
    {false, 1, 230, 20, 20, 255, 10.0f, 0.0f, 3.0f},
    {false, 1, 10, 10, 10, 255, 15.0f, 0.0f, 2.0f},
    {true, 0, 255, 150, 0, 230, 21.0f, 1.0f, 5.0f},
    {true, 1, 0, 230, 110, 200, -2.0f, 12.0f, 4.0f},
    {true, 2, 0, 200, 255, 160, 9.0f, 13.0f, 8.0f},
    {true, 1, 255, 90, 200, 200, 27.0f, 14.0f, 4.0f},
};
const int RaceCheckpoint = 4;
const int NextCheckpoint = 7;

// The colour being picked, while it is.
struct PickedColour {
  bool picking;
  uint8_t r, g, b;
};
PickedColour picked = {false, 0, 0, 0};

// Both records carry the fields the scene sets under the same names. A marker that takes the
// override colour is handed over in the colour being picked: the plug-in draws it so, as it will
// draw the override once that is saved (a picked colour that itself counts as red would be
// overridden again, and is not handed over).
template <typename Record>
Record LiveRecord(SceneMarker m) {
  if (picked.picking && TakesTheOverrideColour(m.r, m.g, m.b) && !TakesTheOverrideColour(picked.r, picked.g, picked.b)) {
    m.r = picked.r;
    m.g = picked.g;
    m.b = picked.b;
  }
  Record record = {};
  record.type = m.type;
  record.isUsed = 1;
  record.colour[0] = m.r;
  record.colour[1] = m.g;
  record.colour[2] = m.b;
  record.colour[3] = m.a;
  record.position = {m.x, m.y, 0.0f};
  record.size = m.size;
  return record;
}

// What the game itself draws where Glowmarkers does not: a plain see-through cylinder in the
// record's own colour, with no glow and no motion (a checkpoint as wide as its size, a 3D
// marker half as wide), so that the player sees the difference Glowmarkers makes.
void DrawGamesOwnMarker(IDirect3DDevice9* device, const SceneMarker& m) {
  const int Sides = 24;
  const float radius = m.checkpoint ? m.size : m.size * 0.5f, height = m.checkpoint ? 2.0f : 1.5f;
  const uint32_t color = static_cast<uint32_t>(m.a / 2) << 24 | static_cast<uint32_t>(m.r) << 16 | static_cast<uint32_t>(m.g) << 8 | m.b;
  GroundVertex wall[2 * (Sides + 1)];
  for (int i = 0; i <= Sides; ++i) {
    float angle = 6.2831853f * static_cast<float>(i) / Sides;
    float x = m.x + radius * std::cos(angle), y = m.y + radius * std::sin(angle);
    wall[2 * i] = {x, y, 0.02f, color};
    wall[2 * i + 1] = {x, y, height, color};
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * Sides, wall, sizeof(GroundVertex));
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

}  // namespace

void ShowPickedColour(bool picking, uint8_t red, uint8_t green, uint8_t blue) { picked = {picking, red, green, blue}; }

void SetPreviewCamera(GameDevice* game) {
  SetGameCamera(game, GameVector{-4.0f, -15.0f, 8.5f}, GameVector{13.0f, 7.0f, 2.5f}, 1.0f);
}

int DrawPreviewFrame(GameDevice* game, uint32_t tickMilliseconds) {
  IDirect3DDevice9* device = game->device;
  pluginTickCount = tickMilliseconds;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(6, 8, 12), 1.0f, 0);
  device->BeginScene();
  DrawGround(device);
  int undrawn = 0;
  for (int i = 0; i < static_cast<int>(sizeof Markers / sizeof Markers[0]); ++i) {
    const SceneMarker& m = Markers[i];
    uint32_t result;
    if (m.checkpoint) {
      GameCheckpoint record = LiveRecord<GameCheckpoint>(m);
      if (i == RaceCheckpoint)
        record.direction = {Markers[NextCheckpoint].x - m.x, Markers[NextCheckpoint].y - m.y, 0.0f};
      result = CallGameCheckpointRoutine(&record);
    } else {
      Game3dMarker record = LiveRecord<Game3dMarker>(m);
      result = CallGameMarkerRoutine(&record);
    }
    if (result != 1) {
      ++undrawn;
      DrawGamesOwnMarker(device, m);
    }
  }
  device->EndScene();
  return undrawn;
}
