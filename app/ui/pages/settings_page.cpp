#include "ui/pages/settings_page.h"

#include "native_extensions/native_extensions.h"
#include "platform_services/platform_services.h"
#include "ui/components/accessibility.h"
#include "ui/components/choice_menu.h"
#include "ui/components/focus_ring.h"
#include "ui/components/navigator.h"
#include "ui/components/top_bar.h"
#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/pages/about_page.h"
#include "ui/pages/keyboard_shortcuts_page.h"
#include "ui/pages/settings_row.h"
#include "ui/pick_settings.h"
#include "ui/platform.h"
#include "ui/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace pickora {

SettingSwitch::SettingSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showFocusRing(this, {QMarginsF(1, 1, 1, 1), -1});
}

void SettingSwitch::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor trackFill = isChecked() ? theme.primary : theme.surface;
    QColor thumb = isChecked() ? theme.onPrimary : theme.outline;
    if (!isEnabled()) {
        trackFill.setAlphaF(0.4f);
        thumb.setAlphaF(0.4f);
    }
    painter.setBrush(trackFill);
    painter.setPen(isChecked() ? QPen(Qt::NoPen) : QPen(thumb, 1.5));
    painter.drawRoundedRect(track, radius, radius);
    const qreal thumbRadius = isChecked() ? radius - 3 : radius - 5;
    const qreal x = isChecked() ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(QPointF(x, track.center().y()), thumbRadius, thumbRadius);
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    // What a screen reader says as the page opens with the keyboard on the page itself.
    setAccessibleName(tr("Settings"));
    setAccessibleDescription(tr("Arrow Down moves to the first setting"));
    announcer_ = makeAnnouncer(this);
    // Takes the keyboard when pushed (for the window's keys), but a click does not move it here.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TopBar(this));

    // The rows scroll when the window is too low to hold them all.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(SettingsRow::kSpacing);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    // A row reached by the keyboard comes into view.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, rows](QWidget*, QWidget* now) {
        if (now && rows->isAncestorOf(now)) scroll->ensureWidgetVisible(now, 0, 10);
    });

    switch_ = addSwitchRow(list, Icon::power, tr("Launch at startup"), QStringLiteral("launchAtStartup"));
    // Off and inoperable until the registration has answered.
    switch_->setEnabled(false);
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        toggleStartAtLogin(); // started, not awaited
    });

    typeSwitch_ = addSwitchRow(list, Icon::typing, tr("Type the pick into the previous window"),
                               QStringLiteral("typeIntoPreviousWindow"));
    connect(typeSwitch_, &QAbstractButton::clicked, this, [] {
        // The switch follows through `changed`; a failed write is logged by the settings.
        PickSettings& settings = pickSettings();
        settings.setTypeIntoPreviousWindow(!settings.typeIntoPreviousWindow()); // not awaited
    });
    // Some desktops let no program type into another's window (Wayland without a virtual keyboard).
    if (const PickTyper* typer = platform().typer; typer && !typer->available())
        static_cast<SettingsRow*>(typeSwitch_->parentWidget())->setNote(tr("not offered by this desktop"));
    PickSettings& picking = pickSettings();
    connect(&picking, &PickSettings::changed, this, &SettingsPage::showTypeIntoPreviousWindow);
    connect(&picking, &PickSettings::loaded, this, &SettingsPage::showTypeIntoPreviousWindow);
    showTypeIntoPreviousWindow();

    addPickingRows(list);

    auto* shortcuts = new SettingsRow(Icon::keyboard, tr("Keyboard shortcuts"), this);
    shortcuts->setObjectName(QStringLiteral("keyboardShortcutsRow"));
    connect(shortcuts, &QAbstractButton::clicked, this,
            [this] { pushPage(this, new KeyboardShortcutsPage); });
    list->addWidget(shortcuts);
    shortcutsRow_ = shortcuts;

    auto* about = new SettingsRow(Icon::info, tr("About"), this);
    about->setObjectName(QStringLiteral("aboutRow"));
    connect(about, &QAbstractButton::clicked, this, [this] { pushPage(this, new AboutPage); });
    list->addWidget(about);
    list->addStretch(1);
    aboutRow_ = about;

    setTabOrder(switch_, typeSwitch_);
    setTabOrder(typeSwitch_, recentSwitch_);
    setTabOrder(recentSwitch_, clearRecentRow_);
    setTabOrder(clearRecentRow_, skinToneRow_);
    setTabOrder(skinToneRow_, languageRow_);
    setTabOrder(languageRow_, shortcuts);
    setTabOrder(shortcuts, about);
}

// A row that ends in a switch, named `name` + "Row" and `name` + "Switch". The switch takes the
// keyboard; the row only passes clicks on to it.
SettingSwitch* SettingsPage::addSwitchRow(QVBoxLayout* list, Icon icon, const QString& title,
                                          const QString& name) {
    auto* row = new SettingsRow(icon, title, this);
    row->setObjectName(name + QStringLiteral("Row"));
    row->setFocusPolicy(Qt::NoFocus);
    auto* toggle = new SettingSwitch(row);
    toggle->setObjectName(name + QStringLiteral("Switch"));
    toggle->setAccessibleName(title);
    row->setTrailing(toggle);
    connect(row, &QAbstractButton::clicked, toggle, [toggle] {
        if (toggle->isEnabled()) toggle->click();
    });
    list->addWidget(row);
    return toggle;
}

void SettingsPage::addPickingRows(QVBoxLayout* list) {
    PickSettings& settings = pickSettings();

    recentSwitch_ =
        addSwitchRow(list, Icon::clock, tr("Show recent picks"), QStringLiteral("showRecentPicks"));
    connect(recentSwitch_, &QAbstractButton::clicked, this, [] {
        ignoreFailure(pickSettings().setShowRecentPicks(!pickSettings().showRecentPicks()), lcSettings(),
                      "Keeping the recent picks setting");
    });

    auto* clear = new SettingsRow(Icon::clock, tr("Clear recent picks"), this);
    clear->setObjectName(QStringLiteral("clearRecentPicksRow"));
    connect(clear, &QAbstractButton::clicked, this,
            [] { ignoreFailure(pickSettings().clearRecent(), lcSettings(), "Clearing the recent picks"); });
    list->addWidget(clear);
    clearRecentRow_ = clear;

    // A click (or Space or Enter) moves on to the next tone; the row shows the one in force.
    auto* toneRow = new SettingsRow(Icon::smilingFace, tr("Skin tone"), this);
    toneRow->setObjectName(QStringLiteral("skinToneRow"));
    connect(toneRow, &QAbstractButton::clicked, this, [] {
        const SkinTone next = SkinTone((int(pickSettings().skinTone()) + 1) % kSkinToneCount);
        ignoreFailure(pickSettings().setSkinTone(next), lcSettings(), "Keeping the skin tone");
    });
    list->addWidget(toneRow);
    skinToneRow_ = toneRow;

    // A click (or Space or Enter) opens the list of languages under the row, the one in force
    // marked; the user's own language comes right after "English only", then the rest by name.
    auto* languageRow = new SettingsRow(Icon::keyboard, tr("Search language"), this);
    languageRow->setObjectName(QStringLiteral("searchLanguageRow"));
    connect(languageRow, &QAbstractButton::clicked, this, [this, languageRow] {
        auto* menu = new ChoiceMenu(this);
        menu->setObjectName(QStringLiteral("searchLanguageMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setMaximumHeight(window()->height());
        // A menu is a window of its own and takes no colours from the page beneath: it gets the
        // theme's, on an opaque panel (a page's background is the translucent one beneath it).
        const Theme theme = Theme::forWidget(this);
        QPalette colours = theme.palette();
        colours.setColor(QPalette::Window, theme.card);
        menu->setPalette(colours);
        const QString current = pickSettings().searchLanguage();
        QAction* chosen = nullptr;
        for (const QString& code : QStringList{QString()} + offeredSearchLanguages()) {
            QAction* action = menu->addChoice(searchLanguageLabel(code), code);
            action->setChecked(code == current);
            connect(action, &QAction::triggered, this, [code] {
                ignoreFailure(pickSettings().setSearchLanguage(code), lcSettings(),
                              "Keeping the search language");
            });
            if (code == current) chosen = action;
        }
        // The current choice over the row, as a drop-down list opens, and the keys start from it.
        menu->popUpAt(languageRow->mapToGlobal(QPoint(0, 0)), chosen);
    });
    list->addWidget(languageRow);
    languageRow_ = languageRow;

    connect(&settings, &PickSettings::changed, this, &SettingsPage::showPickSettings);
    showPickSettings();
}

void SettingsPage::showPickSettings() {
    const PickSettings& settings = pickSettings();
    recentSwitch_->setChecked(settings.showRecentPicks());
    const bool any =
        !settings.recent(RecentList::emoji).isEmpty() || !settings.recent(RecentList::emoticons).isEmpty();
    clearRecentRow_->setEnabled(any);
    static_cast<SettingsRow*>(clearRecentRow_)->setTrailingText(any ? QString() : tr("None kept"));
    auto* toneRow = static_cast<SettingsRow*>(skinToneRow_);
    const QString tone = skinToneLabel(settings.skinTone());
    // The row changes its value in place: a screen reader hears the new one (a focused row's
    // description changing goes unsaid).
    if (toneRow->hasFocus() && !toneRow->trailingText().isEmpty() && toneRow->trailingText() != tone)
        announce(announcer_, tone);
    toneRow->setTrailingPicture(skinToneHand(settings.skinTone()));
    toneRow->setTrailingText(tone);
    static_cast<SettingsRow*>(languageRow_)->setTrailingText(searchLanguageLabel(settings.searchLanguage()));
}

QString SettingsPage::searchLanguageLabel(const QString& code) {
    return code.isEmpty() ? tr("English only") : searchLanguageName(code);
}

QString SettingsPage::skinToneLabel(SkinTone tone) {
    static const std::array<const char*, kSkinToneCount> names{
        QT_TR_NOOP("None"),   QT_TR_NOOP("Light"),       QT_TR_NOOP("Medium-light"),
        QT_TR_NOOP("Medium"), QT_TR_NOOP("Medium-dark"), QT_TR_NOOP("Dark")};
    return tr(names[size_t(tone)]);
}

QString SettingsPage::skinToneHand(SkinTone tone) {
    return QString::fromStdU16String(applySkinTone(u"\u270B", tone));
}

void SettingsPage::keyPressEvent(QKeyEvent* event) {
    // With the page itself focused (as it is when it opens), the arrows enter the list; within
    // it the rows pass the focus on themselves.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        QWidget* first = switch_->isEnabled() ? static_cast<QWidget*>(switch_) : typeSwitch_;
        if (!first->isEnabled()) first = shortcutsRow_;
        first->setFocus(Qt::TabFocusReason);
        return;
    }
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier) {
        aboutRow_->setFocus(Qt::BacktabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsPage::showTypeIntoPreviousWindow() {
    // Off and inoperable until the stored value has been read, and for good where the desktop
    // does not let us type.
    const PickSettings& picking = pickSettings();
    const PickTyper* typer = platform().typer;
    const bool offered = !typer || typer->available();
    typeSwitch_->setEnabled(offered && picking.isLoaded());
    typeSwitch_->setChecked(offered && picking.typeIntoPreviousWindow());
}

void SettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every showing reads the registration afresh: another program may have changed it.
    if (!changing_) readStartAtLogin(); // started, not awaited
}

QCoro::Task<> SettingsPage::readStartAtLogin() {
    StartAtLogin* registration = platform().startAtLogin;
    if (!registration) co_return;
    const QPointer<SettingsPage> self(this);
    const int question = ++question_;
    bool inForce = false;
    try {
        inForce = co_await registration->isEnabled();
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "reading the start-at-login registration failed:" << error.what();
        if (!self || question != question_) co_return;
        // Without an answer the switch keeps what it showed; it can be tried again.
        if (startAtLogin_) switch_->setEnabled(true);
        co_return;
    }
    // A later question, already asked, will bring a newer answer.
    if (!self || question != question_) co_return;
    startAtLogin_ = inForce;
    switch_->setChecked(inForce);
    switch_->setEnabled(true);
    emit startAtLoginShown();
}

QCoro::Task<> SettingsPage::toggleStartAtLogin() {
    StartAtLogin* registration = platform().startAtLogin;
    if (!registration || changing_ || !startAtLogin_) co_return;
    const QPointer<SettingsPage> self(this);
    const bool wanted = !*startAtLogin_;
    // The switch stays enabled while the change is written (a second press waits for it): a
    // disabled widget gives the keyboard away, and the next Space would turn the next switch.
    changing_ = true;
    if (wanted) {
        co_await ignoreFailure(registration->enable(), lcSettings(), "registering start at login");
    } else {
        co_await ignoreFailure(registration->disable(), lcSettings(), "removing start at login");
    }
    if (!self) co_return;
    changing_ = false;
    // The switch moves only once the registration has been read back.
    if (isVisible()) {
        co_await readStartAtLogin();
    } else {
        switch_->setEnabled(true);
    }
}

} // namespace pickora
