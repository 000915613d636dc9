#include "platform_services/qt/cbor_store.h"

#include "common/log.h"
#include "common/qt/atomic_file.h"

#include <QCborStreamReader>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace pickora::plugins {

namespace {

std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

// The whole file as one CBOR map, or an explanation of why it is not one.
std::optional<QCborMap> decode(const QByteArray& bytes, QString& problem) {
    QCborStreamReader reader(bytes);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        problem = reader.lastError().toString();
        return std::nullopt;
    }
    if (reader.currentOffset() != bytes.size()) {
        problem = QStringLiteral("unexpected data after the stored values");
        return std::nullopt;
    }
    if (!value.isMap()) {
        problem = QStringLiteral("it holds no map of values");
        return std::nullopt;
    }
    return value.toMap();
}

} // namespace

CborStore::CborStore(QString path, bool lazy) : path_(std::move(path)) {
    if (!lazy) load();
}

void CborStore::load() {
    if (loaded_) return;
    loaded_ = true;
    const QFileInfo info(path_);
    if (info.isSymLink()) {
        // Dangling or not, a link is kept aside like a corrupt file: writing through it would
        // change whatever file it names.
        setAside(QStringLiteral("it is a symbolic link"));
        return;
    }
    if (!info.exists()) return; // a new store
    QFile file(path_);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        setAside(info.isFile() ? file.errorString() : QStringLiteral("it is not a file"));
        return;
    }
    const auto tooLarge = [](qint64 size) {
        return QStringLiteral("it holds %1 bytes, more than the %2 a store may hold")
            .arg(size)
            .arg(kMaxBytes);
    };
    if (info.size() > kMaxBytes) {
        file.close();
        setAside(tooLarge(info.size()));
        return;
    }
    // Never more than the limit, even from a file that grows while it is read.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        file.close();
        setAside(tooLarge(bytes.size()));
        return;
    }
    QString problem;
    if (const auto values = decode(bytes, problem))
        values_ = *values;
    else
        setAside(problem);
}

void CborStore::setAside(const QString& reason) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = path_ + QStringLiteral(".corrupt-") + stamp;
    for (int i = 1; QFileInfo::exists(aside); ++i)
        aside = path_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(i);
    if (QFile::rename(path_, aside)) {
        qCWarning(lcStore).noquote() << QStringLiteral(
                                            "The store %1 cannot be read (%2); it was kept as %3 and "
                                            "the store starts empty.")
                                            .arg(QDir::toNativeSeparators(path_), reason,
                                                 QDir::toNativeSeparators(aside));
    } else {
        writable_ = false;
        qCWarning(lcStore).noquote() << QStringLiteral(
                                            "The store %1 cannot be read (%2) and cannot be moved aside; "
                                            "the store starts empty and keeps no changes.")
                                            .arg(QDir::toNativeSeparators(path_), reason);
    }
}

void CborStore::save(const QCborMap& values) {
    if (!writable_)
        throw failure(
            QStringLiteral("The store %1 keeps no changes: its unreadable file is still in the way.")
                .arg(QDir::toNativeSeparators(path_)));
    const QByteArray bytes = QCborValue(values).toCbor();
    QString error;
    if (!writeFileAtomically(path_, bytes, &error))
        throw failure(
            QStringLiteral("The store %1 cannot be written: %2").arg(QDir::toNativeSeparators(path_), error));
}

QCoro::Task<std::optional<QCborValue>> CborStore::get(QString key) {
    load();
    if (!values_.contains(key)) co_return std::nullopt;
    co_return values_.value(key);
}

QCoro::Task<> CborStore::put(QString key, QCborValue value) {
    load();
    QCborMap next = values_;
    next.insert(key, value);
    save(next); // the values change only when the file did
    values_ = next;
    co_return;
}

QCoro::Task<> CborStore::remove(QString key) {
    load();
    if (!values_.contains(key)) co_return;
    QCborMap next = values_;
    next.remove(key);
    save(next);
    values_ = next;
}

QString CborStoreEngine::storePath(const QString& home, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        throw failure(QStringLiteral("\"%1\" cannot name a store.").arg(name));
    return QDir(home).absoluteFilePath(name + QStringLiteral(".cbor"));
}

CborStore* CborStoreEngine::openAt(const QString& home, const QString& name, bool lazy) {
    const QString path = storePath(home, name);
    auto& slot = stores_[path];
    if (!slot) {
        if (!QDir().mkpath(home)) {
            stores_.erase(path);
            throw failure(
                QStringLiteral("The store folder %1 cannot be created.").arg(QDir::toNativeSeparators(home)));
        }
        slot = std::make_unique<CborStore>(path, lazy);
    } else if (!lazy) {
        slot->load();
    }
    return slot.get();
}

QCoro::Task<KeyValueStore*> CborStoreEngine::open(QString name, bool lazy) {
    if (home_.isEmpty())
        throw failure(QStringLiteral("The store engine has no home folder; it must be initialised first."));
    co_return openAt(home_, name, lazy);
}

QCoro::Task<KeyValueStore*> CborStoreEngine::preferences() {
    const QString home = co_await appSupport_->directory();
    co_return openAt(home, QStringLiteral("preferences"), false);
}

} // namespace pickora::plugins
