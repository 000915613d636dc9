#pragma once

#include "link_opener/link_opener.h"

namespace pickora::plugins {

// Opens web and mail addresses with the desktop's default handler. Other schemes (files,
// programs, scripts) are refused: the program only ever links to web pages.
class DesktopLinkOpener final : public LinkOpener {
  public:
    QCoro::Task<bool> open(QUrl url) override;
};

} // namespace pickora::plugins
