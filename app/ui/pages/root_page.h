#pragma once

#include "ui/components/vertical_tabs.h"

#include <QPointer>
#include <QWidget>

namespace pickora {

class Navigator;
class TopBar;

// The three tabs in strip order: emoji, GIFs, emoticons.
QList<TabSpec> rootTabs();

// The main page: the title bar above the tab strip. While the window is hidden it drops the tab
// strip and the tabs, so that every showing starts with fresh tabs on the same selected tab.
class RootPage : public QWidget {
    Q_OBJECT
  public:
    // `tabs` defaults to rootTabs().
    explicit RootPage(QWidget* parent = nullptr);
    RootPage(QList<TabSpec> tabs, QWidget* parent = nullptr);

    bool isWindowShown() const { return visible_; }
    TopBar* topBar() const { return topBar_; }
    // Null while the window is hidden.
    VerticalTabs* tabs() const { return tabs_; }

  protected:
    bool event(QEvent* event) override;

  private:
    void setWindowShown(bool visible);
    VerticalTabs* makeTabs();
    void attachToNavigator();
    // Gives the keyboard to the selected tab's search field, when the tab has one.
    void focusSearchField();

    QList<TabSpec> tabSpecs_;
    TopBar* topBar_;
    QWidget* body_;
    QPointer<VerticalTabs> tabs_;
    QPointer<VerticalTabs> nextTabs_; // made while the window is hidden, for its next showing
    QPointer<Navigator> navigator_;
    bool visible_ = true;
};

} // namespace pickora
