#include "render/render_pass.h"

bool RenderHoloMarker(MarkerDrawRequest) { return false; }
void AbandonRenderPass() {}
