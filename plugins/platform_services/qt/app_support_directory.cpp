#include "platform_services/qt/app_support_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace pickora::plugins {

QString AppSupportDirectory::ensure() const {
    // What AppDataLocation gives for an application of this name, computed here so that the
    // process-wide application name need not be changed.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || appName_.isEmpty())
        throw std::runtime_error("The application-support directory cannot be found: no data location.");
    QString path = base;
    if (const QString organization = QCoreApplication::organizationName(); !organization.isEmpty())
        path += QLatin1Char('/') + organization;
    path = QDir::cleanPath(path + QLatin1Char('/') + appName_);
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir() || !QFileInfo(path).isWritable())
        throw std::runtime_error("The application-support directory " +
                                 QDir::toNativeSeparators(path).toStdString() +
                                 " cannot be created or written.");
    return path;
}

QCoro::Task<QString> AppSupportDirectory::directory() {
    co_return ensure();
}

} // namespace pickora::plugins
