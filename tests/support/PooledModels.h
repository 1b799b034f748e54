// Models built part by part (ModelFixtures.h) placed in an engine's model
// pool, enabled, as the themes' models are.
#pragma once
#include <vector>

#include "support/ModelFixtures.h"

namespace testing_support {

// The pool index of a new model with the given parts.
int AddPooledModel(Engine* e, const std::vector<PartSpec>& parts);

}  // namespace testing_support
