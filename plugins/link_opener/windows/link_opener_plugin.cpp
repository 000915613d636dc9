// Opening links on Windows, through the shell, for web and mail addresses only.
#include "link_opener/link_opener_plugin.h"

#include "common/publish_service.h"
#include "link_opener/link_opener.h"
#include "link_opener/windows/shell_link_opener.h"

namespace pickora::plugins {
namespace {

class ShellLinkOpener final : public LinkOpener {
  public:
    QCoro::Task<bool> open(QUrl url) override {
        if (!url.isValid()) co_return false;
        co_return win::openLink(url.toString(QUrl::FullyEncoded).toStdWString());
    }
};

} // namespace
} // namespace pickora::plugins

void registerLinkOpenerPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<LinkOpener>(registrar, kLinkOpenerService,
                                        std::make_shared<plugins::ShellLinkOpener>());
}
