#include "engine/Model.h"
bool Model::LoadObj(const char*) { return false; }
bool Model::ReadObj(FILE*) { return false; }
