// The renderer's entry point: draws one holographic marker on the game's device.
#pragma once

#include "render/marker_request.h"

// True when the marker was drawn and the game's own routine must not run for it; false when
// nothing was changed on the device or in game memory.
bool RenderHoloMarker(MarkerDrawRequest request);

// After a fault inside RenderHoloMarker: puts back the device state the interrupted pass had
// captured and releases its state block, so the game's routine draws on its own state.
void AbandonRenderPass();
