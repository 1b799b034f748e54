/*
 * Holds waiting messages in a small fixed ring and passes them to the message box one at a time,
 * oldest first. PostNotice logs before it decides whether to queue, and ShowPendingNotice frees a
 * slot when it hands a message over. Only waiting entries count as duplicates, so a message
 * already shown can be queued again.
 */
#include "app/Notices.h"

#include <cstdio>
#include <cstring>

#include "app/OnScreenMenu.h"
#include "engine/Log.h"

namespace {

struct Notice {
  char title[kMessageSize];
  char text[kMessageSize];
};

// A ring of waiting notices: `first` is the oldest, `count` of them wait.
Notice pending[kMaxPendingNotices];
int first = 0;
int count = 0;

void CopyLine(char* line, const char* text) { std::snprintf(line, kMessageSize, "%s", text); }

// Stored lines were cut to kMessageSize - 1 bytes, so only that many are compared; otherwise an
// overlong text would never match its own copy.
bool IsPending(const char* title, const char* text) {
  for (int i = 0; i < count; i++) {
    const Notice& n = pending[(first + i) % kMaxPendingNotices];
    if (std::strncmp(n.title, title, kMessageSize - 1) == 0 && std::strncmp(n.text, text, kMessageSize - 1) == 0)
      return true;
  }
  return false;
}

}  // namespace

void PostNotice(const char* title, const char* text) {
  if (!title || !text) return;
  LogMessage("%s: %s", title, text);
  // Whoever follows the program's lines reads them while it runs.
  std::fflush(stdout);
  if (count == kMaxPendingNotices || IsPending(title, text)) return;
  // With first 3 and count 2, the new entry wraps to slot (3 + 2) % 4 = 1.
  Notice& n = pending[(first + count) % kMaxPendingNotices];
  CopyLine(n.title, title);
  CopyLine(n.text, text);
  count++;
}

void ShowPendingNotice() {
  if (count == 0 || messageAlpha != 0 || menuVisible) return;
  const Notice& n = pending[first];
  ShowMessage(n.title, n.text);
  first = (first + 1) % kMaxPendingNotices;
  count--;
}

int CountPendingNotices() { return count; }

bool TakePendingNotice(const char* title, std::string* text) {
  for (int i = 0; i < count; i++) {
    const Notice& n = pending[(first + i) % kMaxPendingNotices];
    if (std::strcmp(n.title, title) != 0) continue;
    // The text is copied out before the shift below overwrites this slot; a null pointer just
    // discards it.
    if (text) *text = n.text;
    // The later ones move up one place.
    for (int j = i; j + 1 < count; j++)
      pending[(first + j) % kMaxPendingNotices] = pending[(first + j + 1) % kMaxPendingNotices];
    count--;
    return true;
  }
  return false;
}

void ClearPendingNotices() {
  first = 0;
  count = 0;
}
