#pragma once

#include "core/skin_tone.h"
#include "ui/components/icons.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace pickora {

// An on/off switch whose position follows what the page reads back, not the click: a click only
// asks for the change.
class SettingSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SettingSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 20}; }

  protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};

// The settings page: start at login, typing picks into the previous window, the recent picks and
// the skin tone, and the ways to the keyboard shortcuts and about pages.
class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(QWidget* parent = nullptr);

    SettingSwitch* startAtLoginSwitch() const { return switch_; }
    SettingSwitch* typeIntoPreviousWindowSwitch() const { return typeSwitch_; }
    QAbstractButton* shortcutsRow() const { return shortcutsRow_; }
    QAbstractButton* aboutRow() const { return aboutRow_; }
    SettingSwitch* recentPicksSwitch() const { return recentSwitch_; }
    QAbstractButton* clearRecentRow() const { return clearRecentRow_; }
    QAbstractButton* skinToneRow() const { return skinToneRow_; }
    QAbstractButton* searchLanguageRow() const { return languageRow_; }
    // What the search-language row shows for a code: "English only" for none, else the
    // language's own name.
    static QString searchLanguageLabel(const QString& code);
    // What the skin-tone row shows for a tone: its name, after a raised hand in it (drawn as our
    // picture).
    static QString skinToneLabel(SkinTone tone);
    static QString skinToneHand(SkinTone tone);

  signals:
    // The start-at-login state was read back and is on display.
    void startAtLoginShown();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    SettingSwitch* addSwitchRow(QVBoxLayout* list, Icon icon, const QString& title, const QString& name);
    void addPickingRows(QVBoxLayout* list);
    void showPickSettings();
    QCoro::Task<> readStartAtLogin();
    QCoro::Task<> toggleStartAtLogin();
    void showTypeIntoPreviousWindow();

    SettingSwitch* switch_;
    SettingSwitch* typeSwitch_;
    QAbstractButton* shortcutsRow_;
    QAbstractButton* aboutRow_;
    SettingSwitch* recentSwitch_;
    QAbstractButton* clearRecentRow_;
    QAbstractButton* skinToneRow_;
    QWidget* announcer_; // tells a screen reader of a value that changes under the focus
    QAbstractButton* languageRow_;
    // The last answer of the registration; none until the first arrives.
    std::optional<bool> startAtLogin_;
    int question_ = 0;
    bool changing_ = false;
};

} // namespace pickora
