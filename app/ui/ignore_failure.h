#pragma once

#include <QLoggingCategory>
#include <qcoro/qcorotask.h>

#include <exception>

namespace pickora {

// Awaits a platform request whose failure changes nothing for the user (the window stays where
// it is, the size is recorded at the next change): the failure is reported under `category` and
// the program goes on.
template <typename T>
QCoro::Task<> ignoreFailure(QCoro::Task<T> request, const QLoggingCategory& category, const char* what) {
    try {
        co_await std::move(request);
    } catch (const std::exception& error) {
        qCWarning(category) << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(category) << what << "failed";
    }
}

} // namespace pickora
