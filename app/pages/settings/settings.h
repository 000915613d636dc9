#pragma once

#include <QWidget>

namespace pickora {

// The settings page, opened on top of the main page; its title bar leads back.
class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(QWidget* parent = nullptr);
};

} // namespace pickora
