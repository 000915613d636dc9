#include "picker_tab.h"

#include "components/root/notice.h"
#include "hooks/use_window_listeners.h"
#include "intents/close_window_intent.h"
#include "theme.h"
#include "utils/ignore_failure.h"
#include "utils/log.h"
#include "utils/platform.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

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

} // namespace

PickerTab::PickerTab(ResultModel* results, int maxCellExtent, bool tooltipOnLongPress, QWidget* parent)
    : QWidget(parent), results_(results) {
    results_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kGap);

    theme_ = Theme::of(parent ? parent : this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->addAction(magnifierIcon(theme_.onSurfaceVariant), QLineEdit::LeadingPosition);
    search_->setFont(textFont(14));
    search_->setClearButtonEnabled(false);
    search_->installEventFilter(this);
    layout->addWidget(search_);

    grid_ = new ResultGrid(maxCellExtent, results_, this, this);
    grid_->setTooltipOnLongPress(tooltipOnLongPress);
    layout->addWidget(grid_, 1);
    setTabOrder(search_, grid_);

    // Results follow the text, and only its changes: other rebuilds keep them.
    connect(search_, &QLineEdit::textChanged, results_, &ResultModel::setQuery);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // Submitting moves on to the next control: the first result, when there is one.
        if (grid_->count()) grid_->focusCell(0);
    });
    connect(grid_, &ResultGrid::picked, this, &PickerTab::pick);
    connect(grid_, &ResultGrid::escapePressed, this, [this] { search_->setFocus(Qt::OtherFocusReason); });
    connect(grid_, &ResultGrid::leftUpward, this, [this] {
        search_->setFocus(Qt::OtherFocusReason);
        search_->end(false);
    });
    connect(grid_, &ResultGrid::typed, this, [this](const QString& text, bool backspace) {
        search_->setFocus(Qt::OtherFocusReason);
        search_->end(false);
        if (backspace)
            search_->backspace();
        else
            search_->insert(text);
    });

    // Only while the user can see the tab: a page over it keeps the keys.
    useWindowListeners(this, {.onWindowFocus = [this] {
                           if (isVisible()) search_->setFocus(Qt::ActiveWindowFocusReason);
                       }});
    results_->setQuery(QString());
}

void PickerTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    theme_ = Theme::of(this);
    if (!shownOnce_) {
        shownOnce_ = true;
        search_->setFocus(Qt::OtherFocusReason);
    }
}

bool PickerTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Down (NumLock off) is Down.
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (grid_->count()) grid_->focusCell(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PickerTab::pick(int index) {
    grid_->focusCell(index);
    const QString text = results_->index(index).data(ResultModel::CopyTextRole).toString();
    ignoreFailure(platform().clipboard->writeText(text), lcClipboard(),
                  "Copying to the clipboard"); // not awaited
    NoticeQueue::of(this).show(noticeFor(index));
    const QSet<HeldKey> held = platform().keyboard->heldKeys();
    const bool control = held.contains(HeldKey::control) || held.contains(HeldKey::controlLeft) ||
                         held.contains(HeldKey::controlRight);
    if (!control) Actions::invoke(this, CloseWindowIntent{});
}

} // namespace pickora
