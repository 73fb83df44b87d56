// The renderer's entry point: draws one holographic marker on the game's device.
#pragma once

#include "render/marker_request.h"

// True when the marker was drawn and the game's own routine must not run for it; false when
// nothing was changed on the device or in game memory.
bool RenderHoloMarker(MarkerDrawRequest request);

struct IDirect3DStateBlock9;

// After a fault inside RenderHoloMarker: the state block the interrupted pass had captured and
// not yet released, handed over once (null when there is none). The caller applies it, so the
// game's routine draws on its own state, and releases it; each of those may fault again.
IDirect3DStateBlock9* TakeAbandonedStateBlock();
void ApplyStateBlock(IDirect3DStateBlock9* stateBlock);
void ReleaseStateBlock(IDirect3DStateBlock9* stateBlock);
