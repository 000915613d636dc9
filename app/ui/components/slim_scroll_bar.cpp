/*
 * Styles a vertical scroll bar as a slim translucent handle with a style sheet.
 */
#include "ui/components/slim_scroll_bar.h"

#include <QScrollBar>

namespace pickora {

void makeSlimScrollBar(QScrollBar* bar) {
    // A radius of 3px is half the 6px width, so the handle's ends are fully round. The minimum
    // height keeps it large enough to grab when the content is very long.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed {"
        " background: rgba(255, 255, 255, 130); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
        " background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

} // namespace pickora
