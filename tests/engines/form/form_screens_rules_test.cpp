// The window-free rules of the form check and draw-cycle screens: the hosted replies,
// the history texts, the thumbnail choice, the coaching texts, the level and replay.

#include "common/test_support.h"
#include "engines/form/pose_test_support.h"
#include "features/form/coaching_texts.h"
#include "features/form/form_history.h"
#include "features/tools/level/level_tool.h"
#include "features/form/pose/draw_cycle_vision_service.h"
#include "features/form/pose/form_rescue_service.h"
#include "features/form/pose/reply_text.h"
#include "features/form/video/delay_replay.h"
#include "cloud/coaching_client.h"
#include "data/app_database.h"
#include "frame/manual_scheduler.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// The name fills the name, measured and note slots, because arg() replaces every %1 at once and
// leaves %2 for the score. The name goes in unescaped, so it must hold no quote or backslash. With
// withNote false the note key is absent, not empty.
QString metricJson(const QString &name, double score, bool withNote = true)
{
    QString json = QStringLiteral(R"({"name": "%1", "score": %2, "measured": "m %1")").arg(name).arg(score);
    if (withNote)
        json += QStringLiteral(R"(, "note": "n %1")").arg(name);
    // The closing brace comes last so that an optional note still lands inside the same object.
    return json + QLatin1Char('}');
}

// Wraps one metric per name, each scored 50, in the reply's outer object. The extra text is added
// verbatim as the last element, so it may hold several objects already joined by a comma, or
// repeat a name that is in the list.
QString rescueReply(const QStringList &names, const QString &extra = {})
{
    QStringList elements;
    for (const QString &name : names)
        elements << metricJson(name, 50);
    // Adding an empty element would leave a trailing comma and make the reply invalid JSON.
    if (!extra.isEmpty())
        elements << extra;
    return QStringLiteral(R"({"metrics": [%1]})").arg(elements.join(QStringLiteral(", ")));
}

// The order matters: the parser tests expect Bow arm at index 0 and Stance at index 4 whatever the
// order of the reply, and taking the first five drops just Torso lean.
const QStringList sixNames{QStringLiteral("Bow arm"),       QStringLiteral("Shoulders level"),
                           QStringLiteral("Draw elbow"),    QStringLiteral("Head position"),
                           QStringLiteral("Stance"),        QStringLiteral("Torso lean")};

// Gives the image as file bytes in memory, so that the photo tests need no file on disk.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Only the day differs between the times, so a higher day means a newer check. The day must exist
// in January. No coaching note is set; tests that need one add it afterwards.
FormCheckEntry check(int day, double overall, QList<FormMetric> metrics = {})
{
    FormCheckEntry entry;
    entry.recordedAt = QDateTime(QDate(2026, 1, day), QTime(10, 0));
    entry.overall = overall;
    entry.metrics = std::move(metrics);
    return entry;
}

// The average doubles as the score of the weakest metric, which is always Stance here. That is why
// the coaching text expected further down repeats one number, as in "80/100 -- weakest Stance
// (80/100)".
DrawPhaseResult phase(const QString &name, double avg, std::optional<QString> image = std::nullopt)
{
    return DrawPhaseResult{name, avg, QStringLiteral("Stance"), avg, {}, std::move(image)};
}

// An analysis recorded on `day` whose weakest phase is `weakest`.
DrawCycleEntry analysis(int day, double overall, const QString &weakest = QStringLiteral("Release"))
{
    DrawCycleEntry entry;
    entry.recordedAt = QDateTime(QDate(2026, 1, day), QTime(10, 0));
    entry.overall = overall;
    // The phases go in shooting order, since pictures and upload names depend on the position. The
    // weakest gets 40 and the others 80, so there is no tie; a name that matches no phase would
    // leave all four at 80.
    for (const QString &name : {QStringLiteral("Draw start"), QStringLiteral("Mid-draw"), QStringLiteral("Anchor"),
                                QStringLiteral("Release")})
        entry.phases << phase(name, name == weakest ? 40 : 80);
    return entry;
}

} // namespace

// The parser has three outcomes: six metrics, an empty optional for readable JSON that lacks
// something, and an exception for text that is not JSON. Callers have to handle the last two
// separately.
TEST(FormScreensRescueReply, ReadsSixMetricsAndRejectsTheRest)
{
    struct Case
    {
        const char *what;
        QString reply;
        bool present;
    };
    // Torso lean is the last name, so the first five are a reply that is complete but for that
    // one.
    const QStringList withoutTorso = sixNames.mid(0, 5);
    const Case cases[] = {
        {"plain", rescueReply(sixNames), true},
        {"fenced with a language tag", "```json\n" + rescueReply(sixNames) + "\n```", true},
        {"without Torso lean", rescueReply(withoutTorso), false},
        {"Torso lean without a note", rescueReply(withoutTorso, metricJson(QStringLiteral("Torso lean"), 10, false)),
         false},
        {"no metrics", QStringLiteral("{}"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormRescueService::parse(c.reply).has_value(), c.present) << c.what;

    // Bow arm is left out of the list and added at the end, so finding it at index 0 proves the
    // result is reordered. Stance comes twice, first with 50 and then with -5; the later one wins
    // and is raised to 0, while the 120 is lowered to 100.
    const auto clamped = FormRescueService::parse(rescueReply(
        sixNames.mid(1), metricJson(QStringLiteral("Bow arm"), 120) + ", " + metricJson(QStringLiteral("Stance"), -5)));
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->at(0).name, QStringLiteral("Bow arm"));
    EXPECT_EQ(clamped->at(0).score, 100);
    EXPECT_EQ(clamped->at(4).name, QStringLiteral("Stance"));
    EXPECT_EQ(clamped->at(4).score, 0) << "a later element of the same name replaces the earlier";

    // A try block is used instead of EXPECT_THROW because the message is checked as well. Only its
    // fixed beginning is compared.
    try {
        FormRescueService::parse(QStringLiteral("Your form looks great!"));
        FAIL() << "prose must not parse";
    } catch (const ReplyFormatError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The reply could not be read: ")));
    }
}

// The width decides whether a photo is scaled: 3000 x 2000 becomes 1024 wide and 2000 * 1024 /
// 3000 = 682.7, rounded to 683, high.
TEST(FormScreensRescueReply, SendsWidePhotosAt1024AsJpegAndOthersUnchanged)
{
    QImage wide(3000, 2000, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QByteArray sent = FormRescueService::preparedImage(encoded(wide, "jpg"));
    // QBuffer takes a pointer to a non-const array even for reading. The reader only reads, so the
    // cast changes nothing in the array.
    QBuffer buffer(const_cast<QByteArray *>(&sent));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1024, 683));

    // This one is 1200 high but only 900 wide, so it stays below the limit. Comparing the bytes,
    // not the pixels, shows that it is not even encoded again.
    QImage narrow(900, 1200, QImage::Format_RGB32);
    narrow.fill(Qt::gray);
    const QByteArray png = encoded(narrow, "png");
    EXPECT_EQ(FormRescueService::preparedImage(png), png);

    // The false is the right-handed flag, hence "left-handed" in the turn text. YWJj is the Base64
    // form of the three bytes abc.
    const QJsonObject body = FormRescueService::requestBody(QStringLiteral("youth"), false, "abc");
    EXPECT_EQ(body.value("mode").toString(), QStringLiteral("form-rescue"));
    EXPECT_EQ(body.value("images").toArray().at(0).toString(), QStringLiteral("YWJj"));
    EXPECT_EQ(body.value("turns").toArray().at(0).toObject().value("text").toString(),
              QStringLiteral("Archer is left-handed. Experience level: youth."));
}

// The samples are spread evenly and include both ends: for 40 frames sample i is i * 39 / 11
// rounded, so i = 1 gives 3.5 and frame 4, and i = 11 gives frame 39. A clip with fewer than
// twelve frames gives each frame once.
TEST(FormScreensPhaseReply, SamplesTwelveFramesAndAcceptsOnlyUsableBoundaries)
{
    EXPECT_EQ(DrawCycleVisionService::sampleIndices(40), (QList<int>{0, 4, 7, 11, 14, 18, 21, 25, 28, 32, 35, 39}));
    EXPECT_EQ(DrawCycleVisionService::sampleIndices(12).size(), 12);
    EXPECT_EQ(DrawCycleVisionService::sampleIndices(3), (QList<int>{0, 1, 2}));

    const QList<int> sampled = DrawCycleVisionService::sampleIndices(40);
    // The values are passed as text so that a case can put a quoted number in the JSON.
    const auto reply = [](const QString &a, const QString &b, const QString &c) {
        return QStringLiteral(R"({"drawStartEndsAt": %1, "midDrawEndsAt": %2, "anchorEndsAt": %3})").arg(a, b, c);
    };
    // The reply counts the samples from 1, and the result holds frame indices. 3, 6 and 10 are the
    // samples at positions 2, 5 and 9, which are frames 7, 18 and 32.
    EXPECT_EQ(DrawCycleVisionService::parse("```json\n" + reply("3", "6", "10") + "\n```", sampled, 40),
              (QList<int>{7, 18, 32}));
    struct Case
    {
        const char *what;
        QString reply;
    };
    // Each of these is readable JSON, so the answer is an empty optional and not an exception. The
    // last case maps 12 to frame 39, the final one, which would leave no frame for the release.
    const Case none[] = {
        {"anchor beyond the samples", reply("3", "6", "13")},
        {"equal", reply("3", "3", "10")},
        {"decreasing", reply("6", "3", "10")},
        {"a value as text", reply("3", "\"6\"", "10")},
        {"a missing value", QStringLiteral(R"({"drawStartEndsAt": 3, "midDrawEndsAt": 6})")},
        {"the last boundary on the last frame", reply("3", "6", "12")},
    };
    for (const Case &c : none)
        EXPECT_FALSE(DrawCycleVisionService::parse(c.reply, sampled, 40)) << c.what;
    EXPECT_THROW(DrawCycleVisionService::parse(QStringLiteral("The draw starts early."), sampled, 40),
                 ReplyFormatError);

    // The first list picks from the scores, so the 70 at index 1 is skipped. The numbering starts
    // at 1 and follows the picked frames, not the clip: frame 2 is called 2 because it is the
    // second one sent. 62.5 rounds up to 63.
    EXPECT_EQ(DrawCycleVisionService::promptText({0, 2}, {81.4, 70, 62.5}),
              QStringLiteral("Frames, in order (number: on-device form-quality score 0-100):\n1: 81/100\n2: 63/100"));

    // Three frames: nothing is asked.
    auto three = DrawCycleVisionService::findPhaseBoundaries({"a", "b", "c"}, {1, 2, 3}, CoachingLine{});
    // The future is already finished without an event loop having run, and the default coaching
    // line is enough for it.
    ASSERT_TRUE(three.isFinished());
    EXPECT_FALSE(three.result());
}

// The newest and the oldest half of the checks are averaged and compared. Lists go in newest
// first, while the text names the older mean first.
TEST(FormScreensHistory, FormCheckTrendAndFocus)
{
    // Two checks are too few, even with 20 points between them.
    EXPECT_FALSE(FormHistoryAnalysis::compute({check(2, 50), check(1, 70)}));

    // Newest first; the middle check is in neither half.
    auto up = FormHistoryAnalysis::compute({check(3, 60), check(2, 70), check(1, 50)});
    // Both optionals are asserted before they are dereferenced below, so that a missing text ends
    // the test and not the program.
    ASSERT_TRUE(up && up->trend);
    EXPECT_EQ(*up->trend, QStringLiteral("Overall form is trending up across your last 3 checks: 50 -> 60."));
    EXPECT_FALSE(up->focus);

    // Three entries make halves of one each, so 70 in the middle changes nothing and the text
    // reads 60 -> 50.
    auto down = FormHistoryAnalysis::compute({check(3, 50), check(2, 70), check(1, 60)});
    ASSERT_TRUE(down && down->trend);
    EXPECT_EQ(*down->trend, QStringLiteral("Overall form is trending down across your last 3 checks: 60 -> 50. "
                                           "Worth a closer look at what changed."));

    // The newer half averages 78 and the older 79. One point is too small a change for a trend,
    // and without metrics there is no focus either, so the whole result is empty.
    EXPECT_FALSE(FormHistoryAnalysis::compute({check(4, 79), check(3, 77), check(2, 78), check(1, 80)}));

    const auto metrics = [](double head, double stance) {
        return QList<FormMetric>{{QStringLiteral("Head position"), head, {}, {}},
                                 {QStringLiteral("Stance"), stance, {}, {}}};
    };
    // Both metrics average 74.6, and the one listed first is named. The limit is applied before
    // rounding: 74.6 is below 75 and counts, although the text shows it as 75.
    auto tie = FormHistoryAnalysis::compute(
        {check(3, 70, metrics(74.6, 74.6)), check(2, 70, metrics(74.6, 74.6)), check(1, 70, metrics(74.6, 74.6))});
    ASSERT_TRUE(tie && tie->focus);
    EXPECT_FALSE(tie->trend);
    EXPECT_EQ(*tie->focus, QStringLiteral("Head position has averaged 75/100 across your saved checks -- your most "
                                          "consistent thing to work on."));
    EXPECT_FALSE(FormHistoryAnalysis::compute(
        {check(3, 70, metrics(75, 90)), check(2, 70, metrics(75, 90)), check(1, 70, metrics(75, 90))}))
        << "a lowest mean of exactly 75 says nothing";
}

// The draw cycle has one text for both subjects, so each case keeps the other subject quiet:
// different weakest phases where a trend is tested, level scores where the weakest phase is.
TEST(FormScreensHistory, DrawCycleTrendAndWeakestPhase)
{
    // Both analyses share the default weakest phase and differ by 10 points, yet two are not
    // enough for either text.
    EXPECT_FALSE(drawCycleTrend({analysis(2, 60), analysis(1, 70)}));
    EXPECT_EQ(drawCycleTrend({analysis(3, 68, "Anchor"), analysis(2, 70, "Mid-draw"), analysis(1, 60, "Release")}),
              QStringLiteral("Overall form is trending up across your last 3 videos: 60 -> 68."));
    // The halves average 72 and 71, too close for a trend, and four different phases are weakest
    // once each.
    EXPECT_FALSE(drawCycleTrend({analysis(4, 73, "Anchor"), analysis(3, 71, "Mid-draw"), analysis(2, 72, "Release"),
                                 analysis(1, 70, "Draw start")}));

    // Anchor comes up three times, Release twice and Mid-draw once. All scores are 70, which rules
    // out a trend.
    const QStringList six{"Anchor", "Release", "Anchor", "Release", "Mid-draw", "Anchor"};
    QList<DrawCycleEntry> entries;
    // The day falls as i grows, which keeps the list newest first.
    for (int i = 0; i < six.size(); ++i)
        entries << analysis(10 - i, 70, six[i]);
    EXPECT_EQ(drawCycleTrend(entries), QStringLiteral("Anchor has been your weakest phase in 3 of your last 6 videos "
                                                      "-- your most consistent thing to work on."));

    const QStringList five{"Release", "Anchor", "Release", "Anchor", "Mid-draw"};
    // The list is reused; without clearing it the six earlier entries would be counted too.
    entries.clear();
    for (int i = 0; i < five.size(); ++i)
        entries << analysis(10 - i, 70, five[i]);
    EXPECT_FALSE(drawCycleTrend(entries)) << "a tie at 2 of 5 is below 3";

    // The smallest history that can name a phase: three out of three. The newest and oldest scores
    // are both 70, so the 71 between them makes no trend.
    EXPECT_EQ(drawCycleTrend({analysis(3, 70), analysis(2, 71), analysis(1, 70)}),
              QStringLiteral("Release has been your weakest phase in 3 of your last 3 videos -- your most consistent "
                             "thing to work on."));
}

// The cover is looked for in steps: the Anchor picture, then the first phase picture there is,
// then the thumbnail of the whole analysis.
TEST(FormScreensHistory, CoverAndPhasePictures)
{
    DrawCycleEntry entry;
    entry.uuid = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");
    entry.thumbnailPath = QStringLiteral("/support/thumb.jpg");
    entry.phases = {phase("Draw start", 70, QStringLiteral("/p0.jpg")), phase("Mid-draw", 70, QStringLiteral("/p1.jpg")),
                    phase("Anchor", 70), phase("Release", 70, QStringLiteral("/p3.jpg"))};
    const HistoryPicture cover = drawCycleCover(entry);
    EXPECT_EQ(cover.path, QStringLiteral("/p0.jpg")) << "without an Anchor picture the first picture covers";
    // The uploaded name is made from the uuid and the position of the phase, so changing the phase
    // order would point at other pictures.
    EXPECT_EQ(cover.remoteName, QStringLiteral("draw_123e4567-e89b-12d3-a456-426614174000_0.jpg"));

    entry.phases[2].imagePath = QStringLiteral("/p2.jpg");
    EXPECT_EQ(drawCycleCover(entry).path, QStringLiteral("/p2.jpg"));

    // Without a uuid the local pictures still show, named for no upload.
    entry.uuid.reset();
    const QList<HistoryPicture> pictures = drawPhasePictures(entry);
    ASSERT_EQ(pictures.size(), 4);
    EXPECT_EQ(pictures[3].path, QStringLiteral("/p3.jpg"));
    EXPECT_EQ(pictures[3].phase, QStringLiteral("Release"));
    EXPECT_FALSE(pictures[3].remoteName);
    EXPECT_FALSE(drawCycleCover(entry).remoteName);

    // With no phase picture left the cover falls back to the thumbnail, while the list of phase
    // pictures stays empty instead of borrowing it.
    for (DrawPhaseResult &p : entry.phases)
        p.imagePath.reset();
    EXPECT_EQ(drawCycleCover(entry).path, QStringLiteral("/support/thumb.jpg"));
    EXPECT_TRUE(drawPhasePictures(entry).isEmpty());
}

// The step is 4000 ms divided by the interval, at least one frame, and the last frame is added if
// the steps miss it.
TEST(FormScreensStride, OffersAFramePerFourSecondsAndTheLast)
{
    using std::chrono::milliseconds;
    struct Case
    {
        int frames;
        int intervalMs;
        QList<int> indices;
    };
    // At 250 ms the step is 16, which gives 0, 16, 32 and then 39. At 100 ms it is 40, past the
    // end, so only the first and last remain. Intervals above 4000 ms, and an interval of 0 that
    // cannot be divided by, use a step of one. No frames give an empty list.
    const Case cases[] = {
        {0, 250, {}},
        {1, 250, {0}},
        {40, 250, {0, 16, 32, 39}},
        {10, 1000, {0, 4, 8, 9}},
        {10, 400, {0, 9}},
        {10, 5000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {12, 9000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {3, 0, {0, 1, 2}},
        {40, 100, {0, 39}},
        {40, 500, {0, 8, 16, 24, 32, 39}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(thumbnailStride(c.frames, milliseconds(c.intervalMs)), c.indices)
            << c.frames << " frames " << c.intervalMs << " ms apart";
}

TEST(FormScreensCoachingTexts, SummariesPreviousNotesAndFailures)
{
    // The scores are chosen for their rounding: 82.5 goes up to 83 and 59.4 down to 59.
    const QList<FormMetric> metrics{{QStringLiteral("Bow arm"), 82.5, QStringLiteral("171° elbow"), {}},
                                    {QStringLiteral("Stance"), 59.4, QStringLiteral("1.1 shoulder widths"), {}}};
    EXPECT_EQ(coaching_texts::formSummary(metrics),
              QStringLiteral("Bow arm: 83/100 -- 171° elbow\nStance: 59/100 -- 1.1 shoulder widths"));

    // One character over the limit of 400: the cut note keeps 400 and gains an ellipsis. Exactly
    // 400 pass unchanged.
    const QString long401(401, QLatin1Char('x'));
    EXPECT_EQ(coaching_texts::cutNote(long401), QString(400, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(coaching_texts::cutNote(long401.left(400)), long401.left(400));

    FormCheckEntry previous = check(5, 71.5);
    EXPECT_EQ(coaching_texts::withPreviousFormCheck(QStringLiteral("S"), previous), QStringLiteral("S"))
        << "a check without a note adds nothing";
    previous.coachingNote = QStringLiteral("Relax the bow hand.");
    const QString withNote = coaching_texts::withPreviousFormCheck(QStringLiteral("S"), previous);
    // The beginning and the part from the score on are checked separately, which leaves the date
    // text between them open.
    EXPECT_TRUE(withNote.startsWith(QStringLiteral("S\n\nPrevious form check (")));
    EXPECT_TRUE(withNote.contains(QStringLiteral(", overall 72/100) found:\nRelax the bow hand.\n\nCompare this check")));

    DrawCycleEntry entry = analysis(3, 70, QStringLiteral("Anchor"));
    // The grip is no phase; it gets a line of its own after the four phases and has no weakest
    // metric.
    entry.gripMetric = FormMetric{QStringLiteral("Grip stability"), 64.5, QStringLiteral("wrist wander 3%"), {}};
    EXPECT_EQ(coaching_texts::drawCycleMeasurements(entry),
              QStringLiteral("Draw start: 80/100 -- weakest Stance (80/100)\nMid-draw: 80/100 -- weakest Stance "
                             "(80/100)\nAnchor: 40/100 -- weakest Stance (40/100)\nRelease: 80/100 -- weakest Stance "
                             "(80/100)\nGrip stability: 65/100 -- wrist wander 3%"));
    DrawCycleEntry older = analysis(1, 66, QStringLiteral("Release"));
    // The long note shows that earlier notes are cut before they go into the text for the coach.
    older.coachingNote = long401;
    const QString measured = coaching_texts::withPreviousDrawCycle(QStringLiteral("M"), older);
    EXPECT_TRUE(measured.contains(QStringLiteral(", overall 66/100, weakest phase Release) found:\n")
                                  + QString(400, QLatin1Char('x')) + QChar(0x2026) + QStringLiteral("\n\nCompare")));

    struct Failure
    {
        std::exception_ptr error;
        QString message;
    };
    // The text inside an exception is never shown: "x" and "disk full" appear in no message. An
    // error of an unexpected type gets the same sentence as a server failure.
    const Failure failures[] = {
        {std::make_exception_ptr(CoachingException(CoachingFailure::offline, "x")),
         QStringLiteral("You're offline -- connect to the internet and try again.")},
        {std::make_exception_ptr(CoachingException(CoachingFailure::signedOut, "x")),
         QStringLiteral("Please sign in again (Profile tab), then try again.")},
        {std::make_exception_ptr(CoachingException(CoachingFailure::timeout, "x")),
         QStringLiteral("That took too long -- check your connection and try again.")},
        {std::make_exception_ptr(CoachingException(CoachingFailure::server, "x")),
         QStringLiteral("Couldn't get your coaching notes -- try again in a moment.")},
        {std::make_exception_ptr(std::runtime_error("disk full")),
         QStringLiteral("Couldn't get your coaching notes -- try again in a moment.")},
    };
    for (const Failure &f : failures)
        EXPECT_EQ(coaching_texts::failureMessage(f.error), f.message);
}

class FormScreensLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(dir.file(QStringLiteral("level.db")));
        // The tool asks this factory for a stream each time it opens a position. It owns the
        // stream; the test keeps a plain pointer to send readings through and a list of the
        // positions asked for.
        level = std::make_unique<LevelTool>(*db, timers, [this](LevelOrientation orientation) {
            opened << orientation;
            auto stream = std::make_unique<LevelStream>(nullptr, orientation);
            streams << stream.get();
            return stream;
        });
    }
    // Takes roll first, while LevelReading holds pitch first. Only the last stream is used, since
    // an earlier one may be gone after a change of position.
    void read(double roll, double pitch) { emit streams.last()->reading(LevelReading{pitch, roll}); }

    // Members are destroyed from the bottom up, so the tool goes before the lists, timers and
    // database it uses, and the database goes before its directory.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> db;
    ManualScheduler timers;
    QList<LevelOrientation> opened;
    QList<LevelStream *> streams;
    std::unique_ptr<LevelTool> level;
};

// Zeroing stores the raw reading as text under a key for the position, and the values shown are
// the raw ones minus that zero.
TEST_F(FormScreensLevel, ReadsZeroesAndHolds)
{
    level->load();
    EXPECT_FALSE(level->roll());
    read(1.25, -0.5);
    level->zero();
    EXPECT_EQ(db->getSetting(QStringLiteral("level.zeroRoll.flat")), QStringLiteral("1.25"));
    EXPECT_EQ(db->getSetting(QStringLiteral("level.zeroPitch.flat")), QStringLiteral("-0.5"));
    EXPECT_EQ(level->roll(), 0.0);
    EXPECT_EQ(level->pitch(), 0.0);

    // The second zero is taken from the raw 3, not from the 1.75 that is left after the first
    // zero.
    read(3, -0.5);
    level->zero();
    EXPECT_EQ(db->getSetting(QStringLiteral("level.zeroRoll.flat")), QStringLiteral("3.0"));

    level->toggleHold();
    read(9, 9);
    EXPECT_EQ(level->rawRoll(), 3.0) << "held readings are dropped";
    level->toggleHold();
    read(9, 9);
    EXPECT_EQ(level->rawRoll(), 9.0);

    // Clearing writes a zero instead of removing the setting.
    level->clearZero();
    EXPECT_FALSE(level->hasZero());
    EXPECT_EQ(db->getSetting(QStringLiteral("level.zeroRoll.flat")), QStringLiteral("0"));
}

TEST_F(FormScreensLevel, EachPositionKeepsItsZeroAndASilentSensorGivesUp)
{
    // These are written before load() so that the tool finds them. The text that is no number must
    // read as 0 and must not spoil the valid roll beside it.
    db->setSetting(QStringLiteral("level.zeroRoll.upright"), QStringLiteral("2.5"));
    db->setSetting(QStringLiteral("level.zeroPitch.upright"), QStringLiteral("not a number"));
    level->load();
    // This reading belongs to the flat position; without it the empty roll after the change would
    // prove nothing.
    read(1, 1);
    level->setOrientation(LevelOrientation::upright);
    EXPECT_FALSE(level->roll()) << "a new position waits for its first reading";
    EXPECT_EQ(level->zeroRoll(), 2.5);
    EXPECT_EQ(level->zeroPitch(), 0.0);
    EXPECT_EQ(db->getSetting(QStringLiteral("level.orientation")), QStringLiteral("upright"));
    EXPECT_EQ(opened.last(), LevelOrientation::upright);

    // One millisecond short of the limit and then exactly on it, so the test pins down the moment
    // the tool gives up.
    timers.advance(LevelTool::watchdogMs - 1);
    EXPECT_FALSE(level->unavailable());
    timers.advance(1);
    EXPECT_TRUE(level->unavailable());
    level->tryAgain();
    EXPECT_FALSE(level->unavailable());
    timers.advance(LevelTool::watchdogMs);
    EXPECT_TRUE(level->unavailable()) << "Try again waits 6 s more";

    // A store that reads upright on opening.
    LevelTool again(*db, timers, [](LevelOrientation o) { return std::make_unique<LevelStream>(nullptr, o); });
    // This tool has a database in common with the first, so the stored position is all that tells
    // it to start upright.
    again.load();
    EXPECT_EQ(again.orientation(), LevelOrientation::upright);
}

// Level means strictly less than 0.3 degrees in either direction. The text keeps the sign of a
// small negative angle even when its digits round to zero.
TEST(FormScreensLevelRules, LevelTestPlacesAndDegrees)
{
    EXPECT_TRUE(LevelTool::isLevel(0.29));
    EXPECT_FALSE(LevelTool::isLevel(0.3));
    EXPECT_TRUE(LevelTool::isLevel(-0.04));
    EXPECT_EQ(LevelTool::degrees(-0.04), QStringLiteral("-0.0°"));
    EXPECT_EQ(LevelTool::degrees(12), QStringLiteral("12.0°"));
    // At 12 degrees the bubble is already held at its edge, while the bar below still has room and
    // stands at 0.8.
    EXPECT_EQ(LevelTool::bubbleX(12), 1.0);
    EXPECT_DOUBLE_EQ(LevelTool::bubbleY(5), -0.5) << "pitch +5 sits half-way toward the top";
    EXPECT_DOUBLE_EQ(LevelTool::barPosition(12), 0.8);
}

TEST(FormScreensReplay, StartsAtTenSecondsAndClosesItsCamera)
{
    auto camera = std::make_unique<DeviceReplayCamera>();
    // This has to be asked before the camera is moved into the replay, since the pointer is empty
    // afterwards.
    EXPECT_FALSE(camera->holdsCamera());
    DelayReplay replay(std::move(camera));
    EXPECT_EQ(replay.delay(), std::chrono::seconds(10));
    EXPECT_EQ(replayStateText(replay.state()), QStringLiteral("ReplayState.idle"));
    // The counter is attached after construction, so it sees just the one change made by
    // setDelay().
    ChangeCounter changes(&replay);
    replay.setDelay(std::chrono::seconds(20));
    EXPECT_EQ(replay.delay(), std::chrono::seconds(20));
    EXPECT_EQ(changes.count(), 1);
}
