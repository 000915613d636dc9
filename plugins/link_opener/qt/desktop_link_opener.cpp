#include "link_opener/qt/desktop_link_opener.h"

#include "common/publish_service.h"
#include "link_opener/link_opener_plugin.h"

#include <QDesktopServices>

namespace pickora::plugins {

QCoro::Task<bool> DesktopLinkOpener::open(QUrl url) {
    const QString scheme = url.scheme().toLower();
    const bool web =
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(web || mail)) co_return false;
    co_return QDesktopServices::openUrl(url);
}

} // namespace pickora::plugins

void registerLinkOpenerPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<LinkOpener>(registrar, kLinkOpenerService,
                                        std::make_shared<plugins::DesktopLinkOpener>());
}
