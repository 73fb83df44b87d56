#include "render/render_pass.h"

#include <d3d9.h>
#include <windows.h>

#include "hooks/host_game.h"
#include "plugin/settings.h"
#include "render/glow_rings.h"
#include "render/race_arrow.h"

// The state block of the pass under way, from its capture until it is released, so that a
// fault in the middle of the pass can still give the game its device state back.
static IDirect3DStateBlock9* activeStateBlock;

static const D3DMATRIX Identity = {{{
    1.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
}}};

// Colour and alpha from the vertices alone, blended over the scene, depth-tested but not
// written, both faces drawn. Viewport, view, projection and everything else stay the game's.
static void SetMarkerState(IDirect3DDevice9* device) {
  device->SetTransform(D3DTS_WORLD, &Identity);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

bool RenderHoloMarker(MarkerDrawRequest request) {
  IDirect3DDevice9* device = *reinterpret_cast<IDirect3DDevice9* volatile*>(HostDeviceAddress);
  if (device == nullptr) return false;

  MarkerLook look = ComputeMarkerLook(request, PluginSettings, GetTickCount());
  if (!UnitCircle.built) BuildUnitCircle();

  IDirect3DStateBlock9* stateBlock = nullptr;
  if (FAILED(device->CreateStateBlock(D3DSBT_ALL, &stateBlock)) || stateBlock == nullptr) return false;
  activeStateBlock = stateBlock;
  stateBlock->Capture();
  SetMarkerState(device);

  RingStripArray strip;
  StartRingStrips(&strip, request.posX, request.posY);
  DrawFloorDisc(device, request, look);
  DrawWallBands(device, look, &strip);
  DrawGlowRings(device, look, &strip);
  DrawSweepRing(device, look, &strip);
  DrawRaceArrow(device, request, look, PluginSettings.ShowRaceArrow);

  stateBlock->Apply();
  activeStateBlock = nullptr;
  stateBlock->Release();
  for (int i = 0; i < HostStateWordCount; ++i) hostStateWords()[i] = 0xFFFFFFFF;
  return true;
}

IDirect3DStateBlock9* TakeAbandonedStateBlock() {
  IDirect3DStateBlock9* stateBlock = activeStateBlock;
  activeStateBlock = nullptr;  // handed over once: a second fault must not release it twice
  return stateBlock;
}

void ApplyStateBlock(IDirect3DStateBlock9* stateBlock) { stateBlock->Apply(); }
void ReleaseStateBlock(IDirect3DStateBlock9* stateBlock) { stateBlock->Release(); }
