#pragma once

#include "ui/theme.h"
#include "window_manager/window_manager.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace pickora {

class KeyValueStore;
class Navigator;
class QueryClient;

// The root of the screens: the theme, the page navigator with the main page, the window-level
// keys, the translucent rounded panel with its resize zones, and the recording of the window's
// size for the next start. Made once by start-up; lives until the process ends.
class Pickora : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPanelMargin = 10;
    static constexpr qreal kPanelRadius = 10;
    static constexpr int kResizeZone = 8;
    static constexpr QRgb kPanelColor = 0x212121;

    explicit Pickora(QWidget* parent = nullptr);
    ~Pickora() override;

    Navigator* navigator() const { return navigator_; }
    QueryClient* queryClient() const { return queries_; }
    const Theme& theme() const { return theme_; }
    // The window size recorded last, absent until the first recording.
    std::optional<QSizeF> recordedWindowSize() const { return state_.windowSize; }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    struct PickoraState {
        std::optional<QSizeF> windowSize;
    };

    void buildBindings();
    void watchWindowMetrics();
    QCoro::Task<> recordWindowSize();
    // Whether the window's present size is one the user chose, rather than one the window
    // system imposes (maximised, full screen, tiled).
    QCoro::Task<bool> sizeIsTheUsers();

    Theme theme_;
    Navigator* navigator_;
    QueryClient* queries_;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWindow> watchedHandle_;
    PickoraState state_;
    // Until when a size change follows the user's drag of the window's edge.
    QDeadlineTimer userResizing_;
};

} // namespace pickora
