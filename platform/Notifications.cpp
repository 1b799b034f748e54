#include "platform/Notifications.h"

#include <cstring>
#include <mutex>

namespace platform {
namespace {

constexpr int kMaxObservers = 16;
constexpr int kNameSize = 64;

struct Observer {
  bool used;
  char name[kNameSize];
  NotificationFn fn;
  void* user;
  unsigned order;  // when it was added: the calling order survives reused slots
};

struct ObserverList {
  std::mutex lock;
  Observer observers[kMaxObservers];
  unsigned added;
};

ObserverList list;

bool NameMatches(const Observer& o, const char* name) { return std::strncmp(o.name, name, kNameSize - 1) == 0; }

}  // namespace

int AddNotificationObserver(const char* name, NotificationFn fn, void* user) {
  if (!name || !name[0] || !fn) return -1;
  std::lock_guard<std::mutex> guard(list.lock);
  for (int i = 0; i < kMaxObservers; i++) {
    Observer& o = list.observers[i];
    if (o.used) continue;
    o.used = true;
    std::strncpy(o.name, name, kNameSize - 1);
    o.name[kNameSize - 1] = 0;
    o.fn = fn;
    o.user = user;
    o.order = list.added++;
    return i;
  }
  return -1;
}

void RemoveNotificationObserver(int id) {
  if (id < 0 || id >= kMaxObservers) return;
  std::lock_guard<std::mutex> guard(list.lock);
  list.observers[id] = Observer();
}

void PostNotification(const char* name, void* object) {
  if (!name) return;
  // The observers are called outside the lock, from a copy taken in their
  // adding order, so an observer may change the list.
  Observer due[kMaxObservers];
  int count = 0;
  {
    std::lock_guard<std::mutex> guard(list.lock);
    for (int i = 0; i < kMaxObservers; i++) {
      const Observer& o = list.observers[i];
      if (!o.used || !NameMatches(o, name)) continue;
      int at = count++;
      while (at > 0 && due[at - 1].order > o.order) {
        due[at] = due[at - 1];
        at--;
      }
      due[at] = o;
    }
  }
  for (int i = 0; i < count; i++) due[i].fn(due[i].user, name, object);
}

}  // namespace platform
