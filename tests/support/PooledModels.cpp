#include "support/PooledModels.h"

#include "engine/Engine.h"

namespace testing_support {

int AddPooledModel(Engine* e, const std::vector<PartSpec>& parts) {
  // The pool frees its models with delete: the pooled record is the
  // engine's own, and only the parts come from the fixture.
  int m = e->AddModel("no-such-model", false);
  Model* pooled = e->GetModel(m);
  Model* built = NewModel(e, parts);
  pooled->FreeParts();
  pooled->parts = built->parts;
  pooled->partCount = built->partCount;
  built->parts = nullptr;
  built->partCount = 0;
  FreeModel(built);
  pooled->SetEnabled(1);
  return m;
}

}  // namespace testing_support
