#include "gif/logging.h"

Q_LOGGING_CATEGORY(lcServices, "pickora.services", QtInfoMsg)
Q_LOGGING_CATEGORY(lcQueries, "pickora.queries", QtInfoMsg)
Q_LOGGING_CATEGORY(lcImages, "pickora.images", QtInfoMsg)
