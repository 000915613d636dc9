#include "ui/components/choice_menu.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace pickora {

namespace {

// A long list of choices scrolls in one column no taller than the window, instead of spreading
// over the screen in several.
class ScrollingMenuStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Scrolling down, Qt first grows a menu shorter than the screen (less this frame) up
        // towards the screen's top; one at its maximum height slides up instead, and nothing
        // scrolls. Open, the menu keeps its place.
        if (metric == PM_MenuDesktopFrameWidth && widget && widget->isVisible()) return kKeepsItsPlace;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

  private:
    static constexpr int kKeepsItsPlace = 1 << 20;
};

// A text as typing compares it: case folded, without accents or punctuation, so that "kiche"
// finds "K’iche’" and "espanol" "español".
QString typingForm(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing && !c.isPunct()) out += c;
    return out.toCaseFolded();
}

// A wheel's notch, in eighths of a degree.
constexpr int kNotch = 120;

} // namespace

ChoiceMenu::ChoiceMenu(QWidget* parent) : QMenu(parent), choices_(new QActionGroup(this)) {
    auto* style = new ScrollingMenuStyle;
    style->setParent(this);
    setStyle(style);
    // Exclusive, so the style draws each mark as one of many.
    choices_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

QAction* ChoiceMenu::addChoice(const QString& text, const QVariant& data) {
    QAction* action = addAction(text);
    action->setData(data);
    action->setCheckable(true);
    action->setActionGroup(choices_);
    return action;
}

void ChoiceMenu::popUpAt(const QPoint& at, QAction* choice) {
    if (!choice) {
        popup(at);
        return;
    }
    // Among many choices the current one would otherwise be scrolled out of sight.
    setActiveAction(choice);
    popup(at, choice);
    // Qt places the menu as if it were as tall as all its choices, not its maximum height: with
    // the choice near the top of the list, that is at the top of the screen. Down over `at`, then,
    // as far as the screen allows.
    const int down = at.y() - mapToGlobal(actionGeometry(choice).topLeft()).y();
    if (down == 0) return;
    QRect frame = geometry().translated(0, down);
    if (const QScreen* shown = screen()) {
        const QRect room = shown->availableGeometry();
        if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
        if (frame.top() < room.top()) frame.moveTop(room.top());
    }
    move(frame.topLeft());
}

void ChoiceMenu::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Control, Alt or Meta make a shortcut, not a letter; both Control and Alt are AltGr on Windows.
    const Qt::KeyboardModifiers chord =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool letters = !text.isEmpty() &&
                         std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }) &&
                         (chord == Qt::NoModifier || chord == (Qt::ControlModifier | Qt::AltModifier));
    const bool searching = !typed_.isEmpty() && lastTyped_.isValid() && lastTyped_.elapsed() < kTypingPause;
    // A space goes on with a search under way ("Sesotho sa"); otherwise it is the menu's.
    if (!letters || (event->key() == Qt::Key_Space && !searching)) {
        typed_.clear();
        QMenu::keyPressEvent(event);
        return;
    }
    if (!searching) typed_.clear();
    typed_ += text;
    lastTyped_.start();
    event->accept();
    if (moveToTyped()) return;
    // The same letter again, as a list box takes it, goes on to the next choice starting with it.
    const QChar first = typed_.front();
    if (typed_.size() > 1 &&
        std::all_of(typed_.begin(), typed_.end(), [first](QChar c) { return c == first; })) {
        const QString wanted = typingForm(first);
        const QList<QAction*> all = actions();
        const qsizetype from = all.indexOf(activeAction());
        for (qsizetype step = 1; step <= all.size(); ++step) {
            QAction* action = all[(from + step) % all.size()];
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
                typingForm(action->text()).startsWith(wanted)) {
                setActiveAction(action);
                return;
            }
        }
    }
}

bool ChoiceMenu::moveToTyped() {
    const QString wanted = typingForm(typed_);
    if (wanted.isEmpty()) return false;
    for (QAction* action : actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
            typingForm(action->text()).startsWith(wanted)) {
            // Scrolled into view, and the focus a screen reader follows.
            setActiveAction(action);
            return true;
        }
    }
    return false;
}

void ChoiceMenu::wheelEvent(QWheelEvent* event) {
    // The menu's own scrolling moves one entry an event, whatever the turn: a notch of a mouse
    // moved one entry of a hundred, a touchpad's stream of small turns raced. It scrolls here by
    // the lines a list view scrolls a notch, the turns adding up.
    const int turn = event->angleDelta().y();
    event->accept();
    if (turn == 0) return;
    if ((turn > 0) != (wheelTurned_ > 0)) wheelTurned_ = 0;
    wheelTurned_ += turn * std::max(1, QApplication::wheelScrollLines());
    const int entries = wheelTurned_ / kNotch;
    wheelTurned_ -= entries * kNotch;
    for (int i = 0; i < std::abs(entries); ++i)
        QMenu::wheelEvent(event); // one entry, the way the event's turn goes
}

} // namespace pickora
