#pragma once

#include <QColor>
#include <optional>
#include <qcoro/qcorotask.h>

namespace pickora {

inline constexpr char kSystemThemeService[] = "system_theme";

class SystemTheme {
  public:
    virtual ~SystemTheme() = default;
    // The desktop's accent colour, or nothing when the desktop offers none.
    virtual QCoro::Task<std::optional<QColor>> accentColor() = 0;
};

} // namespace pickora
