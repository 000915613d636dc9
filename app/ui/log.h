#pragma once

#include <QLoggingCategory>

// The app's diagnostic categories; QT_LOGGING_RULES turns them on and off.
namespace pickora {

Q_DECLARE_LOGGING_CATEGORY(lcStartup)   // pickora.startup
Q_DECLARE_LOGGING_CATEGORY(lcWindow)    // pickora.window
Q_DECLARE_LOGGING_CATEGORY(lcClipboard) // pickora.clipboard
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // pickora.settings
Q_DECLARE_LOGGING_CATEGORY(lcGif)       // pickora.gif
Q_DECLARE_LOGGING_CATEGORY(lcTyping)    // pickora.typing
Q_DECLARE_LOGGING_CATEGORY(lcShortcuts) // pickora.shortcuts

} // namespace pickora
