#pragma once

#include "data/models/tuning_session.h"
#include "feedback/analysis_record.h"
#include "features/tuning/tuning_path.h"
#include "features/tuning/tuning_workflows.h"
#include "support/timer_scheduler.h"
#include "widgets/navigation_stack.h"
#include "widgets/unsaved_input.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <variant>

struct ArrowProfile;
class FocusMemory;
class Clock;
class QDialog;
class QPlainTextEdit;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class ServiceRegistry;
class TuningRepository;
struct Fletching;

// One guided tuning workflow on one bow, one step page at a time. Every change is
// stored at once in the session's steps map (the notes 600 ms after the last
// keystroke); the first save of a new session drops the bow's other unfinished
// sessions of that workflow. A new session left without any change is never stored.
class TuningSessionScreen : public QWidget, public BackGuard, public PendingWrite
{
    Q_OBJECT
public:
    static constexpr int notesDelayMs = 600;
    static constexpr int fadeMs = 250;

    // An existing session's id (resume) or a new, not yet stored session.
    using Opening = std::variant<qint64, TuningSession>;

    TuningSessionScreen(ServiceRegistry &services, Opening opening, QWidget *parent = nullptr);
    ~TuningSessionScreen() override;

    bool loaded() const { return _loaded; }
    const TuningSession &draft() const { return _draft; }
    // The current step index; the step count means the summary page.
    int index() const { return _index; }
    bool onSummary() const;
    std::optional<QString> readingStep() const { return _readingStep; }
    const std::optional<TuningWorkflow> &workflow() const { return _workflow; }
    QWidget *page() const { return _page; }
    // The page cross-fades in when the step or its attempt changes.
    bool fading() const;

    // Merges `patch` into the step's entry and saves at once.
    void _set(const QString &stepId, const StepEntry &patch);
    // Writes the status of the current step and moves one step on.
    void _leaveStep(const QString &status);
    void _newAttempt(const QString &stepId);
    // To step `index` (the summary for the step count), saving nothing.
    void goTo(int index);
    void setNotes(const QString &notes);
    void _finish();
    void reopen();
    QDialog *_cancel();
    QDialog *openNotesSheet();
    void backRequested() override;
    // Notes typed within the last moment are written now (the program quits).
    void writePendingNow() override;

    // The photo reads: hosted first for tears (the device as fallback), hosted only
    // for other photo steps.
    void _readTear(const QString &stepId, const QString &photo);
    void _readStepPhoto(const TuningStep &step, const QString &photo);

private:
    void load();
    void rebuild();
    void fadeIn(QWidget *page);
    // Gives the keys that were on the old body to the new one: to the same control
    // (`keysOn`) when the same step shows, else to the first control of the page.
    void handKeys(const FocusMemory &keysOn, bool sameStep);
    void _persist();
    void closeSaving();
    void cancelNotesTimer();
    void readOnDevice(const QString &stepId, const QString &photo, bool offline, bool hostedFailed);
    void applyRead(const QString &stepId, const StepEntry &patch);
    void endRead(const QString &stepId);
    void message(const QString &text);
    std::optional<ArrowProfile> arrow() const;
    bool rightHanded() const;
    TuningStep adapted(const TuningStep &step) const;

    QWidget *buildHeader();
    QWidget *buildStepPage(const TuningStep &step);
    QWidget *buildSummary();
    QWidget *buildStepBar(const TuningStep &step);
    QWidget *buildSummaryBar();

    ServiceRegistry &_services;
    TuningRepository &_repo;
    const Clock &_clock;
    TimerScheduler *_timers;
    std::unique_ptr<TimerScheduler> _ownTimers;
    Opening _opening;

    TuningSession _draft;
    std::optional<TuningWorkflow> _workflow;
    bool _loaded = false;
    bool _positioned = false;
    int _index = 0;
    bool _dirty = false;
    QString _notes;
    std::optional<TimerScheduler::Id> _notesTimer;
    std::optional<QString> _readingStep;
    QMap<QString, AnalysisRecord> _records;

    QVBoxLayout *_outer;
    QWidget *_body = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_page = nullptr;
    QPlainTextEdit *_notesField = nullptr;
    std::pair<int, int> _shownPage{-1, -1};
    QPointer<QPropertyAnimation> _fade;
};

// The sheet that offers the next stage of the tuning path after a clean stage.
void promptNextTuningStage(QWidget *context, ServiceRegistry &services, qint64 bowId, const TuningStage &stage,
                           std::function<void()> onClosed = {});

// Waits until the celebrations are done (300 ms, then until the queue empties, at
// most 30 s) and then offers the next stage on `navigator` while it is shown.
class NextStageOffer : public QObject
{
    Q_OBJECT
public:
    NextStageOffer(NavigationStack *navigator, ServiceRegistry &services, qint64 bowId, TuningStage stage);
    ~NextStageOffer() override;

private:
    void settle(bool done);

    QPointer<NavigationStack> _navigator;
    ServiceRegistry &_services;
    qint64 _bowId;
    TuningStage _stage;
    TimerScheduler *_timers;
    std::unique_ptr<TimerScheduler> _ownTimers;
    std::optional<TimerScheduler::Id> _timer;
    QMetaObject::Connection _listening;
};
