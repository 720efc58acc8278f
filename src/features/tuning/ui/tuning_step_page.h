#pragma once

#include "data/models/archer_profile.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "feedback/analysis_record.h"
#include "features/tuning/bow_tuning_notes.h"
#include "features/tuning/tear_reader.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/tuning_workflows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppDatabase;
class Clock;
class QVBoxLayout;
class TimerScheduler;

// Everything one step page shows, worked out by the session screen.
struct StepPageModel
{
    QString workflowId;
    TuningStep catalogStep;
    TuningStep step; // adapted to the bow's tuning system
    std::optional<StepEntry> entry;
    std::optional<BowProfile> bow;
    bool rightHanded = true;
    std::optional<ArrowProfile> arrow;
    Fletching fletching;
    bool reading = false;
    std::optional<AnalysisRecord> record;
    std::optional<tuningsteps::PriorResult> prior;
    std::optional<TuningNote> bowTip;
    std::optional<QString> centreShotNote;
    std::optional<TuningNote> yokeNote;
    std::optional<StabilizerCard> stabilizers;
    // Where the yoke tracker keeps its counts.
    AppDatabase *database = nullptr;
    const Clock *clock = nullptr;
    // The timers a read's ring turns on (real timers when none).
    TimerScheduler *timers = nullptr;
};

// What the page's controls do; the session screen writes and reads.
struct StepPageActions
{
    std::function<void(const StepEntry &patch)> set;
    // A new photo (read it) or none (removed).
    std::function<void(const std::optional<QString> &photo)> photoChanged;
    std::function<void()> readAgain;
    // What the actions' work belongs to (the session): a photo picked after the page was
    // built anew, with the picker open, reaches it through the actions all the same.
    QPointer<QObject> holder;
};

// The middle of a guided session while a step is current: the question, its notes,
// the photo read and the answers.
class TuningStepPage : public QWidget
{
    Q_OBJECT
public:
    TuningStepPage(const StepPageModel &model, StepPageActions actions, QWidget *parent = nullptr);

private:
    void addFeedback(QVBoxLayout *column);
    void addHistory(QVBoxLayout *column);
    void addPhotoSection(QVBoxLayout *column);
    void addAnswers(QVBoxLayout *column);

    StepPageModel _m;
    StepPageActions _actions;
};
