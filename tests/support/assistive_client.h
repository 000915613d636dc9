#pragma once

namespace pickora::testing {

// Switches the toolkit's accessibility on or off as an assistive client's arrival and departure
// would. The public QAccessible::setActive only tells observers; the platform's own flag is what
// the toolkit reads, and Qt's offscreen platform has one too.
void setAssistiveClient(bool listening);

} // namespace pickora::testing
