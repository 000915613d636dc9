#include "ui/tabs/picker_tab.h"

#include "ui/close_window_action.h"
#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "ui/tabs/notice_queue.h"
#include "ui/tabs/pick_typing.h"
#include "ui/theme.h"
#include "ui/window_event_subscription.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace pickora {
namespace {

QIcon magnifierIcon(const QColor& color) {
    QPixmap pixmap(QSize(36, 36));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(3, 3, 9, 9));
    painter.drawLine(QPointF(11, 11), QPointF(15, 15));
    return QIcon(pixmap);
}

// Arrow Down or Enter in the field (the keypad's too) goes to the grid's first cell. A grid with
// another under it lets the keys pass while it is hidden or empty.
class DownToGrid : public QObject {
  public:
    DownToGrid(QLineEdit* search, ResultGrid* grid, bool passWhenEmpty)
        : QObject(search), grid_(grid), passWhenEmpty_(passWhenEmpty) {
        search->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !grid_) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const bool down = key->key() == Qt::Key_Down;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!down && !enter) return false;
        const bool ready = !grid_->isHidden() && grid_->count() > 0 && grid_->focusPolicy() != Qt::NoFocus;
        if (ready) {
            grid_->focusCell(0);
            return true;
        }
        // Down in the field does nothing else; Enter keeps its meaning for the field.
        return down && !passWhenEmpty_;
    }

  private:
    QPointer<ResultGrid> grid_;
    bool passWhenEmpty_;
};

// Whether a grid is there to move to: shown, with a cell that takes the focus.
bool available(const ResultGrid* grid) {
    return grid && !grid->isHidden() && grid->count() > 0 && grid->focusPolicy() != Qt::NoFocus;
}

} // namespace

QLineEdit* makeSearchField(QWidget* parent, const Theme& theme, const QString& hint) {
    auto* search = new QLineEdit(parent);
    search->setPlaceholderText(hint);
    search->addAction(magnifierIcon(theme.onSurfaceVariant), QLineEdit::LeadingPosition);
    search->setFont(textFont(14));
    search->setClearButtonEnabled(false);
    return search;
}

void joinSearchAndGrid(QLineEdit* search, ResultGrid* grid, ResultGrid* above, ResultGrid* below) {
    new DownToGrid(search, grid, below != nullptr);
    QObject::connect(grid, &ResultGrid::escapePressed, search,
                     [search] { search->setFocus(Qt::OtherFocusReason); });
    QObject::connect(grid, &ResultGrid::leftUpward, search,
                     [search, grid, above = QPointer<ResultGrid>(above)] {
                         if (available(above)) {
                             // The same column in the row above, or its last cell when the row is shorter.
                             above->focusCell(std::min(grid->currentIndex() % std::max(1, grid->columns()),
                                                       above->count() - 1));
                             return;
                         }
                         search->setFocus(Qt::OtherFocusReason);
                         search->end(false);
                     });
    if (below) {
        QObject::connect(grid, &ResultGrid::leftDownward, below, [grid, below] {
            if (available(below)) below->focusCell(grid->currentIndex() % std::max(1, grid->columns()));
        });
    }
    QObject::connect(grid, &ResultGrid::typed, search, [search](const QString& text, bool backspace) {
        search->setFocus(Qt::OtherFocusReason);
        search->end(false);
        if (backspace)
            search->backspace();
        else
            search->insert(text);
    });
}

// The recent row's cells, drawn by the tab from its recent model.
class PickerTab::RecentCells : public CellPainter {
  public:
    explicit RecentCells(const PickerTab& tab) : tab_(tab) {}
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override {
        tab_.paintRecentCell(painter, cell, row, highlighted);
    }

  private:
    const PickerTab& tab_;
};

PickerTab::PickerTab(ResultModel* results, ResultModel* recent, RecentList list, int maxCellExtent,
                     bool tooltipOnLongPress, QWidget* parent)
    : QWidget(parent), results_(results), recent_(recent), list_(list) {
    results_->setParent(this);
    recent_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kGap);

    theme_ = Theme::of(parent ? parent : this);
    search_ = makeSearchField(this, theme_, QStringLiteral("Search"));
    layout->addWidget(search_);

    recentTitle_ = new QLabel(QStringLiteral("Recent"), this);
    recentTitle_->setObjectName(QStringLiteral("recentTitle"));
    recentTitle_->setFont(textFont(12));
    QPalette palette = recentTitle_->palette();
    palette.setColor(QPalette::WindowText, theme_.onSurfaceVariant);
    recentTitle_->setPalette(palette);
    layout->addWidget(recentTitle_);
    recentCells_ = std::make_unique<RecentCells>(*this);
    recentGrid_ = new ResultGrid(maxCellExtent, recent_, recentCells_.get(), this);
    recentGrid_->setObjectName(QStringLiteral("recentGrid"));
    recentGrid_->setTooltipOnLongPress(tooltipOnLongPress);
    recentGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(recentGrid_);

    grid_ = new ResultGrid(maxCellExtent, results_, this, this);
    grid_->setTooltipOnLongPress(tooltipOnLongPress);
    layout->addWidget(grid_, 1);
    setTabOrder(search_, recentGrid_);
    setTabOrder(recentGrid_, grid_);

    // Results follow the text, and only its changes: other rebuilds keep them.
    connect(search_, &QLineEdit::textChanged, results_, &ResultModel::setQuery);
    connect(search_, &QLineEdit::textChanged, this, &PickerTab::updateRecent);
    connect(grid_, &ResultGrid::picked, this, [this](int index) { pick(results_, index, noticeFor(index)); });
    connect(recentGrid_, &ResultGrid::picked, this,
            [this](int index) { pick(recent_, index, noticeForRecent(index)); });
    joinSearchAndGrid(search_, grid_, recentGrid_);
    joinSearchAndGrid(search_, recentGrid_, nullptr, grid_);
    // The row as of the showing: picks made now change it at the next showing, so that nothing
    // moves under the user while picking several in a row. A change made elsewhere (clearing the
    // list on the settings page) shows when the tab is seen again.
    connect(&pickSettings(), &PickSettings::changed, this, [this] {
        if (!isVisible()) updateRecent();
    });
    connect(recentGrid_, &ResultGrid::viewChanged, this, [this] {
        // A wider window holds more of the row.
        if (recentGrid_->isVisible() && recentLimit() != limitShown_) updateRecent();
    });

    // Only while the user can see the tab: a page over it keeps the keys.
    useWindowListeners(this, {.onWindowFocus = [this] {
                           if (isVisible()) search_->setFocus(Qt::ActiveWindowFocusReason);
                       }});
    results_->setQuery(QString());
    updateRecent();
}

PickerTab::~PickerTab() = default;

bool PickerTab::showsRecent() const {
    return !recentGrid_->isHidden();
}

int PickerTab::recentLimit() const {
    return recentGrid_->columns();
}

void PickerTab::updateRecent() {
    const PickSettings& settings = pickSettings();
    const bool show =
        settings.showRecentPicks() && search_->text().isEmpty() && !settings.recent(list_).isEmpty();
    if (show) {
        limitShown_ = recentLimit();
        recent_->refresh();
    }
    const bool shown = show && recent_->rowCount() > 0;
    recentTitle_->setVisible(shown);
    recentGrid_->setVisible(shown);
    // One row of cells, as high as the grid's cells.
    if (shown) recentGrid_->setFixedHeight(int(std::ceil(recentGrid_->cellExtent())));
}

void PickerTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    theme_ = Theme::of(this);
    updateRecent();
    if (!shownOnce_) {
        shownOnce_ = true;
        search_->setFocus(Qt::OtherFocusReason);
    }
}

void PickerTab::pick(ResultModel* model, int index, const std::function<QWidget*(QWidget*)>& notice) {
    (model == recent_ ? recentGrid_ : grid_)->focusCell(index);
    const QModelIndex row = model->index(index);
    const QString text = row.data(ResultModel::CopyTextRole).toString();
    ignoreFailure(platform().clipboard->writeText(text), lcClipboard(),
                  "Copying to the clipboard"); // not awaited
    ignoreFailure(pickSettings().addRecent(list_, row.data(ResultModel::RecentKeyRole).toString()),
                  lcSettings(),
                  "Keeping the recent pick"); // not awaited
    NoticeQueue::of(this).show(notice);
    if (hideUnlessControlHeld(this)) typeIntoPreviousWindow(text);
}

bool hideUnlessControlHeld(const QWidget* context) {
    const QSet<HeldKey> held = platform().keyboard->heldKeys();
    const bool control = held.contains(HeldKey::control) || held.contains(HeldKey::controlLeft) ||
                         held.contains(HeldKey::controlRight);
    if (!control) Actions::invoke(context, CloseWindowIntent{});
    return !control;
}

} // namespace pickora
