#include "ui/tabs/picker_tab.h"

#include "native_extensions/native_extensions.h"
#include "ui/close_window_action.h"
#include "ui/components/accessibility.h"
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
// The recent row's cells, drawn by the tab from its recent model.
class PickerTab::RecentCells : public CellPainter {
  public:
    explicit RecentCells(const PickerTab& tab) : tab_(tab) {}
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override {
        tab_.paintRecentCell(painter, cell, row, highlighted);
    }
    QString tooltip(int row, const QString& text) const override { return tab_.recentTooltip(row, text); }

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

    theme_ = Theme::forWidget(parent ? parent : this);
    search_ = makeSearchField(this, theme_, tr("Search", "placeholder of a search field"));
    layout->addWidget(search_);

    recentTitle_ = new QLabel(tr("Recent"), this);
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
    recentGrid_->setAccessibleName(tr("Recent"));
    layout->addWidget(recentGrid_);

    // Where the results would be: a search that finds nothing says so, to the eye and the ear.
    nothingFound_ = new QLabel(this);
    nothingFound_->setObjectName(QStringLiteral("nothingFound"));
    nothingFound_->setFont(textFont(13));
    nothingFound_->setWordWrap(true);
    nothingFound_->setPalette(palette);
    setAnnouncement(nothingFound_);
    nothingFound_->hide();
    layout->addWidget(nothingFound_);

    grid_ = new ResultGrid(maxCellExtent, results_, this, this);
    grid_->setTooltipOnLongPress(tooltipOnLongPress);
    layout->addWidget(grid_, 1);
    setTabOrder(search_, recentGrid_);
    setTabOrder(recentGrid_, grid_);

    // Results follow the text, and only its changes: other rebuilds keep them.
    connect(search_, &QLineEdit::textChanged, results_, &ResultModel::setQuery);
    connect(search_, &QLineEdit::textChanged, this, &PickerTab::updateRecent);
    connect(results_, &QAbstractItemModel::modelReset, this, &PickerTab::updateNothingFound);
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
    new WindowEventSubscription(this, {.onWindowFocus = [this] {
                                    if (isVisible()) search_->setFocus(Qt::ActiveWindowFocusReason);
                                }});
    results_->setQuery(QString());
    updateRecent();
}

PickerTab::~PickerTab() = default;

void PickerTab::setTexts(const QString& searchName, const QString& resultsName, const QString& nothingFound) {
    search_->setAccessibleName(searchName);
    grid_->setAccessibleName(resultsName);
    nothingFoundText_ = nothingFound;
}

void PickerTab::updateNothingFound() {
    const bool nothing = results_->rowCount() == 0 && !search_->text().isEmpty();
    if (nothing) nothingFound_->setText(nothingFoundText_);
    nothingFound_->setVisible(nothing);
}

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
    theme_ = Theme::forWidget(this);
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

} // namespace pickora
