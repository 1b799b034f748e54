// The drift values shared by the theme Updates.
#include "themes/ThemeFramework.h"

float themeDrift[3] = {0, 0, 0};
