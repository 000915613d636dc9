#pragma once

#include <QAction>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace pickora {

// Closing the window, which hides it; the program goes on. Added to a widget, it answers the
// requests to close raised anywhere inside that widget (a pick, the close button, Escape), so that
// a screen raises the request without knowing who hides the window.
class CloseWindowAction : public QAction {
    Q_OBJECT

  public:
    // Added to `host`, and owned by it.
    explicit CloseWindowAction(QWidget* host);

    // The enabled action of the nearest widget from `context` upwards that has one, or null.
    static CloseWindowAction* find(const QWidget* context);
    // Raises the request in `context`: nothing (and no task) when no enabled action covers it.
    static std::optional<QCoro::Task<>> raise(const QWidget* context);

    // Hides the window through the window manager. Completes when the window manager has
    // answered; a failed hide leaves the window as it was and is not reported.
    static QCoro::Task<> hideWindow();
};

} // namespace pickora
