// One table from SDL's physical scancodes to the virtual key codes: a key sends
// the same code whatever the keyboard layout, so every shortcut stays on the
// same physical key.
#include "platform/KeyCodes.h"

#include <SDL_scancode.h>

namespace platform {
namespace {

// One row of the table. The two columns are different enum types, so a row with its values swapped
// does not compile.
struct KeyMapping {
  SDL_Scancode scancode;
  VirtualKey key;
};

// Rows pair keys by position, and a few names differ between the columns: SDL's BACKSPACE is
// kKeyDelete (51) while its DELETE is kKeyForwardDelete (117), and NUMLOCKCLEAR is kKeyKeypadClear
// (71). Return and the keypad's Enter stay apart as 36 and 76. The order of rows carries no
// meaning, but each scancode should appear once, since a second row for it would never be reached.
// Shift, Control and the other modifiers have no row.
const KeyMapping kKeyTable[] = {
    {SDL_SCANCODE_A, kKeyA}, {SDL_SCANCODE_S, kKeyS}, {SDL_SCANCODE_D, kKeyD},
    {SDL_SCANCODE_F, kKeyF}, {SDL_SCANCODE_H, kKeyH}, {SDL_SCANCODE_G, kKeyG},
    {SDL_SCANCODE_Z, kKeyZ}, {SDL_SCANCODE_X, kKeyX}, {SDL_SCANCODE_C, kKeyC},
    {SDL_SCANCODE_V, kKeyV}, {SDL_SCANCODE_B, kKeyB}, {SDL_SCANCODE_Q, kKeyQ},
    {SDL_SCANCODE_W, kKeyW}, {SDL_SCANCODE_E, kKeyE}, {SDL_SCANCODE_R, kKeyR},
    {SDL_SCANCODE_Y, kKeyY}, {SDL_SCANCODE_T, kKeyT}, {SDL_SCANCODE_1, kKey1},
    {SDL_SCANCODE_2, kKey2}, {SDL_SCANCODE_3, kKey3}, {SDL_SCANCODE_4, kKey4},
    {SDL_SCANCODE_6, kKey6}, {SDL_SCANCODE_5, kKey5}, {SDL_SCANCODE_EQUALS, kKeyEqual},
    {SDL_SCANCODE_9, kKey9}, {SDL_SCANCODE_7, kKey7}, {SDL_SCANCODE_MINUS, kKeyMinus},
    {SDL_SCANCODE_8, kKey8}, {SDL_SCANCODE_0, kKey0},
    {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket}, {SDL_SCANCODE_O, kKeyO},
    {SDL_SCANCODE_U, kKeyU}, {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket},
    {SDL_SCANCODE_I, kKeyI}, {SDL_SCANCODE_P, kKeyP}, {SDL_SCANCODE_RETURN, kKeyReturn},
    {SDL_SCANCODE_L, kKeyL}, {SDL_SCANCODE_J, kKeyJ}, {SDL_SCANCODE_APOSTROPHE, kKeyQuote},
    {SDL_SCANCODE_K, kKeyK}, {SDL_SCANCODE_SEMICOLON, kKeySemicolon},
    {SDL_SCANCODE_BACKSLASH, kKeyBackslash}, {SDL_SCANCODE_COMMA, kKeyComma},
    {SDL_SCANCODE_SLASH, kKeySlash}, {SDL_SCANCODE_N, kKeyN}, {SDL_SCANCODE_M, kKeyM},
    {SDL_SCANCODE_PERIOD, kKeyPeriod}, {SDL_SCANCODE_TAB, kKeyTab},
    {SDL_SCANCODE_SPACE, kKeySpace}, {SDL_SCANCODE_GRAVE, kKeyGrave},
    {SDL_SCANCODE_BACKSPACE, kKeyDelete}, {SDL_SCANCODE_ESCAPE, kKeyEscape},
    {SDL_SCANCODE_KP_PERIOD, kKeyKeypadDecimal}, {SDL_SCANCODE_KP_MULTIPLY, kKeyKeypadMultiply},
    {SDL_SCANCODE_KP_PLUS, kKeyKeypadPlus}, {SDL_SCANCODE_NUMLOCKCLEAR, kKeyKeypadClear},
    {SDL_SCANCODE_KP_DIVIDE, kKeyKeypadDivide}, {SDL_SCANCODE_KP_ENTER, kKeyKeypadEnter},
    {SDL_SCANCODE_KP_MINUS, kKeyKeypadMinus}, {SDL_SCANCODE_KP_EQUALS, kKeyKeypadEquals},
    {SDL_SCANCODE_KP_0, kKeyKeypad0}, {SDL_SCANCODE_KP_1, kKeyKeypad1},
    {SDL_SCANCODE_KP_2, kKeyKeypad2}, {SDL_SCANCODE_KP_3, kKeyKeypad3},
    {SDL_SCANCODE_KP_4, kKeyKeypad4}, {SDL_SCANCODE_KP_5, kKeyKeypad5},
    {SDL_SCANCODE_KP_6, kKeyKeypad6}, {SDL_SCANCODE_KP_7, kKeyKeypad7},
    {SDL_SCANCODE_KP_8, kKeyKeypad8}, {SDL_SCANCODE_KP_9, kKeyKeypad9},
    {SDL_SCANCODE_F1, kKeyF1}, {SDL_SCANCODE_F2, kKeyF2}, {SDL_SCANCODE_F3, kKeyF3},
    {SDL_SCANCODE_F4, kKeyF4}, {SDL_SCANCODE_F5, kKeyF5}, {SDL_SCANCODE_F6, kKeyF6},
    {SDL_SCANCODE_F7, kKeyF7}, {SDL_SCANCODE_F8, kKeyF8}, {SDL_SCANCODE_F9, kKeyF9},
    {SDL_SCANCODE_F10, kKeyF10}, {SDL_SCANCODE_F11, kKeyF11}, {SDL_SCANCODE_F12, kKeyF12},
    {SDL_SCANCODE_HOME, kKeyHome}, {SDL_SCANCODE_PAGEUP, kKeyPageUp},
    {SDL_SCANCODE_DELETE, kKeyForwardDelete}, {SDL_SCANCODE_END, kKeyEnd},
    {SDL_SCANCODE_PAGEDOWN, kKeyPageDown},
    {SDL_SCANCODE_LEFT, kKeyLeftArrow}, {SDL_SCANCODE_RIGHT, kKeyRightArrow},
    {SDL_SCANCODE_DOWN, kKeyDownArrow}, {SDL_SCANCODE_UP, kKeyUpArrow},
};

}  // namespace

// Zero is a real answer, the code of kKeyA, so a caller has to test for -1 and not for zero. On a
// French layout the key that types "a" sits where SDL has SDL_SCANCODE_Q, so it gives kKeyQ, 12.
int MapScancodeToKeyCode(int sdlScancode) {
  // A plain scan from the top; the first match wins. The comparison is made on ints, so a number
  // outside SDL's range is harmless and simply matches no row.
  for (const KeyMapping& m : kKeyTable)
    if ((int)m.scancode == sdlScancode) return m.key;
  // Reached for SDL_SCANCODE_UNKNOWN as well as for keys the table leaves out. No VirtualKey is
  // negative, so -1 cannot be mistaken for a key.
  return -1;
}

}  // namespace platform
