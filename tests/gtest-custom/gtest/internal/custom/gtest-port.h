// GoogleTest's own point of customisation, found before the empty one it
// ships, for a runtime without std::mutex and std::condition_variable (that
// of MinGW's Win32 thread model, the i686 build's). GoogleTest builds its
// Notification, the start signal of the threads its own tests make, of
// those two: here it is one Win32 event instead.
#pragma once

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace testing::internal
