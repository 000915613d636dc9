// Shows a label whose text needs font fallback, puts text on the clipboard and reports what it saw:
//   qt_smoke <text for the clipboard> [milliseconds to stay up]
// It prints "ready" once the label has been drawn and the clipboard set, then stays up so that the
// clipboard can be read from outside (it empties when the process exits). The waits are QCoro
// coroutines, so the run also shows that QCoro works in this build.
#include <QCoroTask>
#include <QCoroTimer>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStyle>

#include <chrono>
#include <cstdio>

namespace {

void report(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Pixels that differ from the top-left one: zero when no text was drawn.
int inkedPixels(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

QCoro::Task<> checkAndReport(QApplication& app, QLabel& label, QString clipText, int stayMs) {
    using namespace std::chrono_literals;
    co_await QCoro::sleepFor(100ms); // the window shows meanwhile
    const QImage drawn = label.grab().toImage();
    report(QStringLiteral("platform=%1").arg(QGuiApplication::platformName()));
    report(QStringLiteral("style=%1").arg(app.style()->name()));
    report(QStringLiteral("font=%1").arg(label.font().family()));
    report(QStringLiteral("label=%1x%2 inked=%3")
               .arg(drawn.width())
               .arg(drawn.height())
               .arg(inkedPixels(drawn)));
    QGuiApplication::clipboard()->setText(clipText);
    report(QStringLiteral("clipboard-readback=%1").arg(QGuiApplication::clipboard()->text()));
    report(QStringLiteral("ready"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(stayMs));
    app.quit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        report(QStringLiteral("usage: qt_smoke <clipboard text> [ms]"));
        return 2;
    }
    const QString clipText = args.at(1);
    const int stayMs = args.size() > 2 ? args.at(2).toInt() : 3000;

    // Katakana, a CJK bracket, a halfwidth stop and an emoji: none is in the default UI font,
    // so drawing them goes through font fallback.
    QLabel label(QStringLiteral("Pickora Qt smoke \u30C4 \uFE35 \uFF61 \U0001F600"));
    label.setMargin(12);
    label.show();

    const QCoro::Task<> run = checkAndReport(app, label, clipText, stayMs);
    return app.exec();
}
