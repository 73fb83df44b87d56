#include "hooks/marker_hooks.h"

#include "hooks/fault_guard.h"
#include "plugin/settings.h"
#include "render/render_pass.h"

void* markerTrampoline;
void* checkpointTrampoline;

// The largest size the game means as "use the fallback size" (bit pattern 0x3D4CCCCD).
static const float FallbackSizeLimit = 0.05f;

// Both records carry colour and position alike; the hooks never change the colour.
static void CopyColourAndPosition(const uint8_t color[4], const HostVector& position, MarkerDrawRequest* request) {
  request->red = color[0];
  request->green = color[1];
  request->blue = color[2];
  request->alpha = color[3];
  request->posX = position.x;
  request->posY = position.y;
  request->posZ = position.z;
}

bool MarkerRequestFromRecord(const HostMarker* record, MarkerDrawRequest* request) {
  if (record->inUse == 0) return false;
  if (record->type != 1 && record->type != 2) return false;
  CopyColourAndPosition(record->color, record->position, request);
  float size = record->size;
  request->size = size <= FallbackSizeLimit ? record->fallbackSize : size;  // NaN stays
  request->hasArrow = false;
  request->dirX = 0.0f;
  request->dirY = 0.0f;
  request->dirZ = 0.0f;
  return true;
}

bool CheckpointRequestFromRecord(const HostCheckpoint* record, MarkerDrawRequest* request) {
  if (record->inUse == 0) return false;
  uint16_t type = record->type;
  if (type > 2) return false;
  CopyColourAndPosition(record->color, record->position, request);
  request->size = record->size;
  request->hasArrow = type == 0;
  request->dirX = record->direction.x;
  request->dirY = record->direction.y;
  request->dirZ = record->direction.z;
  return true;
}

typedef bool (*RequestMapper)(const void* record, MarkerDrawRequest* request);

// Every read of the record and the whole renderer call happen here, inside the guard.
static __attribute__((noinline)) bool DrawRecord(const void* record, RequestMapper map) {
  MarkerDrawRequest request;
  if (!map(record, &request)) return false;
  return RenderHoloMarker(request);
}

// A second fault while the device state is put back must not reach the game either; each step
// has a guard of its own, so a block whose Apply faults is still released.
static __attribute__((noinline)) void CallGuarded(void (*work)(IDirect3DStateBlock9*), IDirect3DStateBlock9* stateBlock) {
  FaultGuard guard;
  if (FAULT_GUARD_ENTER(guard)) {
    work(stateBlock);
    LeaveFaultGuard(&guard);
  }
}

static void AbandonRenderPass() {
  IDirect3DStateBlock9* stateBlock = TakeAbandonedStateBlock();
  if (stateBlock == nullptr) return;
  CallGuarded(ApplyStateBlock, stateBlock);
  CallGuarded(ReleaseStateBlock, stateBlock);
}

static __attribute__((noinline)) uint32_t RunHook(const void* record, RequestMapper map,
                                                  void* const* trampolineSlot) {
  // Read again after a fault brought execution back here, so kept in memory, not in registers.
  const void* volatile guardedRecord = record;
  void* const* volatile guardedSlot = trampolineSlot;
  if (PluginSettings.Enabled && record != nullptr) {
    FaultGuard guard;
    if (FAULT_GUARD_ENTER(guard)) {
      bool drawn = DrawRecord(guardedRecord, map);
      LeaveFaultGuard(&guard);
      if (drawn) return 1;
    } else {
      AbandonRenderPass();
    }
  }
  HostRoutine forward = reinterpret_cast<HostRoutine>(__atomic_load_n(guardedSlot, __ATOMIC_ACQUIRE));
  return forward(guardedRecord);
}

static bool MapMarker(const void* record, MarkerDrawRequest* request) {
  return MarkerRequestFromRecord(static_cast<const HostMarker*>(record), request);
}

static bool MapCheckpoint(const void* record, MarkerDrawRequest* request) {
  return CheckpointRequestFromRecord(static_cast<const HostCheckpoint*>(record), request);
}

uint32_t GAME_THISCALL MarkerHook(const HostMarker* record) {
  return RunHook(record, MapMarker, &markerTrampoline);
}

uint32_t GAME_THISCALL CheckpointHook(const HostCheckpoint* record) {
  return RunHook(record, MapCheckpoint, &checkpointTrampoline);
}
