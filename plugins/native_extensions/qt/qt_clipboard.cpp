#include "native_extensions/qt/qt_clipboard.h"

#include "common/log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pickora::plugins {

QCoro::Task<bool> QtClipboard::writeText(QString text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) co_return false;
    clipboard->setText(text, QClipboard::Clipboard);
    // Qt reports no failure of its own; reading back tells whether the program holds the text
    // (on X11 it does so only when it became the selection owner).
    co_return clipboard->text(QClipboard::Clipboard) == text;
}

QString mimeTypeOf(ClipboardFormat format) {
    switch (format) {
    case ClipboardFormat::png:
        return QStringLiteral("image/png");
    case ClipboardFormat::bmp:
        return QStringLiteral("image/bmp");
    case ClipboardFormat::webp:
        return QStringLiteral("image/webp");
    case ClipboardFormat::gif:
        return QStringLiteral("image/gif");
    case ClipboardFormat::tiff:
        return QStringLiteral("image/tiff");
    case ClipboardFormat::html:
        return QStringLiteral("text/html");
    }
    return QStringLiteral("application/octet-stream");
}

QMimeData* mimeDataOf(const ClipboardItem& item) {
    auto* data = new QMimeData();
    for (const auto& [format, bytes] : item.representations) {
        // setHtml first, so that Qt's own conversions of the text (e.g. to a Windows "HTML Format")
        // work; setData then keeps the given bytes as they are.
        if (format == ClipboardFormat::html) data->setHtml(QString::fromUtf8(bytes));
        data->setData(mimeTypeOf(format), bytes);
    }
    return data;
}

QCoro::Task<bool> QtClipboard::writeItem(ClipboardItem item) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        qCWarning(lcClipboardWrite) << "no clipboard: the item" << item.suggestedName << "was not copied";
        co_return false;
    }
    if (item.representations.empty()) {
        qCWarning(lcClipboardWrite) << "the item" << item.suggestedName << "has nothing to copy";
        co_return false;
    }
    // The clipboard takes ownership of the data.
    QMimeData* data = mimeDataOf(item);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // As with text: on X11 the program holds the data only when it became the selection owner.
    const bool owned = clipboard->ownsClipboard() || clipboard->mimeData(QClipboard::Clipboard) == data;
    if (!owned) qCWarning(lcClipboardWrite) << "the clipboard did not take the item" << item.suggestedName;
    co_return owned;
}

} // namespace pickora::plugins
