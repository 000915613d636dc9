#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pickora {

// How this session offers system-wide hot keys, as the native service reports it.
struct HotKeySupport {
    enum class Kind {
        system, // the service grabs the keys itself
        portal, // the desktop binds them through its portal, by the shortcut's id
        none,   // nothing fires: the desktop offers programs no global shortcuts
    };
    Kind kind = Kind::system;
    // Why the hot keys do not fire, for the log; empty while they may.
    QString reason;
    // The trigger the desktop reports for each bound id, in its own words (portal only).
    QHash<QString, QString> triggers;

    // Whether a registered hot key can fire at all.
    bool fires() const { return kind != Kind::none && reason.isEmpty(); }

    // Reads the service's answer; a service that does not answer grabs keys itself.
    static HotKeySupport decode(const QVariant& message);
};

// The native service's hot-key support, asked once when first needed and kept up to date by its
// notices (a portal answers some time after the start).
class HotKeySupportService : public QObject {
    Q_OBJECT
  public:
    const HotKeySupport& current();
    // An answer the native service sent.
    void update(const QVariant& message);
    // Forgets the answer, so that the next use asks again (after the channel changed).
    void reset();

  signals:
    void changed();

  private:
    HotKeySupport support_;
    bool fetched_ = false;
};

HotKeySupportService& hotKeySupportService();

} // namespace pickora
