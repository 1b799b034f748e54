// Named announcements and the observers that want them: the stand-in for the
// desktop framework's default notification centre. A poster names what
// happened and passes the object it is about; every observer of that name is
// called at once, on the posting thread, in the order the observers were
// added. The list is a small fixed pool.
#pragma once

namespace platform {

typedef void (*NotificationFn)(void* user, const char* name, void* object);

// Adds an observer of the name (at most 63 characters are compared); returns
// its id, or -1 when the pool is full or the name is empty. Any thread.
int AddNotificationObserver(const char* name, NotificationFn fn, void* user);
// Removes the observer with that id; another id is ignored. Any thread. The
// observer may still be running on a poster's thread when this returns.
void RemoveNotificationObserver(int id);

// Calls every observer of the name with the object. Any thread; observers
// may add or remove observers.
void PostNotification(const char* name, void* object);

}  // namespace platform
