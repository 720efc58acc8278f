// The photo plot screen with a generated photo from the picker and scripted finders:
// calibration rules, detection outcomes, the busy view, and what Save stores.

#include "common/arrow_photo_generator.h"
#include "features/scoring/ui/photo_plot/photo_plot_screen.h"
#include "feedback/analysis_log.h"
#include "ui/scoring/photo/photo_score_support.h"
#include "support/future_then.h"
#include "ui/scoring/score_fixture.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>

namespace {

// The finder lambdas read the fixture's members when they are called, so a test can change
// onDeviceRecords or offline even after the screen is built.
class PhotoScorePlot : public ScoreFixture
{
protected:
    void SetUp() override
    {
        ScoreFixture::SetUp();
        // Set before any screen exists, so that files kept under the XDG data directory land in
        // the test's temporary folder.
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        ArrowPhotoSpec spec;
        spec.width = 800;
        spec.height = 600;
        spec.seed = 3;
        photo = generateArrowPhoto(spec);
        const QString file = dir.file(QStringLiteral("face.png"));
        photo.image.save(file);
        picker.next = file;
        MediaPicker::setCurrent(&picker);
        round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")});
        finders.onDevice = [this](const QImage &, QPointF, double, double, double) {
            ++onDeviceRuns;
            return onDeviceRecords;
        };
        // Each request gets a new open promise, and the search stays pending until the test adds a
        // result or an exception and finishes it. A set hostedGate therefore also tells a test
        // that the request has been made.
        finders.hosted = [this](QPointF, QSize, const QString &, double, double) {
            ++hostedRuns;
            hostedGate = startedPromise<QList<QPointF>>();
            return hostedGate->future();
        };
        finders.offline = [this] { return offline; };
    }
    // The picker is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    void TearDown() override { MediaPicker::setCurrent(nullptr); }

    std::unique_ptr<PhotoPlotScreen> screen(QSize size = QSize(900, 800))
    {
        auto s = std::make_unique<PhotoPlotScreen>(registry, round.id, round.archers[0].id, 0, finders);
        s->resize(size);
        s->show();
        settleEvents();
        return s;
    }
    // Picks the photo: the picker opens once the press is over and answers later.
    static void pick(PhotoPlotScreen &s)
    {
        s.pickPhoto();
        // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
        ASSERT_TRUE(waitUntil([&s] { return s.step() == 1; })) << "the picked photo never arrived";
    }
    // Picks the photo and calibrates with the face's own centre and radius.
    void calibrate(PhotoPlotScreen &s)
    {
        pick(s);
        // toView turns photo pixels into view coordinates, so the taps hit the same spots of the
        // face at any window size. The second tap lies one radius to the right of the centre.
        s.tapAt(s.toView(photo.centre));
        s.tapAt(s.toView(photo.centre + QPointF(photo.radius, 0)));
    }
    void waitIdle(PhotoPlotScreen &s)
    {
        // A hosted search stays busy until the test answers it, so waiting for busy to end would
        // not be enough. A gate left from an earlier search ends the wait at once.
        waitUntil([&] { return !s.busy() || hostedGate; });
        settleEvents();
    }

    TempDataDir dir;
    PhotoPicker picker;
    ArrowPhoto photo;
    ShootRound round;
    ArrowFinders finders;
    QList<ArrowShaft> onDeviceRecords;
    int onDeviceRuns = 0;
    int hostedRuns = 0;
    bool offline = false;
    std::shared_ptr<QPromise<QList<QPointF>>> hostedGate;
};

} // namespace

TEST_F(PhotoScorePlot, CalibrationStepsAndTheTooCloseTap)
{
    auto s = screen();
    EXPECT_EQ(s->instruction(), QStringLiteral("1. Take or choose a photo of the face, straight on."));
    writeScreenshots(s.get(), QStringLiteral("photo_score_plot_pick"), QSize(900, 800));
    pick(*s);
    writeScreenshots(s.get(), QStringLiteral("photo_score_plot_centre"), QSize(900, 800));
    s->tapAt(QPointF(400, 300));
    // 23 px from the centre is too near to give a radius: the screen stays at step 2, and undo
    // then takes back the centre.
    s->tapAt(QPointF(423, 300));
    EXPECT_FALSE(s->ringRadius());
    EXPECT_EQ(s->step(), 2);
    writeScreenshots(s.get(), QStringLiteral("photo_score_plot_edge"), QSize(900, 800));
    s->undo();
    EXPECT_EQ(s->step(), 1);
}

TEST_F(PhotoScorePlot, TrustedResultIsUsedWithoutAskingTheHostedFinder)
{
    // Six arrows an end, one already stored: five expected.
    round = makeRound(QStringLiteral("wa70"), {QStringLiteral("Ann")});
    rounds->setArrow(round.archers[0].id, 0, 0, 9, false);
    // Offsets are in photo pixels. With these five records, one for each expected arrow, the
    // screen settles for the on-device result.
    onDeviceRecords = {{1.0, photo.centre + QPointF(10, 0)}, {1.0, photo.centre + QPointF(0, 40)},
                       {6.0 / 7.0, photo.centre + QPointF(-60, 0)}, {1.0, photo.centre + QPointF(0, 150)},
                       {1.0, photo.centre + QPointF(150, 0)}};
    auto s = screen();
    calibrate(*s);
    waitIdle(*s);
    EXPECT_EQ(hostedRuns, 0);
    ASSERT_EQ(s->marks().size(), 5);
    ASSERT_TRUE(s->record());
    EXPECT_EQ(s->record()->metrics.value(QStringLiteral("method")).toString(), QStringLiteral("on_device"));
    writeScreenshots(s.get(), QStringLiteral("photo_score_plot_marks"), QSize(900, 800));
    // The two marks at 150 px came last and go first, which leaves those at 10, 40 and 60 px.
    s->undo();
    s->undo();
    ASSERT_EQ(s->marks().size(), 3);
    EXPECT_EQ(s->saveButton()->text(), QStringLiteral("Save 3 arrows"));

    // A resize before Save changes nothing stored.
    s->resize(600, 900);
    settleEvents();
    s->save();
    const RoundArcher ann = fresh(round.id).archers[0];
    // One stored arrow plus three saved marks. The first mark, 10 px of 240 or about 0.04 R, is a
    // 10.
    ASSERT_EQ(ann.ends.at(0).size(), 4u);
    EXPECT_EQ(ann.ends.at(0).at(1).value, 10);
    // wa70 rings are 0.1 R apart: 40 px of 240 is the 9, 60 px the 8.
    EXPECT_EQ(ann.ends.at(0).at(2).value, 9);
    EXPECT_EQ(ann.ends.at(0).at(3).value, 8);
    // Hits are stored as fractions of the face radius with y pointing up, so 40 px below the
    // centre in the photo gives a negative y.
    EXPECT_NEAR(ann.ends.at(0).at(2).hit->y(), -40.0 / photo.radius, 1e-9);
}

TEST_F(PhotoScorePlot, HostedReplyAfterMarkByHandChangesNothing)
{
    // One record for three expected arrows, at 4/7, makes the screen ask the hosted finder.
    onDeviceRecords = {{4.0 / 7.0, photo.centre}};
    auto s = screen();
    calibrate(*s);
    waitUntil([&] { return bool(hostedGate); });
    ASSERT_TRUE(s->busy());
    writeScreenshots(s.get(), QStringLiteral("photo_score_plot_busy"), QSize(900, 800));
    s->markByHand();
    EXPECT_FALSE(s->busy());
    // The promise is still open after markByHand, so a reply can still come in; the screen has to
    // drop it, leaving no marks and no record.
    hostedGate->addResult(QList<QPointF>{photo.centre});
    hostedGate->finish();
    settleEvents();
    EXPECT_TRUE(s->marks().isEmpty());
    EXPECT_FALSE(s->record());
    // Taps work again; a tap on a mark removes it.
    s->tapAt(s->toView(photo.centre + QPointF(50, 0)));
    ASSERT_EQ(s->marks().size(), 1);
    s->tapAt(s->toView(photo.centre + QPointF(50, 0)) + QPointF(10, 0));
    EXPECT_TRUE(s->marks().isEmpty());
}

TEST_F(PhotoScorePlot, HostedFailureFallsBackAndOfflineSkipsIt)
{
    onDeviceRecords = {{4.0 / 7.0, photo.centre + QPointF(20, 0)}};
    auto s = screen();
    calibrate(*s);
    // More hosted points than expected: the first three are kept.
    waitUntil([&] { return bool(hostedGate); });
    hostedGate->addResult(QList<QPointF>{photo.centre, photo.centre + QPointF(30, 0), photo.centre + QPointF(60, 0),
                                         photo.centre + QPointF(90, 0)});
    hostedGate->finish();
    settleEvents();
    EXPECT_EQ(s->marks().size(), 3);
    EXPECT_EQ(s->record()->metrics.value(QStringLiteral("method")).toString(), QStringLiteral("ai"));
    // Without the reset the wait below would see the old, finished gate, and the exception could
    // go to the wrong promise.
    hostedGate.reset();
    s->findArrows();
    waitUntil([&] { return bool(hostedGate); });
    // The error reaches the screen through the future; it then shows the single on-device record
    // in place of the three hosted marks.
    hostedGate->setException(std::make_exception_ptr(std::runtime_error("down")));
    hostedGate->finish();
    settleEvents();
    ASSERT_EQ(s->marks().size(), 1);
    EXPECT_EQ(s->record()->metrics.value(QStringLiteral("method")).toString(), QStringLiteral("on_device_fallback"));

    offline = true;
    hostedRuns = 0;
    s->findArrows();
    // The gate from the last search is still set, so only busy can tell that this one is over.
    waitUntil([&] { return !s->busy(); });
    settleEvents();
    EXPECT_EQ(hostedRuns, 0);
    EXPECT_EQ(s->record()->metrics.value(QStringLiteral("method")).toString(), QStringLiteral("on_device_fallback"));
    EXPECT_TRUE(s->record()->metrics.value(QStringLiteral("offline")).toBool());
}

TEST_F(PhotoScorePlot, FullEndExpectsNothing)
{
    // Three arrows fill a wa18 end, so none are left to find and the on-device finder is not even
    // started.
    for (int i = 0; i < 3; ++i)
        rounds->setArrow(round.archers[0].id, 0, i, 9, false);
    auto s = screen();
    calibrate(*s);
    settleEvents();
    EXPECT_EQ(onDeviceRuns, 0);
    EXPECT_EQ(s->instruction().contains(QStringLiteral("(0 of 0)")), true);
    s->tapAt(s->toView(photo.centre + QPointF(40, 40)));
    EXPECT_TRUE(s->marks().isEmpty());
    EXPECT_FALSE(s->saveButton()->isEnabled());
}

namespace {
using DeskPhotoPlot = PhotoScorePlot;
} // namespace

// What the finder found shows in a line of the page, above Undo and Find arrows,
// never over them (at the smallest window too).
TEST_F(DeskPhotoPlot, TheFindersMessageNeverCoversThePagesButtons)
{
    // With no on-device records and no hosted finder to ask, the search ends empty.
    offline = true;
    auto s = screen(QSize(900, 700));
    calibrate(*s);
    waitUntil([&] { return !s->busy(); });
    settleEvents();
    EXPECT_TRUE(s->status().startsWith(QStringLiteral("Found no arrows automatically"))) << s->status().toStdString();
    auto *line = s->findChild<QLabel *>(QStringLiteral("plotStatus"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), s->status());
    // A widget's own geometry is relative to its parent, so both rectangles are mapped to the
    // screen before they are compared.
    const auto onWindow = [&](QWidget *w) { return QRect(w->mapTo(s.get(), QPoint(0, 0)), w->size()); };
    for (const char *name : {"undo", "findArrows", "save"}) {
        auto *button = s->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(onWindow(line).intersects(onWindow(button))) << name;
    }
    for (QLabel *bar : s->findChildren<QLabel *>(QStringLiteral("messageBar")))
        EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();
    writeScreenshots(s.get(), QStringLiteral("desk_photo_plot_found_none"), QSize(900, 700));
    EXPECT_EQ(s->status(), line->text()) << "a resize keeps the line";
}
