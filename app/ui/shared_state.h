#pragma once

#include <QColor>
#include <QObject>

namespace pickora {

// An observable integer that lives for the whole process; screens watching it follow `changed`.
class IntState : public QObject {
    Q_OBJECT
  public:
    explicit IntState(int initial = 0, QObject* parent = nullptr) : QObject(parent), value_(initial) {}

    int value() const { return value_; }
    // Setting the value it already holds notifies nobody.
    void set(int value);

  signals:
    void changed(int value);

  private:
    int value_;
};

// The selected tab: 0 emoji, 1 GIFs, 2 emoticons.
IntState& tabsIndex();

// The seed of the theme, loaded by start-up from the system; blue until then or when the system
// offers none.
inline constexpr QRgb kFallbackAccentColor = 0xFF2196F3;
void setAccentColor(QColor color);
QColor accentColor();

} // namespace pickora
