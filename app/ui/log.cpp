/*
 * Defines the logging categories that the header declares; lcShortcuts starts at info level, so
 * its debug messages are off by default.
 */
#include "ui/log.h"

namespace pickora {

Q_LOGGING_CATEGORY(lcStartup, "pickora.startup")
Q_LOGGING_CATEGORY(lcWindow, "pickora.window")
Q_LOGGING_CATEGORY(lcClipboard, "pickora.clipboard")
Q_LOGGING_CATEGORY(lcSettings, "pickora.settings")
Q_LOGGING_CATEGORY(lcGif, "pickora.gif")
Q_LOGGING_CATEGORY(lcTyping, "pickora.typing")
Q_LOGGING_CATEGORY(lcShortcuts, "pickora.shortcuts", QtInfoMsg)

} // namespace pickora
