#include "common/qt/atomic_file.h"

#include <QSaveFile>

namespace pickora::plugins {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    // The explicit flush matters: commit() loses an error of its own final flush (a full disk,
    // say) and would then replace the good file with a cut-off one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    if (error) *error = file.errorString();
    return false;
}

} // namespace pickora::plugins
