#pragma once

#include <QHash>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

namespace pickora {

class Navigator;

// The global key of the one page navigator: actions outside the screen tree reach the
// navigator's current position through it.
class NavigatorKey {
  public:
    Navigator* navigator() const { return navigator_; }
    // The current page, a context from which requests (close, open settings) are raised; null
    // without a navigator.
    QWidget* currentContext() const;

  private:
    friend class Navigator;
    QPointer<Navigator> navigator_;
};

// Created at its first use, kept for the life of the process.
NavigatorKey& navigatorKey();

// Pushes `page` on the navigator that holds `from`, else on the global key's; disposes of the page
// when there is none.
void pushPage(QWidget* from, QWidget* page);

// A stack of pages, the top one shown. The first page stays for the navigator's life.
class Navigator : public QStackedWidget {
    Q_OBJECT
  public:
    // `key`, when given, is bound to this navigator while it lives.
    Navigator(QWidget* firstPage, NavigatorKey* key = nullptr, QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `widget`, or null.
    static Navigator* of(const QWidget* widget);

    void push(QWidget* page);
    // Pages that code beneath the pages opens by name (a shortcut opens "settings"): the window,
    // which knows the pages, says how each is made.
    void setPageMaker(const QString& name, std::function<QWidget*()> make);
    // Pushes a new page made by the maker of `name`; false when there is none.
    bool pushNamed(const QString& name);
    // Removes and disposes of the top page; the first page is never popped.
    void pop();
    // Removes and disposes of every page above the first.
    void popToFirst();
    bool canPop() const { return count() > 1; }
    QWidget* currentPage() const { return currentWidget(); }
    // Whether a page lies beneath the page that holds `widget`.
    bool hasPageBeneath(const QWidget* widget) const;

  signals:
    void pagesChanged();

  private:
    NavigatorKey* key_;
    QHash<QString, std::function<QWidget*()>> pageMakers_;
    // Per page beneath the top one: where the keyboard focus was when the next page came.
    QList<QPointer<QWidget>> savedFocus_;
};

} // namespace pickora
