#pragma once

#include "native_extensions/native_extensions.h"

class QMimeData;

namespace pickora::plugins {

// The system clipboard through Qt. Qt answers other programs' requests for the text while the
// process lives, whether or not the window is shown.
class QtClipboard final : public Clipboard {
  public:
    QCoro::Task<bool> writeText(QString text) override;
    QCoro::Task<bool> writeItem(ClipboardItem item) override;
};

// The MIME type under which Qt offers a representation.
QString mimeTypeOf(ClipboardFormat format);

// One item as Qt's clipboard data: every representation under its MIME type, with its bytes as
// given (no conversion), in the item's order.
QMimeData* mimeDataOf(const ClipboardItem& item);

} // namespace pickora::plugins
