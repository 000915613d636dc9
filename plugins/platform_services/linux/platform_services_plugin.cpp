#include "platform_services/platform_services_plugin.h"

#include "common/publish_service.h"
#include "platform_services/linux/xdg_start_at_login.h"
#include "platform_services/qt/app_support_directory.h"
#include "platform_services/qt/cbor_store.h"
#include "platform_services/qt/package_info_source.h"

void registerPlatformServicesPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    using namespace pickora::plugins;
    auto appSupport = std::make_shared<AppSupportDirectory>(QString::fromLatin1(kProductName));
    publishService<PackageInfoSource>(registrar, kPackageInfoService, std::make_shared<BuildPackageInfo>());
    publishService<AppSupport>(registrar, kAppSupportService, appSupport);
    publishService<StartAtLogin>(registrar, kStartAtLoginService, std::make_shared<XdgStartAtLogin>());
    publishService<StoreEngine>(registrar, kStoreEngineService,
                                std::make_shared<CborStoreEngine>(appSupport));
}
