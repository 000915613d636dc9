#pragma once

#include <QLoggingCategory>

// The web clients' and the query layer's diagnostics; no line ever holds a key.
Q_DECLARE_LOGGING_CATEGORY(lcServices) // pickora.services
Q_DECLARE_LOGGING_CATEGORY(lcQueries)  // pickora.queries
Q_DECLARE_LOGGING_CATEGORY(lcImages)   // pickora.images: the picture cache
