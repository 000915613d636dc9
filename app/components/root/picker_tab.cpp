#include "picker_tab.h"

#include "components/root/notice.h"
#include "hooks/use_window_listeners.h"
#include "intents/close_window_intent.h"
#include "theme.h"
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

// Fires a task without waiting for it; its failure is the platform's to ignore.
void detach(QCoro::Task<bool> task) { Q_UNUSED(task); }

} // namespace

PickerTab::PickerTab(PickerKind kind, QWidget* parent) : QWidget(parent), kind_(std::move(kind)) {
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

    grid_ = new ResultGrid(kind_.maxCellExtent,
                           {[this](QPainter& p, const QRectF& cell, int index, bool highlighted) {
                                kind_.paintCell(p, cell, index, highlighted, theme_);
                            },
                            kind_.tooltip},
                           this);
    grid_->setTooltipOnLongPress(kind_.tooltipOnLongPress);
    layout->addWidget(grid_, 1);
    setTabOrder(search_, grid_);

    connect(search_, &QLineEdit::textChanged, this, &PickerTab::search);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // Submitting moves on to the next control: the first result, when there is one.
        if (grid_->count()) grid_->focusCell(0);
    });
    connect(grid_, &ResultGrid::picked, this, &PickerTab::pick);
    connect(grid_, &ResultGrid::escapePressed, this, [this] { search_->setFocus(Qt::OtherFocusReason); });

    useWindowListeners(this, {.onWindowFocus = [this] { search_->setFocus(Qt::ActiveWindowFocusReason); }});
    grid_->setCount(kind_.rank(QString()));
}

void PickerTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    theme_ = Theme::of(this);
    if (!shownOnce_) {
        shownOnce_ = true;
        search_->setFocus(Qt::OtherFocusReason);
    }
}

// Results follow the text, and only its changes: other rebuilds keep them.
void PickerTab::search(const QString& text) {
    if (text == query_) return;
    query_ = text;
    grid_->setCount(kind_.rank(text));
}

bool PickerTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            if (grid_->count()) grid_->focusCell(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PickerTab::pick(int index) {
    grid_->focusCell(index);
    detach(platform().clipboard->writeText(kind_.clipboardText(index)));
    NoticeQueue::of(this).show(kind_.notice(index));
    const QSet<HeldKey> held = platform().keyboard->heldKeys();
    const bool control = held.contains(HeldKey::control) || held.contains(HeldKey::controlLeft) ||
                         held.contains(HeldKey::controlRight);
    if (!control) Actions::invoke(this, CloseWindowIntent{});
}

} // namespace pickora
