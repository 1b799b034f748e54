// The theme registry: the 92 themes, the user's order, which theme is current,
// the switch that builds a theme's scene, and the per-tick scheduler.
//
// A theme is current from the SelectTheme that made it current until the
// next one; its scene is built once (loadedTheme) and then only updated.
// Requests from other threads or panels go through nextTheme and are served
// at the start of the next tick, so a scene is never rebuilt in the middle of
// a frame. mediaRefresh, the change tick, is 1 for exactly one theme Update
// after each switch, each media period and each RequestMediaRefresh.
//
// The Init and Update of each theme are reached through the dispatch table
// (app/ThemeDispatch.h); only indices 0..91 ever get there.
//
// Main thread only, except midiProgramRequest, which the MIDI thread writes
// and TakeMidiProgramChange takes in one exchange. Depends on the engine, the
// settings, the audio feed, the MIDI state and the media source.
#pragma once
#include <cstdint>

enum {
  kThemeCount = 92,
  kThemeNameSize = 32,
};

struct ThemeEntry {
  char name[kThemeNameSize];
  int32_t index;    // the entry's own position; nothing reads it
  uint8_t enabled;  // a theme with 0 is never selected
};

extern ThemeEntry themeTable[kThemeCount];
extern int32_t themeOrder[kThemeCount];  // themeOrder[p]: the theme at position p
extern int32_t currentTheme;  // the theme shown and updated; -1 none
extern int32_t nextTheme;     // a pending request; -1 none
extern int32_t loadedTheme;   // the theme whose scene is built; -2 at start-up
extern uint8_t mediaRefresh;  // the change tick
extern int64_t lastMediaRefresh;  // engine clock of the last media tick; 0 forces one
extern int64_t lastSceneChange;   // engine clock of the last automatic change

inline bool IsThemeIndex(int index) { return index >= 0 && index < kThemeCount; }

// The stored order must be a permutation of 0..91 for NextTheme to end;
// true when it is.
bool IsThemeOrderValid(const int32_t order[kThemeCount]);
void ResetThemeOrder();
// Makes an order a permutation and keeps as much of the user's arrangement as
// it can: each theme stays at its first place, repeats and indices outside the
// table are dropped (the places after them move up), and the themes the order
// lacks follow in index order. A valid order is left as it is.
void RepairThemeOrder(int32_t order[kThemeCount]);

// Builds the scene of theme index and makes it current; refuses a disabled
// theme or an index outside the table, and does nothing while no theme is
// current. The theme already loaded is only made current.
void SelectTheme(int index);
// +1: the next enabled theme in the user's order after the current one, -1
// the previous one, wrapping around.
void NextTheme(int step);
// The per-frame scheduler, once per timer tick before the frame is drawn.
void UpdateController();
// The next Update sees a change tick.
void RequestMediaRefresh();
// Copies the current theme's name into out (room for 32), or " " when none;
// returns currentTheme.
int GetCurrentThemeName(char* out);
// A MIDI program change becomes a theme request: program p asks for theme p
// up to 92, else p - 36; the current theme or no theme cancels the request.
void TakeMidiProgramChange();
