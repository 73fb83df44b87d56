#include "render/color_vertex.h"
#include "render/holo_math.h"

UnitCircleTables UnitCircle;

void BuildUnitCircle() {
  for (int i = 0; i < UnitCircleEntries; ++i) {
    float angle = static_cast<float>(i) / 48.0f * 6.2831855f;
    UnitCircle.cosine[i] = CosSingle(angle);
    UnitCircle.sine[i] = SinSingle(angle);
  }
  UnitCircle.built = true;
}
