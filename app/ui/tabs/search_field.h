#pragma once

#include "ui/theme.h"

#include <QLineEdit>

class QWidget;

namespace pickora {

class ResultGrid;

// A search field in the tabs' style: the magnifier in front, the hint inside.
QLineEdit* makeSearchField(QWidget* parent, const Theme& theme, const QString& hint);

// The keyboard between a search field and a grid under it: Arrow Down (or Enter) in the field
// goes to the grid's first cell while the grid is shown and has one; Escape comes back to the
// field, and so does Arrow Up on the top row unless a shown grid `above` takes it; Arrow Down on
// the bottom row goes on to `below`; typing on a cell goes on into the field. A later grid joined
// to the same field comes first for Down and Enter.
void joinSearchAndGrid(QLineEdit* search, ResultGrid* grid, ResultGrid* above = nullptr,
                       ResultGrid* below = nullptr);

} // namespace pickora
