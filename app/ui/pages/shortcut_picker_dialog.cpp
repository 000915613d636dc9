/*
 * Builds the dialog in its constructor and keeps three things in step: the chosen trigger, the
 * text in the menu's field and whether "Ok" is enabled. A trigger comes either from the current
 * shortcut through preselect() or from the user through chooseTrigger(), and the user's choice
 * wins for good. "Ok" starts submit(), which composes the definition, lets the commit function, if
 * one is set, accept or refuse it, and closes the dialog only on acceptance.
 */
#include "ui/pages/shortcut_picker_dialog.h"

#include "shortcuts/keyboard_layout_service.h"
#include "shortcuts/logical_key_list.h"
#include "ui/components/accessibility.h"
#include "ui/components/focus_ring.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pickora {

namespace {

constexpr int kGap = 10;
constexpr int kMenuHeight = 150;
// The order fixes the indexes into boxes_: chooseTrigger() and submit() rely on 0 Control, 1 Alt,
// 2 Shift, 3 Meta, and so do the flags in the constructor.
const char* const kCaptions[] = {"Control", "Alt", "Shift", "Meta"};

} // namespace

ShortcutPickerDialog::ShortcutPickerDialog(std::optional<PickoraShortcutDef> current, const QString& label,
                                           QWidget* parent)
    : QDialog(parent), current_(std::move(current)) {
    setObjectName(QStringLiteral("shortcutPickerDialog"));
    setWindowTitle(tr("Pick a shortcut: ") + label);
    setModal(true);
    if (parent) Theme::forWidget(parent).install(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Scrolls when the window is too small for it.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No stop of its own for Tab: it follows the focus through its controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(0);

    auto* title = new QLabel(tr("Pick a shortcut: ") + label, content);
    setAccessibleName(title->text());
    title->setObjectName(QStringLiteral("title"));
    title->setFont(textFont(16, QFont::Medium));
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addSpacing(kGap);

    auto* caption = new QLabel(tr("Select a Trigger"), content);
    caption->setFont(textFont(12));
    layout->addWidget(caption);
    menu_ = new QComboBox(content);
    menu_->setObjectName(QStringLiteral("triggerMenu"));
    menu_->setAccessibleName(tr("Trigger key"));
    menu_->setEditable(true);
    // Typed text must not become an item of its own: it would carry no key id.
    menu_->setInsertPolicy(QComboBox::NoInsert);
    menu_->lineEdit()->setPlaceholderText(tr("Select a Trigger"));
    caption->setBuddy(menu_);
    for (const quint64 id : logicalKeys())
        menu_->addItem(logicalKeyLabel(id).value_or(QString()), QVariant::fromValue<qulonglong>(id));
    menu_->view()->setMaximumHeight(kMenuHeight);
    // Typing filters the keys: every one whose label holds the text, in any letter case.
    auto* completer = new QCompleter(menu_->model(), menu_);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // Whole-number division: 150 / 20 shows at most 7 rows.
    completer->setMaxVisibleItems(kMenuHeight / 20);
    completer->popup()->setMaximumHeight(kMenuHeight);
    menu_->setCompleter(completer);
    // Fires for the user's choices only, not when showTrigger() sets the index, so showing the
    // current key does not count as choosing one.
    connect(menu_, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        chooseTrigger(menu_->itemData(index).toULongLong());
    });
    // Text that names no key gives way to the chosen key's label when the field is left.
    connect(menu_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // While the completer's list is open the user is still picking, and resetting the field
        // would wipe the text being filtered by.
        if (!completerPopupVisible()) showTrigger();
    });
    layout->addWidget(menu_);
    layout->addSpacing(kGap);

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(0);
    // Without a current shortcut all four are false and no box starts ticked.
    const bool flags[] = {current_ && current_->control, current_ && current_->alt,
                          current_ && current_->shift, current_ && current_->meta};
    for (int i = 0; i < 4; ++i) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* boxCaption = new QLabel(tr(kCaptions[i]), content);
        boxCaption->setAlignment(Qt::AlignHCenter);
        auto* box = new QCheckBox(content);
        // The untranslated caption is the key that box() looks up, so it works in every interface
        // language.
        box->setObjectName(QLatin1String(kCaptions[i]));
        box->setAccessibleName(tr(kCaptions[i]));
        // Ticked before toggled is connected: updateOk() uses ok_, which does not exist yet at
        // this point.
        box->setChecked(flags[i]);
        boxCaption->setBuddy(box);
        column->addWidget(boxCaption, 0, Qt::AlignHCenter);
        column->addWidget(box, 0, Qt::AlignHCenter);
        boxes->addLayout(column, 1);
        boxes_.append(box);
        connect(box, &QCheckBox::toggled, this, &ShortcutPickerDialog::updateOk);
    }
    layout->addLayout(boxes);
    layout->addSpacing(kGap);

    message_ = new QLabel(content);
    message_->setObjectName(QStringLiteral("message"));
    message_->setFont(textFont(13));
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xf2, 0xb8, 0xb5));
    message_->setPalette(palette);
    message_->hide();
    setAnnouncement(message_); // why a combination is refused, heard as it shows
    layout->addWidget(message_);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(tr("Cancel"), content);
    ok_ = new QPushButton(tr("Ok"), content);
    ok_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    layout->addSpacing(kGap);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, [this] {
        submit(); // started, not awaited
    });

    // Has to come after the menu, the boxes and the buttons are built, since it reaches them
    // through showTrigger() and updateOk().
    preselect();
    if (!trigger_ && current_) {
        // The layout may not be known yet: the current key is shown as soon as it is.
        connect(&keyboardLayoutService(), &KeyboardLayoutService::changed, this, [this] {
            // Each change of layout tries again until the key is found. After that, or once the
            // user has chosen, later changes leave the trigger alone.
            if (!trigger_ && !chosen_) preselect();
        });
    }
    // Needed for a dialog without a current shortcut, where preselect() returns before it sets the
    // state of "Ok".
    updateOk();
    for (QWidget* control :
         std::initializer_list<QWidget*>{menu_, boxes_[0], boxes_[1], boxes_[2], boxes_[3], cancel_, ok_})
        showFocusRing(control, {{}, kToolkitCornerRadius});
    menu_->setFocus();
    resize(420, sizeHint().height());
}

bool ShortcutPickerDialog::completerPopupVisible() const {
    return menu_->completer() && menu_->completer()->popup()->isVisible();
}

// Takes the untranslated caption, such as "Shift", and gives null for a name that no box has.
QCheckBox* ShortcutPickerDialog::box(const QString& caption) const {
    for (QCheckBox* box : boxes_)
        if (box->objectName() == caption) return box;
    return nullptr;
}

// Looks the current shortcut's key up in the present keyboard layout. If that yields nothing, the
// trigger stays empty, the field is blank and "Ok" is disabled.
void ShortcutPickerDialog::preselect() {
    if (!current_ || chosen_) return;
    trigger_ = current_->triggerAsLogicalKey(keyboardLayoutService().current());
    showTrigger();
    updateOk();
}

void ShortcutPickerDialog::chooseTrigger(quint64 id) {
    // Set first, so that a layout change arriving later cannot put the current key back.
    chosen_ = true;
    trigger_ = LogicalKey{id};
    // Keys typed with Shift tick it; another choice never unticks it.
    if (logicalKeyListWithShift().contains(id)) boxes_[2]->setChecked(true);
    showTrigger();
    // A refusal on display was about the combination before this choice.
    message_->hide();
    updateOk();
}

void ShortcutPickerDialog::showTrigger() {
    // The id is wrapped as the same type the items were filled with, so the two compare equal. No
    // trigger, or an id that is not listed, gives -1.
    const int index = trigger_ ? menu_->findData(QVariant::fromValue<qulonglong>(trigger_->id)) : -1;
    // Also writes the item's label back into the field, replacing whatever was typed there.
    menu_->setCurrentIndex(index);
    // A key outside the list leaves the field empty; "Ok" still keeps it.
    if (index < 0) menu_->setEditText(QString());
}

void ShortcutPickerDialog::updateOk() {
    bool anyBox = false;
    for (const QCheckBox* box : boxes_)
        anyBox = anyBox || box->isChecked();
    // A key without a modifier is not enough: a trigger with no box ticked keeps "Ok" disabled. It
    // is disabled during a commit as well, so the same press cannot be sent twice.
    ok_->setEnabled(trigger_.has_value() && anyBox && !committing_);
}

QCoro::Task<> ShortcutPickerDialog::submit() {
    if (!trigger_ || committing_) co_return;
    // Composed before the wait below, so boxes or keys changed meanwhile do not alter what is
    // committed and returned. The boxes are read by their index in kCaptions, not in that order.
    PickoraShortcutDef definition{*trigger_, boxes_[1]->isChecked(), boxes_[2]->isChecked(),
                                  boxes_[0]->isChecked(), boxes_[3]->isChecked()};
    if (commit_) {
        // The dialog may be destroyed while the commit runs; after the wait no member may be
        // touched until this pointer has been checked.
        const QPointer<ShortcutPickerDialog> self(this);
        committing_ = true;
        updateOk();
        const QString refusal = co_await commit_(definition);
        if (!self) co_return;
        // Cleared before the answer is looked at, so that after a refusal the user can change the
        // combination and press "Ok" again.
        committing_ = false;
        updateOk();
        if (!refusal.isEmpty()) {
            message_->setText(refusal);
            message_->show();
            co_return;
        }
        // Closed in the meantime: the change stands, but there is nothing left to close.
        if (!isVisible()) co_return;
    }
    // Stored before accept(), so whoever reacts to the closing already finds it in result().
    // Leaving by any earlier return keeps result() empty.
    result_ = definition;
    accept();
}

} // namespace pickora
