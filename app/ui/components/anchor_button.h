#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>

namespace pickora {

// A text that acts as a button: underlined while the pointer is over it or a press is down on it,
// with the pointing-hand cursor. It takes the keyboard focus too, so Space runs it.
class AnchorButton : public QAbstractButton {
    Q_OBJECT
  public:
    AnchorButton(const QString& text, QFont font, QColor color, std::function<void()> onClick,
                 QWidget* parent = nullptr);

    bool isHovered() const { return hovered_; }
    bool isUnderlined() const { return hovered_ || isDown(); }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont font_;
    QColor color_;
    bool hovered_ = false;
};

} // namespace pickora
