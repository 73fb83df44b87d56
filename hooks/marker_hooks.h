// The two hooks that take the place of the game's marker draw routines, and the mapping from
// a game record to the renderer's request.
#pragma once

#include "hooks/host_game.h"
#include "render/marker_request.h"

#define GAME_THISCALL __attribute__((thiscall))

// A game draw routine, or the trampoline that stands for it: record in ECX, result in EAX.
typedef uint32_t(GAME_THISCALL* HostRoutine)(const void* record);

// Filled by the installer, before the routine's jump is in place; read whenever a hook forwards.
extern void* markerTrampoline;
extern void* checkpointTrampoline;

// True when the plug-in draws the record; then *request holds what the renderer needs.
bool MarkerRequestFromRecord(const HostMarker* record, MarkerDrawRequest* request);
bool CheckpointRequestFromRecord(const HostCheckpoint* record, MarkerDrawRequest* request);

// 1 when the marker was drawn holographically; otherwise what the game's routine returned.
uint32_t GAME_THISCALL MarkerHook(const HostMarker* record);
uint32_t GAME_THISCALL CheckpointHook(const HostCheckpoint* record);
