#pragma once

#include <QElapsedTimer>
#include <QMenu>

class QActionGroup;

namespace pickora {

// A menu that stands in for a long drop-down list: one column that scrolls, one choice of many
// marked, the wheel scrolling it as it scrolls a list, and letters typed moving to the first
// choice whose text starts with them.
class ChoiceMenu final : public QMenu {
    Q_OBJECT
  public:
    // Letters typed within this many milliseconds of the last add up to one search.
    static constexpr int kTypingPause = 1000;

    explicit ChoiceMenu(QWidget* parent = nullptr);

    // Adds a choice, exclusive with the others.
    QAction* addChoice(const QString& text, const QVariant& data);

    // Opens with `choice` active and over `at`, as a drop-down list opens over its field.
    void popUpAt(const QPoint& at, QAction* choice);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Moves to the choice that `typed_` names; whether there was one.
    bool moveToTyped();

    QActionGroup* choices_;
    QString typed_;
    QElapsedTimer lastTyped_;
    int wheelTurned_ = 0; // the turn not yet scrolled, in 120ths of an entry
};

} // namespace pickora
