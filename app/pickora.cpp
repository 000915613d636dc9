#include "pickora.h"

#include "components/ui/navigator.h"
#include "hotkey/shortcut_bindings.h"
#include "intents/close_window_intent.h"
#include "intents/key_bindings.h"
#include "pages/root.h"
#include "providers/shortcut.h"
#include "shared_state.h"
#include "utils/platform.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <exception>

namespace pickora {

namespace {

// JSON has no text for a non-finite number; callers check first.
QString jsonReal(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A real number keeps its fraction even when it is whole: 500 is written 500.0.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
    return text;
}

QCoro::Task<> writeWindowSize(KeyValueStore* preferences, QSizeF size) {
    const QString json =
        QStringLiteral("{\"width\":%1,\"height\":%2}").arg(jsonReal(size.width()), jsonReal(size.height()));
    try {
        co_await preferences->put(QStringLiteral("window_size"), QCborValue(json));
    } catch (const std::exception&) {
        // The size is remembered at the next change; there is nothing to tell the user.
    }
}

QCoro::Task<> startResizing(ResizeEdge edge) {
    WindowManager* windowManager = platform().windowManager;
    if (!windowManager) co_return;
    try {
        co_await windowManager->startResizing(edge);
    } catch (const std::exception&) {
        // The window keeps its size.
    }
}

QCoro::Task<> maximizeVertically() {
    WindowManager* windowManager = platform().windowManager;
    if (!windowManager) co_return;
    try {
        co_await windowManager->maximize(true);
    } catch (const std::exception&) {
        // The window keeps its size.
    }
}

Qt::CursorShape cursorFor(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::top:
    case ResizeEdge::bottom:
        return Qt::SizeVerCursor;
    case ResizeEdge::left:
    case ResizeEdge::right:
        return Qt::SizeHorCursor;
    case ResizeEdge::topLeft:
    case ResizeEdge::bottomRight:
        return Qt::SizeFDiagCursor;
    case ResizeEdge::topRight:
    case ResizeEdge::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

// An invisible strip or corner along the window's edge from which the mouse resizes the window.
class ResizeZone : public QWidget {
  public:
    ResizeZone(ResizeEdge edge, QWidget* parent) : QWidget(parent), edge_(edge) {
        setObjectName(QStringLiteral("resizeZone.") + resizeEdgeName(edge));
        setCursor(cursorFor(edge));
        setAttribute(Qt::WA_NoSystemBackground);
    }
    ResizeEdge edge() const { return edge_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressPos_ = event->globalPosition().toPoint();
        pressed_ = true;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
        if ((event->globalPosition().toPoint() - pressPos_).manhattanLength() <
            QApplication::startDragDistance()) {
            return;
        }
        // From here on the window system follows the mouse.
        pressed_ = false;
        startResizing(edge_);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        pressed_ = false;
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        pressed_ = false;
        if (event->button() == Qt::LeftButton && (edge_ == ResizeEdge::top || edge_ == ResizeEdge::bottom)) {
            maximizeVertically();
        }
        event->accept();
    }

  private:
    ResizeEdge edge_;
    QPoint pressPos_;
    bool pressed_ = false;
};

} // namespace

Pickora::Pickora(QWidget* parent) : QWidget(parent), theme_(Theme::dark(accentColor())) {
    setObjectName(QStringLiteral("pickora"));
    setAttribute(Qt::WA_TranslucentBackground);
    theme_.install(this);
    setFont(textFont(14));

    navigator_ = new Navigator(new RootPage, &navigatorKey(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    layout->addWidget(navigator_);

    buildBindings();
    buildResizeZones();
    watchWindowMetrics();

    // The in-window shortcuts follow the shortcut table; the system-wide ones are registered once.
    new ShortcutBindings(this);
    shortcutNotifier().initialize(this); // started, not awaited
}

Pickora::~Pickora() = default;

void Pickora::buildBindings() {
    // The navigator's bindings: Escape raises the intent, the navigator's actions handle it.
    auto* actions = new Actions(navigator_);
    actions->add<CloseWindowIntent>(std::make_unique<CloseWindowAction>());
    auto* navigatorKeys = new KeyBindings(navigator_);
    navigatorKeys->bindIntent(QKeyCombination(Qt::Key_Escape),
                              [] { return std::make_unique<CloseWindowIntent>(); });

    // The root's own binding, always in force, catches Escape wherever else it ends up.
    auto* rootKeys = new KeyBindings(this);
    rootKeys->bind(QKeyCombination(Qt::Key_Escape), [] {
        CloseWindowAction().invoke();
        return true;
    });
}

void Pickora::buildResizeZones() {
    for (const ResizeEdge edge :
         {ResizeEdge::topLeft, ResizeEdge::top, ResizeEdge::topRight, ResizeEdge::left, ResizeEdge::right,
          ResizeEdge::bottomLeft, ResizeEdge::bottom, ResizeEdge::bottomRight}) {
        zones_.append(new ResizeZone(edge, this));
    }
    layoutResizeZones();
}

void Pickora::layoutResizeZones() {
    const int w = width(), h = height(), z = kResizeZone;
    for (QWidget* widget : zones_) {
        auto* zone = static_cast<ResizeZone*>(widget);
        QRect r;
        switch (zone->edge()) {
        case ResizeEdge::topLeft:
            r = QRect(0, 0, z, z);
            break;
        case ResizeEdge::top:
            r = QRect(z, 0, w - 2 * z, z);
            break;
        case ResizeEdge::topRight:
            r = QRect(w - z, 0, z, z);
            break;
        case ResizeEdge::left:
            r = QRect(0, z, z, h - 2 * z);
            break;
        case ResizeEdge::right:
            r = QRect(w - z, z, z, h - 2 * z);
            break;
        case ResizeEdge::bottomLeft:
            r = QRect(0, h - z, z, z);
            break;
        case ResizeEdge::bottom:
            r = QRect(z, h - z, w - 2 * z, z);
            break;
        case ResizeEdge::bottomRight:
            r = QRect(w - z, h - z, z, z);
            break;
        }
        zone->setGeometry(r);
        // Over everything else, so that the edge always resizes.
        zone->raise();
    }
}

void Pickora::resizeEvent(QResizeEvent* event) {
    layoutResizeZones();
    QWidget::resizeEvent(event);
}

void Pickora::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgb(kPanelColor);
    fill.setAlphaF(0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(kPanelMargin, kPanelMargin, -kPanelMargin, -kPanelMargin),
                      kPanelRadius, kPanelRadius);
}

bool Pickora::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchWindowMetrics();
        break;
    case QEvent::Show:
        watchWindowMetrics();
        // With nothing focused, keys would miss the window's bindings: give them to the page.
        // The window's own focus widget counts even before the window is active.
        if (!isAncestorOf(window()->focusWidget()) && navigator_->currentPage()) {
            navigator_->currentPage()->setFocus(Qt::ActiveWindowFocusReason);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Pickora::watchWindowMetrics() {
    QWidget* top = window();
    if (top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    QWindow* handle = top->windowHandle();
    if (handle != watchedHandle_) {
        if (watchedHandle_) disconnect(watchedHandle_, nullptr, this, nullptr);
        watchedHandle_ = handle;
        if (handle) {
            connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
                if (screen) {
                    connect(
                        screen, &QScreen::logicalDotsPerInchChanged, this, [this] { recordWindowSize(); },
                        Qt::UniqueConnection);
                }
                recordWindowSize();
            });
            if (QScreen* screen = handle->screen()) {
                connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { recordWindowSize(); });
            }
        }
    }
}

bool Pickora::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) {
        switch (event->type()) {
        case QEvent::Resize:
            recordWindowSize();
            break;
        case QEvent::WinIdChange:
        case QEvent::Show:
            watchWindowMetrics();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> Pickora::recordWindowSize() {
    const QPointer<Pickora> self(this);
    StoreEngine* stores = platform().stores;
    WindowManager* windowManager = platform().windowManager;
    if (!stores || !windowManager) co_return;
    KeyValueStore* preferences = nullptr;
    QSizeF size;
    try {
        preferences = co_await stores->preferences();
        size = co_await windowManager->getSize();
    } catch (const std::exception&) {
        co_return; // nothing to compare with or write to; the next change tries again
    }
    if (!self || !preferences) co_return;
    const std::optional<QSizeF>& recorded = state_.windowSize;
    if (recorded && recorded->width() == size.width() && recorded->height() == size.height()) co_return;
    if (std::isfinite(size.width()) && std::isfinite(size.height())) writeWindowSize(preferences, size);
    state_.windowSize = size;
}

} // namespace pickora
