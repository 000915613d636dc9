#pragma once

#include "platform_services/platform_services.h"

namespace pickora::plugins {

// The per-user application-support directory: Qt's AppDataLocation for this application name
// (~/.local/share/<name>, or under $XDG_DATA_HOME), whatever name the process was given.
class AppSupportDirectory final : public AppSupport {
  public:
    explicit AppSupportDirectory(QString appName) : appName_(std::move(appName)) {}
    QCoro::Task<QString> directory() override;

    // The directory, created when missing; throws std::runtime_error when that is impossible.
    QString ensure() const;

  private:
    QString appName_;
};

} // namespace pickora::plugins
