#pragma once

#include "platform_services/platform_services.h"

namespace pickora::plugins {

// The product name of the program.
inline constexpr char kProductName[] = "pickora";

// Product name and version as the build recorded them ("0.2.0+3": version 0.2.0, build 3).
class BuildPackageInfo final : public PackageInfoSource {
  public:
    BuildPackageInfo(); // the build's own name and version
    BuildPackageInfo(QString appName, const QString& productVersion);
    QCoro::Task<PackageInfo> packageInfo() override;

    // Splits "version+build" at the first "+"; without one the build is empty.
    static PackageInfo parse(QString appName, const QString& productVersion);

  private:
    PackageInfo info_;
};

} // namespace pickora::plugins
