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
#include <string>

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

// The services that plug-ins publish, by name, for the app to find.
class ServiceDirectory {
public:
    void publish(const std::string& name, std::shared_ptr<void> service) { services_[name] = std::move(service); }
    void* find(const std::string& name) const {
        const auto it = services_.find(name);
        return it == services_.end() ? nullptr : it->second.get();
    }
    template <typename T> T* get(const std::string& name) const { return static_cast<T*>(find(name)); }

private:
    std::map<std::string, std::shared_ptr<void>> services_;
};

// What the app library's entry receives.
struct AppContext {
    QWidget* view = nullptr;                // the engine's view; the app's root goes inside
    const ServiceDirectory* services = nullptr;
    QStringList arguments;                  // the entry arguments, in order
    QString assetsPath;                     // absolute path of the asset folder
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
void registrarPublish(PickoraPluginRegistrarRef registrar, const std::string& name, std::shared_ptr<void> service);
MessageChannel* registrarChannel(PickoraPluginRegistrarRef registrar, const QString& name);

} // namespace pickora::engine
