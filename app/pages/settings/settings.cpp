#include "settings.h"

#include "components/ui/top_bar.h"
#include "theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pickora {

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    // Takes the keyboard when pushed (for the window's keys), but a click does not move it here.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TopBar(this));
    auto* title = new QLabel(tr("Settings"), this);
    title->setFont(textFont(20, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 1);
}

} // namespace pickora
