#pragma once

#include <QByteArray>
#include <QString>

namespace pickora::plugins {

// Replaces the file at `path` with `bytes` in one step: a crash or a full disk midway leaves the
// previous file as it was. On failure returns false and says why in `error`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace pickora::plugins
