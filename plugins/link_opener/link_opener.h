#pragma once

#include <QUrl>
#include <qcoro/qcorotask.h>

namespace pickora {

inline constexpr char kLinkOpenerService[] = "link_opener";

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Opens the address in the default browser; false when that failed.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

} // namespace pickora
