// GTA San Andreas 1.0 US (gta_sa.exe) as its image lays it out: the places of the game that the
// stand-in game fills, and the two marker records whole. Written from the game's own facts and
// kept apart from the plug-in's description of them, so that a wrong address or offset on the
// plug-in's side makes the stand-in and the plug-in disagree, and a test fail.
#pragma once

#include <cstddef>
#include <cstdint>

// The image is based at 0x400000; its code section starts at 0x401000.
constexpr uintptr_t GameImageBase = 0x400000;
constexpr uintptr_t GameCodeSection = 0x401000;

// C3dMarker::Render and CCheckpoint::Render: member routines (this in ECX, no stack arguments).
constexpr uintptr_t Game3dMarkerRender = 0x7223D0;
constexpr uintptr_t GameCheckpointRender = 0x725C00;

// RwD3D9Device: the IDirect3DDevice9 that RenderWare's Direct3D 9 driver keeps, or null.
constexpr uintptr_t GameD3D9Device = 0xC97C28;

// Five consecutive words that the game's marker drawing leaves at 0xFFFFFFFF once it is done.
constexpr uintptr_t GameMarkerStateWords = 0x8E2440;
constexpr int GameMarkerStateWordCount = 5;

// What the 1.0 US executables hold, byte for byte. The common executable's code section starts
// push ebp; mov ebp, esp; push ebx. The other common one starts with a jump. The original
// executable holds the bytes BF 94 at 0x82457C.
constexpr uint8_t GameCodeStartCommon[4] = {0x55, 0x8B, 0xEC, 0x53};
constexpr uint8_t GameCodeStartJump[4] = {0xE9, 0x7B, 0x19, 0x16};
constexpr uintptr_t GameOriginalMarkAddress = 0x82457C;
constexpr uint8_t GameOriginalMark[4] = {0xBF, 0x94, 0x00, 0x00};

struct GameVector {
  float x, y, z;
};

// C3dMarker, 0xA0 bytes: one of the game's 3D markers.
struct Game3dMarker {
  uint8_t at00[0x30];
  GameVector position;       // 0x30
  uint8_t at3C[0x14];
  uint16_t type;             // 0x50: the marker's kind
  uint8_t isUsed;            // 0x52
  uint8_t at53[0x05];
  uint8_t colour[4];         // 0x58: RwRGBA
  uint8_t at5C[0x0C];
  float standardSize;        // 0x68
  float size;                // 0x6C
  uint8_t at70[0x30];
};
static_assert(offsetof(Game3dMarker, position) == 0x30, "C3dMarker");
static_assert(offsetof(Game3dMarker, type) == 0x50, "C3dMarker");
static_assert(offsetof(Game3dMarker, isUsed) == 0x52, "C3dMarker");
static_assert(offsetof(Game3dMarker, colour) == 0x58, "C3dMarker");
static_assert(offsetof(Game3dMarker, standardSize) == 0x68, "C3dMarker");
static_assert(offsetof(Game3dMarker, size) == 0x6C, "C3dMarker");
static_assert(sizeof(Game3dMarker) == 0xA0, "C3dMarker");

// CCheckpoint, 0x38 bytes: one of the game's checkpoints.
struct GameCheckpoint {
  uint16_t type;             // 0x00: the checkpoint's kind
  uint8_t isUsed;            // 0x02
  uint8_t at03[0x05];
  uint8_t colour[4];         // 0x08: RwRGBA
  uint8_t at0C[0x04];
  GameVector position;       // 0x10
  GameVector direction;      // 0x1C: where the race arrow points
  float pulseFraction;       // 0x28
  float size;                // 0x2C
  float distanceToPlayer;    // 0x30
  float multiSize;           // 0x34
};
static_assert(offsetof(GameCheckpoint, type) == 0x00, "CCheckpoint");
static_assert(offsetof(GameCheckpoint, isUsed) == 0x02, "CCheckpoint");
static_assert(offsetof(GameCheckpoint, colour) == 0x08, "CCheckpoint");
static_assert(offsetof(GameCheckpoint, position) == 0x10, "CCheckpoint");
static_assert(offsetof(GameCheckpoint, direction) == 0x1C, "CCheckpoint");
static_assert(offsetof(GameCheckpoint, size) == 0x2C, "CCheckpoint");
static_assert(sizeof(GameCheckpoint) == 0x38, "CCheckpoint");

// The game's globals, in the stand-in's image.
inline void** GameDevicePointer() { return reinterpret_cast<void**>(GameD3D9Device); }
inline volatile uint32_t* GameStateWords() { return reinterpret_cast<volatile uint32_t*>(GameMarkerStateWords); }
