// The observer list behind the program's announcements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Notifications.h"

namespace {

// Both tests read this as the transcript of calls: the handlers only append, so it is cleared
// before each post sequence that is compared.
std::string heard;

// The mark is "=" when the posted object is the pointer given at registration, else "!"; posting
// "ready" with that pointer adds "a:ready= ".
void HearA(void* user, const char* name, void* object) { heard += std::string("a:") + name + (object == user ? "=" : "!") + " "; }
void HearB(void* user, const char* name, void* object) { heard += std::string("b:") + name + (object == user ? "=" : "!") + " "; }

// A handler is not passed its own id, so the test stores it here before posting.
int removeOnHearing = -1;
void HearAndRemove(void*, const char*, void*) {
  heard += "once ";
  platform::RemoveNotificationObserver(removeOnHearing);
}

TEST(Notifications, ReachTheObserversOfTheirNameInTheOrderAdded) {
  int object = 0;
  heard.clear();
  int b = platform::AddNotificationObserver("ready", HearB, &object);
  int other = platform::AddNotificationObserver("gone", HearA, &object);
  int a = platform::AddNotificationObserver("ready", HearA, &object);
  ASSERT_GE(b, 0);
  ASSERT_GE(other, 0);
  ASSERT_GE(a, 0);
  platform::PostNotification("ready", &object);
  EXPECT_EQ(heard, "b:ready= a:ready= ");

  // A slot freed and taken again keeps the order of adding.
  platform::RemoveNotificationObserver(b);
  b = platform::AddNotificationObserver("ready", HearB, &object);
  heard.clear();
  platform::PostNotification("ready", &object);
  EXPECT_EQ(heard, "a:ready= b:ready= ");

  // The handlers were registered with the address of a local, and a leftover would also take a
  // place from the next test's count of 16.
  platform::RemoveNotificationObserver(a);
  platform::RemoveNotificationObserver(b);
  platform::RemoveNotificationObserver(other);
  heard.clear();
  platform::PostNotification("ready", &object);
  platform::PostNotification("gone", &object);
  EXPECT_EQ(heard, "");
}

TEST(Notifications, AnObserverMayRemoveItselfAndAFullListRefuses) {
  heard.clear();
  removeOnHearing = platform::AddNotificationObserver("ready", HearAndRemove, nullptr);
  ASSERT_GE(removeOnHearing, 0);
  platform::PostNotification("ready", nullptr);
  // The observer removed itself during the first post, so this one must add nothing to the
  // transcript.
  platform::PostNotification("ready", nullptr);
  EXPECT_EQ(heard, "once ");

  EXPECT_EQ(platform::AddNotificationObserver("", HearA, nullptr), -1);
  EXPECT_EQ(platform::AddNotificationObserver("ready", nullptr, nullptr), -1);
  std::vector<int> ids;
  // Adds until the first negative id; the count of 16 holds only if the list is empty beforehand.
  for (int id; (id = platform::AddNotificationObserver("many", HearA, nullptr)) >= 0;) ids.push_back(id);
  EXPECT_EQ(ids.size(), 16u);
  for (int id : ids) platform::RemoveNotificationObserver(id);
  int again = platform::AddNotificationObserver("many", HearA, nullptr);
  EXPECT_GE(again, 0);
  platform::RemoveNotificationObserver(again);
}

}  // namespace
