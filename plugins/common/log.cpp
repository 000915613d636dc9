#include "common/log.h"

namespace pickora::plugins {

Q_LOGGING_CATEGORY(lcStore, "pickora.store")
Q_LOGGING_CATEGORY(lcWindowManager, "pickora.windowmanager")
Q_LOGGING_CATEGORY(lcClipboardWrite, "pickora.clipboard")
Q_LOGGING_CATEGORY(lcTyping, "pickora.typing")

} // namespace pickora::plugins
