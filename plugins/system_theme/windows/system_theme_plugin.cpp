// The accent colour on Windows, read by its Win32 core.
#include "system_theme/system_theme_plugin.h"

#include "common/publish_service.h"
#include "system_theme/system_theme.h"
#include "system_theme/windows/accent_color.h"

namespace pickora::plugins {
namespace {

class WindowsSystemTheme final : public SystemTheme {
  public:
    QCoro::Task<std::optional<QColor>> accentColor() override {
        const auto argb = win::accentColor();
        if (!argb) co_return std::nullopt;
        co_return QColor::fromRgba(*argb);
    }
};

} // namespace
} // namespace pickora::plugins

void registerSystemThemePlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<SystemTheme>(registrar, kSystemThemeService,
                                         std::make_shared<plugins::WindowsSystemTheme>());
}
