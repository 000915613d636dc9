#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pickora {

// The short notice floating above the bottom of the window. There is one at a time, and it
// always tells of the latest pick: a new notice replaces the one on screen at once, and hiding the
// window drops it, so that a notice never speaks of an earlier pick. It belongs to the top-level
// window, so it outlives the tab that asked for it.
class NoticeQueue : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDurationMs = 2000;

    // The notices of the window `widget` is in.
    static NoticeQueue& of(QWidget* widget);

    // Shows the content for two seconds, in place of any notice on screen.
    void show(std::function<QWidget*(QWidget* parent)> makeContent);
    // The notice on screen now, if any.
    QWidget* current() const { return current_; }

  private:
    explicit NoticeQueue(QWidget* window);
    void drop();
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* window_;
    QPointer<QWidget> current_;
};

// A line of plain text in the notice's colours.
QWidget* noticeLabel(QWidget* parent, const QString& text);

// The usual notice content: a copy icon, a gap of 10, then the given widgets in a row.
QWidget* copiedNotice(QWidget* parent, const QList<QWidget*>& parts);

} // namespace pickora
