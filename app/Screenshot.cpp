#include "app/Screenshot.h"

void GrabScene() {}
