#include "ui/pages/root_page.h"

#include "ui/components/navigator.h"
#include "ui/components/top_bar.h"
#include "ui/pages/settings_page.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/emoticon_tab.h"
#include "ui/tabs/gif_tab.h"
#include "ui/tabs/picker_tab.h"
#include "ui/theme.h"
#include "ui/window_event_subscription.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace pickora {

QList<TabSpec> rootTabs() {
    return {
        {{Icon::smilingFace, {}, QStringLiteral("Emoji")}, [] { return new EmojiTab; }},
        {{Icon::gifLettering, {}, QStringLiteral("GIFs")}, [] { return new GifTab; }},
        {{std::nullopt, QStringLiteral(":)"), QStringLiteral("Emoticons")}, [] { return new EmoticonTab; }},
    };
}

RootPage::RootPage(QWidget* parent) : RootPage(rootTabs(), parent) {}

RootPage::RootPage(QList<TabSpec> tabs, QWidget* parent) : QWidget(parent), tabSpecs_(std::move(tabs)) {
    setObjectName(QStringLiteral("rootPage"));
    // A click on the page's bare parts leaves the keyboard where the user types. The window still
    // hands the page the focus when nothing else has it, so that keys reach the window's bindings.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    topBar_ = new TopBar(this);
    layout->addWidget(topBar_);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body_, 1);

    new WindowEventSubscription(this, {.onWindowEvent = [this](const QString& name) {
                                    if (name == QLatin1String("hide")) {
                                        setWindowShown(false);
                                    } else if (name == QLatin1String("show")) {
                                        setWindowShown(true);
                                    }
                                }});

    visible_ = false;
    setWindowShown(true);
}

bool RootPage::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) attachToNavigator();
    return QWidget::event(event);
}

void RootPage::attachToNavigator() {
    Navigator* navigator = Navigator::of(this);
    if (navigator == navigator_) return;
    if (navigator_) disconnect(navigator_, nullptr, this, nullptr);
    navigator_ = navigator;
    if (!navigator) return;
    // Back on top, by a click or a key: the user came back to search, whichever widget had the
    // keyboard when the page above opened (or none, when that click also activated the window).
    connect(navigator, &Navigator::pagesChanged, this, [this] {
        if (navigator_ && navigator_->currentPage() == this) focusSearchField();
    });
}

void RootPage::focusSearchField() {
    QWidget* content = tabs_ ? tabs_->contentPanel()->content() : nullptr;
    QLineEdit* field = nullptr;
    if (auto* picker = qobject_cast<PickerTab*>(content)) {
        field = picker->searchField();
    } else if (auto* gif = qobject_cast<GifTab*>(content)) {
        field = gif->searchField();
    }
    if (field) field->setFocus(Qt::OtherFocusReason);
}

void RootPage::setWindowShown(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!visible) {
        // Later, not now: the hide may have been asked for from inside a tab.
        if (tabs_) {
            WindowEventSubscription::endAllIn(tabs_);
            tabs_->hide();
            tabs_->deleteLater();
            tabs_ = nullptr;
        }
        // The next showing's tabs, fresh as that showing would make them, are made once the
        // window is gone, so that the hot key does not wait for them.
        QTimer::singleShot(0, this, [this] {
            if (!visible_ && !nextTabs_) nextTabs_ = makeTabs();
        });
        return;
    }
    tabs_ = nextTabs_ ? nextTabs_.data() : makeTabs();
    nextTabs_ = nullptr;
    // A layout shows a new child only later; the tabs are there as soon as the window is.
    tabs_->show();
}

VerticalTabs* RootPage::makeTabs() {
    auto* tabs = new VerticalTabs(
        tabSpecs_, [] { return new SettingsPage; }, body_);
    tabs->hide();
    body_->layout()->addWidget(tabs);
    return tabs;
}

} // namespace pickora
