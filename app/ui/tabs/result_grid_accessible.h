#pragma once

class QString;

namespace pickora {

class ResultGrid;

// How a screen reader meets a result grid: a table with a cell per result, each named by what
// the user needs to choose it (an emoji's name with the emoji, an emoticon's description and
// text, a GIF's place among the others). The cells are made only when an assistive client asks
// for them, and nothing here runs while none listens.

// Answers for every ResultGrid from now on; installed once, by the first grid.
void installResultGridAccessibility();

// The highlight moved to `index` (the grid has the focus): the client speaks that cell.
void announceCurrentCell(ResultGrid* grid, int index);

// The grid's rows changed: cells made before go, except when rows were only added after them.
void announceRowsChanged(ResultGrid* grid, int firstAdded = -1);

} // namespace pickora
