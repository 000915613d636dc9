#pragma once

#include "shortcuts/shortcut_def.h"
#include "ui/pages/shortcut_picker_dialog.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace pickora {

class SettingsRow;

// Lists the shortcut table, one row per action with its combination; a row opens the picker and
// saves what it gives.
class KeyboardShortcutsPage : public QWidget {
    Q_OBJECT
  public:
    explicit KeyboardShortcutsPage(QWidget* parent = nullptr);

    QList<SettingsRow*> rows() const { return rows_; }
    // The line under the list that tells how to summon the window where the global shortcut
    // cannot fire; hidden while it can.
    QLabel* hotKeyNote() const { return hotKeyNote_; }
    // The picker while one is open.
    ShortcutPickerDialog* dialog() const { return dialog_; }

  signals:
    // A picker closed and what it gave, if anything, is saved.
    void pickerDone();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void rebuild();
    void pick(PickoraShortcuts action);

    QVBoxLayout* list_;
    QLabel* hotKeyNote_;
    QList<SettingsRow*> rows_;
    QPointer<ShortcutPickerDialog> dialog_;
};

} // namespace pickora
