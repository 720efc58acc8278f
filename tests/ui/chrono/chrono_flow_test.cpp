/*
 * Runs complete recordings through the chrono screen on simulated time and checks how they stop,
 * what they read, what is saved and what the user is told. Each test prepares a shot or microphone
 * options, opens the screen, and lets the rig's clock feed the recording until a spike pair, a
 * manual stop or the one-minute limit ends it. Doubtful readings then go to the AI, whose
 * callbacks wait in the rig until a test answers or fails them. The order matters throughout: a
 * shot and its microphone options are set before the screen opens, and the bow is chosen before
 * recording so that the reading has a history to go to.
 */
#include "ui/chrono/chrono_test_support.h"

#include "ballistics/trajectory_engine.h"
#include "data/catalog/catalog_data.h"
#include "features/chrono/onset_detector.h"
#include "features/chrono/screen/chrono_ai_guard.h"
#include "support/error_log.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ChronoScreenFlow : public ::testing::Test
{
protected:
    // Also runs when an ASSERT leaves a test early. The screen is closed while `shown` still
    // exists; that list is declared after the rig and so is destroyed before it.
    void TearDown() override { rig.close(); }

    // Seconds from arming to the stop, for recordings stopped by themselves.
    double recordUntilStop(double seconds)
    {
        // Returns a meaningful time only if the caller set `armedAtMs` just before; tests that
        // ignore the result may skip that.
        rig.state().start();
        // Steps of 10 ms bound the error of the measured stop time. If nothing stops the
        // recording, the loop ends after `seconds` (500 steps for 5 s) with the phase still
        // recording, and the wait below returns at once.
        for (qint64 t = 0; t < qint64(seconds * 1000) && rig.state().phase() == ChronoPhase::recording; t += 10)
            rig.time.advance(10);
        const double stoppedAt = double(rig.time.nowMs() - armedAtMs) / 1000.0;
        // Analysis finishes outside the simulated clock, so it is waited for after the stop time
        // has been taken.
        waitFor([this] { return rig.state().phase() != ChronoPhase::analyzing; });
        return stoppedAt;
    }
    QStringList messages()
    {
        return shown;
    }
    void listen()
    {
        // The state is the context object, so the connection ends with it. A test that opens the
        // screen again has to call this again.
        QObject::connect(&rig.state(), &ChronoScreenState::message, &rig.state(), [this](const QString &t) { shown << t; });
    }
    // The AI answers with the candidates nearest to `release` and `impact`.
    void answerAi(double release, double impact)
    {
        // In a helper, ASSERT leaves only the helper and not the calling test, so later checks
        // still run after a failure here.
        ASSERT_FALSE(rig.aiReplies.empty());
        // Candidates are computed from the state's own envelope, so the numbers in the answer
        // refer to the recording just analysed.
        const std::vector<OnsetCandidate> onsets = OnsetDetector::findAllOnsets(*rig.state().envelope());
        const auto nearest = [&](double t) {
            int best = 0;
            for (int i = 1; i < int(onsets.size()); ++i) {
                // The strict comparison keeps the earlier of two equally near candidates.
                if (std::abs(onsets[i].timeSec - t) < std::abs(onsets[best].timeSec - t))
                    best = i;
            }
            // The answer counts candidates from 1 while the vector counts from 0: with onsets at
            // 0.5, 1.0 and 1.3 s, a release of 1.02 s is answered as 2.
            return best + 1;
        };
        QJsonObject answer{{"release", nearest(release)}, {"impact", nearest(impact)}, {"confidence", 0.9}};
        ChronoFunctionReply reply;
        reply.status = 200;
        reply.body = QJsonObject{{"text", QString::fromUtf8(QJsonDocument(answer).toJson())}};
        // The newest callback is moved out and removed before it is called, so a request queued
        // from inside the call can't be mistaken for the one being answered.
        auto done = std::move(rig.aiReplies.back());
        rig.aiReplies.pop_back();
        done(reply);
        // Lets work queued by the reply finish, so that callers can check the state straight away.
        QApplication::processEvents();
    }
    void failAi()
    {
        ASSERT_FALSE(rig.aiReplies.empty());
        ChronoFunctionReply reply;
        // Only the error text is set, with no status or body, so the reply stands for a request
        // that never got an answer.
        reply.error = QStringLiteral("The request timed out.");
        auto done = std::move(rig.aiReplies.back());
        rig.aiReplies.pop_back();
        done(reply);
        QApplication::processEvents();
    }
    // A shot whose reading is doubtful enough to ask the AI, stopped by hand.
    void doubtfulShot()
    {
        rig.shot(2.0, 280.0, 0.25);
    }
    void recordByHand()
    {
        // The switch is turned off through the remembered inputs. Otherwise the spikes could end
        // the recording before the 4 seconds are up and the stop would not be by hand.
        InputMemory::instance().setBool(QStringLiteral("chrono.audioAutoStop"), false);
        rig.record(4.0, true);
    }

    ChronoRig rig;
    qint64 armedAtMs = 0;
    QStringList shown;
};

} // namespace

TEST_F(ChronoScreenFlow, LiveShotStopsOnTheSpikePairAndSavesOneRow)
{
    const double generated = rig.shot();
    const qint64 bow = rig.addBow();
    rig.open();
    rig.state().setBowId(bow);
    // Taken directly before arming, because recordUntilStop() measures from it.
    armedAtMs = rig.time.nowMs();
    const double stoppedAt = recordUntilStop(5.0);
    EXPECT_EQ(rig.state().stopReason(), QStringLiteral("auto (level spikes)"));
    EXPECT_NEAR(stoppedAt, 3.65, 0.06);
    EXPECT_TRUE(rig.state().liveMode());
    ASSERT_TRUE(rig.state().reading()) << rig.state().error().value_or(QString()).toStdString();
    // Half a percent of the generated speed is allowed, which is 1.4 fps at 280 fps.
    EXPECT_NEAR(rig.state().reading()->averageFps, generated, generated * 0.005);
    const QList<ChronoReadingEntry> rows = rig.history->forBow(bow);
    ASSERT_EQ(rows.size(), 1);
    // The row keeps the distance as it was entered, 20 with the yard flag, and not converted to
    // metres.
    EXPECT_DOUBLE_EQ(rows[0].distance, 20.0);
    EXPECT_FALSE(rows[0].metric);
    // The reading holds seconds and the row milliseconds, so 0.21 s has to be stored as 210.
    EXPECT_NEAR(rows[0].flightMs, rig.state().reading()->flightSec * 1000.0, 1e-9);
    ASSERT_TRUE(rows[0].acousticsSnr);
    EXPECT_DOUBLE_EQ(*rows[0].acousticsSnr, rig.state().reading()->snr);
    EXPECT_EQ(rig.state().readings().size(), 1u);
    EXPECT_EQ(rig.state().logCount(), 1);
    EXPECT_FALSE(rig.state().levelTrace().empty());
}

TEST_F(ChronoScreenFlow, FileModeStopsOnSpikesToo)
{
    const double generated = rig.shot();
    // Two refused streams make the screen fall back from live samples to a recorded file. The
    // refusals must be in place before the screen opens.
    rig.micOptions.refuseStreams = 2;
    rig.open();
    armedAtMs = rig.time.nowMs();
    recordUntilStop(5.0);
    EXPECT_FALSE(rig.state().liveMode());
    EXPECT_EQ(rig.state().stopReason(), QStringLiteral("auto (level spikes)"));
    ASSERT_TRUE(rig.state().reading());
    EXPECT_NEAR(rig.state().reading()->averageFps, generated, generated * 0.005);
    // The temporary file is read once and gone.
    EXPECT_TRUE(QDir(rig.temp.path()).entryList({QStringLiteral("chrono_*.wav")}).isEmpty());
}

TEST_F(ChronoScreenFlow, AutoStopOffStopsOnlyByHandOrAtTheMinute)
{
    rig.shot();
    rig.open();
    listen();
    // The same shot that stops itself in the tests above must now pass without effect.
    rig.state().setAudioSpikeWanted(false);
    rig.state().start();
    rig.time.advance(10000);
    EXPECT_EQ(rig.state().phase(), ChronoPhase::recording);
    rig.state().stop();
    EXPECT_EQ(rig.state().stopReason(), QStringLiteral("manual"));
    // The second recording has to start from idle, so the first one's analysis is allowed to
    // finish.
    waitFor([this] { return rig.state().phase() == ChronoPhase::idle; });

    rig.state().start();
    // Stopping one second short pins the limit from both sides: still recording at 59 s, timed out
    // at 60 s.
    rig.time.advance(59000);
    EXPECT_EQ(rig.state().phase(), ChronoPhase::recording);
    EXPECT_EQ(rig.state().elapsedS(), 59);
    rig.time.advance(1000);
    EXPECT_EQ(rig.state().stopReason(), QStringLiteral("timeout"));
    EXPECT_TRUE(messages().contains(
        QStringLiteral("Stopped listening after a minute. Tap Arm when you are ready to shoot.")));
    waitFor([this] { return rig.state().phase() == ChronoPhase::idle; });
}

TEST_F(ChronoScreenFlow, FailureTexts)
{
    struct Case
    {
        const char *name;
        // Changes options that have just been reset, so a case names only what differs from a
        // working microphone.
        std::function<void(MemoryMicrophone::Options &)> setUp;
        // Stops without moving the simulated time, so no sound has arrived yet. That alone makes
        // the "no audio" case.
        bool stopAtOnce;
        QString error;
        // The part of the first bug report before its colon, or empty when the failure is an
        // ordinary one that must not be reported.
        QString bug;
    };
    const std::vector<Case> cases{
        {"permission", [](auto &o) { o.permission = false; }, false,
         "Quivora needs the microphone to hear your shot. Allow microphone access in your device settings, then tap "
         "Arm again.",
         ""},
        {"no audio", [](auto &) {}, true,
         "No sound came through the microphone. Check that it is not muted or in use by another app, then tap Arm "
         "again.",
         "Chrono read"},
        {"no path", [](auto &o) { o.refuseStreams = 2, o.noPath = true; }, true,
         "The recording didn't save. Tap Arm and try again.", ""},
        {"unreadable", [](auto &o) { o.refuseStreams = 2, o.fileBytes = QByteArray("RIFF....AVI junk"); }, true,
         "Couldn't read that recording. Tap Arm and try again.", "Chrono read"},
        {"no microphone", [](auto &o) { o.refuseStreams = 2, o.refuseFile = true; }, false,
         "Couldn't start the microphone. Check that no other app is using it, then tap Arm again.", "Chrono start"},
    };
    for (const Case &c : cases) {
        rig.close();
        rig.bugs.clear();
        // Cleared before the next shot and setup, or one case's refusals would carry over into the
        // next.
        rig.micOptions = {};
        rig.shot();
        c.setUp(rig.micOptions);
        rig.open();
        rig.state().start();
        if (c.stopAtOnce)
            rig.state().stop();
        // Returns at once for the cases that never got as far as recording.
        waitFor([this] { return rig.state().phase() != ChronoPhase::analyzing; });
        EXPECT_EQ(rig.state().phase(), ChronoPhase::idle) << c.name;
        EXPECT_EQ(rig.state().error().value_or(QString()), c.error) << c.name;
        EXPECT_EQ(rig.bugs.isEmpty() ? QString() : rig.bugs.first().section(QLatin1Char(':'), 0, 0), c.bug) << c.name;
    }
}

TEST_F(ChronoScreenFlow, DistanceOutOfRangeRefusesArmingAndReanalysis)
{
    rig.shot();
    rig.open();
    rig.state().setDistanceText(QStringLiteral("0"));
    rig.state().start();
    EXPECT_EQ(rig.state().phase(), ChronoPhase::idle);
    EXPECT_EQ(rig.state().error().value_or(QString()), QStringLiteral("Distance to target can't be zero yd"));
    // 300 yd is the last allowed distance, so 301 is the nearest whole number that must be
    // refused.
    rig.state().setDistanceText(QStringLiteral("301"));
    rig.state().start();
    EXPECT_EQ(rig.state().error().value_or(QString()), QStringLiteral("Distance to target must be at most 300 yd"));
    // The range check comes before the microphone is touched, so a refusal leaves nothing to shut
    // down.
    EXPECT_FALSE(rig.microphone->running());
}

TEST_F(ChronoScreenFlow, WatcherVerdictsNameTheirStop)
{
    const auto reason = [](bool byFlightTime, const char *log) {
        LiveVerdict v;
        v.stop = true;
        v.byFlightTime = byFlightTime;
        v.log = QString::fromLatin1(log);
        return ChronoScreenState::stopReasonFor(v);
    };
    // The flight-time flag wins over the log text: this log also speaks of multiband. Without the
    // flag the log decides, and a text that names neither multiband nor loudness gets the general
    // reason.
    EXPECT_EQ(reason(true, "multiband ok"), QStringLiteral("auto (flight time)"));
    EXPECT_EQ(reason(false, "multiband 2 agreed"), QStringLiteral("auto (multiband)"));
    EXPECT_EQ(reason(false, "loudness pair 0.21 s"), QStringLiteral("auto (loudness fallback)"));
    EXPECT_EQ(reason(false, "envelope"), QStringLiteral("auto (live analysis)"));
}

TEST_F(ChronoScreenFlow, DoubtfulReadingIsRefinedSavedOnceAndLoggedTwice)
{
    doubtfulShot();
    const qint64 bow = rig.addBow();
    rig.open();
    rig.state().setBowId(bow);
    recordByHand();
    ASSERT_TRUE(rig.state().reading());
    // Below 70 percent the screen asks the AI. This is an ASSERT because everything after it
    // depends on that request.
    ASSERT_LT(rig.state().reading()->confidencePercent(), 70.0);
    EXPECT_TRUE(rig.state().refining());
    EXPECT_EQ(rig.aiNames, QStringList{QStringLiteral("ai-coaching")});
    // Nothing is stored while the AI is still being asked; saving now and again after the reply
    // would give the shot two rows.
    EXPECT_TRUE(rig.history->forBow(bow).isEmpty());
    EXPECT_EQ(rig.state().logCount(), 1);
    // A copy, because the answer replaces the reading held by the state.
    const ChronoReading first = *rig.state().reading();
    answerAi(first.releaseSec, first.impactSec);
    EXPECT_FALSE(rig.state().refining());
    EXPECT_TRUE(rig.state().aiRefined());
    ASSERT_EQ(rig.history->forBow(bow).size(), 1);
    EXPECT_DOUBLE_EQ(rig.history->forBow(bow)[0].speedFps, rig.state().reading()->averageFps);
    EXPECT_EQ(rig.state().reading(), rig.state().aiReading());
    // Both readings stay in the log, the first and the refined one, although only the refined one
    // became a row.
    EXPECT_EQ(rig.state().logCount(), 2);
}

TEST_F(ChronoScreenFlow, KeepingTheReadingSavesItAtOnceAndDropsTheReply)
{
    doubtfulShot();
    const qint64 bow = rig.addBow();
    rig.open();
    rig.state().setBowId(bow);
    recordByHand();
    ASSERT_TRUE(rig.state().refining());
    const ChronoReading first = *rig.state().reading();
    // Saving happens here and not on the reply, so the row must exist before any answer has come.
    rig.state().skipRefine();
    ASSERT_EQ(rig.history->forBow(bow).size(), 1);
    EXPECT_DOUBLE_EQ(rig.history->forBow(bow)[0].speedFps, first.averageFps);
    // The callback is still waiting in the rig. Running it late must neither add a row nor change
    // the log or the reading's source.
    answerAi(first.releaseSec, first.impactSec);
    EXPECT_EQ(rig.history->forBow(bow).size(), 1);
    EXPECT_FALSE(rig.state().aiRefined());
    EXPECT_EQ(rig.state().logCount(), 1);
}

TEST_F(ChronoScreenFlow, AScopeDragBeforeTheReplySavesTheFirstReading)
{
    doubtfulShot();
    const qint64 bow = rig.addBow();
    rig.open();
    rig.state().setBowId(bow);
    recordByHand();
    ASSERT_TRUE(rig.state().refining());
    const ChronoReading first = *rig.state().reading();
    // The window keeps 0.3 s on either side of the shot, so both marks stay inside the new scope.
    rig.state().setTrim(first.releaseSec - 0.3, first.impactSec + 0.3);
    rig.state().rescope();
    EXPECT_FALSE(rig.state().autoMode());
    EXPECT_TRUE(rig.history->forBow(bow).isEmpty());
    // The reply only ends the wait here. What gets saved is the first reading, neither the AI's
    // choice nor the re-scoped result.
    answerAi(first.releaseSec, first.impactSec);
    ASSERT_EQ(rig.history->forBow(bow).size(), 1);
    EXPECT_DOUBLE_EQ(rig.history->forBow(bow)[0].speedFps, first.averageFps);
    EXPECT_FALSE(rig.state().aiRefined());
    EXPECT_FALSE(rig.state().refining());
}

TEST_F(ChronoScreenFlow, TwoFailuresBackOffForTenMinutesAcrossScreens)
{
    doubtfulShot();
    rig.open();
    recordByHand();
    failAi();
    recordByHand();
    failAi();
    EXPECT_TRUE(rig.bugs.isEmpty()) << rig.bugs.join('\n').toStdString(); // time-outs are expected
    // The failure count must outlive the screen. It is kept by the guard in the services'
    // registry, so opening a new screen doesn't clear it.
    rig.close();
    rig.open();
    recordByHand();
    // The reading is as doubtful as before, but no request may go out during the back-off.
    EXPECT_FALSE(rig.state().refining());
    EXPECT_TRUE(rig.aiReplies.empty());
    // One millisecond past the ten minutes of 600,000 ms.
    rig.time.clock.advanceMs(600001);
    recordByHand();
    EXPECT_TRUE(rig.state().refining());
    failAi(); // the next failure starts another back-off at once
    const ChronoAiGuard &guard = rig.services.registry.get<ChronoAiGuard>();
    // An exact comparison works because the simulated time doesn't move between the failure and
    // this line.
    EXPECT_EQ(guard.backoffUntil(), rig.time.clock.now().addSecs(600));
}

TEST_F(ChronoScreenFlow, LeavingWhileRefiningSavesTheFirstReading)
{
    doubtfulShot();
    const qint64 bow = rig.addBow();
    rig.open();
    rig.state().setBowId(bow);
    recordByHand();
    ASSERT_TRUE(rig.state().refining());
    // Taken before closing, while the state can still be asked for it.
    const double first = rig.state().reading()->averageFps;
    rig.close();
    ASSERT_EQ(rig.history->forBow(bow).size(), 1);
    EXPECT_DOUBLE_EQ(rig.history->forBow(bow)[0].speedFps, first);
}

TEST_F(ChronoScreenFlow, AFailedSaveIsRecordedAndShownOnce)
{
    rig.shot();
    const qint64 bow = rig.addBow();
    rig.open();
    listen();
    rig.state().setBowId(bow);
    // Dropped only after the screen is open and the bow is chosen, so that the save is the first
    // thing to miss the table.
    rig.services.database->db().execute(QStringLiteral("DROP TABLE chrono_readings"));
    recordUntilStop(5.0);
    ASSERT_TRUE(rig.state().reading());
    EXPECT_EQ(messages().count(QStringLiteral("Couldn't save this reading to the bow's history.")), 1);
    EXPECT_TRUE(ErrorLog::instance().snapshot().contains(QStringLiteral("Chrono save")));
}

TEST_F(ChronoScreenFlow, SendDetailsAfterAMissedAutoStop)
{
    for (const bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "sent" : "not sent");
        // Messages pile up over the fixture's life. Without this the second pass could match a
        // text from the first.
        shown.clear();
        rig.diagnostics.clear();
        rig.diagnosticsSent = sent;
        rig.shot();
        rig.open();
        listen();
        // Stopped by hand after the impact, before the watcher's own stop at 3.65 s.
        rig.record(3.5, true);
        ASSERT_EQ(rig.state().stopReason(), QStringLiteral("manual"));
        ASSERT_TRUE(rig.state().reading()) << rig.state().error().value_or(QString()).toStdString();
        ASSERT_TRUE(rig.state().autoStopMissed());
        // The button appears only once the screen has reacted to the missed stop, so events must
        // run before the lookup.
        QApplication::processEvents();
        auto *send = rig.screen->findChild<QPushButton *>(QStringLiteral("sendDetails"));
        ASSERT_TRUE(send);
        send->click();
        ASSERT_EQ(rig.diagnostics.size(), 1);
        const QString &details = rig.diagnostics.front();
        EXPECT_TRUE(details.contains(QStringLiteral("stop: manual;"))) << details.toStdString();
        EXPECT_TRUE(details.contains(QStringLiteral("auto-stop switch: true")));
        // The default 20 yd in metres: 20 x 0.9144 = 18.288, shown with one decimal.
        EXPECT_TRUE(details.contains(QStringLiteral("distance 18.3 m")));
        EXPECT_TRUE(details.contains(QStringLiteral("final reading: release ")));
        // One level per 50 ms from arming: 3.5 s gives about 70.
        const QString trace = details.section(QStringLiteral("level trace (dBFS peak per 50 ms, from arm): "), 1).trimmed();
        EXPECT_NEAR(trace.split(QLatin1Char(',')).size(), 70, 5);
        // Lets the screen take the offer away, or keep it, before the widget lookups below.
        QApplication::processEvents();
        if (sent) {
            EXPECT_TRUE(shown.contains(QStringLiteral("Thanks -- sent. That will help fix the auto-stop.")));
            EXPECT_FALSE(rig.state().autoStopMissed());
            EXPECT_FALSE(rig.screen->findChild<QWidget *>(QStringLiteral("autoStopMissed")));
        } else {
            EXPECT_TRUE(shown.contains(
                QStringLiteral("Couldn't send that right now. Check your connection and try again.")));
            EXPECT_TRUE(rig.state().autoStopMissed()); // still offered, to try again
            EXPECT_TRUE(rig.screen->findChild<QWidget *>(QStringLiteral("autoStopMissed")));
        }
        rig.close();
    }
}
