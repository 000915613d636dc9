/*
 * Keeps a widget's accessible role and selected state as dynamic properties on the widget, and
 * answers assistive clients from them through an interface factory registered with Qt. The setters
 * write a property first, and the factory and the interface read it whenever Qt asks.
 * Announcements build on the role setter: the text becomes the accessible name, and an alert event
 * is sent when that name changes on a visible widget.
 */
#include "ui/components/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace pickora {

namespace {

constexpr char kRoleProperty[] = "pickoraAccessibleRole";
constexpr char kSelectedProperty[] = "pickoraAccessibleSelected";

// A widget with the role it was given; a button keeps its press action, a selectable item tells
// whether it is selected.
class RoleAccessible final : public QAccessibleWidget {
  public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget wins; a label's or button's own text stands in only
        // while that name is empty.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) return label->text();
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) return button->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // An invalid property means the selected state was never set, so the widget isn't reported
        // as selectable at all; a stored false still makes it selectable.
        if (const QVariant selected = widget()->property(kSelectedProperty); selected.isValid()) {
            s.selectable = true;
            s.selected = selected.toBool();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<const QAbstractButton*>(widget())) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && name == pressAction()) {
            if (button->isEnabled()) button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Null hands the object on to Qt's other factories, so widgets without the role property keep
// their usual interface.
QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new RoleAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

void installRoleFactory() {
    // The static initialiser runs once, so repeated calls register a single factory; the comma
    // expression supplies a value because installFactory returns none.
    static const bool installed = (QAccessible::installFactory(&roleFactory), true);
    Q_UNUSED(installed);
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installRoleFactory();
    // Set before the query below: with no interface made yet, that query runs the factory, which
    // turns down a widget without this property.
    widget->setProperty(kRoleProperty, int(role));
    // The toolkit makes a widget's interface at the first event about it (a text set earlier),
    // listening client or not, and keeps it: one made before the role knows nothing of it, so it goes.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<RoleAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setAccessibleSelected(QWidget* widget, bool selected) {
    const QVariant before = widget->property(kSelectedProperty);
    widget->setProperty(kSelectedProperty, selected);
    if (before.isValid() && before.toBool() == selected) return;
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    // This flags which state changed, not its new value, so it is true for a deselection too;
    // clients read the value from state().
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setAnnouncement(QWidget* widget, const QString& text) {
    setAccessibleRole(widget, QAccessible::Notification);
    // Compared before the name is overwritten, or no text would ever count as new. An empty text
    // leaves the name alone.
    const bool changed = !text.isEmpty() && text != widget->accessibleName();
    if (!text.isEmpty()) widget->setAccessibleName(text);
    // An alert is spoken as it appears; a new text on one already showing is a new alert.
    if (changed && widget->isVisible() && QAccessible::isActive()) {
        QAccessibleEvent shown(widget, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        QAccessibleEvent alert(widget, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

QWidget* makeAnnouncer(QWidget* parent) {
    auto* announcer = new QWidget(parent);
    announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    announcer->setGeometry(0, 0, 1, 1); // outside any layout: nothing around it moves
    announcer->hide();
    setAnnouncement(announcer);
    return announcer;
}

void announce(QWidget* announcer, const QString& text) {
    // The name goes in before the widget shows. On a hidden announcer no alert is sent here and
    // show() makes it appear with its text; on a visible one the alert comes from here, and
    // repeating the same text sends none.
    setAnnouncement(announcer, text);
    announcer->show();
}

QString spokenText(const QWidget* widget) {
    QStringList parts;
    const auto add = [&parts](const QString& text) {
        if (!text.trimmed().isEmpty()) parts << text.trimmed();
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        add(label->text());
    } else if (!widget->accessibleName().isEmpty()) {
        add(widget->accessibleName());
    } else {
        // Reached only without a name, so a named widget speaks for its whole subtree. An unnamed
        // parent holding a label "Copied" and then a button named " Undo " gives "Copied Undo".
        // The order is that of children().
        for (const QObject* child : widget->children())
            if (child->isWidgetType()) add(spokenText(static_cast<const QWidget*>(child)));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace pickora
