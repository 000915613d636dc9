#include "ui/pages/root_page.h"

#include "ui/components/top_bar.h"
#include "ui/pages/settings_page.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/emoticon_tab.h"
#include "ui/tabs/gif_tab.h"
#include "ui/theme.h"
#include "ui/window_event_subscription.h"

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
        return;
    }
    tabs_ = new VerticalTabs(
        tabSpecs_, [] { return new SettingsPage; }, body_);
    body_->layout()->addWidget(tabs_);
    // A layout shows a new child only later; the tabs are there as soon as the window is.
    tabs_->show();
}

} // namespace pickora
