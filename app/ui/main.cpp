// The app library's entry: the engine runs it on the UI thread once the plug-ins are registered.
#include "engine_api.h"
#include "link_opener/link_opener.h"
#include "native_extensions/hot_key_manager.h"
#include "native_extensions/native_extensions.h"
#include "platform_services/platform_services.h"
#include "screen_geometry/screen_geometry.h"
#include "shortcuts/hot_key_channel.h"
#include "system_theme/system_theme.h"
#include "ui/assets.h"
#include "ui/log.h"
#include "ui/pickora.h"
#include "ui/platform.h"
#include "ui/startup.h"
#include "ui/tabs/twemoji.h"
#include "window_manager/window_manager.h"
#include "window_sizing/window_sizing.h"

namespace {

using pickora::engine::AppContext;

// Logs the reason and ends the app with exit code 1. A missing service, a start-up failure and a
// caught exception all end here.
void fail(AppContext* context, const QString& message) {
    qCCritical(pickora::lcStartup).noquote() << "Start-up failed:" << message;
    context->exit(1);
}

// Fills the platform from the services the plug-ins published; false names a missing one. A
// service published as another interface throws.
bool connectPlatform(const AppContext& context, QString& missing) {
    const auto& s = *context.services;
    pickora::Platform& p = pickora::platform();
    // The slot's own pointer type selects the interface to ask for, so a call needs only the slot
    // and the service name.
    auto take = [&](auto*& slot, const char* name) {
        slot = s.get<std::remove_reference_t<decltype(*slot)>>(name);
        // Only the first missing name is kept for the message; the slots after it are still
        // filled.
        if (!slot && missing.isEmpty()) missing = QString::fromUtf8(name);
    };
    take(p.windowManager, pickora::kWindowManagerService);
    take(p.windowSizing, pickora::kWindowSizingService);
    take(p.screens, pickora::kScreenGeometryService);
    take(p.systemTheme, pickora::kSystemThemeService);
    take(p.links, pickora::kLinkOpenerService);
    take(p.clipboard, pickora::kClipboardService);
    take(p.keyboard, pickora::kKeyboardStateService);
    take(p.typer, pickora::kPickTyperService);
    take(p.packageInfo, pickora::kPackageInfoService);
    take(p.appSupport, pickora::kAppSupportService);
    take(p.startAtLogin, pickora::kStartAtLoginService);
    take(p.stores, pickora::kStoreEngineService);
    return missing.isEmpty();
}

// The task keeps using the context after it suspends, so the context must outlive it. Exceptions
// are caught inside because the caller drops the task and would never see them.
QCoro::Task<> run(AppContext* context) {
    auto onFailure = [context](const QString& message) { fail(context, message); };
    try {
        // The main widget is created only when startUp() calls back. A failure arrives either
        // through onFailure or as an exception, and both lead to fail().
        co_await pickora::startUp(
            context->arguments, [context] { context->runApp(new pickora::Pickora); }, onFailure);
    } catch (const std::exception& e) {
        onFailure(QString::fromUtf8(e.what()));
    }
}

} // namespace

extern "C" Q_DECL_EXPORT void pickora_app_main(AppContext* context) {
    QString missing;
    try {
        if (!connectPlatform(*context, missing))
            return fail(context, "the platform service " + missing + " is missing");
    } catch (const std::exception& e) {
        return fail(context, QString::fromUtf8(e.what()));
    }
    // The directories and the channel are set before run(), because the task starts executing
    // inside that call and not at the next turn of the event loop.
    pickora::setAssetsDirectory(context->assetsPath);
    pickora::setTwemojiDirectory(context->assetsPath + "/assets/twemoji");
    pickora::setHotKeyChannel(context->channel(QString::fromLatin1(pickora::hotkeys::kChannel)));
    run(context); // runs on the event loop; the task outlives this call
}
