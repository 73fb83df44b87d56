#include "render/color_vertex.h"
#include "render/holo_math.h"

UnitCircleTables UnitCircle;

void BuildUnitCircle() {
  for (int i = 0; i < UnitCircleEntries; ++i) {
    float angle = static_cast<float>(i) / 48.0f * 6.2831855f;
    UnitCircle.cosine[i] = CosSingle(angle);
    UnitCircle.sine[i] = SinSingle(angle);
    UnitCircle.cosineSine[i][0] = UnitCircle.cosine[i];
    UnitCircle.cosineSine[i][1] = UnitCircle.sine[i];
  }
  UnitCircle.cosineSine[UnitCircleEntries][0] = UnitCircle.cosineSine[UnitCircleEntries][1] = 0.0f;
  UnitCircle.built = true;
}
