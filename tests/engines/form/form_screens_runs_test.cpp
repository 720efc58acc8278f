// The form check and the draw-cycle analysis as window-free runs, with scripted
// poses, hosted readings and pictures over the real stores.

#include "engines/form/form_screens_test_support.h"
#include "features/form/draw_cycle_run.h"
#include "features/form/form_check_run.h"
#include "features/form/pose/reply_text.h"
#include "features/form/video/video_tool.h"
#include "cloud/coaching_client.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The path serves as the key of the scripted pose and as the source path expected in stored
// entries.
const QString kPhoto = QStringLiteral("/support/form_photos/1.jpg");

} // namespace

class FormScreensFormCheck : public FormRunFixture
{
protected:
    // start() comes before any analysis, and each call gives a fresh run over the same stores.
    // Tests in which a run is released make it with new instead, because release() lets the run
    // delete itself and a unique_ptr would delete it again.
    std::unique_ptr<FormCheckRun> run()
    {
        auto r = std::make_unique<FormCheckRun>(n);
        r->start();
        return r;
    }
};

// The joint scores become a confidence in percent, and only a value strictly below 70 asks for the
// second reading: 0.75 does not, 0.699 does.
TEST_F(FormScreensFormCheck, AsksForASecondReadingOnlyBelowSeventy)
{
    addArcher();
    struct Case
    {
        double jointScore;
        bool rescue;
    };
    for (const Case c : {Case{0.75, false}, Case{0.699, true}}) {
        // The record of second readings outlives the run, so it is emptied for each case.
        rescued.clear();
        poses[kPhoto] = fullDraw(c.jointScore);
        auto r = run();
        r->analyse(kPhoto);
        settle();
        ASSERT_TRUE(r->state().result) << c.jointScore;
        EXPECT_EQ(!rescued.isEmpty(), c.rescue) << c.jointScore;
        EXPECT_EQ(r->state().lowConfidence, c.rescue) << "a rescue without an answer leaves the reading unsure";
        EXPECT_FALSE(r->state().analysing);
    }
    // The threshold itself: 70 is not below 70.
    EXPECT_FALSE(70 < FormCheckRun::rescueBelow);
}

// The second reading replaces the measured metrics but not the landmarks. If it fails, the first
// reading is kept, marked as unsure and stored all the same.
TEST_F(FormScreensFormCheck, ShowsTheSecondReadingOrKeepsTheFirst)
{
    addArcher();
    poses[kPhoto] = fullDraw(0.5);
    // All six metrics get 88, a value that tells them apart from those measured on the device.
    rescueAnswer = [](const QString &) { return ready(std::optional<QList<FormMetric>>(sixMetrics(88))); };
    auto r = run();
    r->analyse(kPhoto);
    settle();
    ASSERT_TRUE(r->state().result);
    EXPECT_TRUE(r->state().rescued);
    EXPECT_FALSE(r->state().lowConfidence);
    // A hosted reading counts as fully confident, whatever the 50 of the first one was.
    EXPECT_EQ(r->state().result->confidence, 100);
    EXPECT_EQ(r->state().result->metrics, sixMetrics(88));
    EXPECT_FALSE(r->state().result->landmarks.empty()) << "the skeleton stays the device's";

    rescueAnswer = [](const QString &) {
        return failing<std::optional<QList<FormMetric>>>(CoachingException(CoachingFailure::offline, "no network"));
    };
    r->analyse(kPhoto);
    settle();
    EXPECT_TRUE(r->state().lowConfidence);
    // Only the failed request is reported; the successful one before it added nothing to the list.
    EXPECT_EQ(reported, QStringList{QStringLiteral("Form check rescue")});
    EXPECT_EQ(captured.size(), 2);
    // Both checks are stored, the one with a hosted reading and the one without.
    EXPECT_EQ(forms->forArcher(*archers->active()->id).size(), 2);
}

TEST_F(FormScreensFormCheck, StopDuringTheSecondReadingKeepsNothing)
{
    addArcher();
    poses[kPhoto] = fullDraw(0.5);
    // The answer is held back so that the run can be stopped while it waits. An answer that is
    // ready at once would leave no such moment.
    Pending<std::optional<QList<FormMetric>>> second;
    rescueAnswer = [&](const QString &) { return second.future(); };
    auto r = run();
    r->analyse(kPhoto);
    // Runs everything up to the open request; the busy text below shows that the run is waiting
    // there.
    settle();
    EXPECT_EQ(r->state().busyMessage, QStringLiteral("Taking a closer look at your photo…"));
    r->stopAnalysing();
    EXPECT_FALSE(r->state().photo);
    // The answer comes after the stop. The run has to recognise it as belonging to an analysis
    // that is over, or the result would appear on an empty screen and be logged and stored.
    second.finish(sixMetrics(90));
    settle();
    EXPECT_FALSE(r->state().result);
    EXPECT_TRUE(captured.isEmpty());
    EXPECT_TRUE(forms->all().isEmpty());
}

// Storing waits for the skeleton copy, since the entry refers to it, but it must not need the run.
// The run is gone before the copy is ready, and the entry still appears complete.
TEST_F(FormScreensFormCheck, SavesWithItsSkeletonCopyEvenWhenTheScreenWentMeanwhile)
{
    const ArcherProfile archer = addArcher();
    Pending<std::optional<QString>> copy;
    overlayAnswer = [&](const QString &) { return copy.future(); };
    // The run is not in a unique_ptr because release() ends its life. The QPointer turns null at
    // that moment, which is what the test looks at.
    QPointer<FormCheckRun> r = new FormCheckRun(n);
    r->start();
    r->analyse(kPhoto);
    settle();
    // The result is shown while the copy is still being made; only the storing waits for it.
    ASSERT_TRUE(r->state().result);
    r->release();
    settle();
    EXPECT_TRUE(r.isNull());
    // From here on there is no run any more, so whatever finishes the entry has to hold its own
    // copies of the data.
    copy.finish(QStringLiteral("/support/form_photos/overlay_1.jpg"));
    settle();
    const QList<FormCheckEntry> saved = forms->forArcher(*archer.id);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].thumbnailPath, QStringLiteral("/support/form_photos/overlay_1.jpg"));
    EXPECT_EQ(saved[0].sourcePath, kPhoto);
    EXPECT_EQ(saved[0].metrics.size(), 6);
}

// An entry needs an archer to belong to, but showing, counting and coaching do not. The coaching
// log takes the note with an empty archer id.
TEST_F(FormScreensFormCheck, WithoutAnArcherShowsAndLogsButKeepsNothing)
{
    auto r = run();
    r->analyse(kPhoto);
    settle();
    ASSERT_TRUE(r->state().result);
    EXPECT_EQ(captured, QStringList{QStringLiteral("form_check")});
    EXPECT_TRUE(forms->all().isEmpty());
    r->getCoaching();
    settle();
    EXPECT_EQ(r->state().coachingNote, QStringLiteral("Keep the bow arm still."));
    ASSERT_EQ(coachingLog->entries().size(), 1);
    EXPECT_FALSE(coachingLog->entries()[0].archerId);
}

// The text for the coach includes the previous note, and the new note goes both into the stored
// check and into the coaching log.
TEST_F(FormScreensFormCheck, CoachingComparesWithThePreviousNotedCheckAndStoresTheNote)
{
    const ArcherProfile archer = addArcher();
    FormCheckEntry earlier;
    earlier.archerId = *archer.id;
    earlier.overall = 64;
    earlier.recordedAt = clock.now().addDays(-3);
    // One character more than is passed on, so the text sent must end this note with an ellipsis
    // after 400.
    earlier.coachingNote = QString(401, QLatin1Char('n'));
    forms->add(earlier);
    clock.advanceMs(1000);

    auto r = run();
    r->analyse(kPhoto);
    settle();
    // The note is written to the entry with this id, so the check has to be stored before coaching
    // is asked for.
    ASSERT_TRUE(r->state().savedEntryId);
    r->getCoaching();
    settle();
    ASSERT_EQ(coachTexts.size(), 1);
    EXPECT_TRUE(coachTexts[0].contains(QString(400, QLatin1Char('n')) + QChar(0x2026)));
    EXPECT_EQ(coachFrames, QStringList{kPhoto});
    // The list is newest first: index 0 is the check just made, and the earlier one keeps its own
    // note behind it.
    const auto stored = forms->forArcher(*archer.id);
    EXPECT_EQ(stored[0].coachingNote, QStringLiteral("Keep the bow arm still."));
    ASSERT_EQ(coachingLog->entries().size(), 1);
    EXPECT_EQ(coachingLog->entries()[0].kind, QStringLiteral("form_check"));
    EXPECT_EQ(coachingLog->entries()[0].archerId, archer.id);
}

// A note describes one photo. When another analysis starts, a pending answer must reach neither
// the screen, nor the log, nor either of the two entries.
TEST_F(FormScreensFormCheck, ANewPhotoDropsThePendingNoteOfTheEarlierOne)
{
    addArcher();
    Pending<QString> note;
    coachAnswer = [&] { return note.future(); };
    auto r = run();
    r->analyse(kPhoto);
    settle();
    r->getCoaching();
    // Checked without settling: the flag is set by the call itself, and analyse() takes it back
    // just as directly.
    EXPECT_TRUE(r->state().coaching);
    r->analyse(QStringLiteral("/support/form_photos/2.jpg"));
    EXPECT_FALSE(r->state().coaching);
    settle();
    // The late answer arrives while the second photo is showing, which is when it could be
    // attached to the wrong check.
    note.finish(QStringLiteral("About the first photo"));
    settle();
    EXPECT_FALSE(r->state().coachingNote);
    EXPECT_TRUE(coachingLog->entries().isEmpty());
    for (const FormCheckEntry &entry : forms->all())
        EXPECT_FALSE(entry.coachingNote);
}

// The user gets the sentence for the kind of failure, the report gets the name of the task, and
// the coaching flag is cleared so that another try is possible.
TEST_F(FormScreensFormCheck, CoachingFailuresShowTheirSentence)
{
    addArcher();
    coachAnswer = [] { return failing<QString>(CoachingException(CoachingFailure::timeout, "slow")); };
    auto r = run();
    r->analyse(kPhoto);
    settle();
    r->getCoaching();
    settle();
    EXPECT_EQ(r->state().coachingError, QStringLiteral("That took too long -- check your connection and try again."));
    EXPECT_FALSE(r->state().coaching);
    EXPECT_EQ(reported, QStringList{QStringLiteral("Form check coaching")});
}

// Changing the hand leaves the shown result as it was measured. Only a new analysis uses the other
// arm.
TEST_F(FormScreensFormCheck, HandednessAppliesToTheNextPhotoOnly)
{
    addArcher();
    auto r = run();
    r->analyse(kPhoto);
    settle();
    // A copy, since the state is overwritten by the second analysis and there would be nothing
    // left to compare with.
    const FormResult shown = *r->state().result;
    r->setRightHanded(false);
    EXPECT_EQ(r->state().result->metrics, shown.metrics);
    r->analyse(kPhoto);
    settle();
    ASSERT_TRUE(r->state().result);
    EXPECT_NE(r->state().result->metrics, shown.metrics) << "the bow arm is now the right arm";
}

// Three ways to end without a result. The text of a pose estimator error is meant for the user and
// shown as it is, any other exception is replaced by general advice, and a photo with nobody in it
// is no fault and so is not reported.
TEST_F(FormScreensFormCheck, FailuresShowTheirSentences)
{
    struct Case
    {
        std::function<QFuture<PoseEstimate>(const QString &)> estimate;
        QString message;
        QStringList reported;
    };
    const Case cases[] = {
        {[](const QString &) {
             return failing<PoseEstimate>(PoseEstimatorError(
                 PoseEstimatorError::Kind::modelMissing,
                 QStringLiteral("Form analysis isn't available on this installation: the pose model file is missing.")));
         },
         QStringLiteral("Form analysis isn't available on this installation: the pose model file is missing."),
         {QStringLiteral("Form check")}},
        {[](const QString &) { return failing<PoseEstimate>(std::runtime_error("unreadable")); },
         QStringLiteral("Couldn't analyse that photo. Try another one: side-on, whole body in frame, in good light."),
         {QStringLiteral("Form check")}},
        {[](const QString &) { return ready(PoseEstimate{std::nullopt, kPictureSize}); },
         QStringLiteral("Could not read that photo."), {}},
    };
    for (const Case &c : cases) {
        // Reports pile up over the cases, and each case compares the whole list.
        reported.clear();
        n.estimate = c.estimate;
        auto r = run();
        r->analyse(kPhoto);
        settle();
        EXPECT_EQ(r->state().error, c.message);
        EXPECT_EQ(reported, c.reported);
        EXPECT_FALSE(r->state().analysing);
        EXPECT_FALSE(r->state().result);
    }
}

// Adds scripted clips, phase boundaries and exports to the shared fixture. The scripts are looked
// up when the run calls them, so a test can change an answer after the run was made.
class FormScreensDrawCycle : public FormRunFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first; the functions set below replace what it has put into n.
        FormRunFixture::SetUp();
        n.readClip = [this](const QString &) {
            return clipAnswer ? clipAnswer() : ready(ClipFrames{window, frameSet(frameCount, intervalMs)});
        };
        // Keeps the scores so that a test can tell whether the best frame was asked for. The path
        // is only a made-up name; no file is written.
        n.saveBestFrame = [this](const QStringList &frames, const QList<double> &scores) {
            bestFrameScores = scores;
            return std::optional<QString>(frames.first() + QStringLiteral(".thumb"));
        };
        // By default no boundaries are found, so coaching leaves the phases as they were split on
        // the device.
        n.phaseBoundaries = [this](const QStringList &, const QList<double> &) {
            return boundaryAnswer ? boundaryAnswer() : ready(std::optional<QList<int>>());
        };
        // There is no default here: exportAnswer has to be set before an export, since calling an
        // empty std::function throws.
        n.exportOverlay = [this](std::chrono::microseconds, const QStringList &, const QList<Landmarks> &) {
            return exportAnswer();
        };
    }
    // The names are padded to two digits, f00.jpg to f39.jpg for forty frames. frame() has to
    // build exactly the same names, because they are the keys of the scripted poses.
    static FrameSet frameSet(int count, int interval)
    {
        FrameSet set;
        for (int i = 0; i < count; ++i)
            set.files << QStringLiteral("/tmp/form_frames/f%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        set.intervalMs = interval;
        return set;
    }
    static QString frame(int i) { return QStringLiteral("/tmp/form_frames/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')); }
    std::unique_ptr<DrawCycleRun> run()
    {
        auto r = std::make_unique<DrawCycleRun>(n, [this](const SharedFile &file) { shared << file; });
        // The run is also the context of the connection, so the connection ends with it.
        QObject::connect(r.get(), &DrawCycleRun::message, r.get(), [this](const QString &text) { messages << text; });
        r->start();
        return r;
    }
    // Returns with the whole analysis done, pictures and storing included, unless a scripted
    // answer is still held back.
    std::unique_ptr<DrawCycleRun> analysed()
    {
        auto r = run();
        r->analyse(QStringLiteral("/support/draw_cycle_videos/clip.mp4"));
        settle();
        return r;
    }

    // Without a window the clip counts as untrimmed. Forty frames are ten for each phase, which
    // the frame numbers in the tests rely on.
    std::optional<ActiveWindow> window;
    int frameCount = 40;
    int intervalMs = 100;
    std::function<QFuture<ClipFrames>()> clipAnswer;
    std::function<QFuture<std::optional<QList<int>>>()> boundaryAnswer;
    std::function<QFuture<EncodeResult>()> exportAnswer;
    QList<double> bestFrameScores;
    QList<SharedFile> shared;
    QStringList messages;
};

// The plain case from end to end: the clip is read, each frame is scored, the frames are split
// into phases, each phase gets a picture, and the entry is stored.
TEST_F(FormScreensDrawCycle, SplitsFortyFramesIntoFourPhasesAndStoresThem)
{
    const ArcherProfile archer = addArcher();
    // The window is in milliseconds and the length of the clip in microseconds: 2000 to 6000 is
    // 4.0 s, and 10'000'000 is 10.0 s, as the note below says.
    window = ActiveWindow{2000, 6000, 10'000'000};
    auto r = analysed();
    const DrawCycleState &s = r->state();
    // The message of the run is printed on failure, because a missing entry alone does not tell
    // which step gave up.
    ASSERT_TRUE(s.entry) << s.error.value_or(QString()).toStdString();
    EXPECT_FALSE(s.analysing);
    EXPECT_EQ(s.entry->phases.size(), 4);
    EXPECT_EQ(s.frames.size(), 40);
    // Four seconds at 100 ms are a step of 40 frames, past the end of the clip, so only the first
    // and the last frame are offered.
    EXPECT_EQ(s.thumbs, (QList<int>{0, 39}));
    EXPECT_EQ(s.trimNote, QStringLiteral("Analysed 4.0 s of your 10.0 s clip -- trimmed to the draw (from 2.0 s)."));
    // With ten frames to a phase, frame 10 is the first one of the second phase.
    EXPECT_EQ(r->phaseForFrame(10, 40), QStringLiteral("Mid-draw"));
    EXPECT_EQ(r->phaseForFrame(39, 40), QStringLiteral("Release"));
    EXPECT_EQ(s.selectedFile, frame(0));
    EXPECT_EQ(captured, QStringList{QStringLiteral("draw_cycle")});
    EXPECT_TRUE(rescued.isEmpty());

    const QList<DrawCycleEntry> stored = draws->forArcher(*archer.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, s.savedEntryId);
    // The stored path is not enough; the file has to be there as well.
    for (const DrawPhaseResult &phase : stored[0].phases)
        EXPECT_TRUE(phase.imagePath && QFileInfo::exists(*phase.imagePath)) << phase.phase.toStdString();
    EXPECT_FALSE(stored[0].thumbnailPath) << "phase pictures make the best frame unneeded";
    EXPECT_TRUE(stored[0].gripMetric);
}

// A released run stays alive until the clip has been read, and by then the stores are gone. It has
// to notice that before it scores or saves, and then delete itself.
TEST_F(FormScreensDrawCycle, ARunLetGoFinishesWithoutTheStoresThatWentMeanwhile)
{
    addArcher();
    Pending<ClipFrames> frames;
    clipAnswer = [&] { return frames.future(); };
    QPointer<DrawCycleRun> r = new DrawCycleRun(n, [](const SharedFile &) {});
    r->start();
    r->analyse(QStringLiteral("/support/draw_cycle_videos/clip.mp4"));
    // Brings the run to the point where it waits for the frames, so that the release falls into
    // the middle of the reading.
    settle();
    r->release();
    // The program closes its stores while the clip is still being read.
    coachingLog.reset();
    draws.reset();
    forms.reset();
    archers.reset();
    // A complete and usable clip: the run has every reason to store something except that its
    // stores are gone.
    frames.finish(ClipFrames{std::nullopt, frameSet(40, 100)});
    settle();
    EXPECT_TRUE(r.isNull());
    // The database itself is still open, so a new repository can look for entries.
    EXPECT_TRUE(DrawCycleRepository(*db, clock).all().isEmpty()) << "nothing is stored through a store that went";
}

// The number of phases does not simply grow with the frames: five frames give three phases, four
// give four, and three are too few. A change to the split has to keep all three outcomes.
TEST_F(FormScreensDrawCycle, UsableFrameCountsDecideThePhases)
{
    struct Case
    {
        int frames;
        int phases; // 0: the not-enough message
    };
    for (const Case c : {Case{5, 3}, Case{4, 4}, Case{3, 0}}) {
        frameCount = c.frames;
        auto r = analysed();
        if (c.phases == 0) {
            EXPECT_EQ(r->state().error, QStringLiteral("Not enough clearly-read frames to split into phases. Frame the "
                                                       "whole body side-on at full draw, in good light, and hold "
                                                       "through the shot."));
            EXPECT_FALSE(r->state().entry);
            // There is no entry in this case, so the checks below would dereference an empty
            // optional.
            continue;
        }
        ASSERT_TRUE(r->state().entry) << c.frames;
        EXPECT_EQ(r->state().entry->phases.size(), c.phases) << c.frames;
    }
}

// The first frames decide whether reading on is worthwhile. Three bad ones in a row end it,
// whether they hold no person or one without clear shoulders.
TEST_F(FormScreensDrawCycle, ThreeUnreadableFramesStopTheReading)
{
    Pose noShoulders = fullDraw();
    noShoulders[Joint::leftShoulder].score = noShoulders[Joint::rightShoulder].score = 0.1;
    poses[frame(0)] = std::nullopt;
    poses[frame(1)] = std::nullopt;
    poses[frame(2)] = noShoulders;
    auto r = analysed();
    // Only three of the forty frames were given to the estimator.
    EXPECT_EQ(estimated.size(), 3);
    // Two of the frames hold no pose at all, so the advice comes from the one that does.
    EXPECT_EQ(r->state().error, poseQualityIssueText(noShoulders));
    EXPECT_FALSE(r->state().entry);

    // Two bad frames and a good third: the whole clip is read.
    estimated.clear();
    poses[frame(2)] = fullDraw();
    r = analysed();
    EXPECT_EQ(estimated.size(), 40);
    ASSERT_TRUE(r->state().entry);
    // The two bad frames are dropped and the other 38 are used.
    EXPECT_EQ(r->state().frames.size(), 38);
}

// The joints of this pose are all seen clearly, so the quality check has nothing against it, but
// the wrist lies on the elbow and the forearm has no length or direction to measure.
TEST_F(FormScreensDrawCycle, AFrameTheScoringCannotUseIsLeftOut)
{
    frameCount = 5;
    Pose folded = fullDraw();
    folded[Joint::leftWrist] = folded[Joint::leftElbow];
    poses[frame(2)] = folded;
    auto r = analysed();
    ASSERT_TRUE(r->state().entry) << r->state().error.value_or(QString()).toStdString();
    // The frame is left out and the analysis goes on with the other four.
    EXPECT_EQ(r->state().frames.size(), 4);
    EXPECT_FALSE(r->state().frames.contains(frame(2)));
}

// The second reading of a phase is taken from its middle frame, not from every frame, which keeps
// the number of requests small.
TEST_F(FormScreensDrawCycle, CloserLooksOnlyBelowSeventyAndTheirScoresReplaceThePhase)
{
    // Frames 0 to 9 are the first of four phases, and 0.699 puts them just under the limit of 70.
    for (int i = 0; i < 10; ++i)
        poses[frame(i)] = fullDraw(0.699);
    rescueAnswer = [](const QString &) { return ready(std::optional<QList<FormMetric>>(sixMetrics(91))); };
    auto r = analysed();
    ASSERT_TRUE(r->state().entry);
    EXPECT_EQ(rescued, QStringList{frame(5)}) << "one look at the middle of the first phase";
    // The score from the closer look takes the place of the average measured on the device.
    EXPECT_EQ(r->state().entry->phases[0].avgScore, 91);
    EXPECT_TRUE(r->state().entry->phases[0].imagePath) << "pictures are made after the closer looks";

    rescued.clear();
    // The low poses are still set, so the second analysis asks again and now meets a failure. It
    // is reported, and the analysis is completed with the measured scores.
    rescueAnswer = [](const QString &) {
        return failing<std::optional<QList<FormMetric>>>(CoachingException(CoachingFailure::server, "500"));
    };
    r = analysed();
    EXPECT_EQ(reported, QStringList{QStringLiteral("Draw cycle form rescue")});
    ASSERT_TRUE(r->state().entry);
}

// Stopping is tested at two points: while the pictures are being saved, and while the clip is
// being read and another one follows.
TEST_F(FormScreensDrawCycle, AStoppedRunKeepsNothingAndDeletesItsPictures)
{
    const ArcherProfile archer = addArcher();
    QList<Pending<std::optional<QString>>> saves;
    overlayAnswer = [&](const QString &) {
        saves << Pending<std::optional<QString>>();
        return saves.last().future();
    };
    auto r = analysed();
    // All four pictures are requested before the first is finished, so all four can still arrive
    // after a stop.
    ASSERT_EQ(saves.size(), 4);
    EXPECT_EQ(r->state().busyMessage, QStringLiteral("Saving your pictures…"));
    r->stopAnalysing();
    QStringList made;
    // The files are created only now, after the stop. The run has to delete them when they arrive,
    // since no entry will ever refer to them.
    for (auto &save : saves) {
        made << picture(QStringLiteral("phase"));
        save.finish(made.last());
    }
    settle();
    EXPECT_FALSE(r->state().entry);
    EXPECT_FALSE(r->state().savedEntryId);
    EXPECT_TRUE(draws->forArcher(*archer.id).isEmpty());
    for (const QString &file : made)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();

    // Stopped while frames are read, then a new clip: only the new run shows.
    overlayAnswer = nullptr;
    Pending<ClipFrames> slow;
    clipAnswer = [&] { return slow.future(); };
    r->analyse(QStringLiteral("/support/draw_cycle_videos/a.mp4"));
    settle();
    r->stopAnalysing();
    clipAnswer = nullptr;
    // The new clip has eight frames and the old one forty, so the frame count shows whose result
    // is on the screen.
    frameCount = 8;
    r->analyse(QStringLiteral("/support/draw_cycle_videos/b.mp4"));
    settle();
    // The first clip is delivered last, after the second has been completed and stored.
    slow.finish(ClipFrames{std::nullopt, frameSet(40, 100)});
    settle();
    ASSERT_TRUE(r->state().entry);
    EXPECT_EQ(r->state().frames.size(), 8);
    // Of the three analyses only the one that was not stopped is stored.
    EXPECT_EQ(draws->forArcher(*archer.id).size(), 1);
}

// Each part changes one answer and analyses again: no pictures, no FFmpeg, an unreadable clip and
// no pose model. Every one of the failures has its own message.
TEST_F(FormScreensDrawCycle, WithoutAnArcherOrPicturesOrTheTools)
{
    // The empty answer means that a picture could not be made. With no picture for any phase, the
    // run falls back to the best single frame.
    overlayAnswer = [](const QString &) { return ready(std::optional<QString>()); };
    frameCount = 4;
    poses[frame(1)] = fullDraw(0.95);
    auto r = analysed();
    ASSERT_TRUE(r->state().entry);
    EXPECT_FALSE(r->state().savedEntryId);
    EXPECT_TRUE(draws->all().isEmpty());
    EXPECT_EQ(bestFrameScores.size(), 4) << "all pictures failed: the best frame is kept";

    // The true marks the frame set as missing its tool, which is told apart from the plain empty
    // clip below.
    clipAnswer = [] { return ready(ClipFrames{std::nullopt, FrameSet{{}, 0, true}}); };
    r = analysed();
    EXPECT_EQ(r->state().error, ffmpegMissingMessage());
    clipAnswer = [] { return ready(ClipFrames{}); };
    r = analysed();
    EXPECT_EQ(r->state().error,
              QStringLiteral("Couldn't read that video. Try recording it again, or pick a different clip."));
    clipAnswer = nullptr;
    n.estimate = [](const QString &) {
        return failing<PoseEstimate>(PoseEstimatorError(PoseEstimatorError::Kind::modelMissing, "missing model"));
    };
    r = analysed();
    EXPECT_EQ(r->state().error, QStringLiteral("missing model"));
    EXPECT_EQ(reported.last(), QStringLiteral("Draw cycle"));
}

// Asking for coaching first asks for better phase boundaries. If there are any, the phases are
// scored again, given new pictures and stored, and then the note is requested.
TEST_F(FormScreensDrawCycle, CoachingRecutsThePhasesAndStoresTheNote)
{
    const ArcherProfile archer = addArcher();
    auto r = analysed();
    // A copy, because the re-measuring replaces the phases and the old picture paths would be
    // lost.
    const QList<DrawPhaseResult> before = r->state().entry->phases;
    boundaryAnswer = [] { return ready(std::optional<QList<int>>(QList<int>{7, 18, 32})); };
    r->getCoaching();
    settle();
    const DrawCycleState &s = r->state();
    EXPECT_EQ(s.boundaries, (QList<int>{7, 18, 32}));
    EXPECT_EQ(s.phaseNote,
              QStringLiteral("The phases were re-measured from your clip, so the scores above have been updated."));
    EXPECT_EQ(s.coachingNote, QStringLiteral("Keep the bow arm still."));
    EXPECT_FALSE(s.coaching);
    // The coach gets the first, the middle (40 / 2 = 20) and the last frame.
    EXPECT_EQ(coachFrames, (QStringList{frame(0), frame(20), frame(39)}));
    for (const DrawPhaseResult &old : before)
        EXPECT_FALSE(QFileInfo::exists(*old.imagePath)) << "the old pictures are replaced";
    const DrawCycleEntry stored = draws->forArcher(*archer.id).first();
    // Comparing whole phases shows that the screen and the store agree on scores and pictures
    // alike.
    EXPECT_EQ(stored.phases, s.entry->phases);
    EXPECT_EQ(stored.coachingNote, QStringLiteral("Keep the bow arm still."));
    EXPECT_EQ(coachingLog->entries().first().kind, QStringLiteral("draw_cycle"));
    // In the even split frame 8 belonged to the first phase, which ran to 9. The new boundary at 7
    // moves it to the second.
    EXPECT_EQ(r->phaseForFrame(8, 40), QStringLiteral("Mid-draw"));
}

// The boundaries are only an improvement. If their reply cannot be read, the failure is reported
// and the note is written for the phases as they were.
TEST_F(FormScreensDrawCycle, AnUnreadablePhaseReplyStillGetsTheNote)
{
    auto r = analysed();
    boundaryAnswer = [] { return failing<std::optional<QList<int>>>(ReplyFormatError("The reply could not be read")); };
    r->getCoaching();
    settle();
    EXPECT_EQ(reported, QStringList{QStringLiteral("Draw cycle AI phase detection")});
    EXPECT_FALSE(r->state().boundaries);
    EXPECT_EQ(r->state().coachingNote, QStringLiteral("Keep the bow arm still."));
}

// Two kinds of late answer: one to a request that was stopped and repeated, and one to a request
// made for the clip before.
TEST_F(FormScreensDrawCycle, OnlyTheLatestRequestAndRunTakeTheNote)
{
    const ArcherProfile archer = addArcher();
    QList<Pending<QString>> notes;
    // Each request gets its own open answer, so the test decides which one is finished and when.
    coachAnswer = [&] {
        notes << Pending<QString>();
        return notes.last().future();
    };
    auto r = analysed();
    r->getCoaching();
    settle();
    r->stopCoaching();
    r->getCoaching();
    settle();
    ASSERT_EQ(notes.size(), 2);
    // The stopped request is answered as well, so the run has to match the answer to its request
    // and cannot just take whatever arrives.
    notes[0].finish(QStringLiteral("first"));
    notes[1].finish(QStringLiteral("second"));
    settle();
    EXPECT_EQ(r->state().coachingNote, QStringLiteral("second"));

    // A request of the earlier clip: its boundaries and note stay off the new one.
    Pending<std::optional<QList<int>>> found;
    // The boundaries are held back now, so this third request is stopped at its first step, before
    // the note.
    boundaryAnswer = [&] { return found.future(); };
    r->getCoaching();
    settle();
    // Moves the clock so that the next entry is clearly the newer one and comes first in the list.
    clock.advanceMs(60'000);
    r->analyse(QStringLiteral("/support/draw_cycle_videos/next.mp4"));
    settle();
    // The phases of the new clip, to be compared after the old boundaries have arrived.
    const QList<DrawPhaseResult> fresh = r->state().entry->phases;
    found.finish(QList<int>{7, 18, 32});
    settle();
    EXPECT_EQ(r->state().entry->phases, fresh);
    EXPECT_FALSE(r->state().boundaries);
    // Whether a note is still requested for the earlier clip is left open. If it is, it gets an
    // answer, which must not show up on the new one.
    if (notes.size() == 3)
        notes[2].finish(QStringLiteral("about the earlier clip"));
    settle();
    EXPECT_FALSE(r->state().coachingNote);
    EXPECT_FALSE(draws->forArcher(*archer.id).first().coachingNote);
}

TEST_F(FormScreensDrawCycle, ExportSharesTheVideoOrSaysWhyNot)
{
    auto r = analysed();
    // A real file with the content "jpeg", so that the bytes handed over for sharing can be
    // compared with it.
    const QString video = picture(QStringLiteral("overlay"));
    exportAnswer = [&] { return ready(EncodeResult{video, false}); };
    r->exportOverlay();
    // Checked before settling: the flag has to be set by the call itself.
    EXPECT_TRUE(r->state().exporting);
    settle();
    EXPECT_FALSE(r->state().exporting);
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0].mimeType, QStringLiteral("video/mp4"));
    EXPECT_EQ(shared[0].subject, QStringLiteral("Draw-cycle analysis with pose overlay"));
    EXPECT_EQ(shared[0].bytes, QByteArray("jpeg"));

    struct Case
    {
        std::function<QFuture<EncodeResult>()> answer;
        QString message;
    };
    // A missing tool has its own message. An export without a file and one that throws look the
    // same to the user, and all three have to clear the flag.
    const Case cases[] = {
        {[] { return ready(EncodeResult{std::nullopt, true}); }, ffmpegMissingMessage()},
        {[] { return ready(EncodeResult{}); },
         QStringLiteral("Couldn't export a video on this device -- try again, or send feedback if it keeps happening.")},
        {[] { return failing<EncodeResult>(std::runtime_error("disk full")); },
         QStringLiteral("Couldn't export a video on this device -- try again, or send feedback if it keeps happening.")},
    };
    for (const Case &c : cases) {
        messages.clear();
        exportAnswer = c.answer;
        r->exportOverlay();
        settle();
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(r->state().exporting);
    }
}

// The picked photo belongs to the run: an entry keeps it, anything else removes it.
class MendFormCheckCopies : public FormScreensFormCheck
{
};

TEST_F(MendFormCheckCopies, APhotoNoEntryKeepsIsRemoved)
{
    addArcher();
    // The cases overwrite the estimator, so the scripted one is kept for the case that succeeds.
    const auto scripted = n.estimate;
    Pose hidden = fullDraw();
    hidden[Joint::leftShoulder].score = hidden[Joint::rightShoulder].score = 0.1;
    struct Case
    {
        const char *name;
        std::function<QFuture<PoseEstimate>(const QString &)> estimate; // none: the scripted pose
        bool kept;
    };
    // Four ways in which no entry comes about, and one in which it does. The photo may stay only
    // in the last.
    const Case cases[] = {
        {"the pose model is missing",
         [](const QString &) {
             return failing<PoseEstimate>(PoseEstimatorError(PoseEstimatorError::Kind::modelMissing, "no model"));
         },
         false},
        {"the photo cannot be read",
         [](const QString &) { return failing<PoseEstimate>(std::runtime_error("unreadable")); }, false},
        {"nobody in the photo", [](const QString &) { return ready(PoseEstimate{std::nullopt, kPictureSize}); }, false},
        {"the shoulders are hidden", [&](const QString &) { return ready(PoseEstimate{hidden, kPictureSize}); }, false},
        {"analysed and stored", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        n.estimate = c.estimate ? c.estimate : scripted;
        // Each case needs a new file, because the one before may have been deleted.
        const QString photo = picture(QStringLiteral("picked"));
        auto r = run();
        r->analyse(photo);
        settle();
        EXPECT_EQ(QFileInfo::exists(photo), c.kept);
        EXPECT_EQ(r->state().savedEntryId.has_value(), c.kept);
        if (c.kept) {
            const QList<FormCheckEntry> stored = forms->all();
            // The file being there is not enough; the entry stored by this very run has to name it
            // as its source.
            EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const FormCheckEntry &entry) {
                return entry.id == r->state().savedEntryId && entry.sourcePath == photo;
            }));
        }
    }
}

// Removal has to wait for whoever is still using the file, and it has to cover the skeleton copy
// as well as the photo.
TEST_F(MendFormCheckCopies, AStoppedOrUnstoredAnalysisLeavesNoCopy)
{
    // Stopped while the pose is read: the photo goes once the reading lets go of it.
    addArcher();
    Pending<PoseEstimate> slow;
    const auto scripted = n.estimate;
    n.estimate = [&](const QString &) { return slow.future(); };
    const QString stopped = picture(QStringLiteral("picked"));
    auto r = run();
    r->analyse(stopped);
    // Stopped without settling in between, so the reading is still open when the stop comes.
    r->stopAnalysing();
    settle();
    EXPECT_TRUE(QFileInfo::exists(stopped)) << "still being read";
    slow.finish(PoseEstimate{fullDraw(), kPictureSize});
    settle();
    EXPECT_FALSE(QFileInfo::exists(stopped));

    // The store refuses the entry: neither the photo nor its skeleton copy stays.
    n.estimate = scripted;
    // The trigger makes each insert of a check fail inside SQLite, so the run meets a real store
    // error.
    db->db().execute(QStringLiteral(
        "CREATE TRIGGER refuse_checks BEFORE INSERT ON form_check_entries BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QString skeleton;
    overlayAnswer = [&](const QString &prefix) {
        // Notes the path of the copy, which the test could not find otherwise, since no entry will
        // name it.
        skeleton = picture(prefix);
        return ready(std::optional<QString>(skeleton));
    };
    const QString refused = picture(QStringLiteral("picked"));
    r->analyse(refused);
    settle();
    // The failure to store does not take the result away from the user.
    EXPECT_TRUE(r->state().result);
    EXPECT_FALSE(r->state().savedEntryId);
    // The result was still showing, so the files are checked after the run has gone and nothing
    // can need them any more.
    r.reset();
    settle();
    EXPECT_FALSE(QFileInfo::exists(refused));
    EXPECT_FALSE(QFileInfo::exists(skeleton));
    EXPECT_TRUE(reported.contains(QStringLiteral("Form check")));
}

// Without an entry the run itself is the owner of the photo. It lets go when another photo takes
// its place or when the run ends.
TEST_F(MendFormCheckCopies, WithoutAnArcherThePhotoStaysWhileItsResultShows)
{
    const QString first = picture(QStringLiteral("picked"));
    const QString second = picture(QStringLiteral("picked"));
    auto r = run();
    r->analyse(first);
    settle();
    ASSERT_TRUE(r->state().result);
    EXPECT_TRUE(QFileInfo::exists(first)) << "coaching notes still read it";
    r->analyse(second);
    settle();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    r.reset();
    settle();
    EXPECT_FALSE(QFileInfo::exists(second));
}

class MendDrawCycleCopies : public FormScreensDrawCycle
{
};

// The same rule for clips: only a stored entry keeps the file, and each other way out removes it.
TEST_F(MendDrawCycleCopies, AClipNoEntryKeepsIsRemoved)
{
    const auto scripted = n.estimate;
    struct Case
    {
        const char *name;
        bool archer;
        std::function<void()> arrange;
        bool kept;
    };
    const Case cases[] = {
        {"without an archer", false, [] {}, false},
        {"the pose model is missing", true,
         [this] {
             n.estimate = [](const QString &) {
                 return failing<PoseEstimate>(PoseEstimatorError(PoseEstimatorError::Kind::modelMissing, "no model"));
             };
         },
         false},
        {"FFmpeg is missing", true,
         [this] { clipAnswer = [] { return ready(ClipFrames{std::nullopt, FrameSet{{}, 0, true}}); }; }, false},
        {"the clip cannot be read", true, [this] { clipAnswer = [] { return ready(ClipFrames{}); }; }, false},
        {"too few frames", true, [this] { frameCount = 3; }, false},
        {"analysed and stored", true, [] {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The archer stays for the following cases, so the case without one has to come first.
        if (c.archer && !archers->active())
            addArcher();
        // Undoes what the previous case arranged. This has to happen before arrange(), or it would
        // wipe out the new arrangement.
        n.estimate = scripted;
        clipAnswer = nullptr;
        frameCount = 40;
        c.arrange();
        const QString clip = picture(QStringLiteral("clip"));
        auto r = run();
        r->analyse(clip);
        settle();
        EXPECT_EQ(QFileInfo::exists(clip), c.kept);
        EXPECT_EQ(r->state().savedEntryId.has_value(), c.kept);
    }

    // Stopped while the clip is read: it goes once the reading is done with it.
    Pending<ClipFrames> slow;
    clipAnswer = [&] { return slow.future(); };
    const QString clip = picture(QStringLiteral("clip"));
    auto r = run();
    r->analyse(clip);
    r->stopAnalysing();
    settle();
    // The reading is still open, so deleting the file now would take it away from its reader.
    EXPECT_TRUE(QFileInfo::exists(clip));
    slow.finish(ClipFrames{std::nullopt, frameSet(40, 100)});
    settle();
    EXPECT_FALSE(QFileInfo::exists(clip));
}

// A saved analysis re-measured by the hosted phases: its old pictures go only once the
// stored entry refers to the new ones.
class MendDrawCyclePictures : public FormScreensDrawCycle
{
protected:
    // The phase pictures on disk are exactly those the stored entries refer to.
    void expectPicturesMatchTheStore() const
    {
        // Only file names are collected, because the directory listing below gives names without a
        // path.
        QStringList stored;
        for (const DrawCycleEntry &entry : draws->all())
            for (const DrawPhaseResult &phase : entry.phases)
                if (phase.imagePath)
                    stored << QFileInfo(*phase.imagePath).fileName();
        // Compared in both directions: a file no entry refers to and an entry whose file is gone
        // both fail. Sorting is needed because the store and the directory list them in different
        // orders.
        QStringList onDisk = QDir(dir.path()).entryList({QStringLiteral("phase_*")}, QDir::Files);
        stored.sort();
        onDisk.sort();
        // The names are joined into one text so that a failure prints which pictures differ.
        EXPECT_EQ(onDisk.join(QStringLiteral(", ")).toStdString(), stored.join(QStringLiteral(", ")).toStdString());
    }
};

TEST_F(MendDrawCyclePictures, OldPicturesStayUntilTheNewOnesAreStored)
{
    addArcher();
    boundaryAnswer = [] { return ready(std::optional<QList<int>>(QList<int>{7, 18, 32})); };
    // Stands outside the cases because their functions refer to it and are run later.
    QList<Pending<std::optional<QString>>> saves;
    struct Case
    {
        const char *name;
        std::function<void()> arrange;            // before the re-measure
        std::function<void(DrawCycleRun &)> meanwhile; // while its pictures save
    };
    const Case cases[] = {
        {"a new clip starts while the pictures save",
         [&] {
             overlayAnswer = [&](const QString &) {
                 saves << Pending<std::optional<QString>>();
                 return saves.last().future();
             };
         },
         [&](DrawCycleRun &r) {
             // The new clip saves its pictures in the usual way and is completed first. Only then
             // do the pictures of the earlier re-measuring arrive, and they have to be deleted
             // because no entry takes them.
             overlayAnswer = nullptr;
             r.analyse(QStringLiteral("/support/draw_cycle_videos/next.mp4"));
             settle();
             for (auto &save : saves)
                 save.finish(picture(QStringLiteral("phase_0")));
         }},
        {"the store refuses the new phases",
         [&] {
             // Only an update of the phases is refused. The insert of the first analysis works, so
             // there is an entry with old pictures to protect.
             db->db().execute(QStringLiteral("CREATE TRIGGER refuse_phases BEFORE UPDATE OF phases_json ON "
                                             "draw_cycle_entries BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
         },
         nullptr},
        {"one new picture fails",
         [&] {
             overlayAnswer = [&](const QString &prefix) {
                 // The other three pictures are really written. Whichever set the entry ends up
                 // with, the files of the other one must not be left behind.
                 if (prefix == QStringLiteral("phase_3"))
                     return failing<std::optional<QString>>(std::runtime_error("disk full"));
                 return ready(std::optional<QString>(picture(prefix)));
             };
         },
         nullptr},
        {"all goes well", [] {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        saves.clear();
        overlayAnswer = nullptr;
        // The first analysis runs with the normal pictures, before arrange() brings in the
        // trouble, so each case starts from a complete entry.
        auto r = analysed();
        ASSERT_TRUE(r->state().savedEntryId);
        c.arrange();
        r->getCoaching();
        settle();
        if (c.meanwhile)
            c.meanwhile(*r);
        settle();
        // Entries of the earlier rounds are still stored, so this also shows that a later run
        // leaves their pictures alone.
        expectPicturesMatchTheStore();
        for (const DrawCycleEntry &stored : draws->all()) {
            if (stored.id == r->state().savedEntryId) {
                EXPECT_EQ(r->state().entry->phases, stored.phases) << "the screen shows what is stored";
            }
        }
        // The trigger would otherwise refuse the update in the cases that follow. IF EXISTS lets
        // the rounds without it pass through here as well.
        db->db().execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse_phases"));
    }
}
