#include "render/color_vertex.h"
#include "render/holo_math.h"

UnitCircleTables UnitCircle;

void BuildUnitCircle() {
  for (int i = 0; i < UnitCircleEntries; ++i) {
    float angle = static_cast<float>(i) / 48.0f * 6.2831855f;
    UnitCircle.cosine[i] = CosSingle(angle);
    UnitCircle.sine[i] = SinSingle(angle);
    UnitCircle.pairs[i][0] = UnitCircle.pairs[i][2] = UnitCircle.cosine[i];
    UnitCircle.pairs[i][1] = UnitCircle.pairs[i][3] = UnitCircle.sine[i];
  }
  UnitCircle.built = true;
}
