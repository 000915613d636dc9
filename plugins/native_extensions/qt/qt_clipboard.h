#pragma once

#include "native_extensions/native_extensions.h"

namespace pickora::plugins {

// The system clipboard through Qt. Qt answers other programs' requests for the text while the
// process lives, whether or not the window is shown.
class QtClipboard final : public Clipboard {
  public:
    QCoro::Task<bool> writeText(QString text) override;
};

} // namespace pickora::plugins
