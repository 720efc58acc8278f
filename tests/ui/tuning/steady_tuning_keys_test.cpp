// A tuning step's "Skip this step" and "Read again" clicked at 1200 x 800, with a
// rail beside the page: the keys go straight to the step page's own control (the
// next step's first one; the same step's while it reads), never beside the page.
#include "cloud/connectivity_service.h"
#include "common/tear_image_generator.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "platform/network_status.h"
#include "ui/road_support.h"
#include "ui/tuning/tune_fixture.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/keyboard/focus_landing.h"

#include "ui/desk/desk_checks.h"
#include "ui/ui_test_support.h"

#include <QPushButton>

namespace {

class SteadyTuningKeys : public TuneFixture
{
protected:
    SteadyTuningKeys()
    {
        addArcher();
        bow = addBow();
    }

    // The session's page on a stack beside a rail's Home button, as the window shows it.
    TuningSessionScreen *open(const QString &workflow)
    {
        return openSessionBesideRail(*bow.id, workflow, window, stack);
    }

    // Clicks `button`, which takes the keys as a click gives them, and lists every
    // control they were on outside the session's step page until the page rests.
    QStringList clickAndWatch(TuningSessionScreen *screen, QPushButton *button)
    {
        QStringList outside;
        if (!button) {
            ADD_FAILURE() << "no button";
            return outside;
        }
        button->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&outside, screen](QWidget *, QWidget *now) {
                if (!now || !screen->page() || !screen->page()->isAncestorOf(now))
                    outside << (now ? DeskChecks::describe(now) : QStringLiteral("nothing"));
            });
        road::click(button);
        EXPECT_TRUE(waitUntil([&] { return !screen->readingStep() && !screen->fading(); }));
        settle();
        QObject::disconnect(watch);
        return outside;
    }

    // A paper step with a photo, read to its end.
    void readAPhoto(TuningSessionScreen *screen)
    {
        TearImageSpec spec = randomTearSpec(7, QStringLiteral("Nock left"), 0, 3.0, 3.4);
        const QString photo = dir.file(QStringLiteral("tear.jpg"));
        generateTearImage(spec, 7).save(photo, "JPEG", 92);
        screen->_set(QStringLiteral("distance"),
                     {{QStringLiteral("photo"), photo}, {QStringLiteral("result"), QStringLiteral("Nock left")}});
        ASSERT_TRUE(waitUntil([&] { return !screen->readingStep(); }));
        settle();
    }

    ScopedAppTheme theme{false};
    BowProfile bow;
    std::unique_ptr<QWidget> window;
    NavigationStack *stack = nullptr;
};

TEST_F(SteadyTuningKeys, SkipThisStepByMouseLeavesTheKeysOnTheNextStepsFirstControl)
{
    TuningSessionScreen *screen = open(QStringLiteral("setup"));
    const QStringList outside = clickAndWatch(screen, named<QPushButton>(screen, QStringLiteral("side")));
    EXPECT_EQ(screen->index(), 1);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral(", ")).toStdString();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(focus, FocusLanding::firstControl(screen->page()))
        << (focus ? DeskChecks::describe(focus).toStdString() : std::string("nothing"));
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        settle();
        window->grab().save(testArtifactDir()
                            + QStringLiteral("/steady_tuning_skipped_%1.png").arg(dark ? "dark" : "light"));
    }
}

TEST_F(SteadyTuningKeys, ReadAgainByMouseKeepsTheKeysOnTheStepPage)
{
    MemoryNetworkStatus network({QStringLiteral("none")});
    ConnectivityService connectivity(network);
    connectivity.init();
    registry.addExternal(connectivity);
    TuningSessionScreen *screen = open(QStringLiteral("paper"));
    ASSERT_NO_FATAL_FAILURE(readAPhoto(screen));
    const QStringList outside = clickAndWatch(screen, named<QPushButton>(screen, QStringLiteral("read-again")));
    EXPECT_EQ(screen->index(), 0);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral(", ")).toStdString();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && screen->page()->isAncestorOf(focus) && FocusLanding::isControl(focus))
        << (focus ? DeskChecks::describe(focus).toStdString() : std::string("nothing"));
}

// "Read again" by keys, in a window that keeps the keys as the program's does: it is
// at work while the photo is read again, and has the keys back once it is done.
using SoundTuningKeys = SteadyTuningKeys;

TEST_F(SoundTuningKeys, ReadAgainByKeysHasTheKeysBackOnceItIsRead)
{
    MemoryNetworkStatus network({QStringLiteral("none")});
    ConnectivityService connectivity(network);
    connectivity.init();
    registry.addExternal(connectivity);
    TuningSessionScreen *screen = open(QStringLiteral("paper"));
    new FocusKeeper(window.get());
    ASSERT_NO_FATAL_FAILURE(readAPhoto(screen));
    auto *again = named<QPushButton>(screen, QStringLiteral("read-again"));
    ASSERT_NE(again, nullptr);
    again->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), again);
    again->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->readingStep() && !screen->fading(); }));
    settle();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus->objectName() == QStringLiteral("read-again") && focus->isEnabled())
        << (focus ? DeskChecks::describe(focus).toStdString() : std::string("nothing"));
}

} // namespace
