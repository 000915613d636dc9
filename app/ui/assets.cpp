/*
 * Keeps the asset folder in one function-local string and resolves relative paths against it.
 */
#include "ui/assets.h"

#include <QDir>

namespace pickora {

namespace {

QString& assetsDirectory() {
    static QString directory;
    return directory;
}

} // namespace

void setAssetsDirectory(const QString& directory) {
    assetsDirectory() = directory;
}

QString assetPath(const QString& relative) {
    const QString& directory = assetsDirectory();
    // An empty QDir path means the current directory, hence the check.
    return directory.isEmpty() ? QString() : QDir(directory).filePath(relative);
}

} // namespace pickora
