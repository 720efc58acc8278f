// The group photo capture screen: calibration limits, marking, the confidence rule
// that decides on the hosted finder, "Mark by hand instead", 3D scoring and the
// corrections logged at Done.

#include "common/arrow_photo_generator.h"
#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"
#include "ui/scoring/photo/photo_score_support.h"
#include "support/future_then.h"
#include "ui/scoring/score_fixture.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>

namespace {

// Drives the group photo screen with a generated picture, a picker that hands over that file, and
// scripted finders in place of real detection. SetUp wires the finders to fixture fields, so a
// test steers detection by changing records, offline or gate, even after the screen is open. Taps
// go in as fractions of the laid-out photo area, and three calibration taps must come before any
// mark. Automatic runs finish asynchronously, so tests wait on busy() or gate before checking
// marks, the record and the message bar.
class PhotoScoreGroup : public ::testing::Test
{
protected:
    // Builds an 800 by 600 photo from a fixed seed, so each run sees the same picture. The finders
    // capture the fixture and read its fields when called.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        ArrowPhotoSpec spec;
        spec.width = 800;
        spec.height = 600;
        spec.seed = 5;
        photo = generateArrowPhoto(spec);
        const QString file = dir.file(QStringLiteral("group.png"));
        photo.image.save(file);
        picker.next = file;
        MediaPicker::setCurrent(&picker);
        finders.onDevice = [this](const QImage &, QPointF, double, double, double) { return records; };
        // Counts the call and returns a future that stays open until the test adds a result and
        // finishes gate, which lets a test act while the reply is pending.
        finders.hosted = [this](QPointF, QSize, const QString &, double, double) {
            ++hostedRuns;
            gate = startedPromise<QList<QPointF>>();
            return gate->future();
        };
        finders.offline = [this] { return offline; };
    }
    // The picker is a fixture member, so the global pointer must be cleared before it is
    // destroyed.
    void TearDown() override { MediaPicker::setCurrent(nullptr); }

    // The size is fixed and the events settled before returning, because taps depend on a laid-out
    // photo area. The callback stores what finish() delivers in result.
    std::unique_ptr<GroupPhotoCaptureScreen> open(const QString &formatId, std::optional<int> count)
    {
        auto s = std::make_unique<GroupPhotoCaptureScreen>(RoundFormat::byId(formatId), count, finders,
                                                           [this](const PhotoGroupResult &r) { result = r; });
        s->resize(900, 800);
        s->show();
        settleEvents();
        return s;
    }
    // A tap at fractions of the laid-out photo area, plus pixels.
    static void tap(GroupPhotoCaptureScreen &s, double fx, double fy, QPointF plus = {})
    {
        settleEvents();
        const QSizeF a = s.areaSize();
        s.tapPhoto(QPointF(a.width() * fx, a.height() * fy) + plus);
        settleEvents();
    }
    // Centre at the middle, radii a quarter of the photo each way.
    void calibrate(GroupPhotoCaptureScreen &s)
    {
        tap(s, 0.5, 0.5);
        tap(s, 0.75, 0.5);
        tap(s, 0.5, 0.25);
    }

    // The newest message bar's text; replaced bars wait for deletion.
    static QString message(QWidget *s)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QLabel *> bars = s->window()->findChildren<QLabel *>(QStringLiteral("messageBar"));
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    TempDataDir dir;
    PhotoPicker picker;
    ArrowPhoto photo;
    ArrowFinders finders;
    QList<ArrowShaft> records;
    int hostedRuns = 0;
    bool offline = false;
    // Null until the hosted finder is first called, so a test can wait for it to become set.
    std::shared_ptr<QPromise<QList<QPointF>>> gate;
    std::optional<PhotoGroupResult> result;
};

} // namespace

TEST_F(PhotoScoreGroup, CalibrationLimitsAndMarking)
{
    auto s = open(QStringLiteral("wa18"), 3);
    ASSERT_EQ(s->step(), GroupPhotoCaptureScreen::Step::calibrateCenter);
    writeScreenshots(s.get(), QStringLiteral("photo_score_group_centre"), QSize(900, 800));
    tap(*s, 0.5, 0.5);
    // A horizontal radius of 0.059 of the width is refused and the step stays. The next tap, at
    // 0.0601, is accepted, so the limit lies between the two.
    tap(*s, 0.5 + 0.059, 0.5);
    EXPECT_EQ(s->step(), GroupPhotoCaptureScreen::Step::calibrateRight);
    tap(*s, 0.5 + 0.0601, 0.5);
    EXPECT_EQ(s->step(), GroupPhotoCaptureScreen::Step::calibrateTop);
    tap(*s, 0.5, 0.25);
    ASSERT_EQ(s->step(), GroupPhotoCaptureScreen::Step::mark);
    tap(*s, 0.3, 0.3);
    // A tap 17 pixels from an existing mark removes it instead of adding another, which leaves
    // none. At 18 pixels, below, the tap counts as a new mark.
    tap(*s, 0.3, 0.3, QPointF(17, 0));
    EXPECT_TRUE(s->marks().isEmpty());
    tap(*s, 0.3, 0.3);
    tap(*s, 0.3, 0.3, QPointF(18, 0));
    EXPECT_EQ(s->marks().size(), 2);
    writeScreenshots(s.get(), QStringLiteral("photo_score_group_marks"), QSize(900, 800));
    // Undo walks back: marks, then the vertical and horizontal radius, then the centre.
    for (int i = 0; i < 5; ++i) {
        // Two marks and three calibration points make five steps. The refused radius tap and the
        // mark that was removed again must not use up any of them.
        s->undo();
        settleEvents();
    }
    EXPECT_EQ(s->step(), GroupPhotoCaptureScreen::Step::calibrateCenter);
    EXPECT_FALSE(s->centre());
}

TEST_F(PhotoScoreGroup, ConfidentOnDeviceResultSkipsTheHostedFinder)
{
    // Four records for four logged arrows pass as confident, even with 4/7 as the lowest first
    // value.
    records = {{1.0, QPointF(300, 300)}, {1.0, QPointF(350, 300)}, {6.0 / 7.0, QPointF(400, 300)}, {4.0 / 7.0, QPointF(450, 300)}};
    auto s = open(QStringLiteral("wa18"), 4);
    calibrate(*s);
    s->autoDetect();
    // Detection ends asynchronously. The extra settling lets the marks and message bar catch up
    // before they are read.
    waitUntil([&] { return !s->busy(); });
    settleEvents();
    EXPECT_EQ(hostedRuns, 0);
    EXPECT_EQ(s->marks().size(), 4);
    ASSERT_TRUE(s->autoRecord());
    EXPECT_EQ(s->autoRecord()->metrics.value(QStringLiteral("method")).toString(), QStringLiteral("on_device"));
    EXPECT_EQ(message(s.get()), QStringLiteral("Found all 4 arrows -- review before saving."));
    // Done with the auto marks untouched: all matched, nothing added or removed.
    const MetricMap c = s->corrections();
    EXPECT_EQ(c.value(QStringLiteral("matched")).toInteger(), 4);
    EXPECT_EQ(c.value(QStringLiteral("added_by_archer")).toInteger(), 0);
    EXPECT_EQ(c.value(QStringLiteral("removed_by_archer")).toInteger(), 0);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("mean_move")).toDouble(), 0.0);

    // Three records for four arrows: not confident, so the hosted finder is asked; a hand
    // mark meanwhile drops its reply.
    records.removeLast();
    s->autoDetect();
    // Waiting for busy() to clear would hang here, since the screen stays busy until the hosted
    // reply arrives. The set gate shows that the request went out.
    waitUntil([&] { return bool(gate); });
    ASSERT_EQ(hostedRuns, 1);
    writeScreenshots(s.get(), QStringLiteral("photo_score_group_busy"), QSize(900, 800));
    // The first run's record is still in place while the second is pending. Its id shows later
    // whether the dropped reply replaced it.
    const QString before = s->autoRecord()->clientId;
    s->markByHand();
    EXPECT_FALSE(s->busy());
    // The late reply carries one point. Had it been applied, the four marks from the first run
    // would be gone and the record would have a new id.
    gate->addResult(QList<QPointF>{QPointF(100, 100)});
    gate->finish();
    settleEvents();
    EXPECT_EQ(s->marks().size(), 4);
    EXPECT_EQ(s->autoRecord()->clientId, before);

    // Offline and not confident: the on-device points with the fallback.
    offline = true;
    s->autoDetect();
    waitUntil([&] { return !s->busy(); });
    settleEvents();
    // Still one hosted run, the earlier one: being offline rules out a second request, and the
    // three on-device points are used for four arrows, leaving one missing.
    EXPECT_EQ(hostedRuns, 1);
    EXPECT_EQ(s->autoRecord()->metrics.value(QStringLiteral("method")).toString(), QStringLiteral("on_device_fallback"));
    EXPECT_EQ(s->autoRecord()->metrics.value(QStringLiteral("offline")).toBool(), true);
    EXPECT_EQ(message(s.get()), QStringLiteral("Found 3 of the 4 arrows you logged (offline -- used the on-device detector, "
                                               "less accurate on tricky photos) -- tap to mark the missing 1."));
}

TEST_F(PhotoScoreGroup, FiveUntouchedAutoMarksAreAllMatched)
{
    for (int i = 0; i < 5; ++i)
        records.append({1.0, QPointF(250 + 60 * i, 320)});
    auto s = open(QStringLiteral("wa18"), 5);
    calibrate(*s);
    s->autoDetect();
    waitUntil([&] { return !s->busy(); });
    settleEvents();
    ASSERT_EQ(s->marks().size(), 5);
    const MetricMap c = s->corrections();
    EXPECT_EQ(c.value(QStringLiteral("auto_found")).toInteger(), 5);
    EXPECT_EQ(c.value(QStringLiteral("matched")).toInteger(), 5);
    EXPECT_EQ(c.value(QStringLiteral("added_by_archer")).toInteger(), 0);
    EXPECT_EQ(c.value(QStringLiteral("removed_by_archer")).toInteger(), 0);
}

TEST_F(PhotoScoreGroup, ThreeDMarksScoreOnTheAnimalEllipse)
{
    auto s = open(QStringLiteral("3d"), std::nullopt);
    calibrate(*s);
    // A 3D round opened without an arrow count offers no automatic detection.
    EXPECT_EQ(s->autoButton(), nullptr);
    // (1.5, 0) and (2, 0) in face units: radius is a quarter of the width.
    tap(*s, 0.5 + 1.5 * 0.25, 0.5);
    // Twice the radius lands at 0.5 + 0.5 = 1.0, the very edge of the area, so the tap is pulled
    // in by a hundredth of a pixel. It sits just under 2 in face units.
    tap(*s, 0.5 + 2.0 * 0.25, 0.5, QPointF(-0.01, 0));
    writeScreenshots(s.get(), QStringLiteral("photo_score_group_3d"), QSize(900, 800));
    s->finish();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->hits.size(), 2);
    // Hits keep the order of the taps. At 1.5 radii to the side the arrow still scores 5, so a
    // distance above 1 is not a miss by itself, while near 2 it scores 0.
    EXPECT_EQ(result->hits[0].points, 5);
    EXPECT_EQ(result->hits[1].points, 0);
    EXPECT_FALSE(result->distanceYd);
}
