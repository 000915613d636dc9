#pragma once

#include "ui/actions.h"

namespace pickora {

// The request to close the window, which hides it; the program goes on.
struct CloseWindowIntent : Intent {};

// Hides the window through the window manager. Always enabled.
class CloseWindowAction : public Action {
  public:
    // Completes when the window manager has answered; a failed hide leaves the window as it was
    // and is not reported.
    QCoro::Task<> invoke(const Intent& intent) override;
    QCoro::Task<> invoke() { return invoke(CloseWindowIntent{}); }
};

} // namespace pickora
