#pragma once

#include <QPointer>
#include <QQueue>
#include <QWidget>

#include <functional>

namespace pickora {

// Short notices floating above the bottom of the window, one at a time: a notice that arrives
// while another shows waits its turn. The queue belongs to the top-level window, so it outlives
// the tab that asked for a notice.
class NoticeQueue : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDurationMs = 2000;

    // The queue of the window `widget` is in.
    static NoticeQueue& of(QWidget* widget);

    // Shows the content (made when its turn comes) for two seconds.
    void show(std::function<QWidget*(QWidget* parent)> makeContent);
    // The notice on screen now, if any.
    QWidget* current() const { return current_; }
    int waiting() const { return int(pending_.size()); }

  private:
    explicit NoticeQueue(QWidget* window);
    void next();
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* window_;
    QQueue<std::function<QWidget*(QWidget*)>> pending_;
    QPointer<QWidget> current_;
};

// A line of plain text in the notice's colours.
QWidget* noticeLabel(QWidget* parent, const QString& text);

// The usual notice content: a copy icon, a gap of 10, then the given widgets in a row.
QWidget* copiedNotice(QWidget* parent, const QList<QWidget*>& parts);

} // namespace pickora
