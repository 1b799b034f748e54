// Alert panels: a title, a text and up to three buttons. The alert is always
// printed to standard error as well, so headless runs show it; in headless
// mode (set by a test, or LUMIVEX_HEADLESS_ALERTS=1) it only prints and
// answers the first button, so nothing ever blocks a run without a user.
#pragma once

namespace platform {

// Returns the index of the button pressed (0 for the first), or -1 when the
// alert could not be shown or was closed by a termination signal. Once such
// a signal has come, alerts only print.
int ShowAlert(const char* title, const char* text, const char* const* buttons, int buttonCount);

void SetAlertsHeadless(bool headless);

// Closes the alert being shown, if any, and keeps further ones from showing:
// the run loop's handler of SIGINT, SIGTERM and SIGHUP calls it so the close
// path is never held up by a box. Safe inside a signal handler.
void CloseAlertsForTermination();

// Tests observe alerts through a hook; null restores the default.
typedef void (*AlertObserver)(const char* title, const char* text, void* user);
void SetAlertObserver(AlertObserver observer, void* user);

}  // namespace platform
