/*
 * Settles the keys and base addresses of the two GIF services. load() takes each from the given
 * environment or falls back to the build settings, and values() keeps one result for the process,
 * which the static getters hand out by reference. An address from the environment has to pass
 * acceptableBase() first.
 */
#include "gif/env.h"

#include "env_config.h"
#include "gif/http.h"
#include "gif/logging.h"

namespace pickora {

namespace {

// The shared N makes lists of different lengths fail to compile.
template <size_t N>
QString xorKey(const std::array<std::uint16_t, N>& a, const std::array<std::uint16_t, N>& b) {
    QString key;
    key.reserve(qsizetype(N));
    for (size_t i = 0; i < N; ++i)
        key += QChar(char16_t(a[i] ^ b[i]));
    return key;
}

// An unset variable and an empty one both give the fallback, without a warning.
QUrl baseOverride(const QProcessEnvironment& env, const char* name, const QUrl& fallback, bool withPath) {
    const QString text = env.value(QString::fromLatin1(name));
    if (text.isEmpty()) return fallback;
    // Strict parsing makes a malformed address invalid instead of repairing it, so
    // acceptableBase() refuses it.
    const QUrl url(text, QUrl::StrictMode);
    if (Env::acceptableBase(url, withPath)) return url.adjusted(QUrl::StripTrailingSlash);
    // The warning names the variable but leaves out its value.
    qCWarning(lcServices,
              "%s is not an https address (or http on a loopback address); using the built-in one", name);
    return fallback;
}

} // namespace

QString Env::builtInTenorKey() {
    return xorKey(env_config::kTenorKeyA, env_config::kTenorKeyB);
}

QString Env::builtInGiphyKey() {
    return xorKey(env_config::kGiphyKeyA, env_config::kGiphyKeyB);
}

bool Env::acceptableBase(const QUrl& url, bool withPath) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    // A bare "/" counts as no path, so a base typed with a closing slash still passes.
    if (!withPath && !url.path().isEmpty() && url.path() != QLatin1String("/")) return false;
    return isHttpsOrLoopbackHttp(url);
}

EnvValues Env::load(const QProcessEnvironment& env) {
    EnvValues v;
    // Tested with contains(), so a variable set to nothing gives an empty key, not the built-in
    // one.
    v.tenor = env.contains(QStringLiteral("PICKORA_TENOR_KEY"))
                  ? env.value(QStringLiteral("PICKORA_TENOR_KEY"))
                  : builtInTenorKey();
    v.giphy = env.contains(QStringLiteral("PICKORA_GIPHY_KEY"))
                  ? env.value(QStringLiteral("PICKORA_GIPHY_KEY"))
                  : builtInGiphyKey();
    QUrl tenor;
    tenor.setScheme(QStringLiteral("https"));
    tenor.setHost(QString::fromLatin1(env_config::kTenorHost));
    // An override replaces the whole address, so it must bring its own version path.
    tenor.setPath(QStringLiteral("/v2"));
    QUrl giphy;
    giphy.setScheme(QStringLiteral("https"));
    giphy.setHost(QString::fromLatin1(env_config::kGiphyHost));
    v.tenorBase = baseOverride(env, "PICKORA_TENOR_BASE_URL", tenor, true);
    v.giphyBase = baseOverride(env, "PICKORA_GIPHY_BASE_URL", giphy, false);
    return v;
}

const EnvValues& Env::values() {
    // Initialised once, even with several threads calling; later changes to the environment are
    // not seen.
    static const EnvValues v = load(QProcessEnvironment::systemEnvironment());
    return v;
}

const QString& Env::tenor() {
    return values().tenor;
}
const QString& Env::giphy() {
    return values().giphy;
}
const QUrl& Env::tenorBase() {
    return values().tenorBase;
}
const QUrl& Env::giphyBase() {
    return values().giphyBase;
}

QString giphyMediaHostPattern() {
    return QString::fromUtf8(env_config::kGiphyMediaHostPattern);
}

QString giphyDirectHost() {
    return QString::fromUtf8(env_config::kGiphyDirectHost);
}

} // namespace pickora
