// The floor for the hot key's figure: a bare Qt Widgets window of the product's first size and
// flags (frameless, translucent) that grabs Ctrl+Alt+Period on the X server and shows itself on a
// press, and hides on Escape. Nothing else happens between the key and show().
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

class BareWindow : public QWidget {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) hide();
    }
};

class HotKey : public QAbstractNativeEventFilter {
  public:
    HotKey(Display* display, QWidget* window) : window_(window) {
        keycode_ = XKeysymToKeycode(display, XK_period);
        // With and without Num Lock and Caps Lock, as a hot key is grabbed.
        for (const unsigned extra :
             {0u, unsigned(Mod2Mask), unsigned(LockMask), unsigned(Mod2Mask | LockMask)})
            XGrabKey(display, keycode_, ControlMask | Mod1Mask | extra, DefaultRootWindow(display), False,
                     GrabModeAsync, GrabModeAsync);
        XSync(display, False);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
        if (reinterpret_cast<xcb_key_press_event_t*>(event)->detail != keycode_) return false;
        window_->show();
        window_->raise();
        window_->activateWindow();
        return true;
    }

  private:
    QWidget* window_;
    unsigned keycode_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(720, 480);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return 1;
    HotKey hotKey(x11->display(), &window);
    app.installNativeEventFilter(&hotKey);
    window.show();
    return QApplication::exec();
}
