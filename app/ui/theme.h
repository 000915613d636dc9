#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace pickora {

// The application's one theme: dark, with a colour scheme generated from a seed colour.
struct Theme {
    QColor seed;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor secondaryContainer, onSecondaryContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor card;      // the background of cards and of the tab content area
    QColor inputFill; // the fill of text fields
    QColor outline;

    static Theme dark(QColor seed);

    // The palette that gives the standard widgets the same colours.
    QPalette palette() const;

    // Installs the theme on a widget: its descendants find it through forWidget().
    void install(QWidget* host) const;
    // The theme of the nearest ancestor that has one, else the dark theme of the fallback blue.
    static Theme forWidget(const QWidget* widget);
};

// A font for text: a text family first so that plain letters never come out of the emoji font,
// which follows as the fallback for emoji.
QFont textFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace pickora
