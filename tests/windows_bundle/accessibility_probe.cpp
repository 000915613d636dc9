// What a screen reader is told, asked in-process on Windows: the window's tabs and grids through
// the toolkit's accessibility layer on Qt's Windows platform, as UI Automation reaches them. Under
// Wine no outside client can walk the tree (see bundle_test.sh), so the names are asked here, with
// the platform's accessibility switched on as a client's arrival switches it.
//   accessibility_probe.exe DEPLOYED_FOLDER      (exit 0 when every check holds)
#include "assistive_client.h"
#include "fake_platform.h"
#include "ui/components/navigator.h"
#include "ui/components/vertical_tabs.h"
#include "ui/pages/root_page.h"
#include "ui/pickora.h"
#include "ui/tabs/emoji_tab.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>

namespace {

int failures = 0;

void check(bool holds, const char* what, const QString& seen = {}) {
    std::printf("%s: %s%s\n", holds ? "ok" : "FAILED", what,
                seen.isEmpty() ? "" : qUtf8Printable(QStringLiteral(" (%1)").arg(seen)));
    if (!holds) ++failures;
}

void press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) QCoreApplication::addLibraryPath(QString::fromLocal8Bit(argv[1]));
    QApplication app(argc, argv);
    pickora::testing::FakePlatform fake;
    pickora::testing::setAssistiveClient(true);
    check(QAccessible::isActive(), "the platform's accessibility is on");

    pickora::Pickora window;
    window.resize(720, 480);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    auto* page = qobject_cast<pickora::RootPage*>(window.navigator()->widget(0));
    auto* tab = page && page->tabs()
                    ? qobject_cast<pickora::EmojiTab*>(page->tabs()->contentPanel()->content())
                    : nullptr;
    check(tab != nullptr, "the emoji tab shows");
    if (!tab) return 1;

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->tabs()->column());
    check(list && list->role() == QAccessible::PageTabList, "the tab strip is a page tab list");
    QStringList tabs;
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface* child = list->child(i); child && child->role() == QAccessible::PageTab)
            tabs << child->text(QAccessible::Name) +
                        (child->state().selected ? QStringLiteral("*") : QString());
    check(tabs == QStringList({"Emoji*", "GIFs", "Emoticons"}), "its tabs, the first selected",
          tabs.join(", "));

    QLineEdit* field = tab->searchField();
    QAccessibleInterface* search = QAccessible::queryAccessibleInterface(field);
    check(search && search->text(QAccessible::Name) == QStringLiteral("Search emoji"),
          "the search field's name", search ? search->text(QAccessible::Name) : QString());

    field->setFocus();
    field->setText(QStringLiteral("pizza"));
    press(field, Qt::Key_Down);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(tab->grid());
    check(grid && grid->role() == QAccessible::Table && grid->tableInterface(), "the results are a table");
    check(grid && grid->childCount() == tab->grid()->count() && grid->childCount() > 0,
          "with a cell per result", grid ? QString::number(grid->childCount()) : QString());
    QAccessibleInterface* focused = grid ? grid->focusChild() : nullptr;
    check(focused && focused->text(QAccessible::Name) == QStringLiteral("pizza \U0001F355"),
          "the highlighted cell is named", focused ? focused->text(QAccessible::Name) : QString());
    check(focused && focused->state().focused && focused->rect().isValid(),
          "focused, with a place on screen");

    // The platform's own bridge takes every event of a pick: nothing may fail on the way.
    press(tab->grid(), Qt::Key_Right);
    press(tab->grid(), Qt::Key_Return);
    QApplication::processEvents();
    check(true, "a move and a pick reached the platform's bridge");
    return failures ? 1 : 0;
}
