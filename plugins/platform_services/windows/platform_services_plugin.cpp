// The engine-context plug-in on Windows: package information from the executable's version
// record, the application-support folder under the roaming application data, start at login as
// the current user's Run value, and the (portable) stores in that folder.
#include "platform_services/platform_services_plugin.h"

#include "common/publish_service.h"
#include "platform_services/platform_services.h"
#include "platform_services/qt/cbor_store.h"
#include "platform_services/windows/app_support_folder.h"
#include "platform_services/windows/run_key_start_at_login.h"
#include "platform_services/windows/version_record.h"

#include <QDir>

#include <optional>
#include <stdexcept>

namespace pickora::plugins {
namespace {

class VersionRecordPackageInfo final : public PackageInfoSource {
  public:
    QCoro::Task<PackageInfo> packageInfo() override {
        const auto record = win::readVersionRecord(win::executablePath());
        if (!record) throw std::runtime_error("The program carries no version record.");
        const win::ProductVersion version = win::splitProductVersion(record->productVersion);
        co_return PackageInfo{QString::fromStdWString(record->productName),
                              QString::fromStdWString(version.version),
                              QString::fromStdWString(version.buildNumber)};
    }
};

class RoamingAppSupport final : public AppSupport {
  public:
    QCoro::Task<QString> directory() override {
        const auto record = win::readVersionRecord(win::executablePath());
        const std::wstring name = record ? record->productName : std::wstring(L"pickora");
        const auto folder = win::appSupportFolder(name);
        if (!folder) throw std::runtime_error("The application-support folder cannot be found or created.");
        co_return QString::fromStdWString(*folder);
    }
};

class RunKeyStartAtLoginService final : public StartAtLogin {
  public:
    void setup(QString appName, QString appPath, QStringList args) override {
        std::vector<std::wstring> arguments;
        for (const QString& argument : args)
            arguments.push_back(argument.toStdWString());
        // The toolkit's paths use forward slashes; the Run value holds the system's own form.
        core_.emplace(appName.toStdWString(), QDir::toNativeSeparators(appPath).toStdWString(),
                      std::move(arguments));
    }
    QCoro::Task<> enable() override {
        if (!core().enable()) throw std::runtime_error("The start-at-login entry cannot be written.");
        co_return;
    }
    QCoro::Task<> disable() override {
        if (!core().disable()) throw std::runtime_error("The start-at-login entry cannot be removed.");
        co_return;
    }
    QCoro::Task<bool> isEnabled() override { co_return core().isEnabled(); }

  private:
    const win::RunKeyStartAtLogin& core() const {
        if (!core_) throw std::runtime_error("Start at login is used before its setup.");
        return *core_;
    }
    std::optional<win::RunKeyStartAtLogin> core_;
};

} // namespace
} // namespace pickora::plugins

void registerPlatformServicesPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    using namespace pickora::plugins;
    auto appSupport = std::make_shared<RoamingAppSupport>();
    publishService<PackageInfoSource>(registrar, kPackageInfoService,
                                      std::make_shared<VersionRecordPackageInfo>());
    publishService<AppSupport>(registrar, kAppSupportService, appSupport);
    publishService<StartAtLogin>(registrar, kStartAtLoginService,
                                 std::make_shared<RunKeyStartAtLoginService>());
    publishService<StoreEngine>(registrar, kStoreEngineService,
                                std::make_shared<CborStoreEngine>(appSupport));
}
