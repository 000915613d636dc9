#pragma once

namespace pickora {

// The product's name as people read it: the window's title and the about page's heading.
inline constexpr char kProductName[] = "Pickora";

} // namespace pickora
