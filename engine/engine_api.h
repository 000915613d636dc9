#pragma once

// The engine's C++ side, for plug-ins and the app library (both Qt code).
#include "engine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>

class QWidget;

namespace pickora::engine {

// A named two-way message channel between the app and native code. Each side sets a handler for
// the calls the other side makes.
class MessageChannel : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<QVariant(const QString& method, const QVariant& arguments)>;
    explicit MessageChannel(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    void setAppHandler(Handler handler) { appHandler_ = std::move(handler); }
    void setNativeHandler(Handler handler) { nativeHandler_ = std::move(handler); }
    // A call from the app to native code (an invalid QVariant when nobody answers).
    QVariant invokeNative(const QString& method, const QVariant& arguments = {}) {
        return nativeHandler_ ? nativeHandler_(method, arguments) : QVariant();
    }
    // A call from native code to the app.
    QVariant invokeApp(const QString& method, const QVariant& arguments = {}) {
        return appHandler_ ? appHandler_(method, arguments) : QVariant();
    }

  private:
    QString name_;
    Handler appHandler_, nativeHandler_;
};

// The services that plug-ins publish, by name, for the app to find. Each is published as one
// interface type and can only be looked up as that type, so a mix-up is a clear failure rather
// than a pointer reinterpreted as the wrong class.
class ServiceDirectory {
  public:
    // Publishes `service` as `Interface`; the interface is named explicitly so that an
    // implementation is always converted to it (a plain cast could land on another base).
    template <typename Interface>
    void publish(const std::string& name, std::shared_ptr<std::type_identity_t<Interface>> service) {
        services_.insert_or_assign(name, Entry{std::type_index(typeid(Interface)), std::move(service)});
    }
    bool contains(const std::string& name) const { return services_.count(name) != 0; }
    // The service published under `name`; nullptr when there is none. Throws
    // ServiceTypeMismatch when it was published as another interface.
    template <typename Interface> Interface* get(const std::string& name) const {
        const auto it = services_.find(name);
        if (it == services_.end()) return nullptr;
        if (it->second.type != std::type_index(typeid(Interface))) throw ServiceTypeMismatch(name);
        return static_cast<Interface*>(it->second.service.get());
    }

    struct ServiceTypeMismatch : std::runtime_error {
        explicit ServiceTypeMismatch(const std::string& name)
            : std::runtime_error("the service " + name + " was published as another interface") {}
    };

  private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> service; // points at the Interface subobject
    };
    std::map<std::string, Entry> services_;
};

// What the app library's entry receives.
struct AppContext {
    QWidget* view = nullptr; // the engine's view; the app's root goes inside
    const ServiceDirectory* services = nullptr;
    QStringList arguments;                                  // the entry arguments, in order
    QString assetsPath;                                     // absolute path of the asset folder
    std::function<MessageChannel*(const QString&)> channel; // named channels, made on first use
    // Puts the app's root into the view and lets the engine draw its first frame.
    std::function<void(QWidget* root)> runApp;
    // Ends the program with this status (after a failed start, for instance).
    std::function<void(int status)> exit;
};

// The app library's entry point, exported under this name.
using AppEntry = void (*)(AppContext* context);
inline constexpr char kAppEntrySymbol[] = "pickora_app_main";

// For plug-ins: the engine's view, its services and its channels.
QWidget* registrarView(PickoraPluginRegistrarRef registrar);
ServiceDirectory& registrarServices(PickoraPluginRegistrarRef registrar);
MessageChannel* registrarChannel(PickoraPluginRegistrarRef registrar, const QString& name);

} // namespace pickora::engine
