/*
 * Takes a recorded clip through frame reading, scoring, phase measurement and pictures to a stored
 * draw-cycle entry, then offers a coaching note and a video export on the result. Each step starts
 * asynchronous work and goes on in its callback; a shared Run carries the data between analysis
 * steps, while _s holds what the page shows and notify announces its changes. Two counters replace
 * cancellation: _generation is raised when an analysis starts or stops, _coachGeneration when
 * coaching does, and callbacks compare the number they took with the current one before using
 * their result. Coaching and export need the frames and results a finished analysis left in _s.
 */
#include "features/form/draw_cycle_run.h"

#include "cloud/history_pictures.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/analysis/draw_phases.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "features/form/coaching_texts.h"
#include "features/form/form_history.h"
#include "features/form/picked_copy.h"
#include "features/form/pose/pose_estimator.h"
#include "features/form/pose/pose_quality.h"
#include "features/form/video/video_tool.h"
#include "feedback/metric_capture.h"
#include "support/clock.h"
#include "support/error_log.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUnhandledException>

#include <algorithm>
#include <cmath>

namespace {

const QString readFailed =
    QStringLiteral("Couldn't read that video. Try recording it again, or pick a different clip.");
const QString tooFewFrames =
    QStringLiteral("Not enough clearly-read frames to split into phases. Frame the whole body side-on at full draw, "
                   "in good light, and hold through the shot.");
const QString analyseFailed =
    QStringLiteral("Couldn't analyse that video. Try again with a side-on clip, whole body in frame, in good light.");
const QString exportFailed = QStringLiteral(
    "Couldn't export a video on this device -- try again, or send feedback if it keeps happening.");

// One decimal is kept: 2340 ms gives "2.3".
QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

// Phases count equally however many frames they cover: 80, 70 and 90 give 80. An empty list gives
// 0 instead of a division by zero.
double meanAvgScore(const QList<DrawPhaseResult> &phases)
{
    double sum = 0;
    for (const DrawPhaseResult &phase : phases)
        sum += phase.avgScore;
    return phases.isEmpty() ? 0.0 : sum / double(phases.size());
}

void removeFiles(const QStringList &files)
{
    for (const QString &file : files)
        QFile::remove(file);
}

} // namespace

// The data of one analysis, shared by its waiting callbacks and freed with the last of them.
// readings matches frames.files index by index; poses, files and results hold just the usable
// frames and match one another.
struct DrawCycleRun::Run
{
    explicit Run(const QString &storedVideo) : video(storedVideo) {}

    // The value of _generation when the run began; once they differ, the run was stopped or
    // replaced.
    int g = 0;
    // Held while any step of the run waits: removed at the end unless an entry keeps it.
    PickedCopy video;
    std::optional<ActiveWindow> window;
    FrameSet frames;
    QList<PoseEstimate> readings;
    QList<Pose> poses;
    QStringList files;
    QList<FormResult> results;
    QList<DrawPhaseResult> phases;
    // How many phases had their measurements replaced by a closer look.
    int rescued = 0;
};

DrawCycleRun::DrawCycleRun(FormNeeds needs, std::function<void(const SharedFile &)> share, QObject *parent)
    : ScreenRun(parent), _n(std::move(needs)), _share(std::move(share))
{
    _n.fillDefaults();
}

// Without an active archer the run assumes a right-handed beginner.
void DrawCycleRun::start()
{
    const std::optional<ArcherProfile> archer = _n.activeArcher();
    _s.rightHanded = archer ? archer->rightHanded : true;
    _s.experience = archer ? archer->experience : QStringLiteral("beginner");
    notify();
}

// score, closerLooks and finishRun read the hand when they run, so a change during frame reading
// still counts for that analysis. Results already scored are not scored again.
void DrawCycleRun::setRightHanded(bool rightHanded)
{
    _s.rightHanded = rightHanded;
    notify();
}

// Clears the previous result and starts a new run. Coaching still waiting on the earlier clip is
// not stopped here; its callbacks notice the changed _generation and drop the note.
void DrawCycleRun::analyse(const QString &storedVideo)
{
    _s.error.reset();
    _s.entry.reset();
    _s.selectedFile.reset();
    _s.selectedSize.reset();
    _s.selectedResult.reset();
    _s.coachingNote.reset();
    _s.coachingError.reset();
    _s.boundaries.reset();
    _s.savedEntryId.reset();
    _s.trimNote.reset();
    _s.record.reset();
    _s.phaseNote.reset();
    _s.frames.clear();
    _s.results.clear();
    _s.thumbs.clear();
    _s.selectedIndex = 0;
    _s.busyMessage = QStringLiteral("Finding your draw in the clip…");
    _s.analysing = true;
    auto run = std::make_shared<Run>(storedVideo);
    // Raising the counter makes the callbacks of an earlier run stale before this one starts its
    // work.
    run->g = ++_generation;
    notify();

    // One read of the clip finds the draw and takes its frames.
    after(_n.readClip(storedVideo), [this, run](QFuture<ClipFrames> clip) {
        if (std::exception_ptr error = exceptionOf(clip))
            return failed(run->g, error);
        if (run->g != _generation)
            return;
        run->window = clip.result().window;
        run->frames = clip.result().frames;
        // clipUs is in microseconds, the other two in milliseconds. A start of 4000, a length of
        // 6500 and a clipUs of 12000000 read as 6.5 s of a 12.0 s clip, from 4.0 s.
        if (const auto &w = run->window)
            _s.trimNote = QStringLiteral("Analysed %1 s of your %2 s clip -- trimmed to the draw (from %3 s).")
                              .arg(seconds(w->lengthMs()), seconds(w->clipUs / 1000), seconds(w->startMs));
        // No frames is an expected outcome, so the run ends with a message and without a bug
        // report.
        if (run->frames.files.isEmpty()) {
            _s.error = run->frames.toolMissing ? ffmpegMissingMessage() : readFailed;
            return endRun(run->g);
        }
        readFrames(run, 0);
    });
}

// Reads the frames from index from onwards and calls itself from the callback until none are left,
// then goes to score. Eight frames are read as 0, 1, 2 singly, then 3 to 5 together, then 6 and 7.
// A stale run also goes to score, which returns at once.
void DrawCycleRun::readFrames(std::shared_ptr<Run> run, int from)
{
    const int count = int(run->frames.files.size());
    if (from >= count || run->g != _generation)
        return score(run);
    const auto readingMessage = [this, run, count](int index) {
        if (open() && run->g == _generation) {
            _s.busyMessage = QStringLiteral("Reading frame %1 of %2…").arg(index + 1).arg(count);
            notifyProgress();
        }
    };
    const int firstReads = std::min(3, count);
    if (from < firstReads) {
        // The first frames one at a time, so that a clip nobody can be read in costs three estimates.
        readingMessage(from);
        after(_n.estimate(run->frames.files[from]), [this, run, from, firstReads](QFuture<PoseEstimate> done) {
            if (std::exception_ptr error = exceptionOf(done))
                return failed(run->g, error);
            run->readings << done.result();
            if (from + 1 == firstReads) {
                const bool anyPasses = std::any_of(run->readings.begin(), run->readings.end(), [](const PoseEstimate &e) {
                    return !poseQualityIssue(e.pose, e.size);
                });
                // Going to score early is how the archer gets the reason: score finds no usable
                // frame and shows the last pose issue.
                if (!anyPasses)
                    return score(run);
            }
            readFrames(run, from + 1);
        });
        return;
    }
    // The message names the first frame of the batch, so it moves on by three at a time.
    readingMessage(from);
    QList<QFuture<PoseEstimate>> batch;
    for (int i = from; i < std::min(from + 3, count); ++i)
        batch << _n.estimate(run->frames.files[i]);
    const int next = from + int(batch.size());
    afterAll<PoseEstimate>(batch, [this, run, next](QList<QFuture<PoseEstimate>> done) {
        // Errors are looked for in the whole batch first, because result() would rethrow them. One
        // failed estimate fails the run.
        for (const QFuture<PoseEstimate> &future : done)
            if (std::exception_ptr error = exceptionOf(future))
                return failed(run->g, error);
        // readings must stay in frame order, since score pairs readings[i] with frames.files[i].
        for (const QFuture<PoseEstimate> &future : done)
            run->readings << future.result();
        readFrames(run, next);
    });
}

// Keeps the frames whose pose passes the quality check and can be scored, then measures the phases
// from them. Too few such frames end the run with a message instead of an entry.
void DrawCycleRun::score(std::shared_ptr<Run> run)
{
    if (run->g != _generation)
        return;
    std::optional<QString> lastIssue;
    bool anyUsable = false;
    for (int i = 0; i < run->readings.size(); ++i) {
        const PoseEstimate &reading = run->readings[i];
        const std::optional<QString> issue = poseQualityIssue(reading.pose, reading.size);
        bool usable = false;
        if (!issue) {
            // A pose the scoring cannot use makes that one frame unusable.
            try {
                // Scoring may throw, so it comes first: the three lists then grow together or not
                // at all.
                run->results << FormResult::from(*reading.pose, _s.experience, _s.rightHanded);
                run->poses << *reading.pose;
                run->files << run->frames.files[i];
                usable = anyUsable = true;
            } catch (const FormScoringError &) {
            }
        } else {
            lastIssue = issue;
        }
        // When the first three frames give nothing usable, the rest are not tried.
        if (!usable && i >= 2 && !anyUsable)
            break;
    }
    if (run->results.size() < minimumFrames) {
        // The pose issue is shown only when no frame at all was usable. If some were, the trouble
        // is their number, and the general advice fits better.
        _s.error = !anyUsable && lastIssue ? *lastIssue : tooFewFrames;
        return endRun(run->g);
    }
    try {
        run->phases = computeDrawPhases(run->results);
    } catch (...) {
        return failed(run->g, std::current_exception());
    }
    closerLooks(run);
}

// Measures again the phases whose frames were read with low confidence, then hands all phases on
// to get their pictures. It splits the usable frames into the same kind of even runs for each
// phase, rounding the length up.
void DrawCycleRun::closerLooks(std::shared_ptr<Run> run)
{
    const int n = int(run->results.size());
    // A quarter rounded up: 10 frames give 3, so four phases cover 0 to 2, 3 to 5, 6 to 8, and 9
    // alone. With 9 frames the fourth range is empty and is skipped below.
    const int chunk = (n + 3) / 4;
    QList<int> looked;
    QList<QFuture<std::optional<QList<FormMetric>>>> looks;
    for (int j = 0; j < run->phases.size(); ++j) {
        const int start = chunk * j;
        const int end = j == run->phases.size() - 1 ? n : std::min(chunk * (j + 1), n);
        if (start >= end)
            continue;
        double confidence = 0;
        for (int i = start; i < end; ++i)
            confidence += run->results[i].confidence;
        // The mean confidence of the range decides; a mean equal to the limit needs no second
        // look.
        if (confidence / (end - start) >= closerLookBelow)
            continue;
        // One frame stands for the phase: a range from 3 up to but not including 6 gives frame 4.
        const int middle = start + (end - start) / 2;
        // Skipped phases make the two lists differ in index. If phases 1 and 3 are looked at,
        // looked holds 1 and 3, and the second look belongs to phase 3.
        looked << j;
        looks << _n.rescue(_s.experience, run->files[middle], _s.rightHanded);
    }
    if (!looks.isEmpty() && open()) {
        _s.busyMessage = looks.size() == 1
                             ? QStringLiteral("Taking a closer look at one part of your draw…")
                             : QStringLiteral("Taking a closer look at %1 parts of your draw…").arg(looks.size());
        notifyProgress();
    }
    using Look = std::optional<QList<FormMetric>>;
    // The run goes on only from this callback, so it has to be reached with an empty list as well,
    // when no phase needed a look.
    afterAll<Look>(looks, [this, run, looked](QList<QFuture<Look>> done) {
        for (int k = 0; k < done.size(); ++k) {
            // A failed look is reported but does not end the run; the phase keeps its first
            // measurements.
            if (std::exception_ptr error = exceptionOf(done[k])) {
                _n.reportBug(QStringLiteral("Draw cycle form rescue"), coaching_texts::errorText(error));
                continue;
            }
            const Look metrics = done[k].result();
            // An empty list would leave weakest null and divide by zero below.
            if (!metrics || metrics->isEmpty())
                continue;
            DrawPhaseResult &phase = run->phases[looked[k]];
            double sum = 0;
            const FormMetric *weakest = nullptr;
            for (const FormMetric &metric : *metrics) {
                sum += metric.score;
                // The first of equal scores stays the weakest: 70, 55 and 55 give an average of 60
                // and name the second metric.
                if (!weakest || metric.score < weakest->score)
                    weakest = &metric;
            }
            phase = DrawPhaseResult{phase.phase, sum / double(metrics->size()), weakest->name, weakest->score,
                                    *metrics, std::nullopt};
            ++run->rescued;
        }
        if (run->g != _generation)
            return;
        if (open()) {
            _s.busyMessage = QStringLiteral("Saving your pictures…");
            notifyProgress();
        }
        // No boundaries are known at this point; they are looked for when coaching is asked for.
        phasesWithImages(run->files, run->results, run->phases, std::nullopt,
                         [this, run](QList<DrawPhaseResult> phases, QStringList made) {
                             finishRun(run, std::move(phases), std::move(made));
                         });
    });
}

// Builds the entry, shows it, and then captures and stores it. An exception on the way goes to
// failed, which also ends the run.
void DrawCycleRun::finishRun(std::shared_ptr<Run> run, QList<DrawPhaseResult> phases, QStringList madePictures)
{
    // A run stopped or replaced while its pictures were made keeps nothing.
    if (run->g != _generation)
        return removeFiles(madePictures);
    try {
        const int u = int(run->poses.size());
        DrawCycleEntry entry;
        entry.recordedAt = _n.clock->now();
        entry.overall = meanAvgScore(phases);
        entry.phases = phases;
        entry.sourcePath = run->video.path();
        // The last quarter, rounded up, is left out of the grip measurement: of 10 poses the first
        // 7 count.
        entry.gripMetric = computeGripStability(run->poses.mid(0, u - (u + 3) / 4), _s.rightHanded);

        // The frames and results go in before the entry is announced, because selecting a frame,
        // coaching and export all read them from _s.
        _s.frames = run->files;
        _s.results = run->results;
        _s.frameInterval = std::chrono::milliseconds(run->frames.intervalMs);
        _s.thumbs = thumbnailStride(int(run->files.size()), _s.frameInterval);
        _s.entry = entry;
        notify();

        const auto &w = run->window;
        // The capture function below takes its values by copy, so it depends neither on the run
        // nor on _s, which a later analysis clears.
        const QList<FormResult> results = run->results;
        const int intervalMs = run->frames.intervalMs;
        const int rescued = run->rescued;
        const QString experience = _s.experience;
        const bool rightHanded = _s.rightHanded;
        const std::optional<qint64> clipMs = w ? std::optional<qint64>(w->clipUs / 1000) : std::nullopt;
        const std::optional<qint64> startMs = w ? std::optional<qint64>(w->startMs) : std::nullopt;
        const std::optional<qint64> windowMs = w ? std::optional<qint64>(w->lengthMs()) : std::nullopt;
        _s.record = _n.capture(AnalysisKind::drawCycle, [=] {
            return MetricCapture::drawCycle(entry, results, intervalMs, u, rescued, experience, rightHanded, clipMs,
                                            startMs, windowMs);
        });
        // The selection is filled in later, when the image size arrives, and reads the results set
        // above.
        selectFrame(0);

        std::optional<QString> thumbnail;
        const bool anyPicture =
            std::any_of(phases.begin(), phases.end(), [](const DrawPhaseResult &p) { return p.imagePath.has_value(); });
        // A separate thumbnail is saved only when no phase got a picture. scores has one value for
        // each of run->files, in the same order.
        if (!anyPicture) {
            QList<double> scores;
            for (const FormResult &result : results)
                scores << result.overall();
            thumbnail = _n.saveBestFrame(run->files, scores);
        }
        // The copied clip is kept only once a stored row names it. If save returns false or
        // throws, the copy goes with the run.
        if (save(entry, thumbnail))
            run->video.keep();
    } catch (...) {
        return failed(run->g, std::current_exception());
    }
    endRun(run->g);
}

// Stores the entry for the active archer and returns whether a row was written. Without an archer
// or a repository it returns false, and the result stays on screen only. An active archer must
// have an id.
bool DrawCycleRun::save(const DrawCycleEntry &entry, const std::optional<QString> &thumbnail)
{
    const std::optional<ArcherProfile> archer = _n.activeArcher();
    if (!archer || !_n.draws)
        return false;
    DrawCycleEntry row = entry;
    row.archerId = *archer->id;
    row.thumbnailPath = thumbnail;
    const DrawCycleEntry stored = _n.draws->add(row);
    // Later updates of the phases and the coaching note find the row through this id.
    if (open())
        _s.savedEntryId = stored.id;
    return true;
}

void DrawCycleRun::failed(int g, std::exception_ptr error)
{
    // An error of a stopped or replaced run is neither reported nor shown.
    if (g != _generation)
        return;
    _n.reportBug(QStringLiteral("Draw cycle"), coaching_texts::errorText(error));
    if (open())
        _s.error = coaching_texts::analysisFailureMessage(error, analyseFailed);
    endRun(g);
}

// The generation check keeps an old run from clearing the busy message of a newer one.
void DrawCycleRun::endRun(int g)
{
    if (open() && g == _generation) {
        _s.analysing = false;
        _s.busyMessage.reset();
        notify();
    }
}

// Work already started is not aborted. Raising the counter makes its callbacks drop what they
// bring, and the state is reset here because endRun will ignore the old run.
void DrawCycleRun::stopAnalysing()
{
    ++_generation;
    _s.analysing = false;
    _s.busyMessage.reset();
    notify();
}

// Selects a frame once its image size is known; until then the earlier selection stays. An index
// out of range is ignored.
void DrawCycleRun::selectFrame(int index)
{
    if (index < 0 || index >= _s.frames.size())
        return;
    const QString file = _s.frames[index];
    const int g = _generation;
    after(_n.imageSize(file), [this, index, file, g](QFuture<std::optional<QSizeF>> size) {
        // A new analysis may have replaced the frames while the size was read, and the index would
        // then point into another clip.
        if (!open() || g != _generation || index >= _s.results.size())
            return;
        _s.selectedIndex = index;
        _s.selectedFile = file;
        // An unreadable size leaves selectedSize empty, but the frame is still selected.
        _s.selectedSize = exceptionOf(size) ? std::nullopt : size.result();
        _s.selectedResult = _s.results[index];
        notify();
    });
}

QString DrawCycleRun::phaseForFrame(int index, int frameCount) const
{
    // The boundaries are empty until coaching has re-measured the phases, after which frames are
    // named by the new cut.
    return phaseNameForFrame(index, frameCount, _s.boundaries);
}

// Saves one overlay picture for each phase that has frames and passes done the phases with their
// paths, plus the list of files made. The pictures are all or nothing: one failed save removes the
// others. The caller owns the files in that list and must remove them if it does not use the
// phases.
void DrawCycleRun::phasesWithImages(const QStringList &frames, const QList<FormResult> &results,
                                    QList<DrawPhaseResult> phases, const std::optional<QList<int>> &boundaries,
                                    std::function<void(QList<DrawPhaseResult>, QStringList)> done)
{
    using Saved = std::optional<QString>;
    QList<QFuture<Saved>> saves;
    QList<int> savedPhase;
    try {
        const auto ranges = drawPhaseRanges(int(std::min(frames.size(), results.size())), boundaries);
        for (int p = 0; p < phases.size(); ++p) {
            const int index = HistoryPictures::phaseIndex(phases[p].phase);
            // A phase name without an index gets no picture, and the phase itself stays in the
            // list.
            if (index < 0)
                continue;
            const auto [start, end] = ranges[std::size_t(index)];
            if (start >= end)
                continue;
            // The range excludes end, so 6 to 10 covers frames 6 to 9 with a middle of 7.5.
            const double middle = (start + end - 1) / 2.0;
            int pick = start;
            for (int i = start + 1; i < end; ++i) {
                const double c = results[i].confidence, best = results[pick].confidence;
                // The highest confidence wins, and a tie goes to the frame nearer the middle. With
                // four equal frames 6 to 9, frame 7 is picked; 8 is just as near but does not
                // replace it.
                if (c > best || (c == best && std::abs(i - middle) < std::abs(pick - middle)))
                    pick = i;
            }
            saves << _n.saveOverlay(QStringLiteral("draw_cycle_videos"), results[pick].landmarks,
                                    QStringLiteral("phase_%1").arg(index), frames[pick]);
            // Records which phase the save belongs to, since skipped phases shift the indices.
            savedPhase << p;
        }
    } catch (...) {
        return done(phases, {});
    }
    afterAll<Saved>(saves, [phases, savedPhase, done](QList<QFuture<Saved>> finished) {
        QList<DrawPhaseResult> pictured = phases;
        QStringList made;
        bool failed = false;
        // Earlier paths are cleared so that a phase shows a picture from this round or none.
        for (DrawPhaseResult &phase : pictured)
            phase.imagePath.reset();
        for (int k = 0; k < finished.size(); ++k) {
            if (exceptionOf(finished[k])) {
                failed = true;
            } else if (const Saved path = finished[k].result()) {
                // A save that finishes without a path leaves its phase without a picture and does
                // not count as a failure.
                pictured[savedPhase[k]].imagePath = path;
                made << *path;
            }
        }
        if (failed) {
            removeFiles(made);
            for (DrawPhaseResult &phase : pictured)
                phase.imagePath.reset();
            return done(pictured, {});
        }
        done(pictured, made);
    });
}

// Looks for better phase boundaries, re-measures the phases by them when found, and then writes
// the note. A failure in the first part is reported and the note is written from the phases
// already there.
void DrawCycleRun::getCoaching()
{
    if (!_s.entry)
        return;
    // c goes stale when coaching is stopped or asked for again, runGeneration when the clip
    // changes. Both are needed, as a new analysis leaves the coaching counter alone.
    const int c = ++_coachGeneration;
    const int runGeneration = _generation;
    _s.coaching = true;
    _s.coachingError.reset();
    _s.coachingNote.reset();
    _s.coachingMessage = QStringLiteral("Finding where each phase starts and ends…");
    notify();

    QList<double> scores;
    for (const FormResult &result : _s.results)
        scores << result.overall();
    after(_n.phaseBoundaries(_s.frames, scores), [this, c, runGeneration](QFuture<std::optional<QList<int>>> found) {
        if (c != _coachGeneration)
            return;
        if (std::exception_ptr error = exceptionOf(found)) {
            _n.reportBug(QStringLiteral("Draw cycle AI phase detection"), coaching_texts::errorText(error));
            return writeNote(c, runGeneration);
        }
        const std::optional<QList<int>> boundaries = found.result();
        // Boundaries of an earlier clip never re-cut a newer one.
        if (!boundaries || runGeneration != _generation || !_s.entry)
            return writeNote(c, runGeneration);
        QList<DrawPhaseResult> phases;
        try {
            phases = computeDrawPhasesAt(_s.results, boundaries);
        } catch (...) {
            _n.reportBug(QStringLiteral("Draw cycle AI phase detection"),
                         coaching_texts::errorText(std::current_exception()));
            return writeNote(c, runGeneration);
        }
        phasesWithImages(_s.frames, _s.results, phases, boundaries,
                         [this, c, runGeneration, boundaries](QList<DrawPhaseResult> pictured, QStringList made) {
                             // The pictures of an earlier clip's phases are its entry's; they stay.
                             if (runGeneration != _generation || !_s.entry)
                                 removeFiles(made);
                             else
                                 takeRemeasuredPhases(boundaries, pictured, made);
                             writeNote(c, runGeneration);
                         });
    });
}

// Replaces the entry's phases with the re-measured ones: first in the store, then on screen, and
// last the old pictures are deleted. If the store refuses, the new pictures are removed instead,
// so the stored paths keep their files.
void DrawCycleRun::takeRemeasuredPhases(const std::optional<QList<int>> &boundaries,
                                        const QList<DrawPhaseResult> &pictured, const QStringList &made)
{
    const double overall = meanAvgScore(pictured);
    try {
        if (_s.savedEntryId && _n.draws)
            _n.draws->updatePhases(*_s.savedEntryId, pictured, overall);
    } catch (...) {
        // The stored entry keeps its phases and pictures; the screen keeps showing them.
        _n.reportBug(QStringLiteral("Draw cycle AI phase detection"),
                     coaching_texts::errorText(std::current_exception()));
        removeFiles(made);
        return;
    }
    // Collected before the phases are overwritten below. A path that is also among the new
    // pictures is spared, or the new file would be deleted.
    QStringList replaced;
    for (const DrawPhaseResult &old : _s.entry->phases)
        if (old.imagePath && !made.contains(*old.imagePath))
            replaced << *old.imagePath;
    _s.phaseNote = QStringLiteral("The phases were re-measured from your clip, so the scores above have been updated.");
    _s.boundaries = boundaries;
    _s.entry->overall = overall;
    _s.entry->phases = pictured;
    notify();
    // Comes last, when neither the entry on screen nor an updated row names these files.
    removeFiles(replaced);
}

void DrawCycleRun::writeNote(int c, int runGeneration)
{
    if (!open() || c != _coachGeneration)
        return;
    _s.coachingMessage = QStringLiteral("Writing your coaching notes…");
    notify();
    // A new analysis clears the entry and the frames, so coaching ends here without a request.
    if (!_s.entry || _s.frames.isEmpty()) {
        _s.coaching = false;
        notify();
        return;
    }
    // First, middle and last frame: of 10 frames these are 0, 5 and 9. With fewer than three the
    // middle is left out.
    QStringList frames{_s.frames.first()};
    if (_s.frames.size() >= 3)
        frames << _s.frames[_s.frames.size() / 2];
    frames << _s.frames.last();

    const std::optional<ArcherProfile> archer = _n.activeArcher();
    std::optional<DrawCycleEntry> previous;
    // The first entry other than this one counts as the previous session, so the order forArcher
    // returns decides the comparison. For an unsaved result savedEntryId is empty and excludes no
    // stored row.
    if (archer && _n.draws)
        for (const DrawCycleEntry &entry : _n.draws->forArcher(*archer->id))
            if (entry.id != _s.savedEntryId) {
                previous = entry;
                break;
            }
    const QString measurements =
        coaching_texts::withPreviousDrawCycle(coaching_texts::drawCycleMeasurements(*_s.entry), previous);
    // Taken now, because a new analysis resets the id before the reply arrives.
    const std::optional<qint64> savedId = _s.savedEntryId;
    after(_n.coach(frames, _s.rightHanded, measurements), [this, c, runGeneration, savedId](QFuture<QString> reply) {
        if (c != _coachGeneration)
            return;
        if (std::exception_ptr error = exceptionOf(reply)) {
            _n.reportBug(QStringLiteral("Draw cycle coaching"), coaching_texts::errorText(error));
            if (open())
                _s.coachingError = coaching_texts::failureMessage(error);
        } else if (runGeneration == _generation) {
            // A note on an earlier clip is neither shown nor stored once a new run started.
            const QString note = reply.result();
            // Shown before it is stored: if storing fails, the note stays readable and the error
            // appears beside it.
            _s.coachingNote = note;
            if (open()) {
                try {
                    _n.logNote(QStringLiteral("draw_cycle"), note);
                    if (savedId && _n.draws)
                        _n.draws->updateCoachingNote(*savedId, note);
                } catch (...) {
                    _n.reportBug(QStringLiteral("Draw cycle coaching"),
                                 coaching_texts::errorText(std::current_exception()));
                    _s.coachingError = coaching_texts::failureMessage(std::current_exception());
                }
            }
        }
        // Reached also when the note was dropped for a newer clip, so the waiting state ends in
        // that case too.
        if (open()) {
            _s.coaching = false;
            notify();
        }
    });
}

// Makes the waiting reply stale. Phase pictures already being made still update the entry, as that
// callback checks only the run; writeNote then returns without a request.
void DrawCycleRun::stopCoaching()
{
    ++_coachGeneration;
    _s.coaching = false;
    notify();
}

// Clears the note on screen only; the log and the stored entry keep theirs.
void DrawCycleRun::clearNote()
{
    _s.coachingNote.reset();
    notify();
}

void DrawCycleRun::exportOverlay()
{
    // A second export is refused while one runs; the flag is cleared when the first one ends.
    if (_s.frames.isEmpty() || _s.results.isEmpty() || _s.exporting)
        return;
    _s.exporting = true;
    notify();
    QList<Landmarks> landmarks;
    for (const FormResult &result : _s.results)
        landmarks << result.landmarks;
    after(_n.exportOverlay(_s.frameInterval, _s.frames, landmarks), [this](QFuture<EncodeResult> done) {
        if (!open())
            return;
        std::exception_ptr error = exceptionOf(done);
        if (!error) {
            const EncodeResult result = done.result();
            if (!result.path) {
                // No path is an ordinary outcome with its own message, and is not logged as an
                // error.
                emit message(result.toolMissing ? ffmpegMissingMessage() : exportFailed, 4000);
            } else {
                // The save dialog runs its own event loop, in which the page and this run can go.
                QPointer<DrawCycleRun> alive(this);
                try {
                    QFile file(*result.path);
                    // Throwing here sends an unreadable file down the same path as a failure in
                    // _share.
                    if (!file.open(QIODevice::ReadOnly))
                        throw std::runtime_error(("Cannot read " + *result.path).toStdString());
                    _share(SharedFile{file.readAll(), QFileInfo(*result.path).fileName(), QStringLiteral("video/mp4"),
                                      QStringLiteral("Draw-cycle analysis with pose overlay")});
                } catch (...) {
                    error = std::current_exception();
                }
                // Has to come before members are touched: if the run went away during _share, even
                // a caught error is dropped.
                if (!alive)
                    return;
            }
        }
        if (error) {
            // A read or write failure is logged as uncaught and told, not kept silent.
            ErrorLog::recordUncaught(coaching_texts::errorText(error));
            emit message(exportFailed, 4000);
        }
        _s.exporting = false;
        notify();
    });
}
