#pragma once

#include "window_sizing/window_sizing.h"

#include <QPointer>
#include <QWidget>

namespace pickora::plugins {

// Size limits of the top-level window that holds the engine's view.
class QtWindowSizing final : public WindowSizing {
  public:
    explicit QtWindowSizing(QWidget* view) : view_(view) {}
    void setMinimumSize(double width, double height) override;
    void setMaximumSize(double width, double height) override;

  private:
    QWidget* window() const { return view_ ? view_->window() : nullptr; }
    QPointer<QWidget> view_;
};

} // namespace pickora::plugins
