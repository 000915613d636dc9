#pragma once

#include <windows.h>

// One running program per user session. The first start holds a named mutex; a later start finds
// the first one's window (by the runner's window class) and asks it to come forward.
class SingleInstance {
  public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other start of this program runs in the session.
    bool claim();
    // Asks the running program to show its window; false when its window could not be found in
    // time (it may still be starting).
    static bool requestShow();

  private:
    HANDLE mutex_ = nullptr;
};

// The message a later start posts to the running program's window.
UINT showRequestMessage();
