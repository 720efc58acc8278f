/*
 * Takes one photo through pose estimate, quality check and scoring on the device to a shown
 * result, with a hosted second reading in between when confidence is low. Each asynchronous step
 * continues in the callback of the one before and carries the run number it started with, so a
 * newer run or a stop cuts the chain at the next check. The shared state is filled in step by
 * step, and the screen is told through notify. Once a result is shown, it is recorded and an entry
 * is saved in the background, while coaching runs on its own counter and reads whatever result is
 * then shown.
 */
#include "features/form/form_check_run.h"

#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "features/form/coaching_texts.h"
#include "features/form/picked_copy.h"
#include "features/form/pose/pose_quality.h"
#include "feedback/metric_capture.h"
#include "support/clock.h"

#include <QFile>
#include <QPointer>
#include <QUnhandledException>

namespace {

const QString photoAnalyseFailed =
    QStringLiteral("Couldn't analyse that photo. Try another one: side-on, whole body in frame, in good light.");

// The sentence for a failed analysis: the missing model says so, all else the fixed text.
} // namespace

FormCheckRun::FormCheckRun(FormNeeds needs, QObject *parent) : ScreenRun(parent), _n(std::move(needs))
{
    // Must come before anything else uses the needs: the other methods call these functions and
    // the clock without testing them, and only the form repository is checked for null.
    _n.fillDefaults();
}

FormCheckRun::~FormCheckRun() = default;

// Without an active archer the run scores as for a right-handed beginner. Both values feed the
// scoring, so this belongs before the first analysis.
void FormCheckRun::start()
{
    const std::optional<ArcherProfile> archer = _n.activeArcher();
    _s.rightHanded = archer ? archer->rightHanded : true;
    _s.experience = archer ? archer->experience : QStringLiteral("beginner");
    notify();
}

void FormCheckRun::analyse(const QString &storedPhoto)
{
    _s.error.reset();
    _s.result.reset();
    _s.record.reset();
    _s.coachingNote.reset();
    _s.coachingError.reset();
    _s.savedEntryId.reset();
    _s.photo = storedPhoto;
    // Lets go of the earlier photo's copy; a save still in progress holds its own reference, so
    // the file stays until that has ended.
    _shownPhoto.reset();
    _s.analysing = true;
    _s.busyMessage = QStringLiteral("Analysing your form…");
    _s.rescued = _s.lowConfidence = false;
    // A note still being written belongs to the earlier photo.
    ++_coachGeneration;
    _s.coaching = false;
    const int g = ++_generation;
    notify();

    // Every step of the analysis holds the copy; the last one to let go removes it
    // unless an entry was stored.
    const Copy photo = std::make_shared<PickedCopy>(storedPhoto);
    // The estimate reports the decoded, upright size itself; only a photo it could not
    // decode is read again, so that damaged image data is reported as such.
    after(_n.estimate(storedPhoto), [this, g, photo](QFuture<PoseEstimate> estimate) {
        if (std::exception_ptr error = exceptionOf(estimate))
            return failed(g, error);
        const PoseEstimate found = estimate.result();
        // A size from the estimate skips the second read. Storing it is guarded by the run number
        // because a late reply would otherwise overwrite the size of a newer photo.
        if (found.size) {
            if (g == _generation)
                _s.imageSize = found.size;
            return afterEstimate(g, photo, found);
        }
        after(_n.imageSize(photo->path()), [this, g, photo, found](QFuture<std::optional<QSizeF>> size) {
            if (std::exception_ptr error = exceptionOf(size))
                return failed(g, error);
            if (g == _generation)
                _s.imageSize = size.result();
            afterEstimate(g, photo, found);
        });
    });
}

void FormCheckRun::afterEstimate(int g, const Copy &photo, const PoseEstimate &estimate)
{
    if (g != _generation)
        return;
    // The pose is dereferenced below without another test, so this check has to turn away an
    // estimate that has none. A quality issue is shown as the error but not reported as a bug.
    if (const std::optional<QString> issue = poseQualityIssue(estimate.pose, _s.imageSize)) {
        _s.error = issue;
        return finish(g);
    }
    FormResult onDevice;
    try {
        // Handedness and experience are read when the estimate arrives, so a change made while it
        // was running still counts.
        onDevice = FormResult::from(*estimate.pose, _s.experience, _s.rightHanded);
    } catch (...) {
        return failed(g, std::current_exception());
    }
    if (onDevice.confidence >= rescueBelow)
        return showResult(g, photo, onDevice, onDevice, false);

    _s.busyMessage = QStringLiteral("Taking a closer look at your photo…");
    notify();
    after(_n.rescue(_s.experience, photo->path(), _s.rightHanded),
          [this, g, photo, onDevice](QFuture<std::optional<QList<FormMetric>>> rescue) {
              // A failed second reading does not fail the analysis: it is reported, and the
              // device's own result is shown with the low-confidence mark. A reply without metrics
              // takes the same path, but without a report.
              if (std::exception_ptr error = exceptionOf(rescue)) {
                  _n.reportBug(QStringLiteral("Form check rescue"), coaching_texts::errorText(error));
                  return showResult(g, photo, onDevice, onDevice, false);
              }
              if (!rescue.result())
                  return showResult(g, photo, onDevice, onDevice, false);
              // Only the metrics come from the hosted reading; landmarks and raw values stay those
              // of the device, and the skeleton copy is drawn from those landmarks.
              FormResult shown;
              shown.metrics = *rescue.result();
              shown.landmarks = onDevice.landmarks;
              shown.raw = onDevice.raw;
              shown.confidence = 100;
              showResult(g, photo, onDevice, shown, true);
          });
}

// Shows the result before recording and saving it, so an error thrown by either leaves the result
// on screen beside the error text. If the screen has closed by now, nothing is recorded or saved.
void FormCheckRun::showResult(int g, const Copy &photo, const FormResult &onDevice, const FormResult &shown,
                              bool rescued)
{
    if (!open() || g != _generation)
        return;
    _shownPhoto = photo;
    _s.result = shown;
    _s.rescued = rescued;
    // Judged by the device's confidence, not the shown one. At 55 with no second reading the mark
    // is set; with one it stays off, and the shown confidence is 100.
    _s.lowConfidence = onDevice.confidence < rescueBelow && !rescued;
    notify();
    try {
        const std::optional<QSize> size =
            _s.imageSize ? std::optional<QSize>(_s.imageSize->toSize()) : std::nullopt;
        // Copied into locals so that the capture function works on values and does not reach into
        // the run's state.
        const QString experience = _s.experience;
        const bool rightHanded = _s.rightHanded;
        _s.record = _n.capture(AnalysisKind::formCheck, [=] {
            return MetricCapture::formCheck(onDevice, shown, rescued, size, experience, rightHanded);
        });
        saveEntry(shown, photo);
    } catch (...) {
        return failed(g, std::current_exception());
    }
    finish(g);
}

// Returns before the entry exists: the row is added only when the skeleton copy has finished, so
// the saved id can appear after the analysis is marked as done. Without an active archer or a
// repository nothing is stored, and the photo is not kept.
void FormCheckRun::saveEntry(const FormResult &shown, const Copy &photo)
{
    const std::optional<ArcherProfile> archer = _n.activeArcher();
    if (!archer || !_n.forms)
        return;
    FormCheckEntry entry;
    entry.archerId = *archer->id;
    entry.overall = shown.overall();
    entry.metrics = shown.metrics;
    entry.recordedAt = _n.clock->now();
    entry.sourcePath = photo->path();
    // The entry is added even when the screen has gone meanwhile: the result was
    // shown and logged, and its skeleton copy is already on disk.
    QPointer<FormCheckRun> self(this);
    FormCheckRepository *forms = _n.forms;
    const auto reportBug = _n.reportBug;
    whenFinished(forms,
                 _n.saveOverlay(QStringLiteral("form_photos"), shown.landmarks, QStringLiteral("overlay"), photo->path()),
                 [self, forms, entry, photo, reportBug](QFuture<std::optional<QString>> saved) {
                     FormCheckEntry row = entry;
                     // A skeleton copy that failed costs the entry only its thumbnail; the row is
                     // still added.
                     if (!exceptionOf(saved))
                         row.thumbnailPath = saved.result();
                     try {
                         const FormCheckEntry added = forms->add(row);
                         // Comes after the add, so that a throwing add leaves the photo unkept and
                         // its last holder removes it.
                         photo->keep();
                         if (self && self->open()) {
                             self->_s.savedEntryId = added.id;
                             self->notify();
                         }
                     } catch (...) {
                         // Nothing refers to the skeleton copy; the photo goes with the run.
                         if (row.thumbnailPath)
                             QFile::remove(*row.thumbnailPath);
                         reportBug(QStringLiteral("Form check"), coaching_texts::errorText(std::current_exception()));
                     }
                 });
}

// A stale failure is dropped without a report. A current one is reported even when the screen has
// closed, but the error text is set only while it is open.
void FormCheckRun::failed(int g, std::exception_ptr error)
{
    if (g != _generation)
        return;
    _n.reportBug(QStringLiteral("Form check"), coaching_texts::errorText(error));
    if (open())
        _s.error = coaching_texts::analysisFailureMessage(error, photoAnalyseFailed);
    finish(g);
}

void FormCheckRun::finish(int g)
{
    // A stale run must not clear the flag, which by then belongs to the newer one.
    if (open() && g == _generation) {
        _s.analysing = false;
        notify();
    }
}

void FormCheckRun::stopAnalysing()
{
    // Pending replies now fail their run check. Their callbacks still hold the photo, so the file
    // can outlast this call until they return.
    ++_generation;
    _s.analysing = false;
    _s.photo.reset();
    _shownPhoto.reset();
    notify();
}

// Does not score the shown result again; the new value applies to later scoring and coaching
// requests.
void FormCheckRun::setRightHanded(bool rightHanded)
{
    _s.rightHanded = rightHanded;
    notify();
}

// Asking again replaces a request still under way, whose reply is then ignored.
void FormCheckRun::getCoaching()
{
    if (!_s.result)
        return;
    const int c = ++_coachGeneration;
    _s.coaching = true;
    _s.coachingError.reset();
    _s.coachingNote.reset();
    notify();

    const std::optional<ArcherProfile> archer = _n.activeArcher();
    std::optional<FormCheckEntry> previous;
    if (archer && _n.forms)
        for (const FormCheckEntry &entry : _n.forms->forArcher(*archer->id))
            if (entry.id != _s.savedEntryId) {
                // Takes the first entry that is not the one just saved, so the result is not
                // compared with itself. While the save is still pending there is no id to leave
                // out.
                previous = entry;
                break;
            }
    const QString summary =
        coaching_texts::withPreviousFormCheck(coaching_texts::formSummary(_s.result->metrics), previous);
    const QStringList frames = _s.photo ? QStringList{*_s.photo} : QStringList{};
    after(_n.coach(frames, _s.rightHanded, summary), [this, c](QFuture<QString> reply) {
        if (c != _coachGeneration)
            return;
        if (std::exception_ptr error = exceptionOf(reply)) {
            _n.reportBug(QStringLiteral("Form check coaching"), coaching_texts::errorText(error));
            if (open())
                _s.coachingError = coaching_texts::failureMessage(error);
        } else {
            const QString note = reply.result();
            // Set before logging and storing, so an error in either is reported but the note stays
            // visible.
            _s.coachingNote = note;
            if (open()) {
                try {
                    _n.logNote(QStringLiteral("form_check"), note);
                    // The id is read when the reply arrives, so an entry saved while the note was
                    // being written still gets it. With no entry by then, the note is only logged.
                    if (_s.savedEntryId && _n.forms)
                        _n.forms->updateCoachingNote(*_s.savedEntryId, note);
                } catch (...) {
                    _n.reportBug(QStringLiteral("Form check coaching"),
                                 coaching_texts::errorText(std::current_exception()));
                }
            }
        }
        if (open()) {
            _s.coaching = false;
            notify();
        }
    });
}

void FormCheckRun::stopCoaching()
{
    ++_coachGeneration;
    _s.coaching = false;
    notify();
}

void FormCheckRun::clearNote()
{
    _s.coachingNote.reset();
    notify();
}
