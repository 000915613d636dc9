#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <optional>

namespace pickora {

// The service settings (`Env`, and the hosts): build-time settings from CMake, which
// the environment may override at run time for tests and for users with their own keys:
//   PICKORA_TENOR_KEY, PICKORA_GIPHY_KEY          the keys as plain text;
//   PICKORA_TENOR_BASE_URL                        the whole Tenor base, path included
//                                                 (e.g. http://127.0.0.1:8080/v2);
//   PICKORA_GIPHY_BASE_URL                        the Giphy base, no path.
// A base address must be https, or plain http on a loopback address; another is refused with a
// warning and the built-in one is used. Keys are never logged.
struct EnvValues {
    QString tenor;
    QString giphy;
    QUrl tenorBase; // https://<Tenor host>/v2
    QUrl giphyBase; // https://<Giphy host>
};

class Env {
  public:
    // Read once, at the first read, from the build settings and the process environment.
    static const QString& tenor();
    static const QString& giphy();
    static const QUrl& tenorBase();
    static const QUrl& giphyBase();

    // The values for a given environment, without caching; what the reads above use.
    static EnvValues load(const QProcessEnvironment& environment);
    // The built-in keys: the exclusive-or of the two stored lists (empty lists: empty keys).
    static QString builtInTenorKey();
    static QString builtInGiphyKey();

    // A base address that may carry a key: https with a host, or http on a loopback host; no
    // user name, query or fragment; for Giphy (`withPath` false) no path.
    static bool acceptableBase(const QUrl& url, bool withPath);

  private:
    static const EnvValues& values();
};

// The rewrite settings for the Giphy addresses the GIF tab shows.
QString giphyMediaHostPattern();
QString giphyDirectHost();

} // namespace pickora
