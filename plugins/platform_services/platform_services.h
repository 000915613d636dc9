#pragma once

#include <QCborValue>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace pickora {

inline constexpr char kPackageInfoService[] = "package_info";
inline constexpr char kAppSupportService[] = "app_support";
inline constexpr char kStartAtLoginService[] = "start_at_login";
inline constexpr char kStoreEngineService[] = "store_engine";

struct PackageInfo {
    QString appName;     // the product name, "pickora"
    QString version;     // "0.2.0"
    QString buildNumber; // "3"
};

class PackageInfoSource {
  public:
    virtual ~PackageInfoSource() = default;
    virtual QCoro::Task<PackageInfo> packageInfo() = 0;
};

class AppSupport {
  public:
    virtual ~AppSupport() = default;
    // The per-user application-support directory, created if missing. Throws std::runtime_error
    // when it cannot be found or created.
    virtual QCoro::Task<QString> directory() = 0;
};

// Registration of the program to start when the user logs in.
class StartAtLogin {
  public:
    virtual ~StartAtLogin() = default;
    virtual void setup(QString appName, QString appPath, QStringList args) = 0;
    // Each throws std::runtime_error when the registration cannot be written or removed.
    virtual QCoro::Task<> enable() = 0;
    virtual QCoro::Task<> disable() = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
};

// A named persistent store of structured values. Writes are atomic: a crash mid-write leaves the
// previous file. A file that cannot be read is kept aside under a new name, reported on standard
// error, and the store starts empty.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual QCoro::Task<std::optional<QCborValue>> get(QString key) = 0;
    virtual QCoro::Task<> put(QString key, QCborValue value) = 0; // throws std::runtime_error
    virtual QCoro::Task<> remove(QString key) = 0;
};

class StoreEngine {
  public:
    virtual ~StoreEngine() = default;
    // Sets the folder the stores live in; must be called before opening one.
    virtual void init(QString home) = 0;
    // Opens (creating if missing) the store of this name. The store lives until the process ends.
    // A lazy store reads values from disk as they are asked for; a whole store is read at open.
    virtual QCoro::Task<KeyValueStore*> open(QString name, bool lazy) = 0;
    // The small preferences store, in the application-support directory.
    virtual QCoro::Task<KeyValueStore*> preferences() = 0;
};

} // namespace pickora
