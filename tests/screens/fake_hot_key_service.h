#pragma once

#include "engine_api.h"
#include "shortcuts/hot_key_channel.h"
#include "us_layout.h"

#include <QStringList>
#include <QVariantMap>

namespace pickora::testing {

// The native side of the "HotKeyManager" channel, played by the test: it hands out handles,
// refuses when told to, answers with a US layout and presses hot keys on request.
class FakeHotKeyService {
  public:
    FakeHotKeyService() : channel(QStringLiteral("HotKeyManager")) {
        channel.setNativeHandler([this](const QString& method, const QVariant& arguments) {
            return handle(method, arguments.toMap());
        });
        setHotKeyChannel(&channel);
    }
    ~FakeHotKeyService() { setHotKeyChannel(nullptr); }

    void press(qint64 handle) { channel.invokeApp(QStringLiteral("onHotKey"), handle); }
    qint64 lastHandle() const { return next - 1; }

    engine::MessageChannel channel;
    // The answer to "getHotKeySupport"; invalid, like a service that predates it, by default.
    QVariant support;
    QStringList calls;
    // The arguments of the latest "createHotKey".
    QVariantMap lastCreate;
    bool refuse = false;
    qint64 next = 1;

  private:
    QVariant handle(const QString& method, const QVariantMap& arguments) {
        if (method == QLatin1String("getKeyboardLayout")) return usLayoutMessage();
        if (method == QLatin1String("getHotKeySupport")) return support;
        if (method == QLatin1String("createHotKey")) {
            QString call = QStringLiteral("create %1").arg(arguments.value("platformCode").toInt());
            for (const char* flag : {"control", "shift", "alt", "meta"})
                if (arguments.value(flag).toBool()) call += QLatin1Char(' ') + QLatin1String(flag);
            calls << call;
            lastCreate = arguments;
            if (refuse) return {};
            return next++;
        }
        if (method == QLatin1String("destroyHotKey")) {
            calls << QStringLiteral("destroy %1").arg(arguments.value("handle").toLongLong());
            return {};
        }
        calls << method;
        return {};
    }
};

} // namespace pickora::testing
