// The photo reads of the guided session: a paper tear read by the hosted AI with the
// device as fallback, and the photo of another step read by the hosted AI.

#include "cloud/backend_types.h"
#include "cloud/connectivity_service.h"
#include "cloud/feedback_service.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "feedback/analysis_log.h"
#include "feedback/metric_capture.h"
#include "features/tuning/tear_reader.h"
#include "features/tuning/tear_vision_service.h"
#include "features/tuning/tuning_photo_vision_service.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "support/error_log.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "widgets/message_bar.h"

using namespace tuningsteps;

namespace {

// Falls back to a function-local static, built on the first call that needs it, so callers get a
// reference that stays valid whether or not a service is registered.
FeedbackService &feedbackOf(ServiceRegistry &services)
{
    if (auto *registered = services.find<FeedbackService>())
        return *registered;
    static FeedbackService fallback;
    return fallback;
}

// Rethrows the stored exception to sort it by type. Handlers are tried in order, so the backend's
// own message comes before the general what() text, and anything not derived from either still
// gives a text. The pointer must not be null: rethrowing a null one is undefined.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// A timeout can arrive in two shapes: a function error that has status 0 and a transport kind of
// timeout, both needed, or a bare transport error. Anything else counts as an ordinary failure.
bool isTimeout(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FunctionError &e) {
        return e.status() == 0 && e.transportKind() == TransportError::Kind::timeout;
    } catch (const TransportError &e) {
        return e.kind() == TransportError::Kind::timeout;
    } catch (...) {
        return false;
    }
}

const QString analyseFailed = QStringLiteral("Couldn't analyse the photo right now -- pick what you see below.");

} // namespace

void TuningSessionScreen::message(const QString &text)
{
    showMessageBar(this, text, 4000);
}

// Ends a read that brought no result. The mark is cleared only while it still names this step,
// because a read of another step may have started meanwhile and must go on showing as running.
void TuningSessionScreen::endRead(const QString &stepId)
{
    if (_readingStep == stepId)
        _readingStep.reset();
    rebuild();
}

// Clears the mark before _set, since _set rebuilds the page and buildStepPage takes its reading
// state from the mark. The other way round the page would still show the read as running.
void TuningSessionScreen::applyRead(const QString &stepId, const StepEntry &patch)
{
    if (_readingStep == stepId)
        _readingStep.reset();
    _set(stepId, patch);
}

// Tries the hosted read first and hands over to readOnDevice when offline, when the read throws or
// when it returns nothing. The step is marked and rebuilt before any of this, so the page shows
// the read at work on both routes.
void TuningSessionScreen::_readTear(const QString &stepId, const QString &photo)
{
    // Without a registered connectivity service the app counts as online.
    const ConnectivityService *connectivity = _services.find<ConnectivityService>();
    const bool offline = connectivity && connectivity->offline();
    _readingStep = stepId;
    rebuild();
    if (offline) {
        readOnDevice(stepId, photo, true, false);
        return;
    }
    const Fletching fletching = Fletching::fromArrow(arrow());
    // The read can outlast the page, so the callback goes through a guarded pointer and gives up
    // when the page is gone.
    QPointer<TuningSessionScreen> self(this);
    whenFinished(this, TearVisionService::read(photo, fletching),
                 [self, stepId, photo, fletching](QFuture<std::optional<TearVisionResult>> done) {
                     if (!self)
                         return;
                     // Stays empty both when the read throws and when it finishes without a value,
                     // so one check below covers both.
                     std::optional<TearVisionResult> read;
                     try {
                         read = done.result();
                     } catch (...) {
                         // The device reads it instead.
                     }
                     if (!read) {
                         self->readOnDevice(stepId, photo, false, true);
                         return;
                     }
                     const std::optional<QString> note = fletching.readingNote();
                     const StepEntry patch =
                         photoReadPatch(read->label, read->reasoning, read->confidence,
                                        note ? QLatin1Char(' ') + *note : QString());
                     const std::optional<AnalysisRecord> record =
                         AnalysisLog::instance().capture(AnalysisKind::tear, [read, fletching] {
                             return MetricCapture::tear(read->label, QStringLiteral("vision"), read->confidence,
                                                        fletching.vaneCount, fletching.vaneStyle, std::nullopt,
                                                        std::nullopt, read->reasoning);
                         });
                     // Stored before applyRead, whose rebuild passes the step's record on to the
                     // new page.
                     if (record)
                         self->_records[stepId] = *record;
                     self->applyRead(stepId, patch);
                 });
}

// Relies on _readTear having marked the step as being read; each way out clears that mark through
// endRead or applyRead. The two flags change nothing but the wording of the description, and
// offline wins if both are set.
void TuningSessionScreen::readOnDevice(const QString &stepId, const QString &photo, bool offline, bool hostedFailed)
{
    // Looked up once and captured, so the description and the record speak of the arrow the photo
    // was read with, even if the archer picks another one meanwhile.
    const std::optional<ArrowProfile> shaft = arrow();
    const Fletching fletching = Fletching::fromArrow(shaft);
    QFuture<std::optional<TearReading>> reading;
    try {
        reading = TearReader().read(photo, fletching);
    } catch (const std::exception &error) {
        // The photo file is gone or unreadable: say so, keep what the step has.
        ErrorLog::record(QStringLiteral("Tuning tear read"), error);
        message(analyseFailed);
        endRead(stepId);
        return;
    }
    QPointer<TuningSessionScreen> self(this);
    whenFinished(this, reading, [self, stepId, shaft, fletching, offline, hostedFailed](
                                    QFuture<std::optional<TearReading>> done) {
        if (!self)
            return;
        // An error can also surface here, through the future, and is handled like one thrown at
        // the start.
        std::optional<TearReading> read;
        try {
            read = done.result();
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Tuning tear read"), error);
            self->message(analyseFailed);
            self->endRead(stepId);
            return;
        }
        // Finding no tear is an ordinary outcome, so it is not logged; the archer gets advice for
        // a better photo and the entry keeps what it had.
        if (!read) {
            self->message(QStringLiteral("Could not find a tear: use light paper, fill the frame, avoid shadows."));
            self->endRead(stepId);
            return;
        }
        // With no arrow, or a diameter of 0, the description is worked out for 0.3 and says so. A
        // shaft of 0.25 is used as it is and the sentence about the assumption is left out.
        const bool assumed = !shaft || shaft->diameterIn <= 0;
        QString description = read->describe(assumed ? 0.3 : shaft->diameterIn) + QStringLiteral(" Read from the photo");
        if (assumed)
            description += QStringLiteral(" assuming a 0.30 in shaft");
        if (offline)
            description += QStringLiteral(" (offline -- read on this device)");
        else if (hostedFailed)
            description += QStringLiteral(" (the online read did not come back in time, so this was read on this device)");
        // Closes the sentence put together above, for example "Read from the photo assuming a 0.30
        // in shaft (offline -- read on this device)."
        description += QLatin1Char('.');
        if (read->note)
            description += QLatin1Char(' ') + *read->note;
        StepEntry patch = photoReadPatch(read->label, description, read->confidence, QString(), true);
        // Entry values are text, so a length of 1.5 is kept as "1.50". The record below takes the
        // unrounded number.
        patch[QStringLiteral("lengthDia")] = QString::number(read->lengthDia, 'f', 2);
        const std::optional<AnalysisRecord> record =
            AnalysisLog::instance().capture(AnalysisKind::tear, [read, fletching] {
                return MetricCapture::tear(read->label, QStringLiteral("on_device"), read->confidence,
                                           fletching.vaneCount, fletching.vaneStyle, read->lengthDia, read->angleDeg);
            });
        if (record)
            self->_records[stepId] = *record;
        self->applyRead(stepId, patch);
    });
}

// Has no fallback on the device: offline it returns before marking the step, so no rebuild is
// needed. A clear result is applied to the step, while an unclear one is recorded but leaves the
// step's result to the archer.
void TuningSessionScreen::_readStepPhoto(const TuningStep &step, const QString &photo)
{
    const ConnectivityService *connectivity = _services.find<ConnectivityService>();
    if (connectivity && connectivity->offline()) {
        message(QStringLiteral("You're offline -- pick what you see below. The photo is kept with this session."));
        return;
    }
    const std::optional<ArrowProfile> shaft = arrow();
    QStringList context;
    if (shaft) {
        context << QStringLiteral("Arrow: ") + shaft->displayName() + QLatin1Char('.');
        const Fletching fletching = Fletching::fromArrow(shaft);
        // Names the fletching only when the vane count is known and at least 2; with no count, or
        // 1, the context is the arrow sentence alone.
        if (fletching.vaneCount && *fletching.vaneCount >= 2)
            context << QStringLiteral("Fletching: ") + fletching.summary() + QLatin1Char('.');
    }
    _readingStep = step.id;
    rebuild();
    QPointer<TuningSessionScreen> self(this);
    const QString workflowId = _draft.workflow;
    ServiceRegistry *services = &_services;
    whenFinished(this, TuningPhotoVisionService::read(photo, context.join(QLatin1Char(' ')), rightHanded(), step),
                 [self, step, workflowId, services](QFuture<std::optional<TuningPhotoResult>> done) {
                     if (!self)
                         return;
                     std::optional<TuningPhotoResult> read;
                     try {
                         read = done.result();
                     } catch (...) {
                         const std::exception_ptr error = std::current_exception();
                         // A timeout gets advice about the connection and is not reported as a
                         // bug; other errors are.
                         if (isTimeout(error)) {
                             self->message(QStringLiteral("That took too long -- check your connection and try "
                                                          "again, or pick what you see below. The photo is kept with "
                                                          "this session."));
                         } else {
                             self->message(analyseFailed);
                             (void)feedbackOf(*services).reportBug(QStringLiteral("Tuning photo read"), errorText(error));
                         }
                         self->endRead(step.id);
                         return;
                     }
                     if (read) {
                         // Captured before the check for an unclear result, so unclear reads are
                         // recorded as well.
                         const std::optional<AnalysisRecord> record =
                             AnalysisLog::instance().capture(AnalysisKind::tuningPhoto, [read, workflowId, step] {
                                 return MetricCapture::tuningPhoto(workflowId, step.id, read->label, read->confidence,
                                                                   read->isUnclear(), step.options, read->reasoning);
                             });
                         if (record)
                             self->_records[step.id] = *record;
                         if (!read->isUnclear()) {
                             self->applyRead(step.id, photoReadPatch(read->label, read->reasoning, read->confidence));
                             return;
                         }
                     }
                     // Reached with no result or an unclear one. A reasoning of "Too dark." gives
                     // "Couldn't read that photo. Too dark. Retake it, or pick what you see
                     // below."; without one the middle part drops out together with its space.
                     const QString reasoning = read ? read->reasoning : QString();
                     self->message(QStringLiteral("Couldn't read that photo.")
                                   + (reasoning.isEmpty() ? QString() : QLatin1Char(' ') + reasoning)
                                   + QStringLiteral(" Retake it, or pick what you see below."));
                     self->endRead(step.id);
                 });
}
