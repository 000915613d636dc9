// The floor for the Windows start-up figure: a Qt Widgets window of the product's first size and
// nothing else, built with the same Qt and started the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(720, 480);
    window.show();
    return QApplication::exec();
}
