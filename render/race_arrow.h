// The solid arrow of race checkpoints, pointing along the record's horizontal direction.
#pragma once

#include "render/floor_wall.h"

constexpr int ArrowFaceVertices = 9;
constexpr int ArrowWallVertices = 42;

constexpr uint32_t arrowOutlineColor = 0xEB120C2A;
constexpr uint32_t arrowTipColor = 0xFAFFFFFF;
constexpr uint32_t arrowFaceColor = 0xF5E0D4FF;
constexpr uint32_t arrowRimColor = 0xFA582AC4;
constexpr uint32_t arrowUnderColor = 0xF5241258;

// The arrow's four triangle lists, in drawing order.
struct ArrowMesh {
  ColorVertex outline[ArrowFaceVertices];
  ColorVertex top[ArrowFaceVertices];
  ColorVertex bottom[ArrowFaceVertices];
  ColorVertex walls[ArrowWallVertices];
};

// False when the arrow is not drawn: setting off, no arrow flag, or no horizontal direction.
bool BuildRaceArrow(const MarkerDrawRequest& request, const MarkerLook& look, bool showRaceArrow,
                    ArrowMesh* mesh);

void DrawRaceArrow(IDirect3DDevice9* device, const MarkerDrawRequest& request, const MarkerLook& look,
                   bool showRaceArrow);
