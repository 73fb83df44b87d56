// The stand-in game's Direct3D 9 side: a window, a device as the game creates one, its camera
// and reading back what was drawn.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "standin/game_image.h"  // GameVector

struct GameDevice {
  HWND window;
  IDirect3D9* d3d;
  IDirect3DDevice9* device;
  UINT width;
  UINT height;
  D3DMATRIX view;
  D3DMATRIX projection;
};

// Where a window opens: its outer top-left corner in screen coordinates, and maximised or not.
struct GameWindowPlace {
  int x, y;
  bool maximized;
};

// Creates a window of the given client size (shown when `visible`, at `place` when one is
// given) and a HAL device on it with a depth buffer; false when either cannot be had.
// lockableDepth asks for a D16 depth buffer that can be read back. Direct3D 9 comes from the
// system folder alone: a d3d9.dll beside the program (an .asi loader, a graphics mod) never
// runs in it.
bool CreateGameDevice(GameDevice* game, UINT width, UINT height, bool visible, bool lockableDepth,
                      const GameWindowPlace* place = nullptr);
void ReleaseGameDevice(GameDevice* game);

// A camera in the game's right-handed, z-up world, and its perspective, set on the device.
void SetGameCamera(GameDevice* game, GameVector eye, GameVector at, float fovY);

// Where a world point lands on the render target, in pixels.
void ProjectToScreen(const GameDevice& game, GameVector p, int* x, int* y);

// The render target's pixels as 0x00RRGGBB, row by row; empty when it cannot be read.
std::vector<uint32_t> ReadBackPixels(const GameDevice& game);
