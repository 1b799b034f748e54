// Filling the per-file colour and vector tables of the theme sources.
#include "themes/ThemeFramework.h"

bool FillThemeColors(float table[][4], int entries) {
  for (int i = 0; i < entries; ++i) {
    for (int c = 0; c < 4; ++c) table[i][c] = 1;
  }
  return true;
}

bool ClearThemeVectors(float table[][3], int entries) {
  for (int i = 0; i < entries; ++i) {
    for (int c = 0; c < 3; ++c) table[i][c] = 0;
  }
  return true;
}
