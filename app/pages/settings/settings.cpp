#include "pages/settings/settings.h"

#include "components/settings/settings_row.h"
#include "components/ui/navigator.h"
#include "components/ui/top_bar.h"
#include "pages/settings/about.h"
#include "pages/settings/keyboard_shortcuts.h"
#include "providers/pick_settings.h"
#include "theme.h"
#include "utils/ignore_failure.h"
#include "utils/log.h"
#include "utils/platform.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pickora {

namespace {

void pushPage(QWidget* from, QWidget* page) {
    Navigator* navigator = Navigator::of(from);
    if (!navigator) navigator = navigatorKey().currentState();
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(page);
}

} // namespace

SettingSwitch::SettingSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingSwitch::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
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
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

Settings::Settings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    // Takes the keyboard when pushed (for the window's keys), but a click does not move it here.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TopBar(this));

    auto* list = new QVBoxLayout;
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(SettingsRow::kSpacing);
    layout->addLayout(list);
    layout->addStretch(1);

    auto* launchRow = new SettingsRow(Icon::power, tr("Launch at startup"), this);
    launchRow->setObjectName(QStringLiteral("launchAtStartupRow"));
    // The switch takes the keyboard; the row only passes clicks on to it.
    launchRow->setFocusPolicy(Qt::NoFocus);
    switch_ = new SettingSwitch(launchRow);
    switch_->setObjectName(QStringLiteral("launchAtStartupSwitch"));
    switch_->setAccessibleName(tr("Launch at startup"));
    // Off and inoperable until the registration has answered.
    switch_->setEnabled(false);
    launchRow->setTrailing(switch_);
    connect(launchRow, &QAbstractButton::clicked, switch_, [this] {
        if (switch_->isEnabled()) switch_->click();
    });
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        toggleStartAtLogin(); // started, not awaited
    });
    list->addWidget(launchRow);

    auto* typeRow = new SettingsRow(Icon::typing, tr("Type the pick into the previous window"), this);
    typeRow->setObjectName(QStringLiteral("typeIntoPreviousWindowRow"));
    typeRow->setFocusPolicy(Qt::NoFocus);
    typeSwitch_ = new SettingSwitch(typeRow);
    typeSwitch_->setObjectName(QStringLiteral("typeIntoPreviousWindowSwitch"));
    typeSwitch_->setAccessibleName(tr("Type the pick into the previous window"));
    typeRow->setTrailing(typeSwitch_);
    connect(typeRow, &QAbstractButton::clicked, typeSwitch_, [this] {
        if (typeSwitch_->isEnabled()) typeSwitch_->click();
    });
    connect(typeSwitch_, &QAbstractButton::clicked, this, [] {
        // The switch follows through `changed`; a failed write is logged by the settings.
        PickSettings& settings = pickSettings();
        settings.setTypeIntoPreviousWindow(!settings.typeIntoPreviousWindow()); // not awaited
    });
    PickSettings& picking = pickSettings();
    connect(&picking, &PickSettings::changed, this, &Settings::showTypeIntoPreviousWindow);
    connect(&picking, &PickSettings::loaded, this, &Settings::showTypeIntoPreviousWindow);
    showTypeIntoPreviousWindow();
    list->addWidget(typeRow);

    auto* shortcuts = new SettingsRow(Icon::keyboard, tr("Keyboard shortcuts"), this);
    shortcuts->setObjectName(QStringLiteral("keyboardShortcutsRow"));
    connect(shortcuts, &QAbstractButton::clicked, this,
            [this] { pushPage(this, new KeyboardShortcutsPage); });
    list->addWidget(shortcuts);
    shortcutsRow_ = shortcuts;

    auto* about = new SettingsRow(Icon::info, tr("About"), this);
    about->setObjectName(QStringLiteral("aboutRow"));
    connect(about, &QAbstractButton::clicked, this, [this] { pushPage(this, new About); });
    list->addWidget(about);
    aboutRow_ = about;

    setTabOrder(switch_, typeSwitch_);
    setTabOrder(typeSwitch_, shortcuts);
    setTabOrder(shortcuts, about);
}

void Settings::keyPressEvent(QKeyEvent* event) {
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

void Settings::showTypeIntoPreviousWindow() {
    // Off and inoperable until the stored value has been read.
    const PickSettings& picking = pickSettings();
    typeSwitch_->setEnabled(picking.isLoaded());
    typeSwitch_->setChecked(picking.typeIntoPreviousWindow());
}

void Settings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every showing reads the registration afresh: another program may have changed it.
    if (!changing_) readStartAtLogin(); // started, not awaited
}

QCoro::Task<> Settings::readStartAtLogin() {
    StartAtLogin* registration = platform().startAtLogin;
    if (!registration) co_return;
    const QPointer<Settings> self(this);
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

QCoro::Task<> Settings::toggleStartAtLogin() {
    StartAtLogin* registration = platform().startAtLogin;
    if (!registration || changing_ || !startAtLogin_) co_return;
    const QPointer<Settings> self(this);
    const bool wanted = !*startAtLogin_;
    changing_ = true;
    switch_->setEnabled(false);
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
