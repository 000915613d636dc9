#include "platform_services/qt/package_info_source.h"

#ifndef PICKORA_PACKAGE_VERSION
#error "PICKORA_PACKAGE_VERSION must come from the build"
#endif

namespace pickora::plugins {

BuildPackageInfo::BuildPackageInfo()
    : BuildPackageInfo(QString::fromLatin1(kProductName), QStringLiteral(PICKORA_PACKAGE_VERSION)) {}

BuildPackageInfo::BuildPackageInfo(QString appName, const QString& productVersion)
    : info_(parse(std::move(appName), productVersion)) {}

PackageInfo BuildPackageInfo::parse(QString appName, const QString& productVersion) {
    const QString text = productVersion.trimmed();
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    if (plus < 0) return {std::move(appName), text, QString()};
    // Anything after a second "+" is build metadata beyond the number.
    const qsizetype second = text.indexOf(QLatin1Char('+'), plus + 1);
    return {std::move(appName), text.left(plus), text.mid(plus + 1, second < 0 ? -1 : second - plus - 1)};
}

QCoro::Task<PackageInfo> BuildPackageInfo::packageInfo() {
    // A copy: QCoro moves from a named value it is given, which would empty the member.
    co_return PackageInfo(info_);
}

} // namespace pickora::plugins
