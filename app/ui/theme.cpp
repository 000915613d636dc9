#include "ui/theme.h"

#include <QFontInfo>

#include "ui/shared_state.h"

#include <QApplication>
#include <QFontDatabase>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include <algorithm>

Q_DECLARE_METATYPE(pickora::Theme)

namespace pickora {

namespace {

constexpr char kThemeProperty[] = "pickoraTheme";

// A tone of the seed's hue: `chroma` scales the seed's saturation, `lightness` is absolute.
QColor tone(const QColor& seed, double chroma, double lightness) {
    const QColor hsl = seed.toHsl();
    const double hue = hsl.hslHueF() < 0 ? 0.0 : hsl.hslHueF();
    const double saturation = std::clamp(hsl.hslSaturationF() * chroma, 0.0, 1.0);
    return QColor::fromHslF(static_cast<float>(hue), static_cast<float>(saturation),
                            static_cast<float>(lightness));
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

Theme Theme::dark(QColor seed) {
    if (!seed.isValid()) seed = QColor::fromRgba(kFallbackAccentColor);
    Theme t;
    t.seed = seed;
    t.primary = tone(seed, 1.0, 0.80);
    t.onPrimary = tone(seed, 1.0, 0.20);
    t.secondary = tone(seed, 0.30, 0.78);
    t.onSecondary = tone(seed, 0.30, 0.20);
    t.secondaryContainer = tone(seed, 0.25, 0.30);
    t.onSecondaryContainer = tone(seed, 0.30, 0.90);
    t.surface = tone(seed, 0.12, 0.08);
    t.onSurface = tone(seed, 0.08, 0.90);
    t.onSurfaceVariant = tone(seed, 0.12, 0.78);
    t.card = tone(seed, 0.12, 0.14);
    t.inputFill = withAlpha(QColor(0x30, 0x30, 0x30), 0.5);
    t.outline = tone(seed, 0.10, 0.55);
    return t;
}

QPalette Theme::palette() const {
    QPalette p;
    // Pages are transparent: the rounded panel beneath shows through.
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, inputFill);
    p.setColor(QPalette::AlternateBase, card);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::PlaceholderText, withAlpha(onSurfaceVariant, 0.7));
    p.setColor(QPalette::Button, secondaryContainer);
    p.setColor(QPalette::ButtonText, onSecondaryContainer);
    p.setColor(QPalette::BrightText, onPrimary);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::LinkVisited, secondary);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::Light, card.lighter(130));
    p.setColor(QPalette::Midlight, card.lighter(115));
    p.setColor(QPalette::Mid, outline);
    p.setColor(QPalette::Dark, surface.darker(130));
    p.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, withAlpha(onSurface, 0.38));
    }
    return p;
}

void Theme::install(QWidget* host) const {
    host->setProperty(kThemeProperty, QVariant::fromValue(*this));
    host->setPalette(palette());
    // Tooltips are windows of their own and take no colours from the window beneath.
    QToolTip::setPalette(palette());
}

Theme Theme::forWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kThemeProperty);
        if (value.canConvert<Theme>()) return value.value<Theme>();
    }
    return dark(QColor::fromRgba(kFallbackAccentColor));
}

namespace {

// After the text font and the colour emoji, the scripts that emoticons borrow from (Debian's
// fonts-noto-core and fonts-noto-cjk), so that none of their characters falls to whatever the
// system happens to pick, or to a box.
const QStringList& scriptFamilies() {
    static const QStringList families = {
        QStringLiteral("Noto Sans"),
        QStringLiteral("Noto Sans Arabic"),
        QStringLiteral("Noto Sans Canadian Aboriginal"),
        QStringLiteral("Noto Sans Georgian"),
        QStringLiteral("Noto Sans Glagolitic"),
        QStringLiteral("Noto Sans Kannada"),
        QStringLiteral("Noto Sans Lao"),
        QStringLiteral("Noto Sans Thai"),
        QStringLiteral("Noto Serif Tibetan"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Noto Sans Math"),
        QStringLiteral("Noto Sans Symbols2"),
    };
    return families;
}

} // namespace

QFont textFont(qreal pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    // The family actually used: an alias such as "Sans Serif" would not be found in the list,
    // and the emoji font (which has digits) would draw plain text.
    QString family = QFontInfo(font).family();
    if (family.isEmpty() || family == QLatin1String("Noto Color Emoji")) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    font.setFamilies(QStringList{family, QStringLiteral("Noto Color Emoji")} + scriptFamilies());
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

} // namespace pickora
