#pragma once

class QScrollBar;

namespace pickora {

// Gives a vertical scroll bar the window's look: slim, in the dark theme's colours, without the
// arrow buttons of the default style.
void makeSlimScrollBar(QScrollBar* bar);

} // namespace pickora
