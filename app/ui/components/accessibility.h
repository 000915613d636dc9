#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace pickora {

// What assistive clients (a screen reader over AT-SPI or UI Automation) are told of widgets whose
// toolkit class says too little: a plain widget that is really a tab list, a button that is a tab
// or a link, a line that appears to tell of something. Each setter installs, once, the factory
// that answers for such widgets; the toolkit asks it only while an assistive client listens.

// The role an assistive client sees for `widget`.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Marks a page tab (or another selectable item) selected, and tells listening clients of a change.
void setAccessibleSelected(QWidget* widget, bool selected);

// A notification: a line that appears to tell of something (a pick copied, nothing found, a
// service failing). Its name is `text` (for a label, the label's own text when `text` is empty); a
// screen reader speaks it as it shows, and again when `text` changes while it shows. (An alert is
// a dialog to them: Orca, for one, says nothing of an alert inside a window.)
void setAnnouncement(QWidget* widget, const QString& text = {});

// A notification that draws nothing and takes no place, for what only a screen reader needs to
// hear (a search that found nothing, a value that changed under the focus). Hidden until told.
QWidget* makeAnnouncer(QWidget* parent);
// Speaks `text` through an announcer; hiding it ends the announcement.
void announce(QWidget* announcer, const QString& text);

// The text a widget and its descendants show, in reading order: label texts and the accessible
// names of the rest, joined by blanks. What an alert made of several parts says.
QString spokenText(const QWidget* widget);

} // namespace pickora
