#include "ui/pages/keyboard_shortcuts_page.h"

#include "shortcuts/hot_key_support.h"
#include "shortcuts/keyboard_layout_service.h"
#include "ui/components/top_bar.h"
#include "ui/pages/settings_row.h"
#include "ui/pages/shortcut_picker_dialog.h"
#include "ui/shortcut_notifier.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace pickora {

namespace {

QString joinedLabels(const PickoraShortcutDef& definition) {
    return definition.keyLabels(keyboardLayoutService().current()).join(QStringLiteral(" + "));
}

// What to do instead when the global shortcut cannot fire: a second start brings the window
// forward, so a shortcut of the desktop's own that starts the program serves as well.
QString hotKeyNoteText(const HotKeySupport& support) {
    if (support.fires()) return {};
    const QString instead = KeyboardShortcutsPage::tr(
        "Bind a shortcut in the desktop's own keyboard settings to the command “pickora”; "
        "starting it again brings the window forward.");
    if (support.kind == HotKeySupport::Kind::none)
        return KeyboardShortcutsPage::tr("This desktop offers no global shortcuts to programs.") +
               QLatin1Char(' ') + instead;
    return KeyboardShortcutsPage::tr("The desktop did not take the global shortcut.") + QLatin1Char(' ') +
           instead;
}

// Saves a picked combination; answers the line the picker shows when the system refuses it.
QCoro::Task<QString> commit(QPointer<QWidget> context, PickoraShortcuts action,
                            PickoraShortcutDef definition) {
    if (!context) co_return QString();
    // Of two actions on one combination only one would ever fire.
    if (const std::optional<PickoraShortcuts> user =
            shortcutNotifier().table().userOf(definition, action, keyboardLayoutService().current()))
        co_return KeyboardShortcutsPage::tr("%1 is already used by \"%2\"")
            .arg(joinedLabels(definition), shortcutLabel(*user));
    const ShortcutUpdate outcome =
        co_await shortcutNotifier().updateShortcut(action, definition, context.data());
    if (outcome == ShortcutUpdate::hotKeyRefused) {
        // Nothing holds the combination where the desktop takes no global shortcuts at all.
        if (hotKeySupportService().current().kind == HotKeySupport::Kind::none)
            co_return KeyboardShortcutsPage::tr("This desktop offers no global shortcuts to programs.");
        co_return KeyboardShortcutsPage::tr("%1 is taken by another program").arg(joinedLabels(definition));
    }
    // Without a key on this layout the row keeps its old combination, which tells it.
    co_return QString();
}

} // namespace

KeyboardShortcutsPage::KeyboardShortcutsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyboardShortcutsPage"));
    setAccessibleName(tr("Keyboard shortcuts"));
    setAccessibleDescription(tr("Arrow Down moves to the first shortcut; Enter changes it"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TopBar(this));
    list_ = new QVBoxLayout;
    list_->setContentsMargins(10, 10, 10, 10);
    list_->setSpacing(SettingsRow::kSpacing);
    layout->addLayout(list_);
    hotKeyNote_ = new QLabel(this);
    hotKeyNote_->setObjectName(QStringLiteral("hotKeyNote"));
    hotKeyNote_->setWordWrap(true);
    hotKeyNote_->setContentsMargins(15, 0, 15, 10);
    hotKeyNote_->setFont(textFont(13));
    // Grey, like the rows' combinations: a hint, not an error.
    QPalette palette = hotKeyNote_->palette();
    palette.setColor(QPalette::WindowText, QColor(0x9e, 0x9e, 0x9e));
    hotKeyNote_->setPalette(palette);
    layout->addWidget(hotKeyNote_);
    layout->addStretch(1);

    ShortcutNotifier& notifier = shortcutNotifier();
    connect(&notifier, &ShortcutNotifier::changed, this, &KeyboardShortcutsPage::rebuild);
    connect(&notifier, &ShortcutNotifier::loaded, this, &KeyboardShortcutsPage::rebuild);
    connect(&notifier, &ShortcutNotifier::hotKeysChanged, this, &KeyboardShortcutsPage::rebuild);
    connect(&keyboardLayoutService(), &KeyboardLayoutService::changed, this, &KeyboardShortcutsPage::rebuild);
    connect(&hotKeySupportService(), &HotKeySupportService::changed, this, &KeyboardShortcutsPage::rebuild);
    // Another program may have let go of a taken hot key since the start.
    notifier.retryTakenHotKeys();
    rebuild();
}

void KeyboardShortcutsPage::rebuild() {
    const ShortcutNotifier& notifier = shortcutNotifier();
    const ShortcutTable& table = notifier.table();
    const HotKeySupport& support = hotKeySupportService().current();
    const QString note = hotKeyNoteText(support);
    hotKeyNote_->setText(note);
    hotKeyNote_->setVisible(!note.isEmpty());
    // Rows are rebuilt from the table; the focus stays on the same action's row.
    int focusedRow = -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i]->hasFocus()) focusedRow = i;
    for (SettingsRow* row : rows_) {
        list_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    QWidget* previous = nullptr;
    for (const auto& [action, definition] : table.entries()) {
        auto* row = new SettingsRow(std::nullopt, shortcutLabel(action), this);
        row->setObjectName(QStringLiteral("shortcutRow%1").arg(shortcutIndex(action)));
        // Until the stored table has been read the combination is not known.
        QString combination = notifier.isLoaded() ? joinedLabels(definition) : tr("Calculating...");
        const bool global = shortcutType(action) == ShortcutType::system;
        // A desktop that binds the shortcut itself may have given it other keys: show those.
        if (global && support.fires() && support.triggers.contains(shortcutId(action)))
            combination = support.triggers.value(shortcutId(action));
        // A hot key the system refused does not fire: say so rather than list it as working. Only a
        // program that grabs keys itself meets another holding them; otherwise the note says why.
        if (notifier.isHotKeyTaken(action) && support.kind == HotKeySupport::Kind::system)
            combination = tr("%1 (taken by another program)").arg(combination);
        row->setTrailingText(combination);
        const PickoraShortcuts rowAction = action;
        connect(row, &QAbstractButton::clicked, this, [this, rowAction] { pick(rowAction); });
        list_->addWidget(row);
        if (previous) setTabOrder(previous, row);
        previous = row;
        rows_.append(row);
    }
    if (focusedRow >= 0 && focusedRow < rows_.size()) rows_[focusedRow]->setFocus(Qt::OtherFocusReason);
}

void KeyboardShortcutsPage::keyPressEvent(QKeyEvent* event) {
    // With the page itself focused, the arrows enter the list at its first or last row.
    const bool down = event->key() == Qt::Key_Down, up = event->key() == Qt::Key_Up;
    if ((down || up) && event->modifiers() == Qt::NoModifier && !rows_.isEmpty()) {
        (down ? rows_.first() : rows_.last())->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeyboardShortcutsPage::pick(PickoraShortcuts action) {
    if (dialog_) return;
    const QPointer<QWidget> self(this);
    const PickoraShortcutDef* current = shortcutNotifier().table().find(action);
    auto* dialog = new ShortcutPickerDialog(current ? std::optional(*current) : std::nullopt,
                                            shortcutLabel(action), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
    // Saved while the dialog is still open, so that a refused combination can be told there.
    dialog->setCommit(
        [self, action](PickoraShortcutDef definition) { return commit(self, action, definition); });
    connect(dialog, &QDialog::finished, this, &KeyboardShortcutsPage::pickerDone);
    dialog->open();
}

} // namespace pickora
