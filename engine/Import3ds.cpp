#include "engine/Model.h"
bool Model::Load3ds(const char*) { return false; }
bool Model::Read3ds(const uint8_t*, size_t) { return false; }
