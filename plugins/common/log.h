#pragma once

#include <QLoggingCategory>

// The plug-ins' diagnostic categories; QT_LOGGING_RULES turns them on and off.
namespace pickora::plugins {

Q_DECLARE_LOGGING_CATEGORY(lcStore)          // pickora.store
Q_DECLARE_LOGGING_CATEGORY(lcWindowManager)  // pickora.windowmanager
Q_DECLARE_LOGGING_CATEGORY(lcClipboardWrite) // pickora.clipboard, as the app's copy lines
Q_DECLARE_LOGGING_CATEGORY(lcTyping)         // pickora.typing, as the app's typing lines

} // namespace pickora::plugins
