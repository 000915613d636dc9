#include "native_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

NativeWindow::NativeWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

NativeWindow::~NativeWindow() {
    destroyWindow();
}

bool NativeWindow::create(const QString& title, QPoint origin, QSize size) {
    destroyWindow();
    setWindowTitle(title);
    setGeometry(QRect(origin, size));
    created_ = true;
    return onCreate();
}

bool NativeWindow::showWindow() {
    const bool wasVisible = isVisible();
    showNormal();
    raise();
    activateWindow();
    return wasVisible;
}

void NativeWindow::destroyWindow() {
    if (!created_) return;
    created_ = false;
    onDestroy();
}

void NativeWindow::attachContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
    content->setFocus();
}

// The system's close command destroys the window and, for the main window, ends the program.
void NativeWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    hide();
    destroyWindow();
    if (quitWhenDestroyed_) QCoreApplication::exit(0);
}
