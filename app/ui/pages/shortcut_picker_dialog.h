#pragma once

#include "shortcuts/shortcut_def.h"

#include <QDialog>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pickora {

// Composes a key combination from a trigger chosen in a filterable list and four modifier boxes.
// "Ok" is enabled while a trigger is chosen and a box is ticked.
class ShortcutPickerDialog : public QDialog {
    Q_OBJECT
  public:
    // Hands the composed definition on when "Ok" is pressed; an empty answer closes the dialog
    // with the definition, a text keeps it open and shows the text.
    using Commit = std::function<QCoro::Task<QString>(PickoraShortcutDef)>;

    ShortcutPickerDialog(std::optional<PickoraShortcutDef> current, const QString& label,
                         QWidget* parent = nullptr);

    void setCommit(Commit commit) { commit_ = std::move(commit); }

    // The definition "Ok" closed the dialog with; none otherwise.
    const std::optional<PickoraShortcutDef>& result() const { return result_; }
    const std::optional<LogicalKey>& selectedTrigger() const { return trigger_; }
    // Chooses a trigger as the user does in the menu (Shift is ticked for the keys that need it).
    void chooseTrigger(quint64 id);

    QComboBox* triggerMenu() const { return menu_; }
    QCheckBox* box(const QString& caption) const;
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* messageLabel() const { return message_; }

  private:
    bool completerPopupVisible() const;
    void preselect();
    void updateOk();
    void showTrigger();
    QCoro::Task<> submit();

    std::optional<PickoraShortcutDef> current_;
    std::optional<LogicalKey> trigger_;
    // Once the user has chosen a key, a late answer about the current one leaves it alone.
    bool chosen_ = false;
    std::optional<PickoraShortcutDef> result_;
    Commit commit_;
    bool committing_ = false;

    QComboBox* menu_;
    QList<QCheckBox*> boxes_;
    QPushButton* cancel_;
    QPushButton* ok_;
    QLabel* message_;
};

} // namespace pickora
