// A moving picture costs nothing once nothing moves: the tour's first page flies its
// arrow once and rests, a badge bobs a bounded time, a drill's picture stops with its
// scene clock; and none of them ticks while hidden or under a sheet that covers it.

#include "common/stepped_time.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/practice/ui/art/guided_art.h"
#include "platform/accessibility_settings.h"
#include "support/service_registry.h"
#include "ui/paint_count.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/frame_pacer.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace sound_idle_frames {

// The stepped timers, counting the callbacks that fire.
class CountedTimers final : public TimerScheduler
{
public:
    explicit CountedTimers(SteppedTime &time) : _time(time) {}
    Id schedule(int delayMs, std::function<void()> callback) override
    {
        return _time.schedule(delayMs, [this, callback = std::move(callback)] {
            ++fired;
            callback();
        });
    }
    void cancel(Id id) override { _time.cancel(id); }
    int fired = 0;

private:
    SteppedTime &_time;
};

struct Cost
{
    int ticks = 0;
    int paints = 0;
};

// The stores, time and page table of the tour and the drill pictures, and a window to
// show them in.
class SoundIdleFrames : public ::testing::Test
{
protected:
    SoundIdleFrames()
    {
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        registry.addExternal(*database);
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*database, time.clock));
        archers.load();
        registry.add(std::make_unique<ProfileRepository>(*database, archers, time.clock)).load();
        registry.add(std::make_unique<PageBuilders>());
        registry.addExternal<TimerScheduler>(timers);
        registry.addExternal<Clock>(time.clock);
    }
    void SetUp() override { AccessibilitySettings::instance().setReducedMotion(false); }

    // A window of a narrow program showing `page`.
    QWidget *show(QWidget *page)
    {
        root = std::make_unique<NavigationStack>(page);
        root->resize(480, 800);
        root->show();
        return page;
    }

    WalkthroughScreen *showTour()
    {
        show(new QWidget);
        WalkthroughScreen *tour = WalkthroughScreen::show(root->top(), registry);
        EXPECT_TRUE(waitUntil([tour] { return tour && tour->isVisible(); }));
        return tour;
    }

    static void turnTo(WalkthroughScreen *tour, int page)
    {
        tour->goTo(page);
        ASSERT_TRUE(waitUntil([tour] { return !tour->slider()->animating(); }));
    }

    static HeroBadge *shownBadge(QWidget *tour)
    {
        for (HeroBadge *badge : tour->findChildren<HeroBadge *>()) {
            if (badge->isVisible())
                return badge;
        }
        return nullptr;
    }

    // Moves the time on by `ms`, a frame at a time, painting what each frame asked for.
    void play(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += FramePacer::defaultIntervalMs) {
            time.advance(std::min<qint64>(FramePacer::defaultIntervalMs, ms - done));
            QApplication::processEvents();
        }
    }

    // The timer ticks and the paints of `picture` while the time moves on by `ms`.
    Cost costOver(QWidget *picture, qint64 ms)
    {
        QApplication::processEvents();
        PaintCount count(picture);
        const int before = timers.fired;
        play(ms);
        return {timers.fired - before, count.paints};
    }

    // A sheet opened from `context`: a small one at the foot of the window, or one with
    // the layer that takes a press outside it over the whole window.
    static AdaptiveSheet *openSheet(QWidget *context, bool overWholeWindow)
    {
        AdaptiveSheetOptions options;
        options.dismissOnOutsidePress = overWholeWindow;
        AdaptiveSheet *sheet = openAdaptiveSheet([](AdaptiveSheet &) { return new QLabel(QStringLiteral("A sheet")); },
                                                 context, {}, options);
        EXPECT_TRUE(waitUntil([sheet] { return sheet->isVisible() && QApplication::activeModalWidget() == sheet; }));
        return sheet;
    }

    static void closeSheet(AdaptiveSheet *sheet)
    {
        sheet->reject();
        EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shoot(QWidget *widget, const QString &name)
    {
        for (const bool dark : {false, true}) {
            ScopedAppTheme theme(dark);
            QApplication::processEvents();
            widget->grab().save(testArtifactDir() + QStringLiteral("/sound_idle_%1_%2.png")
                                                        .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
    SteppedTime time;
    CountedTimers timers{time};
    ServiceRegistry registry;
    std::unique_ptr<NavigationStack> root;
};

// The tour's first page: its arrow flies into the target once, then the page rests on
// that picture and costs nothing; shown again, the arrow flies once more.
TEST_F(SoundIdleFrames, TourFirstPageFliesItsArrowOnceThenRests)
{
    WalkthroughScreen *tour = showTour();
    auto *progress = tour->findChild<AnalysisProgress *>();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->animating());
    EXPECT_GT(costOver(progress->picture(), 1000).paints, 10) << "the arrow does not fly";

    play(AnalysisProgress::cycleMs); // past the landing at 0.62 of the first flight
    EXPECT_FALSE(progress->animating()) << "still flying after its one flight";
    EXPECT_DOUBLE_EQ(progress->frame(), AnalysisProgress::stillFrame);
    const Cost resting = costOver(progress->picture(), 60'000);
    EXPECT_EQ(resting.ticks, 0);
    EXPECT_EQ(resting.paints, 0);
    EXPECT_FALSE(progress->remark()) << "the decorative wait shows a remark";
    shoot(tour, QStringLiteral("tour_first_page"));

    turnTo(tour, 1);
    turnTo(tour, 0);
    EXPECT_TRUE(progress->animating()) << "shown again, the arrow does not fly";
    play(2 * AnalysisProgress::cycleMs);
    EXPECT_FALSE(progress->animating());
    tour->skipButton()->click();
}

// A badge page bobs its badge once, up and down, then rests down and costs nothing.
TEST_F(SoundIdleFrames, TourBadgeBobsABoundedTimeThenRests)
{
    constexpr int restsWithinMs = 2 * HeroBadge::cycleMs + 400;
    WalkthroughScreen *tour = showTour();
    turnTo(tour, 2);
    HeroBadge *badge = shownBadge(tour);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->moving());
    EXPECT_GT(costOver(badge, 1000).paints, 5) << "the badge does not bob";

    play(restsWithinMs - 1000);
    EXPECT_FALSE(badge->moving()) << "still bobbing past one bob";
    EXPECT_DOUBLE_EQ(badge->t(), 0.0) << "resting off its place";
    const Cost resting = costOver(badge, 60'000);
    EXPECT_EQ(resting.ticks, 0);
    EXPECT_EQ(resting.paints, 0);
    tour->skipButton()->click();
}

// After its first second, a badge page asks for a frame only once its badge has moved
// a step, never sooner than a frame time after the last, and copies each frame from
// the pictures drawn when the bob began. The badge fills its square with the page's
// own colour: nothing of the square shows.
TEST_F(SoundIdleFrames, TourBadgePagesCostFewFramesAfterTheirFirstSecond)
{
    constexpr qint64 afterFirstSecondMs = 2 * HeroBadge::bobsPerShow * HeroBadge::cycleMs - 1000;
    WalkthroughScreen *tour = showTour();
    for (const int page : {2, WalkthroughScreen::pageCount - 1}) {
        SCOPED_TRACE(page);
        turnTo(tour, page);
        HeroBadge *badge = shownBadge(tour);
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->moving());
        play(1000);
        const BadgePictures &pictures = badge->pictures();
        const int shadows = pictures.shadowsDrawn();
        const int faces = pictures.facesDrawn();
        const Cost rest = costOver(badge, afterFirstSecondMs + 100);
        EXPECT_FALSE(badge->moving());
        EXPECT_LE(rest.ticks, afterFirstSecondMs / HeroBadge::frameMs + 2);
        EXPECT_EQ(rest.paints, rest.ticks) << "a frame came with nothing new to paint";
        EXPECT_GT(rest.paints, 20) << "the badge does not bob";
        EXPECT_EQ(pictures.shadowsDrawn(), shadows) << "a shadow was drawn during the bob";
        EXPECT_EQ(pictures.facesDrawn(), faces) << "a face was drawn during the bob";

        for (const bool dark : {false, true}) {
            ScopedAppTheme theme(dark);
            QApplication::processEvents();
            const QImage shot = tour->grab().toImage();
            const QPoint corner = badge->mapTo(tour, QPoint(1, 1));
            EXPECT_EQ(shot.pixelColor(corner), shot.pixelColor(corner - QPoint(3, 0)))
                << "the badge's square shows on the " << (dark ? "dark" : "light") << " page";
        }
    }
    shoot(tour, QStringLiteral("tour_setup_badge"));
    tour->skipButton()->click();
}

// A picture that knows when it next changes sleeps until then, but its frames never
// come closer than the pacer's interval.
TEST_F(SoundIdleFrames, APictureThatKnowsItsNextChangeSleepsUntilThen)
{
    QWidget *picture = show(new QWidget);
    ASSERT_TRUE(waitUntil([picture] { return picture->isVisible(); }));
    struct Case
    {
        int askedMs;
        int frames;
    };
    for (const Case asked : {Case{500, 4}, Case{1, 2000 / FramePacer::defaultIntervalMs}}) {
        SCOPED_TRACE(asked.askedMs);
        int frames = 0;
        FramePacer *pacer = nullptr;
        pacer = new FramePacer(picture, [&] {
            ++frames;
            pacer->delayNextFrame(asked.askedMs);
        }, &timers);
        pacer->setMoving(true);
        play(2000);
        EXPECT_EQ(frames, asked.frames);
        delete pacer;
    }
}

// A sheet that leaves the picture in sight leaves it moving; one whose layer covers
// the window stops its frames until it closes.
TEST_F(SoundIdleFrames, TourPicturesStandStillUnderACoveringSheet)
{
    WalkthroughScreen *tour = showTour();
    auto *progress = tour->findChild<AnalysisProgress *>();
    ASSERT_NE(progress, nullptr);
    AdaptiveSheet *covering = openSheet(tour, true);
    const Cost flightCovered = costOver(progress->picture(), 1000);
    EXPECT_EQ(flightCovered.ticks, 0);
    EXPECT_EQ(flightCovered.paints, 0);
    closeSheet(covering);

    turnTo(tour, 3);
    HeroBadge *badge = shownBadge(tour);
    ASSERT_NE(badge, nullptr);
    AdaptiveSheet *beside = openSheet(tour, false);
    EXPECT_GT(costOver(badge, 500).paints, 0) << "a sheet beside the badge stopped it";
    closeSheet(beside);

    covering = openSheet(tour, true);
    const Cost badgeCovered = costOver(badge, 1500);
    EXPECT_EQ(badgeCovered.ticks, 0);
    EXPECT_EQ(badgeCovered.paints, 0);
    EXPECT_TRUE(badge->moving()) << "the bobbing ended under the sheet";
    closeSheet(covering);
    EXPECT_GT(costOver(badge, 500).paints, 0) << "uncovered, the badge does not go on";
    tour->skipButton()->click();
}

// A drill's picture repaints while its scene moves and is seen: not paused, hidden or
// under a covering sheet, not for the paced breathing square, and not once its scene
// clock stopped at 3600 s, where it rests on the last picture.
TEST_F(SoundIdleFrames, DrillPictureStopsWithItsSceneClockAndUnseen)
{
    GuidedArt::Config config;
    config.spec.kind = SceneKind::hold;
    config.step = 0;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *art = new GuidedArt(FrameTime::of(registry), config);
    column->addWidget(art);
    column->addStretch();
    show(page);
    ASSERT_TRUE(waitUntil([art] { return art->isVisible(); }));
    EXPECT_GT(costOver(art, 1000).paints, 20) << "the playing picture does not move";

    const auto still = [&](const char *what, qint64 ms) {
        SCOPED_TRACE(what);
        const Cost cost = costOver(art, ms);
        EXPECT_EQ(cost.ticks, 0);
        EXPECT_EQ(cost.paints, 0);
    };
    config.playing = false;
    art->setConfig(config);
    still("paused", 2000);
    config.playing = true;
    art->setConfig(config);

    AdaptiveSheet *covering = openSheet(page, true);
    still("under a covering sheet", 2000);
    closeSheet(covering);
    EXPECT_GT(costOver(art, 500).paints, 5) << "uncovered, the picture does not go on";

    GuidedArt::Config breathing = config;
    breathing.spec.kind = SceneKind::breathe;
    breathing.breathPhase = 1;
    art->setConfig(breathing);
    still("paced breathing square", 2000);
    art->setConfig(config);

    art->hide();
    still("hidden", 2000);
    // Played on while hidden, the scene clock nears its end.
    time.advance(qint64((GuidedArt::maxSceneSeconds - art->sceneTime() - 0.5) * 1000));
    art->show();
    EXPECT_GT(costOver(art, 1000).paints, 5) << "the last half second is not played";
    EXPECT_DOUBLE_EQ(art->sceneTime(), GuidedArt::maxSceneSeconds);
    EXPECT_FALSE(art->moving());
    still("scene clock stopped", 60'000);
    shoot(art, QStringLiteral("drill_picture_stopped"));
}

} // namespace sound_idle_frames
