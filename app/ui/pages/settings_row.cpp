/*
 * Lays out and paints one fixed-height button row. The constructor puts the title into a
 * horizontal layout; the setters for the trailing text, the picture and the note create their
 * widget on first use and afterwards only change what it shows. These child widgets let the mouse
 * through, so hover and clicks reach the row itself, which paints its own background and icon
 * beneath them.
 */
#include "ui/pages/settings_row.h"

#include "ui/components/focus_ring.h"
#include "ui/tabs/twemoji.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pickora {

namespace {

constexpr int kIconSize = 18;
constexpr int kHeight = 40;

} // namespace

SettingsRow::SettingsRow(std::optional<Icon> icon, const QString& title, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), layout_(new QHBoxLayout(this)) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    showFocusRing(this, {{}, kRadius});
    // The icon is painted, not laid out, so the left margin keeps its place free: 16 + 18 + 16 =
    // 50 with an icon, 16 without. paintEvent() draws at x = 16 and has to stay in step with this.
    layout_->setContentsMargins(icon_ ? 16 + kIconSize + 16 : 16, 0, 12, 0);
    auto* label = new QLabel(title, this);
    // setNote() finds the label again by this name.
    label->setObjectName(QStringLiteral("title"));
    label->setFont(textFont(14));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stretch of 1 gives the title all spare width, which pushes whatever is added later to
    // the end of the row.
    layout_->addWidget(label, 1);
}

// Each call appends one more widget; an earlier one is not replaced. The layout makes the row its
// parent.
void SettingsRow::setTrailing(QWidget* widget) {
    layout_->addWidget(widget, 0, Qt::AlignVCenter);
}

void SettingsRow::setTrailingText(const QString& text) {
    if (!trailingText_) {
        trailingText_ = new QLabel(this);
        trailingText_->setObjectName(QStringLiteral("trailing"));
        trailingText_->setFont(textFont(13));
        trailingText_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = trailingText_->palette();
        palette.setColor(QPalette::WindowText, QColor(0x9e, 0x9e, 0x9e));
        trailingText_->setPalette(palette);
        layout_->addWidget(trailingText_, 0, Qt::AlignVCenter);
    }
    trailingText_->setText(text);
    // A screen reader hears the value (a tone, a language, a key combination) after the title.
    setAccessibleDescription(text);
}

void SettingsRow::setTrailingPicture(const QString& emoji) {
    if (!trailingPicture_) {
        trailingPicture_ = new Twemoji(emoji, QSizeF(kPictureSize, kPictureSize), this);
        trailingPicture_->setObjectName(QStringLiteral("trailingPicture"));
        trailingPicture_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Before the text, whichever came first.
        const int at = trailingText_ ? layout_->indexOf(trailingText_) : layout_->count();
        // With the text at index 1, the picture goes in at 1 and the text moves to 2. Without a
        // text it goes last, and a later text is appended behind it.
        layout_->insertWidget(at, trailingPicture_, 0, Qt::AlignVCenter);
    }
    trailingPicture_->setText(emoji);
    // trailingPicture() reads the emoji back from this name, so it has to change together with the
    // picture.
    trailingPicture_->setAccessibleName(emoji);
}

QString SettingsRow::trailingPicture() const {
    return trailingPicture_ ? trailingPicture_->accessibleName() : QString();
}

QString SettingsRow::trailingText() const {
    return trailingText_ ? trailingText_->text() : QString();
}

void SettingsRow::setNote(const QString& text) {
    if (!note_) {
        // The title and the note share the title's place, one above the other.
        auto* title = findChild<QLabel*>(QStringLiteral("title"));
        auto* lines = new QVBoxLayout;
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        // Only takes the title out of the layout: the label lives on as a child of the row.
        layout_->removeWidget(title);
        lines->addWidget(title);
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("note"));
        note_->setFont(textFont(11));
        note_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = note_->palette();
        palette.setColor(QPalette::WindowText, QColor(0x9e, 0x9e, 0x9e));
        note_->setPalette(palette);
        lines->addWidget(note_);
        // Index 0 and stretch 1 are what the title had, so trailing widgets stay at the end.
        layout_->insertLayout(0, lines, 1);
    }
    note_->setText(text);
}

QString SettingsRow::note() const {
    return note_ ? note_->text() : QString();
}

QSize SettingsRow::sizeHint() const {
    return {layout_->sizeHint().width(), kHeight};
}

void SettingsRow::keyPressEvent(QKeyEvent* event) {
    // Enter runs a row as Space does, as in a list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsRow::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.secondaryContainer;
    if (isDown())
        fill = fill.lighter(125);
    else if (underMouse())
        fill = fill.lighter(112);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, fill);
    // Centred vertically: at a height of 40 the icon starts at y = (40 - 18) / 2 = 11.
    if (icon_)
        paintIcon(painter, *icon_, QRectF(16, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                  theme.onSecondaryContainer);
}

} // namespace pickora
