#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

namespace pickora {

// A text that settles: setting it stores it at once, and it is committed only after a quiet
// spell of 500 ms, each set restarting the wait. Screens read `value()` at any time and rebuild
// on `committed`. The pending commit ends with the holder.
class DebouncedState : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDelayMs = 500;

    explicit DebouncedState(QString initial, QObject* parent = nullptr);

    const QString& value() const { return value_; }
    // The value as of the last commit.
    const QString& committedValue() const { return committed_; }
    void set(const QString& value);
    bool pending() const { return timer_.isActive(); }
    // Names this holder's timer.
    const QUuid& tag() const { return tag_; }

  signals:
    void committed(const QString& value);

  private:
    QString value_;
    QString committed_;
    QUuid tag_;
    QTimer timer_;
};

// A debounced state owned by `owner`, starting at `initial`.
DebouncedState* useDebouncedState(QObject* owner, const QString& initial);

} // namespace pickora
