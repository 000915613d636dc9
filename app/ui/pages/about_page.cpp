/*
 * Builds the about page as a fixed top bar over a scrolled column, with the rows and badges chosen
 * by the addresses in the given links. Two things reach the page after it is built: the badge
 * pictures, each of which has the badge area laid out again, and the version, which a coroutine
 * asks for. The version goes into a store shared by the whole process, so a later page shows it
 * without asking. The constructor makes the version labels and the badge area before it starts
 * either job, because both write to them.
 */
#include "ui/pages/about_page.h"

#include "platform_services/platform_services.h"
#include "ui/assets.h"
#include "ui/components/focus_ring.h"
#include "ui/components/hyperlink.h"
#include "ui/components/navigator.h"
#include "ui/components/network_image.h"
#include "ui/components/top_bar.h"
#include "ui/log.h"
#include "ui/pages/licences_page.h"
#include "ui/pages/settings_row.h"
#include "ui/platform.h"
#include "ui/product.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

#ifndef PICKORA_FOUNDER_NAME
#error "the about page's links must come from the build"
#endif

namespace pickora {

namespace {

constexpr int kSideSpace = 16;
constexpr int kLogoSize = 200;
// Serves both as the space between parts of the column and as the space between badges, across and
// down, so a change moves both.
constexpr int kGap = 20;
constexpr int kBadgeHeight = 45;

// Empty until a version has been read successfully. Callers get a reference to the one stored
// value, so they fill or reset it in place.
std::optional<AboutVersion>& cachedVersion() {
    static std::optional<AboutVersion> version;
    return version;
}

// Strict parsing refuses malformed text rather than repairing it as the default mode would. An
// empty text gives an empty address, which the page takes as "leave this out".
QUrl buildUrl(const char* text) {
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

// An address as its text shows it: without the scheme and its slashes.
QString withoutScheme(const QUrl& address) {
    // Removing the scheme leaves "//host/path", and the pattern turns that into "host/path". It is
    // anchored, so double slashes further on stay.
    return address.toDisplayString(QUrl::RemoveScheme).remove(QRegularExpression(QStringLiteral("^//")));
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A badge: a picture from the web that opens a page on a click.
class Badge : public NetworkImage {
  public:
    Badge(QUrl image, QUrl page, int height, QWidget* parent)
        : NetworkImage(std::move(image), height, parent) {
        setCursor(Qt::PointingHandCursor);
        // Read before the address is moved into the link below, after which `page` no longer holds
        // it.
        setToolTip(page.toDisplayString());
        // Never seen: it is there so that a click on the picture opens the page the way every
        // other link here does.
        link_ = new Hyperlink(QString(), std::move(page), {}, this);
        link_->setFocusPolicy(Qt::NoFocus);
        link_->hide();
    }
    Hyperlink* link() const { return link_; }

  protected:
    // Taken, so that the release comes here too.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the badge does nothing, so a press can be called off by dragging away
        // from it.
        if (rect().contains(event->position().toPoint())) link_->click();
    }

  private:
    Hyperlink* link_;
};

} // namespace

AboutLinks AboutLinks::fromBuild() {
    // The values are matched to the fields of AboutLinks by position alone. Most are of the same
    // type, so a swapped pair would still compile and open the wrong page.
    return {QString::fromUtf8(PICKORA_FOUNDER_NAME),  buildUrl(PICKORA_FOUNDER_URL),
            buildUrl(PICKORA_REPOSITORY_URL),         buildUrl(PICKORA_ISSUES_URL),
            buildUrl(PICKORA_TIP_BADGE_IMAGE),        buildUrl(PICKORA_TIP_URL),
            buildUrl(PICKORA_MEMBERSHIP_BADGE_IMAGE), buildUrl(PICKORA_MEMBERSHIP_URL)};
}

AboutPage::AboutPage(QWidget* parent) : AboutPage(AboutLinks::fromBuild(), parent) {}

AboutPage::AboutPage(AboutLinks links, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aboutPage"));
    setAccessibleName(tr("About"));
    setFocusPolicy(Qt::StrongFocus);
    const Theme theme = Theme::forWidget(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TopBar(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // A stop for Tab, where the arrow keys scroll: its ring lies inside it, at the window's edges.
    showFocusRing(scroll, {QMarginsF(4, 4, 4, 4), 8});
    outer->addWidget(scroll, 1);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSideSpace, 0, kSideSpace, 0);
    column->setSpacing(0);

    auto* logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(kLogoSize, kLogoSize);
    QPixmap picture(assetPath(QStringLiteral("assets/logo.png")));
    if (!picture.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Scaled to real pixels, then marked with the ratio: at 1.5 the picture is fitted into 300
        // by 300 pixels and still covers 200 by 200 on the page. Without the mark it would be
        // drawn too large for the label.
        picture = picture.scaled(QSize(kLogoSize, kLogoSize) * ratio, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        logo->setPixmap(picture);
    } else {
        qCWarning(lcSettings) << "the logo is missing from the bundle";
    }
    column->addWidget(logo, 0, Qt::AlignHCenter);

    auto* heading = new QLabel(QString::fromUtf8(kProductName), content);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(textFont(24, QFont::Medium));
    column->addWidget(heading, 0, Qt::AlignHCenter);

    auto* line = new QLabel(tr("A powerful emoji picker"), content);
    line->setObjectName(QStringLiteral("tagline"));
    line->setFont(textFont(18, QFont::Normal));
    column->addWidget(line, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto* tableHost = new QWidget(content);
    table_ = new QGridLayout(tableHost);
    table_->setContentsMargins(0, 0, 0, 0);
    table_->setHorizontalSpacing(8);
    table_->setVerticalSpacing(4);
    column->addWidget(tableHost, 0, Qt::AlignHCenter);

    const QFont body = textFont(14);
    if (!links.founderName.isEmpty()) {
        // A founder without a profile address is plain text. The cast gives both branches one
        // type, as the conditional operator cannot join two unrelated pointer types.
        addRow(tr("Founder"), links.founderProfile.isEmpty()
                                  ? static_cast<QWidget*>(textLabel(links.founderName, body, tableHost))
                                  : new Hyperlink(links.founderName, links.founderProfile, body, tableHost));
    }
    // Default values, so the rows read "vUnknown" and "Unknown" until showVersion() replaces them.
    // Both labels exist whatever the links are, which is why showVersion() uses them unchecked.
    version_ = textLabel(AboutVersion().versionText(), body, tableHost);
    version_->setObjectName(QStringLiteral("version"));
    addRow(tr("Version"), version_);
    buildNumber_ = textLabel(AboutVersion().buildNumberText(), body, tableHost);
    buildNumber_->setObjectName(QStringLiteral("buildNumber"));
    addRow(tr("Build Number"), buildNumber_);
    if (!links.repository.isEmpty())
        addRow(tr("Repository"),
               new Hyperlink(withoutScheme(links.repository), links.repository, body, tableHost));
    if (!links.issueTracker.isEmpty())
        addRow(tr("Bug+Issues"),
               new Hyperlink(withoutScheme(links.issueTracker), links.issueTracker, body, tableHost));

    // The parts of others the product holds, and their licences: a page of its own, as the
    // settings rows open theirs.
    column->addSpacing(kGap);
    auto* licences = new SettingsRow(Icon::info, tr("Open-source licences"), content);
    licences->setObjectName(QStringLiteral("licencesRow"));
    connect(licences, &QAbstractButton::clicked, this, [this] { pushPage(this, new LicencesPage); });
    column->addWidget(licences);
    licencesRow_ = licences;

    column->addSpacing(kGap);
    badgeArea_ = new QWidget(content);
    badgeArea_->setObjectName(QStringLiteral("badges"));
    column->addWidget(badgeArea_);
    const std::pair<QUrl, QUrl> badges[] = {{links.tipBadgeImage, links.tipPage},
                                            {links.membershipBadgeImage, links.membershipPage}};
    for (const auto& [image, page] : badges) {
        // A badge needs both its picture and its page; with one of them missing it is left out.
        if (image.isEmpty() || page.isEmpty()) continue;
        auto* badge = new Badge(image, page, kBadgeHeight, badgeArea_);
        // The layout depends on the size of each badge, which can change once its picture has
        // arrived.
        connect(badge, &NetworkImage::finished, this, &AboutPage::placeBadges);
        badges_.append(badge);
    }
    if (badges_.isEmpty()) badgeArea_->hide();

    column->addSpacing(kGap);
    auto* motto = new QLabel(tr("Made with care, one keystroke at a time."), content);
    motto->setObjectName(QStringLiteral("motto"));
    motto->setFont(textFont(12));
    motto->setAlignment(Qt::AlignHCenter);
    QPalette palette = motto->palette();
    palette.setColor(QPalette::WindowText, theme.onSurfaceVariant);
    motto->setPalette(palette);
    column->addWidget(motto, 0, Qt::AlignHCenter);
    column->addSpacing(kGap);
    column->addStretch(1);

    placeBadges();
    // Runs at once up to its first wait. With a stored version it ends inside the constructor, so
    // versionShown is emitted before a caller can connect, and the labels already hold the text.
    loadVersion(); // started, not awaited
}

void AboutPage::addRow(const QString& caption, QWidget* value) {
    // An empty grid already counts one row, so the first entry lands in row 1 and each later one
    // just below the last.
    const int row = table_->rowCount();
    auto* captionLabel = textLabel(caption, textFont(14, QFont::DemiBold), value->parentWidget());
    captionLabel->setObjectName(caption);
    table_->addWidget(captionLabel, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    table_->addWidget(textLabel(QStringLiteral(":"), textFont(14), value->parentWidget()), row, 1,
                      Qt::AlignCenter);
    // The mark by which rowValueWidget() finds the value again. It holds the translated caption,
    // so a lookup must pass the translated text too.
    value->setProperty("aboutCaption", caption);
    table_->addWidget(value, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

QWidget* AboutPage::rowValueWidget(const QString& caption) const {
    for (int i = 0; i < table_->count(); ++i) {
        QWidget* widget = table_->itemAt(i)->widget();
        if (widget && widget->property("aboutCaption").toString() == caption) return widget;
    }
    return nullptr;
}

QString AboutPage::rowValue(const QString& caption) const {
    QWidget* widget = rowValueWidget(caption);
    // Casting a null pointer gives null, so a missing row falls through both casts to the empty
    // text.
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return {};
}

void AboutPage::forgetPackageInfo() {
    // Pages already open keep their text, and a request still under way fills the store again when
    // it ends.
    cachedVersion().reset();
}

QCoro::Task<> AboutPage::loadVersion() {
    if (const std::optional<AboutVersion>& cached = cachedVersion()) {
        showVersion(*cached);
        co_return;
    }
    PackageInfoSource* source = platform().packageInfo;
    if (!source) co_return;
    // The page may be closed during the wait while the coroutine lives on. After the wait, members
    // may be touched only once this pointer has been checked.
    const QPointer<AboutPage> self(this);
    AboutVersion version;
    try {
        const PackageInfo info = co_await source->packageInfo();
        version.version = info.version;
        version.buildNumber = info.buildNumber;
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "the program's version could not be read:" << error.what();
        // Nothing is stored on a failure, so this page keeps "Unknown" and the next one asks
        // again.
        co_return;
    }
    // Stored before the page is checked, so the answer is kept even when the page that asked is
    // gone.
    cachedVersion() = version;
    if (self) showVersion(version);
}

void AboutPage::showVersion(const AboutVersion& version) {
    version_->setText(version.versionText());
    buildNumber_->setText(version.buildNumberText());
    // Comes after both labels are set, so a listener reads the new text in each.
    emit versionShown();
}

void AboutPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadges();
}

// Badges of 200 and 150 in a width of 400 need 370 with the gap: one line, at x 15 and 235. In a
// width of 360 the second starts a new line, and they stand at x 80 and 105.
void AboutPage::placeBadges() {
    // Side by side while they fit, each line centred; one that does not fit starts the next line.
    const int width = std::max(1, badgeArea_->width());
    // Starts with one empty line, so that last() is valid from the first badge on.
    QList<QList<QWidget*>> lines{{}};
    int lineWidth = 0;
    for (QWidget* badge : badges_) {
        const QSize size = badge->sizeHint();
        if (size.isEmpty()) {
            // A badge without a size is shrunk to nothing and takes no gap.
            badge->setGeometry(0, 0, 0, 0);
            continue;
        }
        // The first badge of a line is taken even when it is wider than the area, so no line is
        // left empty by a break.
        if (!lines.last().isEmpty() && lineWidth + kGap + size.width() > width) {
            lines.append(QList<QWidget*>());
            lineWidth = 0;
        }
        lineWidth += (lines.last().isEmpty() ? 0 : kGap) + size.width();
        lines.last().append(badge);
    }
    int y = 0;
    for (const QList<QWidget*>& line : lines) {
        if (line.isEmpty()) continue;
        int total = 0, height = 0;
        for (QWidget* badge : line) {
            total += badge->sizeHint().width();
            height = std::max(height, badge->sizeHint().height());
        }
        total += kGap * static_cast<int>(line.size() - 1);
        // A line wider than the area starts at the left edge rather than at a negative x.
        int x = std::max(0, (width - total) / 2);
        for (QWidget* badge : line) {
            badge->setGeometry(QRect(QPoint(x, y), badge->sizeHint()));
            x += badge->sizeHint().width() + kGap;
        }
        y += height + kGap;
    }
    // The badges are placed by hand, so the column learns the height only from here. The gap after
    // the last line is taken off: two lines of 45 give 130 - 20 = 110. With no badge placed, y is
    // 0 and the height stays 0.
    badgeArea_->setFixedHeight(std::max(0, y - kGap));
}

} // namespace pickora
