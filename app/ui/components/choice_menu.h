#pragma once

#include <QMenu>

class QActionGroup;

namespace pickora {

// A menu that stands in for a long drop-down list: one column that scrolls, one choice of many
// marked, the wheel scrolling it as it scrolls a list.
class ChoiceMenu final : public QMenu {
    Q_OBJECT
  public:
    explicit ChoiceMenu(QWidget* parent = nullptr);

    // Adds a choice, exclusive with the others.
    QAction* addChoice(const QString& text, const QVariant& data);

    // Opens with `choice` active and over `at`, as a drop-down list opens over its field.
    void popUpAt(const QPoint& at, QAction* choice);

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    QActionGroup* choices_;
    int wheelTurned_ = 0; // the turn not yet scrolled, in 120ths of an entry
};

} // namespace pickora
