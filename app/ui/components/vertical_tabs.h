#pragma once

#include "ui/components/icons.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QParallelAnimationGroup;

namespace pickora {

// What a strip button shows: an icon, or else a short text.
struct TabButtonFace {
    std::optional<Icon> icon;
    QString text;
    QString tooltip;
};

// One tab: its strip button and a factory of its content, called whenever the content is shown
// afresh.
struct TabSpec {
    TabButtonFace button;
    std::function<QWidget*()> content;
};

// A 40-by-40 button of the tab strip.
class StripButton : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int kSide = 40;
    StripButton(TabButtonFace face, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {kSide, kSide}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TabButtonFace face_;
    bool selected_ = false;
};

// The small round raised button with the gear that opens the settings.
class SettingsButton : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int kSide = 26;
    explicit SettingsButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSide, kSide}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// The area that shows the selected tab's content on a card-coloured panel, with a short
// transition when the tab changes.
class TabContentPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kTransitionMs = 150;
    static constexpr qreal kRadius = 8;

    explicit TabContentPanel(QWidget* parent = nullptr);
    ~TabContentPanel() override;

    // Shows new content; the previous one leaves with the transition when `animate` is set.
    void showContent(QWidget* content, bool squareTopLeft, bool animate);
    QWidget* content() const { return current_; }
    bool isTopLeftSquare() const { return squareTopLeft_; }
    // Ends a running transition at once, as if its time had run out.
    void finishTransition();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPointer<QWidget> current_;
    QList<QPointer<QWidget>> leaving_;
    QPointer<QParallelAnimationGroup> transition_;
    bool squareTopLeft_ = false;
};

// The tab strip: a column of strip buttons with the settings button at its foot, and beside it
// the selected tab's content. The selected tab is the shared `tabsIndex`.
class VerticalTabs : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMargin = 5;

    // `settingsPage` makes the page that the settings button pushes.
    VerticalTabs(QList<TabSpec> tabs, std::function<QWidget*()> settingsPage, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(tabs_.size()); }
    int selectedIndex() const { return selected_; }
    StripButton* stripButton(int index) const { return buttons_.value(index); }
    SettingsButton* settingsButton() const { return settings_; }
    TabContentPanel* contentPanel() const { return panel_; }
    QWidget* column() const { return column_; }

  private:
    // The tab to show for a `tabsIndex` value; out-of-range values fall back to a valid tab.
    int clampedIndex(int value) const;
    void select(int index, bool animate);

    QList<TabSpec> tabs_;
    std::function<QWidget*()> settingsPage_;
    QList<StripButton*> buttons_;
    SettingsButton* settings_;
    QWidget* column_;
    TabContentPanel* panel_;
    int selected_ = -1;
};

} // namespace pickora
