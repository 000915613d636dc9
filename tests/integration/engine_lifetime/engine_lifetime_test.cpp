// The engine's application object as the Windows runner meets it: the runner has none, so the
// engine makes one, runs its loop and deletes it. Its own program, since every other test program
// makes its application first.
#include "engine.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

PickoraViewControllerRef startView() {
    PickoraEngineProject project{};
    project.app_library_path = PICKORA_STUB_APP;
    return PickoraViewControllerCreate(320, 200, PickoraEngineCreate(&project));
}

} // namespace

// The loop ends either way with the application whole; the application goes with the last release,
// which the runner's window makes from inside the loop when the system closes it (WM_DESTROY).
// Deleted there, it would take the loop's event dispatcher with it, and the loop would never end.
TEST(EngineLifetimeTest, TheApplicationOutlivesItsLoopAndGoesWithTheLastRelease) {
    struct Case {
        const char* what;
        std::function<void(PickoraViewControllerRef)> inLoop;
        int status;
        bool releasedInLoop;
    };
    const Case cases[] = {
        {"the view released inside the loop", [](auto view) { PickoraViewControllerDestroy(view); }, 0, true},
        {"the app's own exit", [](auto) { QCoreApplication::exit(3); }, 3, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(QCoreApplication::instance(), nullptr) << c.what;
        PickoraViewControllerRef view = startView();
        ASSERT_TRUE(view) << c.what;
        ASSERT_NE(QCoreApplication::instance(), nullptr) << c.what << ": the engine makes one";

        bool wholeAfterwards = false;
        QTimer::singleShot(0, [&] {
            c.inLoop(view);
            wholeAfterwards = QCoreApplication::instance() != nullptr;
        });
        EXPECT_EQ(PickoraEngineRunMessageLoop(), c.status) << c.what;
        EXPECT_TRUE(wholeAfterwards) << c.what << ": the application stays while its loop runs";
        if (!c.releasedInLoop) {
            EXPECT_NE(QCoreApplication::instance(), nullptr) << c.what << ": the engine still needs it";
            PickoraViewControllerDestroy(view);
        }
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << c.what << ": gone after the last release";
    }
}

// With no loop running, the last release deletes the application at once.
TEST(EngineLifetimeTest, WithoutALoopTheLastReleaseDeletesTheApplication) {
    PickoraViewControllerRef view = startView();
    ASSERT_TRUE(view);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    PickoraViewControllerDestroy(view);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}
