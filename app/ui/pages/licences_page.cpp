#include "ui/pages/licences_page.h"

#include "ui/components/focus_ring.h"
#include "ui/components/navigator.h"
#include "ui/components/slim_scroll_bar.h"
#include "ui/components/top_bar.h"
#include "ui/log.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pickora {

namespace {

constexpr int kSideSpace = 16;

} // namespace

LicencesPage::LicencesPage(QWidget* parent) : LicencesPage(installedNoticesPath(), parent) {}

LicencesPage::LicencesPage(const QString& path, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("licencesPage"));
    setAccessibleName(tr("Open-source licences"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TopBar(this));

    auto* heading = new QLabel(tr("Open-source licences"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(textFont(18, QFont::Medium));
    heading->setContentsMargins(kSideSpace, 4, kSideSpace, 8);
    layout->addWidget(heading);

    // The toolkit's own read-only text view: a screen reader gets read-only multi-line text with
    // its text interface, which a role given through setAccessibleRole would take away. Its text
    // and selection take the theme's colours, which the window passes down; it lies on the panel,
    // as the other pages do.
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("notices"));
    view_->setReadOnly(true);
    view_->setTabChangesFocus(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Small enough that the file's lines of up to 78 characters mostly fit the window unwrapped.
    view_->setFont(textFont(12));
    QPalette colours;
    colours.setColor(QPalette::Base, Qt::transparent);
    view_->setPalette(colours);
    makeSlimScrollBar(view_->verticalScrollBar());
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setAccessibleName(tr("Open-source licences"));
    view_->setAccessibleDescription(tr("Read-only. The arrow and Page keys scroll; Escape goes back."));
    showFocusRing(view_, {{}, kToolkitCornerRadius});
    auto* frame = new QVBoxLayout;
    frame->setContentsMargins(kSideSpace, 0, kSideSpace, kSideSpace);
    frame->addWidget(view_);
    layout->addLayout(frame, 1);
    // Pushed, the page hands the keyboard to the text, where the keys scroll.
    setFocusProxy(view_);

    load(path);
}

QString LicencesPage::installedNoticesPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("THIRD-PARTY-NOTICES.txt"));
}

void LicencesPage::load(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&](const QString& line, const char* why) {
        qCWarning(lcSettings) << "the licence notices are not shown:" << shown << why;
        view_->setPlainText(line);
        showsNotices_ = false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(tr("The licence notices are missing: %1 is not there.").arg(shown), "missing");
    // Only a regular file: opening a FIFO or a device would wait on it, or never end.
    if (!info.isFile())
        return refuse(tr("The licence notices could not be read from %1.").arg(shown), "not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("The licence notices could not be read from %1.").arg(shown),
                      qPrintable(file.errorString()));
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(tr("The licence notices could not be read from %1.").arg(shown),
                      qPrintable(file.errorString()));
    if (bytes.size() > kMaxBytes)
        return refuse(tr("The licence notices in %1 are too large to show.").arg(shown), "too large");
    if (bytes.trimmed().isEmpty())
        return refuse(tr("The licence notices in %1 are empty.").arg(shown), "empty");
    view_->setPlainText(QString::fromUtf8(bytes));
    showsNotices_ = true;
}

void LicencesPage::keyPressEvent(QKeyEvent* event) {
    // Escape leaves this page for the one beneath, rather than hide the window as elsewhere: the
    // notices are a detour from the about page.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->canPop()) {
            navigator->pop();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace pickora
