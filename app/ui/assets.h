#pragma once

#include <QString>

namespace pickora {

// The bundle's asset folder (the one that holds "assets/"), set once by the entry.
void setAssetsDirectory(const QString& directory);
// The full path of a bundle asset such as "assets/logo.png"; empty before the folder is set.
QString assetPath(const QString& relative);

} // namespace pickora
