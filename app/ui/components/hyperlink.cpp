/*
 * Shows a link whose click starts the openLink coroutine, which passes the address to the
 * platform's link opener and turns a refusal into an exception.
 */
#include "ui/components/hyperlink.h"

#include "link_opener/link_opener.h"
#include "ui/components/accessibility.h"
#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/platform.h"

#include <stdexcept>

namespace pickora {

namespace {

// The address is taken by value: the coroutine's frame keeps its own copy, so the link may be
// destroyed while the opener is still at work.
QCoro::Task<> openLink(QUrl address) {
    LinkOpener* links = platform().links;
    if (!links) co_return;
    const bool opened = co_await links->open(address);
    if (!opened) throw std::runtime_error("the browser did not take the address");
}

} // namespace

const QColor Hyperlink::kColor{0x21, 0x96, 0xF3};

Hyperlink::Hyperlink(const QString& text, QUrl address, QFont font, QWidget* parent)
    : AnchorButton(
          text, std::move(font), kColor,
          [this] {
              ignoreFailure(openLink(address_), lcSettings(), "opening a link"); // started, not awaited
          },
          parent),
      address_(std::move(address)) {
    setToolTip(address_.toDisplayString());
    setAccessibleRole(this, QAccessible::Link);
    setAccessibleDescription(address_.toDisplayString());
}

} // namespace pickora
