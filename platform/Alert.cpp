#include "platform/Alert.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool headlessAlerts = false;
AlertObserver observer = nullptr;
void* observerUser = nullptr;

bool IsHeadless() {
  if (headlessAlerts) return true;
  const char* env = std::getenv("LUMIVEX_HEADLESS_ALERTS");
  return env && std::strcmp(env, "0") != 0 && *env;
}

}  // namespace

void SetAlertsHeadless(bool headless) { headlessAlerts = headless; }

void SetAlertObserver(AlertObserver fn, void* user) {
  observer = fn;
  observerUser = user;
}

int ShowAlert(const char* title, const char* text, const char* const* buttons, int buttonCount) {
  if (!title) title = "";
  if (!text) text = "";
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
  if (observer) observer(title, text, observerUser);
  if (IsHeadless()) return 0;

  constexpr int kMaxButtons = 3;
  SDL_MessageBoxButtonData data[kMaxButtons] = {};
  int count = buttonCount < 0 ? 0 : (buttonCount > kMaxButtons ? kMaxButtons : buttonCount);
  for (int i = 0; i < count; i++) {
    // SDL lays buttons out right to left; list them so the first stays the default on the right.
    data[i].buttonid = i;
    data[i].text = buttons[i] ? buttons[i] : "";
    data[i].flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
  }
  SDL_MessageBoxButtonData fallback = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.title = title;
  box.message = text;
  box.numbuttons = count > 0 ? count : 1;
  box.buttons = count > 0 ? data : &fallback;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  return pressed;
}

}  // namespace platform
