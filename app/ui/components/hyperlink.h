#pragma once

#include "ui/components/anchor_button.h"

#include <QUrl>

namespace pickora {

// A link: its text in blue, and a click opens the address in the default browser without
// waiting for it.
class Hyperlink : public AnchorButton {
    Q_OBJECT
  public:
    static const QColor kColor;

    Hyperlink(const QString& text, QUrl address, QFont font = {}, QWidget* parent = nullptr);

    const QUrl& address() const { return address_; }

  private:
    QUrl address_;
};

} // namespace pickora
