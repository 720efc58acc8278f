/*
 * Checks the chrono screen's inputs and the arithmetic behind its notes: unit conversion, speed
 * plausibility, calibration from saved readings, session and history statistics, and what the
 * fullscreen page hands back. Most tests call the state or the calculation directly with made-up
 * readings, so no sound is recorded. Saved readings go through the rig's history store, and the
 * state reads them back for drift notes and calibration pairs. The fullscreen tests first run the
 * page alone against a detector that logs its calls, then join it to the real screen to see which
 * operation each result triggers.
 */
#include "ui/chrono/chrono_test_support.h"

#include "ballistics/trajectory_engine.h"
#include "data/catalog/catalog_data.h"
#include "features/chrono/screen/chrono_fullscreen_state.h"
#include "features/chrono/screen/chrono_history.h"

#include <gtest/gtest.h>

namespace {

// Only the speed varies. The other values are fixed, so a test can't depend on timing or signal
// quality.
ChronoReading readingAt(double fps)
{
    return ChronoReading(1.0, 1.25, 0.25, fps, 0.01, 12.0);
}

ChronoReadingEntry entry(qint64 id, double fps, int minutes, std::optional<double> launch = std::nullopt)
{
    ChronoReadingEntry e;
    e.id = id;
    e.speedFps = fps;
    e.launchSpeedFps = launch;
    // A fixed start plus whole minutes keeps the order independent of the real clock: minute 2 is
    // 09:02.
    e.recordedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0)).addSecs(minutes * 60);
    return e;
}

// Saved readings given oldest first, returned newest first as the store gives them.
QList<ChronoReadingEntry> history(const std::vector<double> &oldestFirst)
{
    // Ids and minutes rise with age order while prepending reverses the list: {250, 260} gives id
    // 2 with 260 first, then id 1 with 250.
    QList<ChronoReadingEntry> list;
    for (std::size_t i = 0; i < oldestFirst.size(); ++i)
        list.prepend(entry(qint64(i + 1), oldestFirst[i], int(i)));
    return list;
}

class ChronoScreenInputs : public ::testing::Test
{
protected:
    void TearDown() override { rig.close(); }
    ChronoScreenState &s() { return rig.state(); }
    // `minutes` is added to the rig's clock and settles which reading is newer. Distances are
    // stored as given, with `metric` telling yards from metres.
    ChronoReadingEntry saved(qint64 bow, std::optional<qint64> arrow, double speed, double distance, bool metric,
                             double flightMs = 220, int minutes = 0)
    {
        ChronoReadingEntry e;
        e.bowId = bow;
        e.arrowId = arrow;
        e.speedFps = speed;
        e.distance = distance;
        e.metric = metric;
        e.flightMs = flightMs;
        e.recordedAt = rig.time.clock.now().addSecs(minutes * 60);
        rig.history->add(e);
        return e;
    }
    // Weight and diameter match those given to the trajectory engine in the calibration test, so
    // the flight times saved there fit this arrow.
    qint64 addArrow()
    {
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Target 400");
        arrow.totalWeightGrains = 420;
        arrow.diameterIn = 0.246;
        arrow.lengthIn = 29;
        return *rig.services.profiles().saveArrow(arrow).id;
    }
    ChronoRig rig;
};

} // namespace

TEST_F(ChronoScreenInputs, UnitsAndDefaults)
{
    rig.open();
    // The default is 20 yd, and 20 x 0.9144 = 18.288 m.
    EXPECT_NEAR(s().distanceM(), 18.288, 1e-9);
    // The default is 65 degrees Fahrenheit: (65 - 32) x 5 / 9 = 18.333.
    EXPECT_NEAR(s().temperatureC(), 18.333, 1e-3);
    s().setDistanceText(QString());
    s().setTemperatureText(QString());
    EXPECT_DOUBLE_EQ(s().distanceM(), 0.0);
    // An empty field reads as 0 in the unit in force, and 0 degrees Fahrenheit is -17.778 degrees
    // Celsius. It does not fall back to the default.
    EXPECT_NEAR(s().temperatureC(), -17.778, 1e-3);
    s().setMetric(true);
    s().setDistanceText(QStringLiteral("30"));
    // Once metric is on, the typed number is taken as metres without conversion.
    EXPECT_DOUBLE_EQ(s().distanceM(), 30.0);
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("chrono.metric")), QStringLiteral("1"));
    // A remembered boolean that is neither "1" nor "0" reads as its default.
    InputMemory::instance().set(QStringLiteral("chrono.audioAutoStop"), QStringLiteral("yes"));
    EXPECT_TRUE(s().audioSpikeWanted());
    EXPECT_FALSE(s().arrowLengthM());
    s().setManualArrowLength(QStringLiteral("29"));
    // Inches to metres: 29 x 0.0254 = 0.7366. Before a length was typed there was no value at all,
    // rather than zero.
    EXPECT_NEAR(*s().arrowLengthM(), 0.7366, 1e-9);
}

TEST_F(ChronoScreenInputs, RatedSpeedNotes)
{
    CatalogBow model;
    model.brand = QStringLiteral("Testbow");
    model.year = 2024;
    model.model = QStringLiteral("Rated 300");
    model.speedFps = 300;
    // The catalog is shared by the whole process, so this entry has to come out again. Putting it
    // first lets removeFirst() take exactly this one.
    CatalogData::instance().bows.prepend(model);
    const qint64 bow = rig.addBow(QStringLiteral("Rated"), model.id());
    rig.open();
    s().setBowId(bow);
    const std::optional<QString> high = s().speedSanityCheck(readingAt(346));
    const std::optional<QString> low = s().speedSanityCheck(readingAt(149));
    // The upper limit is 15 percent over the rating: 300 x 1.15 = 345 still passes and 346
    // doesn't. At the low end, 149 is just under half the rating.
    const std::optional<QString> edge = s().speedSanityCheck(readingAt(345));
    // Removed before the first ASSERT, which could otherwise leave the test early with the extra
    // bow still in the catalog.
    CatalogData::instance().bows.removeFirst();
    ASSERT_TRUE(high);
    EXPECT_TRUE(high->startsWith(QStringLiteral("That's 346 fps -- well above this bow's rated 300 fps.")));
    ASSERT_TRUE(low);
    EXPECT_TRUE(low->startsWith(QStringLiteral("That's only 149 fps against this bow's rated 300 fps")));
    // Another kind of note would be acceptable at the limit, so only the wording for too fast is
    // ruled out.
    EXPECT_FALSE(edge && edge->contains(QStringLiteral("well above")));
}

TEST_F(ChronoScreenInputs, DriftAgainstSavedReadings)
{
    const qint64 bow = rig.addBow();
    for (double v : {280.0, 282.0, 284.0})
        saved(bow, std::nullopt, v, 20, false);
    rig.open();
    s().setBowId(bow);
    // The average is 282 and the scatter divides by the count: the square root of (4 + 0 + 4) / 3
    // is 1.63, shown as 1.6.
    EXPECT_EQ(s().speedSanityCheck(readingAt(291)).value_or(QString()),
              QStringLiteral("That's 291 fps -- 9 fps faster than the 282 fps average from your 3 saved readings for "
                             "this setup (typical scatter about 1.6 fps). Reshoot to confirm before trusting it."));
    // 6 fps below the average is still tolerated, while the 9 fps above gave a note.
    EXPECT_FALSE(s().speedSanityCheck(readingAt(276)));
    s().setBowId(std::nullopt);
    // Without a bow there is nothing to compare with, so even an extreme speed passes without a
    // note.
    EXPECT_FALSE(s().speedSanityCheck(readingAt(400)));
}

TEST_F(ChronoScreenInputs, CalibrationPairsAndTape)
{
    const qint64 bow = rig.addBow();
    const qint64 arrow = addArrow();
    rig.open();
    // 20 yd with 30 m is never a pair; 20 with 39 yd is too close.
    saved(bow, arrow, 280, 20, false, 220, 0);
    saved(bow, arrow, 280, 30, true, 330, 1);
    saved(bow, arrow, 280, 39, false, 440, 2);
    EXPECT_FALSE(s().calibrationPairFor(bow, arrow));
    // Flight times of a real arrow at 20 and 40 yd.
    const TrajectoryEngine truth(285, 420, 0.246, 0, 2.2, 32, 4);
    // The engine gives seconds and saved readings hold milliseconds.
    const double t20 = truth.downrange(false, 20).timeS * 1000, t40 = truth.downrange(false, 40).timeS * 1000;
    saved(bow, arrow, 280, 20, false, t20, 3);
    saved(bow, arrow, 270, 40, false, t40, 4);
    const auto pair = s().calibrationPairFor(bow, arrow);
    ASSERT_TRUE(pair);
    // The farther reading comes first in the pair.
    EXPECT_DOUBLE_EQ(pair->first.distance, 40);
    EXPECT_DOUBLE_EQ(pair->second.distance, 20);
    // A pair must belong to one arrow; with none chosen, the readings of this bow don't count.
    EXPECT_FALSE(s().calibrationPairFor(bow, std::nullopt));

    QStringList shown;
    QObject::connect(&s(), &ChronoScreenState::message, &s(), [&](const QString &t) { shown << t; });
    // The calibration takes the nearer reading before the farther one, so the pair is passed the
    // other way round.
    s().calibrateFromChronoHistory(*rig.services.profiles().bowById(bow), *rig.services.profiles().arrowById(arrow),
                                   pair->second, pair->first);
    const QList<SightTape> tapes = rig.services.profiles().tapes();
    ASSERT_EQ(tapes.size(), 1) << shown.join('\n').toStdString();
    EXPECT_EQ(tapes[0].name, QStringLiteral("From chrono (20/40 yd)"));
    QList<double> distances;
    for (const SightMark &m : tapes[0].marks)
        distances << m.distance;
    // The tape runs from the nearer distance in steps of 5 to 60, which is past the farther
    // reading at 40.
    EXPECT_EQ(distances, (QList<double>{20, 25, 30, 35, 40, 45, 50, 55, 60}));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Saved: ")));
    // From now on the launch speed uses the tape's drag coefficient.
    s().setBowId(bow);
    // Bow and arrow are both needed to find the tape that has just been saved.
    s().setArrowId(arrow);
    EXPECT_TRUE(s().launchSpeedFor(readingAt(270)));
}

TEST_F(ChronoScreenInputs, EstimateUseAndWeather)
{
    rig.open();
    QStringList shown;
    QObject::connect(&s(), &ChronoScreenState::message, &s(), [&](const QString &t) { shown << t; });
    s().setManualArrowGpi(QStringLiteral("9.5"));
    s().setManualArrowLength(QStringLiteral("29"));
    s().setManualArrowPoint(QString()); // reads as 100
    s().estimateManualWeight();
    EXPECT_EQ(s().manualArrowWeight(), QStringLiteral("422"));

    s().useForBow(readingAt(281.26));
    // Taking the message off the list means the next check can't be satisfied by an old one.
    EXPECT_EQ(shown.takeLast(), QStringLiteral("Create a bow profile first."));
    const qint64 bow = rig.addBow();
    rig.chosenBow = bow;
    // With a single bow there is nothing to choose, so the save has to go through without the
    // chooser.
    rig.neighbours.chooseBow = nullptr;
    s().useForBow(readingAt(281.26));
    EXPECT_EQ(shown.takeLast(), QStringLiteral("281.3 fps saved to the bow profile."));
    // The stored speed is rounded to one decimal like the message, so 281.26 becomes 281.3 in the
    // profile too.
    EXPECT_DOUBLE_EQ(rig.services.profiles().bowById(bow)->arrowSpeedFps, 281.3);

    s().setCelsius(true);
    s().setTemperatureText(QStringLiteral("20"));
    s().useLiveTemperature();
    // The request stays open until the test calls the stored callback, which makes the busy state
    // visible.
    EXPECT_TRUE(s().weatherBusy());
    ASSERT_EQ(rig.weatherAsks.size(), 1u);
    // The answer is in Fahrenheit. It switches the unit back from Celsius, rounds to 68, and the
    // new unit is remembered as well.
    rig.weatherAsks[0](68.4);
    EXPECT_FALSE(s().weatherBusy());
    EXPECT_FALSE(s().celsius());
    EXPECT_EQ(s().temperatureText(), QStringLiteral("68"));
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("chrono.celsius")), QStringLiteral("0"));
    s().useLiveTemperature();
    // Earlier callbacks stay in the list, so the second request is at index 1. An empty answer
    // only produces a message.
    rig.weatherAsks[1](std::nullopt);
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Couldn't get today's conditions.")));
}

TEST(ChronoScreenHistory, SessionStatistics)
{
    const auto stats = [](std::vector<double> newestFirst) {
        std::vector<ChronoReading> readings;
        for (double v : newestFirst)
            readings.push_back(readingAt(v));
        return chronoSessionStats(readings);
    };
    // One shot has no scatter, so there is no text at all.
    EXPECT_FALSE(stats({250}));
    // The deviation divides by the count: 254 and 250 are each 2 from 252, which gives 2.0.
    // Dividing by one less would give 2.8.
    EXPECT_EQ(*stats({254, 250}), QStringLiteral("2 shots · avg 252 fps · SD 2.0 · spread 4 fps. Tight -- that is a "
                                                 "well-tuned setup and a consistent release."));
    EXPECT_TRUE(stats({258, 250})->endsWith(QStringLiteral("use the average for the tape.")));
    // A spread of exactly 8 fps still gets the middle advice, and 8.1 is the first value tried
    // that counts as wide.
    EXPECT_TRUE(stats({258.1, 250})->contains(QStringLiteral("Wide spread")));
}

TEST(ChronoScreenHistory, AnalysisTable)
{
    // Two readings are too few for a table. Three are enough, though not for a trend.
    EXPECT_FALSE(ChronoHistoryAnalysis::compute(history({250, 260})));
    std::optional<ChronoHistoryAnalysis> a = ChronoHistoryAnalysis::compute(history({250, 255, 260}));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->trend);

    a = ChronoHistoryAnalysis::compute(history({250, 250, 250, 250, 250, 280}));
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->mean, 255);
    // Five deviations of 5 and one of 25 give 750; divided by 6 that is 125, and its square root
    // is 11.18.
    EXPECT_NEAR(a->sd, 11.18, 0.01);
    EXPECT_EQ(a->outlierIds, (QSet<qint64>{6}));
    EXPECT_EQ(a->differenceText(280), QStringLiteral("+25.0 fps"));
    EXPECT_TRUE(a->differenceStandsOut(280));
    // The later half averages 260 against 250 for the earlier one. That rise of 10 is smaller than
    // the scatter of 11.18, so it isn't called a trend.
    EXPECT_FALSE(a->trend);

    a = ChronoHistoryAnalysis::compute(history({250, 250, 260, 260}));
    EXPECT_DOUBLE_EQ(a->sd, 5);
    EXPECT_TRUE(a->outlierIds.isEmpty());
    // Here the halves also differ by 10, but the scatter is only 5, so the note appears.
    EXPECT_EQ(a->trend.value_or(QString()),
              QStringLiteral("Trending up: about 10 fps faster now than your earliest saved readings."));
    a = ChronoHistoryAnalysis::compute(history({260, 260, 250, 250}));
    EXPECT_TRUE(a->trend->startsWith(QStringLiteral("Trending down: about 10 fps slower")));

    a = ChronoHistoryAnalysis::compute(history({255, 255, 255, 255}));
    EXPECT_DOUBLE_EQ(a->sd, 0);
    EXPECT_TRUE(a->outlierIds.isEmpty());
    EXPECT_FALSE(a->trend);
    // Zero carries a plus sign, so every difference in the table is signed.
    EXPECT_EQ(a->differenceText(255), QStringLiteral("+0.0 fps"));
    // Exactly at the threshold is not an outlier: sd 0, threshold 6.
    EXPECT_FALSE(a->differenceStandsOut(261));

    // With five readings the third oldest is in neither half: early 250, late 254, r = 4 = max(sd, 4): no note.
    a = ChronoHistoryAnalysis::compute(history({250, 250, 300, 254, 254}));
    EXPECT_FALSE(a->trend);

    // The launch speed counts when saved.
    QList<ChronoReadingEntry> launched = history({250, 250, 250});
    // Index 0 is the newest reading. Its launch speed of 290 replaces its 250 in the average,
    // which becomes 263.3.
    launched[0].launchSpeedFps = 290;
    EXPECT_DOUBLE_EQ(ChronoHistoryAnalysis::compute(launched)->mean, (250 + 250 + 290) / 3.0);
}

namespace {

// The arguments of one detection as the page passed them. No sensitivity means automatic, and a
// missing bound means that side of the scope isn't set.
struct DetectCall
{
    std::optional<double> sensitivity, from, to;
};

class ChronoScreenFullscreen : public ::testing::Test
{
protected:
    ChronoFullscreenState open(double sensitivity, std::optional<double> from, std::optional<double> to)
    {
        auto env = std::make_shared<Envelope>();
        // 4000 levels of 1 ms each make the 4.0 s duration checked at the end of the test.
        env->levels.assign(4000, 0.01f);
        env->stepSec = 0.001;
        return ChronoFullscreenState(env, sensitivity, from, to, [this](auto s, auto a, auto b) {
            // Logs the call in the fixture, which outlives the pages. Every page opened in a test
            // writes to the same list.
            calls.push_back({s, a, b});
            // A scope that starts after 3.0 s finds nothing, which gives tests a way to reach the
            // page without a reading.
            if (a && *a > 3.0)
                return std::optional<ChronoReading>();
            return std::optional<ChronoReading>(readingAt(280));
        });
    }
    std::vector<DetectCall> calls;
};

} // namespace

TEST_F(ChronoScreenFullscreen, HandsBackWhatTheScreenReappliesWith)
{
    ChronoFullscreenState page = open(12, std::nullopt, std::nullopt);
    EXPECT_FALSE(page.resetEnabled());
    // The page detects once while it is being built, so a call exists before anything is touched.
    EXPECT_FALSE(calls[0].sensitivity); // automatic first, whatever the slider shows
    // pop() only reports the current settings. The page stays usable afterwards, and the test goes
    // on with it.
    ChronoFullscreenResult r = page.pop();
    EXPECT_EQ(r.sensitivity, 12);
    EXPECT_FALSE(r.sensitivityChanged);
    EXPECT_FALSE(r.trimStart || r.trimEnd);

    page.moveScope(0.5, 2.0);
    // Moving the scope alone keeps detection automatic; a sensitivity is passed only after the
    // slider has moved.
    EXPECT_FALSE(calls.back().sensitivity);
    r = page.pop();
    EXPECT_FALSE(r.sensitivityChanged);
    EXPECT_EQ(r.trimStart, 0.5);

    page.moveSensitivity(20);
    EXPECT_EQ(calls.back().sensitivity, 20);
    EXPECT_TRUE(page.pop().sensitivityChanged);
    page.moveScope(3.5, 3.9);
    // A sensitivity set by hand survives a later move of the scope.
    EXPECT_EQ(calls.back().sensitivity, 20);
    EXPECT_FALSE(page.reading()); // nothing found: no markers, no message

    page.reset();
    r = page.pop();
    EXPECT_FALSE(r.sensitivityChanged);
    // Reset returns to the value the page was opened with, 12, and not to a general default.
    EXPECT_EQ(r.sensitivity, 12);
    EXPECT_FALSE(r.trimStart || r.trimEnd);
    EXPECT_FALSE(page.resetEnabled());

    // One bound given at opening is enough for there to be something to reset.
    EXPECT_TRUE(open(8, 0.2, std::nullopt).resetEnabled());
    EXPECT_DOUBLE_EQ(page.duration(), 4.0);
}

TEST_F(ChronoScreenFullscreen, TheScreenRunsTheOperationTheAnswerAsksFor)
{
    // The fixture has no rig, so the test owns this one and closes it itself at the end.
    ChronoRig rig;
    rig.shot();
    rig.open();
    InputMemory::instance().setBool(QStringLiteral("chrono.audioAutoStop"), false);
    rig.record(4.0, true);
    ASSERT_TRUE(rig.state().reading());
    ASSERT_TRUE(rig.state().trimStart()); // the fresh scope brackets the shot
    rig.screen->openFullscreen();
    ASSERT_TRUE(rig.fullscreen);
    // Closed at once: the scope came in set, so the screen re-scopes (manual).
    rig.fullscreenDone(rig.fullscreen->pop());
    EXPECT_FALSE(rig.state().autoMode());
    // Back action: nothing changes.
    rig.screen->openFullscreen();
    // No result means the user went back, which differs from a result without changes: the screen
    // must not run any operation.
    rig.fullscreenDone(std::nullopt);
    EXPECT_FALSE(rig.state().autoMode());
    // Reset on the page: the screen goes back to automatic detection.
    rig.screen->openFullscreen();
    rig.fullscreen->moveSensitivity(15);
    // The slider's move is undone before closing, so the result holds neither a changed
    // sensitivity nor a scope. The screen takes that as a request for automatic detection.
    rig.fullscreen->reset();
    rig.fullscreenDone(rig.fullscreen->pop());
    // The automatic pass is a new analysis, so the mode is checked only after it has finished.
    waitFor([&] { return rig.state().phase() == ChronoPhase::idle; });
    EXPECT_TRUE(rig.state().autoMode());
    // A moved sensitivity: the screen re-analyses with it.
    rig.screen->openFullscreen();
    rig.fullscreen->moveSensitivity(15);
    rig.fullscreenDone(rig.fullscreen->pop());
    EXPECT_EQ(rig.state().sensitivity(), 15);
    EXPECT_FALSE(rig.state().autoMode());
    rig.close();
}
