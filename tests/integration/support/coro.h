#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>

namespace pickora::testing {

namespace detail {

// QCoro keeps its own exception_ptr beside the result, so the result cannot be one itself.
struct Outcome {
    std::exception_ptr error;
};

template <typename T> QCoro::Task<Outcome> capture(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

} // namespace detail

// Runs a task to the end and gives its result. A task that throws would leave QCoro::waitFor
// waiting for ever, so use failureOf for those.
template <typename T> T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Runs a task to the end; the message of the std::runtime_error it threw, or nothing.
template <typename T> std::optional<QString> failureOf(QCoro::Task<T> task) {
    const std::exception_ptr error = QCoro::waitFor(detail::capture(std::move(task))).error;
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("<not a std::runtime_error>");
    }
}

} // namespace pickora::testing
