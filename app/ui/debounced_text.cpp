#include "ui/debounced_text.h"

namespace pickora {

DebouncedText::DebouncedText(QString initial, QObject* parent)
    : QObject(parent), value_(initial), committed_(std::move(initial)) {
    timer_.setSingleShot(true);
    // Never early: a coarse timer may fire a few per cent before its time.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        committed_ = value_;
        emit committed(committed_);
    });
}

void DebouncedText::set(const QString& value) {
    value_ = value;
    timer_.start(); // a running wait starts over
}

} // namespace pickora
