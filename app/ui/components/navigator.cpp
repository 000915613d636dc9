/*
 * Keeps a stack of pages, shows the top one and moves the keyboard focus along with it. push and
 * pop keep savedFocus_ in step with the stack, and pagesChanged is emitted last, once stack and
 * focus are settled. Code without a page at hand reaches the navigator through a NavigatorKey,
 * which the constructor binds and the destructor releases.
 */
#include "ui/components/navigator.h"

#include "ui/components/accessibility.h"

#include <QApplication>

namespace pickora {

QWidget* NavigatorKey::currentContext() const {
    return navigator_ ? navigator_->currentPage() : nullptr;
}

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}

void pushPage(QWidget* from, QWidget* page) {
    Navigator* navigator = Navigator::of(from);
    if (!navigator) navigator = navigatorKey().navigator();
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(page);
}

Navigator::Navigator(QWidget* firstPage, NavigatorKey* key, QWidget* parent)
    : QStackedWidget(parent), key_(key) {
    setObjectName(QStringLiteral("navigator"));
    // A plain pane to a screen reader: the pages are what it should name, not the stack of them.
    setAccessibleRole(this, QAccessible::Pane);
    addWidget(firstPage);
    if (key_) key_->navigator_ = this;
}

Navigator::~Navigator() {
    // A navigator made later with the same key may have taken it over, and that binding must
    // survive this one's end.
    if (key_ && key_->navigator_ == this) key_->navigator_ = nullptr;
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    }
    return nullptr;
}

void Navigator::push(QWidget* page) {
    if (!page) return;
    QWidget* focused = QApplication::focusWidget();
    // Recorded before the switch below hides the old page. A null is appended when the focus lies
    // elsewhere, so that the list keeps one entry for each page beneath the top.
    savedFocus_.append(focused && currentWidget() && currentWidget()->isAncestorOf(focused) ? focused
                                                                                            : nullptr);
    const int index = addWidget(page);
    setCurrentIndex(index);
    // The new page takes the keyboard where the old one had it.
    page->setFocus(Qt::OtherFocusReason);
    emit pagesChanged();
}

void Navigator::setPageMaker(const QString& name, std::function<QWidget*()> make) {
    pageMakers_.insert(name, std::move(make));
}

bool Navigator::pushNamed(const QString& name) {
    const auto it = pageMakers_.constFind(name);
    if (it == pageMakers_.constEnd() || !*it) return false;
    push((*it)());
    return true;
}

void Navigator::pop() {
    if (!canPop()) return;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    setCurrentIndex(count() - 1);
    // Later: the pop may come from a button on that very page.
    top->hide();
    top->deleteLater();
    // With three pages the list held two entries, and the last belongs to the page now on top. If
    // that widget has been deleted since, the pointer reads as null and the page itself takes the
    // focus.
    const QPointer<QWidget> restored = savedFocus_.isEmpty() ? nullptr : savedFocus_.takeLast();
    (restored ? restored.data() : currentWidget())->setFocus(Qt::OtherFocusReason);
    emit pagesChanged();
}

void Navigator::popToFirst() {
    if (!canPop()) return;
    while (count() > 1) {
        QWidget* top = widget(count() - 1);
        removeWidget(top);
        top->hide();
        top->deleteLater();
    }
    savedFocus_.clear();
    setCurrentIndex(0);
    emit pagesChanged();
}

bool Navigator::hasPageBeneath(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Pages are direct children of the navigator. A popped page stays one until it is deleted,
        // but indexOf then gives -1, so the answer is false.
        if (w->parentWidget() == this) return indexOf(w) > 0;
    }
    return false;
}

} // namespace pickora
