#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// Runs a task to its end on the event loop: its value, or the exception it threw.
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    // The failure as its own type, or nullptr.
    template <class E> const E* failure() const {
        if (!error) return nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            static thread_local std::optional<E> kept;
            kept.emplace(e);
            return &*kept;
        } catch (...) {
            return nullptr;
        }
    }
};

template <class T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> out;
    try {
        out.value.emplace(co_await std::move(task));
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

template <class T> Outcome<T> run(QCoro::Task<T> task) {
    return QCoro::waitFor(capture(std::move(task)));
}
