#include "common/qt/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pickora::plugins {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    // The explicit flush matters: commit() loses an error of its own final flush (a full disk,
    // say) and would then replace the good file with a cut-off one.
    // A save writes through a link at the path, to wherever it points: in a folder others can
    // write, that would let them choose which file of the user's is replaced. The link goes, and a
    // file of our own takes its place.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        if (error) *error = QStringLiteral("a symbolic link stands at %1 and cannot be removed").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    if (error) *error = file.errorString();
    return false;
}

} // namespace pickora::plugins
