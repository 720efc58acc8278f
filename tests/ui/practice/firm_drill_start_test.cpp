// A drill's start screen only shows until Play: its picture plays its first second and
// then rests, asking for no frame and no paint; the running screen's picture moves on.

#include "ui/practice/drill_test_support.h"

#include "data/practice/guided_drills.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/art/guided_art.h"
#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/player/guided_player.h"
#include "ui/paint_count.h"
#include "widgets/frame_pacer.h"

namespace firm_drill_start {

class FirmDrillStart : public DrillFixture
{
protected:
    // Moves the time on by `ms` a frame at a time, painting what each frame asked for,
    // and gives the paints of `picture` meanwhile.
    int paintsOver(QWidget *picture, qint64 ms)
    {
        QApplication::processEvents();
        PaintCount count(picture);
        for (qint64 done = 0; done < ms; done += FramePacer::defaultIntervalMs) {
            services.time.advance(std::min<qint64>(FramePacer::defaultIntervalMs, ms - done));
            QApplication::processEvents();
        }
        return count.paints;
    }
    static GuidedArt *shownArt(QWidget *page)
    {
        for (GuidedArt *art : page->findChildren<GuidedArt *>())
            if (art->isVisible())
                return art;
        return nullptr;
    }
};

// Every drill: the start screen's picture moves in its first second where its scene
// moves, then rests for good; after Play the step's picture moves.
TEST_F(FirmDrillStart, TheStartPictureRestsAfterItsFirstSecond)
{
    services.addArcher();
    for (const GuidedRoutine &routine : guidedDrills()) {
        SCOPED_TRACE(routine.title.toStdString());
        auto *drill = new GuidedDrillScreen(services.registry, routine);
        host(drill);
        GuidedSession *session = drill->player()->session();
        session->setVoiceControl(false);
        session->setNarration(false);
        GuidedArt *art = shownArt(drill);
        ASSERT_NE(art, nullptr);
        const bool scenic = art->moving();
        // The first second, up to the frame that reaches its end.
        const int firstSecond = paintsOver(art, 1000 + FramePacer::defaultIntervalMs);
        if (scenic) {
            EXPECT_GT(firstSecond, 5) << "the picture does not move in its first second";
        }

        const int after = paintsOver(art, 10'000);
        EXPECT_EQ(after, 0) << "frames after the first second";
        EXPECT_FALSE(art->frames().isTicking());
        EXPECT_FALSE(art->moving());
        if (scenic) {
            EXPECT_DOUBLE_EQ(art->sceneTime(), GuidedArt::previewSeconds) << "rests on its first second's picture";
        }

        button(drill, QStringLiteral("Play"))->click();
        QApplication::processEvents();
        GuidedArt *running = shownArt(drill);
        ASSERT_NE(running, nullptr);
        ASSERT_NE(running, art);
        if (running->moving()) {
            EXPECT_GT(paintsOver(running, 2000), 10) << "the step's picture stands still";
        }
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace firm_drill_start
