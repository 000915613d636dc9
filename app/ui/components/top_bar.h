#pragma once

#include "ui/components/icons.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace pickora {

class Navigator;

// A small round button filled with the theme's primary colour, showing one icon.
class SmallFilledButton : public QAbstractButton {
    Q_OBJECT
  public:
    SmallFilledButton(Icon icon, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    Icon icon_;
};

// The window's own title bar: a drag handle in the middle, a back button at the left while a page
// lies beneath this one, and a close button at the right that hides the window.
class TopBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 20;
    static constexpr int kButtonSize = 14;
    static constexpr int kButtonInset = 5;
    static constexpr QSize kHandleSize{70, 5};

    explicit TopBar(QWidget* parent = nullptr);

    QAbstractButton* backButton() const { return back_; }
    QAbstractButton* closeButton() const { return close_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void attachToNavigator();
    void updateBackButton();

    SmallFilledButton* back_;
    SmallFilledButton* close_;
    QPointer<Navigator> navigator_;
};

} // namespace pickora
