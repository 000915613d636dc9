#include "ui/tabs/notice_queue.h"

#include "ui/components/accessibility.h"
#include "ui/theme.h"
#include "ui/window_event_subscription.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace pickora {
namespace {

// The notice's rounded card.
class NoticeFrame : public QWidget {
  public:
    // Clicks go through the card to whatever lies beneath it, and the corners outside the rounded
    // path stay see-through.
    explicit NoticeFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        const Theme theme = Theme::forWidget(this);
        painter.fillPath(path, theme.onSurface);
    }
};

// Two overlapping rounded sheets.
class CopyIcon : public QWidget {
  public:
    // The sheets reach down to 17; with half of the 1.6 pen outside, the lowest edge is at 17.8
    // and just fits the 18 pixels.
    explicit CopyIcon(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::forWidget(this).surface, 1.6);
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(6, 2, 10, 11), 2, 2);
        painter.drawRoundedRect(QRectF(2, 6, 10, 11), 2, 2);
    }
};

} // namespace

// The instance is a direct child of the window, so widgets of one window share it and it is
// deleted with the window.
NoticeQueue& NoticeQueue::of(QWidget* widget) {
    QWidget* window = widget->window();
    if (auto* queue = window->findChild<NoticeQueue*>(QString(), Qt::FindDirectChildrenOnly)) return *queue;
    return *new NoticeQueue(window);
}

NoticeQueue::NoticeQueue(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    // A notice left over from before the window hid would tell of an old pick at the next showing.
    new WindowEventSubscription(this, {.onWindowEvent = [this](const QString& name) {
                                    if (name == QLatin1String("hide")) drop();
                                }});
}

void NoticeQueue::show(std::function<QWidget*(QWidget*)> makeContent) {
    drop();
    auto* frame = new NoticeFrame(window_);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(makeContent(frame));
    current_ = frame;
    // Heard as it appears: a screen reader user learns what a pick copied.
    setAnnouncement(frame, spokenText(frame));
    frame->adjustSize();
    place();
    frame->show();
    frame->raise();
    // The timer belongs to the frame: a notice dropped early takes its timer along.
    QTimer::singleShot(kDurationMs, frame, [this, frame] {
        if (current_ == frame) drop();
    });
}

// Does nothing when no notice is up, so show and the hide event call it without checking.
void NoticeQueue::drop() {
    QWidget* frame = current_;
    current_ = nullptr;
    if (!frame) return;
    // Later, not now: the request may come from code running inside the notice's own timer.
    frame->hide();
    frame->deleteLater();
}

// Centred, floating a little above the bottom edge.
void NoticeQueue::place() {
    if (!current_) return;
    const QSize size = current_->sizeHint().expandedTo(current_->minimumSizeHint());
    current_->resize(size);
    // In a 400 by 300 window, a 100 by 40 card lands at x = 150, y = 236.
    current_->move((window_->width() - size.width()) / 2, window_->height() - size.height() - 24);
}

bool NoticeQueue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    // This filter only looks on: the resize still has to reach the window.
    return false;
}

// The label is made without a parent: `parent` only supplies the theme, and the layout that later
// takes the label adopts it. Plain text keeps markup characters in the message as written.
QWidget* noticeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(textFont(14));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    // The card is filled with onSurface, so its text takes the counterpart, surface.
    palette.setColor(QPalette::WindowText, Theme::forWidget(parent).surface);
    label->setPalette(palette);
    return label;
}

QWidget* copiedNotice(QWidget* parent, const QList<QWidget*>& parts) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CopyIcon(row));
    layout->addSpacing(10);
    for (QWidget* part : parts) {
        // The row takes over the parts and deletes them with itself, so a part serves one notice
        // only.
        part->setParent(row);
        layout->addWidget(part);
    }
    return row;
}

} // namespace pickora
