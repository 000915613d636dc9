/*
 * Joins a search field, a results model and a grid into one tab and carries out picks. A text
 * change goes to the model's setQuery, the model's reset makes the grid show the new rows, and the
 * grid calls back into the tab to draw its cells. A chosen cell returns through the picked signal
 * to PickerTab::pick, which copies its text, queues a notice and then lets the Control key decide
 * whether the window hides.
 */
#include "picker_tab.h"

#include "components/root/notice.h"
#include "components/root/pick_typing.h"
#include "hooks/use_window_listeners.h"
#include "intents/close_window_intent.h"
#include "theme.h"
#include "utils/ignore_failure.h"
#include "utils/log.h"
#include "utils/platform.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace pickora {
namespace {

QIcon magnifierIcon(const QColor& color) {
    QPixmap pixmap(QSize(36, 36));
    // A ratio of 2 makes the 36 pixels an 18 by 18 logical icon. It is set before the painter
    // starts, so the coordinates below are logical ones.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(3, 3, 9, 9));
    painter.drawLine(QPointF(11, 11), QPointF(15, 15));
    return QIcon(pixmap);
}

// Arrow Down in the field (the keypad's too, with NumLock off) goes to the first cell.
class DownToGrid : public QObject {
  public:
    // The field owns the filter as its QObject parent. The grid may go first, hence the guarded
    // pointer.
    DownToGrid(QLineEdit* search, ResultGrid* grid) : QObject(search), grid_(grid) {
        search->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // The key is consumed even when there are no results and focusCell does nothing.
                if (grid_) grid_->focusCell(0);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<ResultGrid> grid_;
};

} // namespace

QLineEdit* makeSearchField(QWidget* parent, const Theme& theme, const QString& hint) {
    auto* search = new QLineEdit(parent);
    search->setPlaceholderText(hint);
    search->addAction(magnifierIcon(theme.onSurfaceVariant), QLineEdit::LeadingPosition);
    search->setFont(textFont(14));
    search->setClearButtonEnabled(false);
    return search;
}

void joinSearchAndGrid(QLineEdit* search, ResultGrid* grid) {
    new DownToGrid(search, grid);
    // Submitting moves on to the next control: the first result, when there is one.
    QObject::connect(search, &QLineEdit::returnPressed, grid, [grid] { grid->focusCell(0); });
    QObject::connect(grid, &ResultGrid::escapePressed, search,
                     [search] { search->setFocus(Qt::OtherFocusReason); });
    QObject::connect(grid, &ResultGrid::leftUpward, search, [search] {
        search->setFocus(Qt::OtherFocusReason);
        search->end(false);
    });
    QObject::connect(grid, &ResultGrid::typed, search, [search](const QString& text, bool backspace) {
        search->setFocus(Qt::OtherFocusReason);
        // Drops any selection and goes to the end, so the text is appended instead of replacing
        // what was selected.
        search->end(false);
        if (backspace)
            search->backspace();
        else
            search->insert(text);
    });
}

PickerTab::PickerTab(ResultModel* results, int maxCellExtent, bool tooltipOnLongPress, QWidget* parent)
    : QWidget(parent), results_(results) {
    results_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kGap);

    theme_ = Theme::of(parent ? parent : this);
    search_ = makeSearchField(this, theme_, QStringLiteral("Search"));
    layout->addWidget(search_);

    // The first `this` is the cell painter, the second the parent. The grid only stores the
    // painter here, so no cell is drawn before the derived tab is built.
    grid_ = new ResultGrid(maxCellExtent, results_, this, this);
    grid_->setTooltipOnLongPress(tooltipOnLongPress);
    layout->addWidget(grid_, 1);
    setTabOrder(search_, grid_);

    // Results follow the text, and only its changes: other rebuilds keep them.
    connect(search_, &QLineEdit::textChanged, results_, &ResultModel::setQuery);
    connect(grid_, &ResultGrid::picked, this, &PickerTab::pick);
    joinSearchAndGrid(search_, grid_);

    // Only while the user can see the tab: a page over it keeps the keys.
    useWindowListeners(this, {.onWindowFocus = [this] {
                           if (isVisible()) search_->setFocus(Qt::ActiveWindowFocusReason);
                       }});
    // The field starts empty and sends no textChanged for that, so the first results are asked for
    // here, once the grid is listening.
    results_->setQuery(QString());
}

void PickerTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    theme_ = Theme::of(this);
    // Only the first show takes the focus for the field; later ones leave it alone.
    if (!shownOnce_) {
        shownOnce_ = true;
        search_->setFocus(Qt::OtherFocusReason);
    }
}

void PickerTab::pick(int index) {
    grid_->focusCell(index);
    const QString text = results_->index(index).data(ResultModel::CopyTextRole).toString();
    ignoreFailure(platform().clipboard->writeText(text), lcClipboard(),
                  "Copying to the clipboard"); // not awaited
    // The factory is made now, while the row still names the picked entry.
    NoticeQueue::of(this).show(noticeFor(index));
    // Comes after the copy and the notice. With Control held the text is only copied, since the
    // window was not asked to hide.
    if (hideUnlessControlHeld(this)) typeIntoPreviousWindow(text);
}

bool hideUnlessControlHeld(const QWidget* context) {
    // Control counts whether it is reported without a side or as the left or right key.
    const QSet<HeldKey> held = platform().keyboard->heldKeys();
    const bool control = held.contains(HeldKey::control) || held.contains(HeldKey::controlLeft) ||
                         held.contains(HeldKey::controlRight);
    if (!control) Actions::invoke(context, CloseWindowIntent{});
    return !control;
}

} // namespace pickora
