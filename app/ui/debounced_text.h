#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace pickora {

// A text that settles: setting it stores it at once, and it is committed only after a quiet
// spell of 500 ms, each set restarting the wait. Screens read `value()` at any time and rebuild
// on `committed`. The pending commit ends with the holder.
class DebouncedText : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDelayMs = 500;

    explicit DebouncedText(QString initial, QObject* parent = nullptr);

    const QString& value() const { return value_; }
    // The value as of the last commit.
    const QString& committedValue() const { return committed_; }
    void set(const QString& value);
    bool pending() const { return timer_.isActive(); }

  signals:
    void committed(const QString& value);

  private:
    QString value_;
    QString committed_;
    QTimer timer_;
};

} // namespace pickora
