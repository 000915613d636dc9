#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

// A general top-level window: created hidden, it keeps one child content widget filling it and
// can end the event loop when the system closes it. Hiding never ends the loop.
class NativeWindow : public QWidget {
  public:
    NativeWindow();
    ~NativeWindow() override;

    // Creates the window hidden at `origin` with `size` (logical pixels); false when the
    // subclass cannot set it up.
    bool create(const QString& title, QPoint origin, QSize size);
    // Shows the window normally and activates it; answers whether it was visible before.
    bool showWindow();
    void destroyWindow();
    void attachContent(QWidget* content);
    void quitWhenDestroyed(bool quit) { quitWhenDestroyed_ = quit; }

  protected:
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* content_ = nullptr;
    bool quitWhenDestroyed_ = false;
    bool created_ = false;
};
