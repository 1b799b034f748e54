/*
 * Checks the translation of SDL scancodes to the key codes the view uses: known pairs first, then
 * input without a code, then a sweep proving that no code is given twice.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

namespace {

// The keys the view reacts to, with the codes its key table speaks.
TEST(KeyCodes, ViewKeysMapToTheirVirtualCodes) {
  struct Case {
    SDL_Scancode scancode;
    int code;
  } cases[] = {
      {SDL_SCANCODE_S, 1},        {SDL_SCANCODE_G, 5},         {SDL_SCANCODE_P, 35},
      {SDL_SCANCODE_RETURN, 36},  {SDL_SCANCODE_N, 45},        {SDL_SCANCODE_SPACE, 49},
      {SDL_SCANCODE_ESCAPE, 53},  {SDL_SCANCODE_KP_ENTER, 76}, {SDL_SCANCODE_KP_2, 84},
      {SDL_SCANCODE_KP_4, 86},    {SDL_SCANCODE_KP_6, 88},     {SDL_SCANCODE_KP_8, 91},
      {SDL_SCANCODE_LEFT, 123},   {SDL_SCANCODE_RIGHT, 124},   {SDL_SCANCODE_DOWN, 125},
      {SDL_SCANCODE_UP, 126},     {SDL_SCANCODE_A, 0},
  };
  // A is the case that shows 0 is a real code, so callers must test for negative values.
  for (const Case& c : cases) EXPECT_EQ(platform::MapScancodeToKeyCode(c.scancode), c.code) << c.scancode;
}

TEST(KeyCodes, KeysWithoutACodeGiveMinusOne) {
  EXPECT_EQ(platform::MapScancodeToKeyCode(SDL_SCANCODE_UNKNOWN), -1);
  EXPECT_EQ(platform::MapScancodeToKeyCode(SDL_SCANCODE_LCTRL), -1);
  // Values outside SDL's range must be refused, not used as an index.
  EXPECT_EQ(platform::MapScancodeToKeyCode(-5), -1);
  EXPECT_EQ(platform::MapScancodeToKeyCode(100000), -1);
}

TEST(KeyCodes, NoTwoScancodesShareACode) {
  int seen[128] = {};
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; scancode++) {
    int code = platform::MapScancodeToKeyCode(scancode);
    if (code < 0) continue;
    // ASSERT stops the test before a larger code could index past seen.
    ASSERT_LT(code, 128);
    // The count before the increment must be 0, so the second scancode fails.
    EXPECT_EQ(seen[code]++, 0) << "code " << code << " from scancode " << scancode;
  }
}

}  // namespace
