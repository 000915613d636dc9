// The program the user starts: describes the bundle to the engine, creates the host window and
// runs the event loop until the system closes the window.
#include "command_line.h"
#include "host_window.h"
#include "single_instance.h"
#include "utf8.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

namespace {

// Arguments after the program's path as UTF-8; one that is not valid UTF-8 becomes an empty
// text, keeping its place.
std::vector<std::string> entryArguments(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view raw(argv[i]);
        out.emplace_back(pickora::utf8::isValid(raw) ? raw : std::string_view());
    }
    return out;
}

// The window's icon at the sizes a task bar and a window switcher draw (launchers take the
// installed theme icon for larger ones). The window manager reads them again at every showing,
// on the hot key's way: the logo's own 256 pixels alone would be a quarter of a megabyte.
QIcon windowIcon(const QString& path) {
    const QPixmap logo(path);
    QIcon icon;
    if (logo.isNull()) return icon;
    for (const int side : {16, 24, 32, 48, 64})
        icon.addPixmap(logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    // Every argument is the app's, unchanged: the toolkit would take its own options (-reverse,
    // -style, -platform, ...) out of the list and act on them, so it sees only the program's path.
    // The display platform comes from the environment (QT_QPA_PLATFORM), as usual.
    const std::vector<std::string> arguments = entryArguments(argc, argv);
    // Answered before anything starts, and without a word to a running program.
    switch (const pickora::runner::CommandLine line = pickora::runner::readCommandLine(arguments);
            line.request) {
    case pickora::runner::CommandLineRequest::help:
        std::fputs(pickora::runner::usageText().c_str(), stdout);
        return 0;
    case pickora::runner::CommandLineRequest::version:
        std::fputs(pickora::runner::versionText(PICKORA_VERSION).c_str(), stdout);
        return 0;
    case pickora::runner::CommandLineRequest::usageError:
        std::fputs(pickora::runner::unknownOptionText(line.unknownOption).c_str(), stderr);
        return pickora::runner::kUsageErrorStatus;
    case pickora::runner::CommandLineRequest::run:
        break;
    }
    // The desktop's token for this start, which lets the window that comes forward take the focus;
    // taken before the toolkit starts (it would take X11's for itself), and out of the
    // environment, so that nothing the program starts inherits it.
    QByteArray startToken = qgetenv("XDG_ACTIVATION_TOKEN");
    if (startToken.isEmpty()) startToken = qgetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");

    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    // Hiding the window must not end the program; only the system's close command does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The launcher's name (desktop shells match the window to it) and the window's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pickora"));
    QApplication::setWindowIcon(windowIcon(
        QDir(QCoreApplication::applicationDirPath()).filePath("data/pickora_assets/assets/logo.png")));

    // A second start shows the running program's window instead, handing it the token; started at
    // login, it just ends.
    SingleInstance instance;
    if (!instance.claim()) {
        if (std::find(arguments.begin(), arguments.end(), "--headless") != arguments.end()) return 0;
        if (instance.requestShow(startToken)) return 0;
        // Saying nothing and ending with 0 would look like a window that will not come back.
        std::fputs("pickora: a running Pickora holds the lock but does not answer; end it (or wait for it) "
                   "and start again\n",
                   stderr);
        return 1;
    }

    EngineProject project{"data/pickora_assets", "data/app.so", arguments};
    HostWindow window(std::move(project));
    window.setStartToken(startToken);
    if (!window.create("pickora", QPoint(10, 10), QSize(1280, 720))) return 1;
    window.quitWhenDestroyed(true);
    QObject::connect(&instance, &SingleInstance::showRequested, &window,
                     [&window](const QByteArray& token) { window.bringForward(token); });
    return app.exec();
}
