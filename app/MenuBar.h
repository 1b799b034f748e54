// The menu bar: one table of every menu item, with its title, its Ctrl-key
// shortcut, its action and the queries for its check mark and whether it can
// be chosen. Shortcuts are dispatched from the table, and a panel draws the
// same table as its menus, so a key and a click can never disagree.
//
//   Ctrl+F full screen        Ctrl+D desktop background   Ctrl+0 reset windows
//   Ctrl+R remote panel       Ctrl+T themes panel         Ctrl+M on-screen menu
//   Ctrl+P pause              Ctrl+O pictures             Ctrl+E frame sharing
//   Ctrl+Q quit (the program's one close path)
//   Ctrl+U check for update
//
// Main thread only. Depends on the delegate and its actions.
#pragma once

struct MenuItem {
  const char* menu;   // the menu it belongs to
  const char* title;
  int shortcutKey;    // virtual key code pressed with Ctrl; -1 none
  void (*action)();
  bool (*checked)();  // null: never checked
  bool (*enabled)();  // null: always enabled
};

extern const MenuItem menuBarItems[];
extern const int menuBarItemCount;

bool IsMenuItemChecked(const MenuItem& item);
bool IsMenuItemEnabled(const MenuItem& item);
// Runs the enabled item whose shortcut is Ctrl+keyCode; false when there is
// none (the key is not consumed).
bool DispatchMenuShortcut(int keyCode);
