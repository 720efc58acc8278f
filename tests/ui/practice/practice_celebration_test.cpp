/*
 * Checks how stored practice data turns into celebrations and how these appear over a page.
 * PracticeCelebrations writes entries to an in-memory database, attaches the service and advances
 * a manual scheduler until its delayed check runs, then reads the queue and the stored list of
 * seen achievements. PracticeCelebrationOverlay adds a host window that shows the head of that
 * same queue, and drives it with synthetic mouse and key events. The service and this host share
 * one scheduler, so a single advance moves both the check and the overlay's timeout.
 */
#include "celebration/celebration_painters.h"
#include "celebration/celebration_service.h"
#include "celebration/ui/celebration_overlay.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "platform/accessibility_settings.h"

#include "common/practice_stores.h"
#include "common/test_support.h"
#include "frame/manual_scheduler.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <tuple>

namespace {

class PracticeCelebrations : public ::testing::Test
{
protected:
    // The service is built last because it holds on to the database, stores, clock and timers made
    // before it. It is not attached here: a test first writes its history or calls waitForSync().
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        stores = std::make_unique<PracticeStoreSet>(*db, clock);
        archers = stores->archers.get();
        practice = stores->practice.get();
        forms = stores->forms.get();
        draws = stores->draws.get();
        ArcherProfile me;
        me.name = QStringLiteral("Me");
        archer = *archers->save(me).id;
        service = std::make_unique<CelebrationService>(
            *db,
            CelebrationService::Stores{*archers, *draws, *forms, *practice, *stores->profiles, *stores->programs,
                                       *stores->rounds, *stores->tuning},
            clock, &timers);
    }

    // Stores a session of ten minutes. The arrow count matters to tests that add up to an arrow
    // milestone.
    void practiceAt(const QDateTime &start, int arrows = 30)
    {
        PracticeSessionEntry e;
        e.archerId = archer;
        e.startedAt = start;
        e.endedAt = start.addSecs(600);
        e.formatLabel = QStringLiteral("WA 18m");
        e.totalArrows = arrows;
        practice->add(e);
    }
    void formCheckAt(const QDateTime &at)
    {
        FormCheckEntry e;
        e.archerId = archer;
        e.recordedAt = at;
        e.overall = 70;
        forms->add(e);
    }
    // Empties the queue as it reads, since the next title is reached only by dismissing the
    // current one. A second call gives just what was queued in between.
    QStringList titles()
    {
        QStringList shown;
        while (const auto c = service->current()) {
            shown << c->title;
            service->dismiss();
        }
        return shown;
    }
    // The row is kept per archer. No value means that nothing was ever recorded.
    std::optional<QString> seen() { return db->getSetting(QStringLiteral("achievements_seen:%1").arg(archer)); }

    // The service is declared after the clock, timers, database and stores, so it is destroyed
    // before them.
    FakeClock clock;
    ManualScheduler timers;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<PracticeStoreSet> stores;
    ArcherRepository *archers = nullptr;
    PracticeSessionRepository *practice = nullptr;
    FormCheckRepository *forms = nullptr;
    DrawCycleRepository *draws = nullptr;
    std::unique_ptr<CelebrationService> service;
    qint64 archer = 0;
};

} // namespace

TEST_F(PracticeCelebrations, FreshAchievementsAreCelebratedInTableOrderAndRecorded)
{
    // The form check is written first, yet the practice achievement is expected first: the order
    // comes from the achievement table, not from the writes.
    formCheckAt(clock.now().addSecs(-3600));
    practiceAt(clock.now().addSecs(-3600));
    service->attach();
    // The check runs 700 ms after attaching, so 699 must show nothing and one more must show the
    // first.
    timers.advance(699);
    EXPECT_FALSE(service->current());
    timers.advance(1);
    EXPECT_EQ(service->current()->heading, QStringLiteral("Achievement unlocked!"));
    EXPECT_EQ(service->current()->subtitle, QStringLiteral("Log your first shot-clock or arrow-counter practice session."));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("First practice session"), QStringLiteral("First form check")}));
    EXPECT_EQ(seen(), QStringLiteral("first_practice,first_form_check"));

    // A burst of writes gives one check 700 ms after the last one; nothing is celebrated twice.
    for (int i = 0; i < 9; ++i) {
        // Nine sessions of 60 arrows make 540, and the earlier 30 bring the total to 570, past the
        // 500 mark. Each 400 ms step is shorter than the 700 ms delay, so each write puts the
        // check off again.
        practiceAt(clock.now().addSecs(-60 * i), 60);
        timers.advance(400);
    }
    EXPECT_FALSE(service->current());
    // The last write was already followed by 400 ms, so 300 more complete the 700.
    timers.advance(300);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("500 practice arrows")});
}

TEST_F(PracticeCelebrations, OldAchievementsAreRecordedWithoutACelebration)
{
    // The two entries lie on either side of the age limit: 37 hours is recorded silently, while
    // exactly 36 hours is still celebrated.
    practiceAt(clock.now().addSecs(-37 * 3600));
    formCheckAt(clock.now().addSecs(-36 * 3600));
    service->attach();
    timers.advance(700);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("First form check")});
    EXPECT_EQ(seen(), QStringLiteral("first_practice,first_form_check"));
}

TEST_F(PracticeCelebrations, GatedUntilTheFirstSyncThenHistoryIsSeenSilently)
{
    // Called before attach() so that the first check already finds the gate closed.
    service->waitForSync();
    service->attach();
    practiceAt(clock.now().addSecs(-60));
    timers.advance(700);
    EXPECT_FALSE(service->current());
    // While the gate is closed nothing may be recorded either; a row written now would stop the
    // coming history from being taken as already seen.
    EXPECT_FALSE(seen());
    service->syncStateChanged(false);
    EXPECT_FALSE(service->ready());

    // The first sync brought the history: everything earned becomes seen, nothing shows.
    service->syncStateChanged(true);
    EXPECT_EQ(seen(), QStringLiteral("first_practice"));
    // Runs out the delay once more, to show that no pending check announces the history after all.
    timers.advance(700);
    EXPECT_FALSE(service->current());

    // Earned afterwards: celebrated about 700 ms later.
    formCheckAt(clock.now());
    timers.advance(700);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("First form check")});

    // Signing out and in again with a seen row present records nothing silently.
    service->syncStateChanged(false);
    // Added while signed out. As a seen row exists by now, signing in leaves this one out of it,
    // and the next check celebrates it.
    draws->add(DrawCycleEntry{std::nullopt, archer, clock.now(), 70, {}, {}, {}, {}, {}, {}, {}, {}});
    service->syncStateChanged(true);
    EXPECT_EQ(seen(), QStringLiteral("first_practice,first_form_check"));
    timers.advance(700);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("First draw-cycle analysis")});
    // Features' own celebrations are queued for everyone.
    service->syncStateChanged(false);
    // Queued even though the sync state was just set to false: the gate holds back achievements,
    // not celebrations handed in directly.
    service->celebrate({QStringLiteral("Stage complete"), QStringLiteral("Paper tune"), QStringLiteral("Nice work"),
                        QStringLiteral("build")});
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Stage complete")});
}

TEST_F(PracticeCelebrations, NoActiveArcherStoresNothing)
{
    // Removes the sole archer before attaching. The archer field keeps the old id, so seen() still
    // asks for that archer's row and must find none.
    archers->remove(archer);
    practiceAt(clock.now());
    service->attach();
    timers.advance(700);
    EXPECT_FALSE(service->current());
    EXPECT_FALSE(seen());
}

namespace {

// Puts a page with a text field under a celebration host, so that tests can tell input caught by
// the overlay from input that reaches the page.
class PracticeCelebrationOverlay : public PracticeCelebrations
{
protected:
    void SetUp() override
    {
        PracticeCelebrations::SetUp();
        page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        field = new QLineEdit;
        layout->addWidget(field);
        host = std::make_unique<CelebrationHost>(page, *service, &timers);
        host->resize(900, 640);
        host->show();
    }
    void TearDown() override
    {
        // The host goes before the two settings are put back, so it does not react to them. Both
        // are shared by the whole process and would otherwise carry over into later tests.
        host.reset();
        AccessibilitySettings::instance().setReducedMotion(false);
        WalkthroughScreen::onScreen().set(false);
    }
    void queue(const QString &title, const QString &icon = QStringLiteral("emoji_events_outlined"))
    {
        service->celebrate({title, QStringLiteral("Finish your first scored round."),
                            QStringLiteral("Achievement unlocked!"), icon});
    }
    // Sends the event straight to the target without hit testing, so a click on the overlay is not
    // passed to a child at that point. A release reports no button as still held, as a real one
    // does.
    void click(QWidget *target, QEvent::Type type = QEvent::MouseButtonPress)
    {
        QMouseEvent event(type, QPointF(20, 20), target->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Delivers the press and release to the target whether or not it has the focus.
    static void type(QWidget *target, int key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    void tap(QWidget *target)
    {
        click(target, QEvent::MouseButtonPress);
        click(target, QEvent::MouseButtonRelease);
    }

    QWidget *page = nullptr;
    QLineEdit *field = nullptr;
    std::unique_ptr<CelebrationHost> host;
};

} // namespace

TEST_F(PracticeCelebrationOverlay, QueuedCelebrationsShowOneByOne)
{
    EXPECT_FALSE(host->overlay());
    queue(QStringLiteral("First round"));
    queue(QStringLiteral("10 rounds"));
    queue(QStringLiteral("3-day streak"), QStringLiteral("local_fire_department_outlined"));
    ASSERT_TRUE(host->overlay());
    EXPECT_EQ(host->overlay()->celebration().title, QStringLiteral("First round"));
    EXPECT_EQ(host->overlay()->geometry(), host->rect());

    tap(host->overlay());
    EXPECT_EQ(host->overlay()->celebration().title, QStringLiteral("10 rounds"));
    // A double click on the next one dismisses only it.
    CelebrationOverlay *second = host->overlay();
    // This is the order in which Qt reports a double click: press, release, double click, release.
    // The first release finishes the second celebration, and the rest still arrives at the same
    // widget.
    click(second, QEvent::MouseButtonPress);
    click(second, QEvent::MouseButtonRelease);
    click(second, QEvent::MouseButtonDblClick);
    click(second, QEvent::MouseButtonRelease);
    CelebrationOverlay *third = host->overlay();
    ASSERT_TRUE(third);
    // The new overlay gets the tail of a double click without a press of its own, which must not
    // count as a tap, so one celebration stays queued.
    click(third, QEvent::MouseButtonDblClick);
    click(third, QEvent::MouseButtonRelease);
    EXPECT_EQ(service->queued(), 1);
    EXPECT_EQ(host->overlay()->celebration().title, QStringLiteral("3-day streak"));

    // Each one gets its own 14 seconds.
    timers.advance(13999);
    // The last overlay's time starts when it appears: after 13999 ms it still stands, and the next
    // millisecond ends it.
    EXPECT_EQ(service->queued(), 1);
    timers.advance(1);
    EXPECT_EQ(service->queued(), 0);
    EXPECT_FALSE(host->overlay());
}

// A host that keeps its own timers may go while a celebration shows and another waits
// to be deleted: the overlays go first, while the timers they cancel are still there.
TEST_F(PracticeCelebrationOverlay, AHostWithItsOwnTimersGoesWhileOneShows)
{
    // No scheduler is passed here, unlike for the fixture's host, so this host has to provide its
    // own timers.
    auto own = std::make_unique<CelebrationHost>(new QWidget, *service, nullptr);
    own->show();
    queue(QStringLiteral("First round"));
    queue(QStringLiteral("10 rounds"));
    const QPointer<CelebrationOverlay> first = own->overlay();
    ASSERT_TRUE(first);
    // No events are processed after the tap, so the finished overlay is still waiting for deletion
    // when the host goes.
    tap(first);
    const QPointer<CelebrationOverlay> second = own->overlay();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    own.reset();
    // A QPointer turns null when its object is destroyed, so both checks prove that the overlays
    // went with the host.
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(PracticeCelebrationOverlay, KeysStayWithTheOverlayAndEnterOrEscapeFinishIt)
{
    host->activateWindow();
    field->setFocus();
    queue(QStringLiteral("First round"));
    queue(QStringLiteral("10 rounds"));
    // Sent directly to the field, yet it must stay empty: the overlay catches keys meant for the
    // page and still keeps both celebrations.
    type(field, Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(service->queued(), 2);
    pressKey(host->overlay(), Qt::Key_Return);
    EXPECT_EQ(service->queued(), 1);
    pressKey(field, Qt::Key_Escape);
    EXPECT_EQ(service->queued(), 0);
    // With the queue empty, the same way of typing reaches the field again.
    type(field, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(field->text(), QStringLiteral("b"));

    // The program's quit keys pass the overlay; other shortcuts do not.
    queue(QStringLiteral("3-day streak"));
    ASSERT_TRUE(host->overlay());
    for (const auto &[modifiers, key, passes] : {std::tuple{Qt::ControlModifier, Qt::Key_Q, true},
                                                 std::tuple{Qt::ControlModifier, Qt::Key_S, false}}) {
        QKeyEvent asked(QEvent::ShortcutOverride, key, modifiers);
        // The event starts out as ignored, so being accepted afterwards means that it was claimed.
        // Qt does not trigger a shortcut whose override was accepted: Ctrl+S is held back and
        // Ctrl+Q goes through.
        asked.ignore();
        QApplication::sendEvent(page, &asked);
        EXPECT_EQ(asked.isAccepted(), !passes) << key;
    }
}

TEST_F(PracticeCelebrationOverlay, ReducedMotionAndTheWalkthrough)
{
    WalkthroughScreen::onScreen().set(true);
    queue(QStringLiteral("First round"));
    EXPECT_FALSE(host->overlay());
    // Longer than the 14 seconds an overlay stands, so a timeout already running would have
    // emptied the queue.
    timers.advance(20000);
    EXPECT_EQ(service->queued(), 1) << "nothing times out behind the walkthrough";
    // Set before the walkthrough ends, because the overlay is created at that moment and has to
    // start at its final picture.
    AccessibilitySettings::instance().setReducedMotion(true);
    WalkthroughScreen::onScreen().set(false);
    ASSERT_TRUE(host->overlay());
    EXPECT_TRUE(host->overlay()->reducedMotion());
    EXPECT_DOUBLE_EQ(host->overlay()->progress(), 1.0);
    timers.advance(14000);
    EXPECT_EQ(service->queued(), 0);
}

TEST(PracticeConfetti, TheSameProgressDrawsTheSamePicture)
{
    const QList<QColor> colors{QColor(0xFF6750A4), QColor(0xFF7D5260), QColor(0xFFFFC83D), QColor(0xFFFF6B5E), Qt::white};
    const auto render = [&](double progress) {
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so without this fill the byte comparison would be
        // meaningless.
        image.fill(Qt::black);
        QPainter painter(&image);
        ConfettiPainter(progress, colors).paint(painter, image.size());
        return image;
    };
    const QImage first = render(0.5), second = render(0.5);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(first.constBits()), first.sizeInBytes()),
              QByteArray(reinterpret_cast<const char *>(second.constBits()), second.sizeInBytes()));
    // Guards against a painter that ignores its progress, which would pass the equality check
    // above.
    EXPECT_NE(first, render(0.6));
    QImage blank(640, 400, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::black);
    EXPECT_EQ(render(0), blank);
}

TEST_F(PracticeCelebrationOverlay, Screenshots)
{
    for (const bool dark : {false, true}) {
        const ScopedAppTheme theme(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        queue(QStringLiteral("10 rounds"));
        ASSERT_TRUE(host->overlay());
        for (const double t : {0.3, 0.6, 1.0}) {
            // Sets the animation by hand so that each picture shows a fixed moment. The file name
            // carries ten times the progress: 3, 6 and 10.
            host->overlay()->setProgress(t);
            const QImage shot = host->grab().toImage();
            EXPECT_TRUE(shot.save(testArtifactDir() + QStringLiteral("/practice_celebration_%1_t%2.png")
                                                          .arg(mode)
                                                          .arg(int(t * 10))));
        }
        AccessibilitySettings::instance().setReducedMotion(true);
        EXPECT_TRUE(host->grab().toImage().save(testArtifactDir()
                                                + QStringLiteral("/practice_celebration_%1_reduced.png").arg(mode)));
        // Motion is turned back on before the dismissal, so the next theme's overlay starts
        // animated again.
        AccessibilitySettings::instance().setReducedMotion(false);
        service->dismiss();
    }
}

// The overlay's keys sit on its "Nice!" button, not on the layer over the whole
// window, and go back to where they were once the last celebration is done.
class LastCelebrationKeys : public PracticeCelebrationOverlay
{
};

TEST_F(LastCelebrationKeys, TheButtonHoldsTheKeysAndTheyGoBackAfterTheLast)
{
    host->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the host is
    // made active explicitly.
    QApplication::setActiveWindow(host.get());
    field->setFocus(Qt::TabFocusReason);
    queue(QStringLiteral("First round"));
    queue(QStringLiteral("10 rounds"));
    ASSERT_TRUE(host->overlay());
    // The layer itself refuses the focus, which leaves its button as the holder of the keys.
    EXPECT_EQ(host->overlay()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(QApplication::focusWidget(), host->overlay()->button());
    for (const bool dark : {false, true}) {
        const ScopedAppTheme theme(dark);
        QApplication::processEvents();
        EXPECT_TRUE(host->grab().toImage().save(
            testArtifactDir() + QStringLiteral("/last_celebration_keys_%1.png").arg(dark ? "dark" : "light")));
    }

    // Space presses the button; the next overlay's button takes the keys.
    type(QApplication::focusWidget(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(service->queued(), 1);
    ASSERT_TRUE(host->overlay());
    EXPECT_EQ(QApplication::focusWidget(), host->overlay()->button());
    type(QApplication::focusWidget(), Qt::Key_Escape, QString());
    EXPECT_EQ(service->queued(), 0);
    // The field had the focus before the first celebration and gets it back after the second, not
    // in between.
    EXPECT_EQ(QApplication::focusWidget(), field);
}
