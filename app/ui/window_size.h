#pragma once

#include <QCborValue>
#include <QSizeF>

#include <optional>

namespace pickora {

// The window size kept in the preferences store for the next start: a JSON text
// {"width":w,"height":h} with both numbers written as reals (500 is written 500.0).
inline constexpr char kWindowSizeKey[] = "window_size";

// The stored form of a size; both sides must be finite (JSON has no text for the others).
QCborValue encodeWindowSize(QSizeF size);
// The size a stored value holds; nothing when it is not a readable record.
std::optional<QSizeF> decodeWindowSize(const QCborValue& stored);

} // namespace pickora
