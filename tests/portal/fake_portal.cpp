// A stand-in for the desktop portal's GlobalShortcuts interface on a private session bus: it owns
// org.freedesktop.portal.Desktop, answers CreateSession and BindShortcuts with the Request and
// Response protocol, and emits Activated when told to through its own interface
// org.pickora.FakePortal (Activate(id, activation_token)). It prints "ready" once it owns the name,
// then one line per BindShortcuts: "bind" and each shortcut as "id|description|preferred_trigger",
// apart by tabs.
//
// Options: --no-global-shortcuts (the portal runs but lacks the interface, as without a backend
// that implements it); --bind-response N (answer BindShortcuts with response code N).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace fake {

struct Shortcut {
    // Stays the same through BindShortcuts and Activated, since the fake passes it on unchanged.
    QString id;
    // Read here for "description" and "preferred_trigger". A missing key gives an invalid
    // QVariant, which turns into an empty string rather than an error.
    QVariantMap properties;
};

// Writes the pair as one D-Bus structure, signature (sa{sv}). The order of the fields is the wire
// format, so it must match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace fake

// Lets a Shortcut travel inside a QVariant, as the "shortcuts" result does. The D-Bus side of it
// is registered separately in main.
Q_DECLARE_METATYPE(fake::Shortcut)

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kControl = QStringLiteral("org.pickora.FakePortal");

// Flushes each line at once because stdout into a pipe is block buffered, and a process waiting
// for "ready" or "bind" would otherwise see nothing until the buffer fills.
void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// A nested a{sv} reaches the handler still marshalled, as a QDBusArgument, and has to be cast.
// Anything else goes through toMap, so a missing argument gives an empty map.
QVariantMap vardict(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

class FakePortal : public QDBusVirtualObject {
  public:
    FakePortal(bool withInterface, uint bindResponse)
        : withInterface_(withInterface), bindResponse_(bindResponse) {}

    QString introspect(const QString&) const override {
        if (!withInterface_) return {};
        return QStringLiteral("<interface name=\"%1\"/><interface name=\"%2\"/>").arg(kInterface, kControl);
    }

    // Tries the property read first, then the control interface, then the portal's own methods.
    // Returning true means a reply was sent here; false leaves the message to QtDBus.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection bus(connection);
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get") {
            const QVariantList arguments = message.arguments();
            // The version property is how a client can tell that the interface exists. It answers
            // 1 when the interface is on, and any other property, or any property with the
            // interface off, gets an error reply.
            if (withInterface_ && arguments.value(0).toString() == kInterface &&
                arguments.value(1).toString() == QLatin1String("version"))
                bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            else
                bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                  QStringLiteral("No such interface")));
            return true;
        }
        if (message.interface() == kControl && member == QLatin1String("Activate")) {
            // The signal goes out before the reply, so a caller that blocks on Activate knows on
            // return that Activated has already been sent.
            activate(bus, message.arguments().value(0).toString(), message.arguments().value(1).toString());
            bus.send(message.createReply());
            return true;
        }
        // Stands after the two branches above, so property reads still get their error reply and
        // the control interface still works with --no-global-shortcuts.
        if (!withInterface_ || message.interface() != kInterface) return false;
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = vardict(message.arguments().value(0));
            // For a sender ":1.42" and the token "abc" the path ends in "/session/1_42/abc". Only
            // the latest session is kept; a second CreateSession replaces it.
            session_ = QStringLiteral("%1/session/%2/%3")
                           .arg(kPath, senderPart(message), options.value("session_handle_token").toString());
            respond(bus, message, options, 0, {{QStringLiteral("session_handle"), session_}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            const QVariantList arguments = message.arguments();
            // The arguments are the session, the shortcuts, the parent window and the options, so
            // the list is at 1 and the handle token in the map at 3.
            const auto shortcuts =
                qdbus_cast<QList<fake::Shortcut>>(arguments.value(1).value<QDBusArgument>());
            QStringList line{QStringLiteral("bind")};
            QList<fake::Shortcut> bound;
            for (const fake::Shortcut& shortcut : shortcuts) {
                const QString trigger = shortcut.properties.value("preferred_trigger").toString();
                line << QStringLiteral("%1|%2|%3")
                            .arg(shortcut.id, shortcut.properties.value("description").toString(), trigger);
                // The preferred trigger comes back as the granted one, so a client can be checked
                // for passing on the portal's words: "CTRL+comma" in gives "CTRL+comma" out.
                bound.append({shortcut.id,
                              {{QStringLiteral("description"), shortcut.properties.value("description")},
                               {QStringLiteral("trigger_description"), trigger}}});
            }
            // Printed before the reply, so a reader who sees the line knows the call came in, not
            // that its Response has arrived.
            say(line.join(QLatin1Char('\t')));
            // The results carry the shortcuts even when the response code is not 0, so a client
            // has to look at the code first.
            respond(bus, message, vardict(arguments.value(3)), bindResponse_,
                    {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
            return true;
        }
        return false;
    }

  private:
    // Turns the caller's unique name into a path element: the colon is dropped and dots become
    // underscores, as neither may stand in an object path.
    static QString senderPart(const QDBusMessage& message) {
        return message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    // Answers with the Request's path, then sends its Response, as a portal does.
    static void respond(QDBusConnection bus, const QDBusMessage& message, const QVariantMap& options,
                        uint code, const QVariantMap& results) {
        const QString request =
            QStringLiteral("%1/request/%2/%3")
                .arg(kPath, senderPart(message), options.value("handle_token").toString());
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        // The delay lets the method reply, with the Request's path, leave first. The lambda copies
        // all it needs, as the message and options are gone by the time it runs.
        QTimer::singleShot(10, [bus, request, code, results]() mutable {
            QDBusMessage response = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"), "Response");
            response << code << results;
            bus.send(response);
        });
    }

    void activate(QDBusConnection bus, const QString& id, const QString& token) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
        QVariantMap options;
        // Without a token the key is left out altogether, not sent as an empty string.
        if (!token.isEmpty()) options.insert(QStringLiteral("activation_token"), token);
        // An object path may not be empty on D-Bus, so "/" stands in until a session has been
        // created. The cast to qulonglong makes the timestamp an unsigned 64-bit value, signature
        // t.
        signal << QVariant::fromValue(QDBusObjectPath(session_.isEmpty() ? QStringLiteral("/") : session_))
               << id << qulonglong(QDateTime::currentMSecsSinceEpoch()) << options;
        bus.send(signal);
    }

    bool withInterface_;
    uint bindResponse_;
    QString session_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both types must be known to QtDBus before the first message: the list is what BindShortcuts
    // reads and its Response writes.
    qDBusRegisterMetaType<fake::Shortcut>();
    qDBusRegisterMetaType<QList<fake::Shortcut>>();
    const QStringList arguments = app.arguments();
    const bool withInterface = !arguments.contains(QStringLiteral("--no-global-shortcuts"));
    uint bindResponse = 0;
    // Index 0 is the program's own name, so a real option is above 0. With no number after it,
    // value gives an empty string and the code is 0, success.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--bind-response")); at > 0)
        bindResponse = arguments.value(at + 1).toUInt();

    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePortal portal(withInterface, bindResponse);
    // The object is registered before the name is taken, so a client that sees the name appear
    // finds the object already answering.
    if (!bus.isConnected() || !bus.registerVirtualObject(kPath, &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: cannot serve on the session bus\n");
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}
