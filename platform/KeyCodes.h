// Key codes: keys reach the program as the classic desktop virtual key codes,
// which the view's key table and the stored settings speak, mapped from SDL's
// physical scancodes through one table.
#pragma once

namespace platform {

enum VirtualKey {
  kKeyA = 0, kKeyS = 1, kKeyD = 2, kKeyF = 3, kKeyH = 4, kKeyG = 5, kKeyZ = 6,
  kKeyX = 7, kKeyC = 8, kKeyV = 9, kKeyB = 11, kKeyQ = 12, kKeyW = 13,
  kKeyE = 14, kKeyR = 15, kKeyY = 16, kKeyT = 17, kKey1 = 18, kKey2 = 19,
  kKey3 = 20, kKey4 = 21, kKey6 = 22, kKey5 = 23, kKeyEqual = 24, kKey9 = 25,
  kKey7 = 26, kKeyMinus = 27, kKey8 = 28, kKey0 = 29, kKeyRightBracket = 30,
  kKeyO = 31, kKeyU = 32, kKeyLeftBracket = 33, kKeyI = 34, kKeyP = 35,
  kKeyReturn = 36, kKeyL = 37, kKeyJ = 38, kKeyQuote = 39, kKeyK = 40,
  kKeySemicolon = 41, kKeyBackslash = 42, kKeyComma = 43, kKeySlash = 44,
  kKeyN = 45, kKeyM = 46, kKeyPeriod = 47, kKeyTab = 48, kKeySpace = 49,
  kKeyGrave = 50, kKeyDelete = 51, kKeyEscape = 53,
  kKeyKeypadDecimal = 65, kKeyKeypadMultiply = 67, kKeyKeypadPlus = 69,
  kKeyKeypadClear = 71, kKeyKeypadDivide = 75, kKeyKeypadEnter = 76,
  kKeyKeypadMinus = 78, kKeyKeypadEquals = 81, kKeyKeypad0 = 82,
  kKeyKeypad1 = 83, kKeyKeypad2 = 84, kKeyKeypad3 = 85, kKeyKeypad4 = 86,
  kKeyKeypad5 = 87, kKeyKeypad6 = 88, kKeyKeypad7 = 89, kKeyKeypad8 = 91,
  kKeyKeypad9 = 92,
  kKeyF5 = 96, kKeyF6 = 97, kKeyF7 = 98, kKeyF3 = 99, kKeyF8 = 100,
  kKeyF9 = 101, kKeyF11 = 103, kKeyF10 = 109, kKeyF12 = 111, kKeyHome = 115,
  kKeyPageUp = 116, kKeyForwardDelete = 117, kKeyF4 = 118, kKeyEnd = 119,
  kKeyF2 = 120, kKeyPageDown = 121, kKeyF1 = 122,
  kKeyLeftArrow = 123, kKeyRightArrow = 124, kKeyDownArrow = 125,
  kKeyUpArrow = 126,
};

// The virtual key code of an SDL scancode, or -1 for a key with none.
int MapScancodeToKeyCode(int sdlScancode);

}  // namespace platform
