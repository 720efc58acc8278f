#pragma once

#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/course.h"
#include "data/models/shoot_round.h"
#include "data/models/tuning_session.h"
#include "features/scoring/results/results_file.h"
#include "features/tools/reminders/reminder_form_options.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class QWidget;
class ServiceRegistry;

// Pages, sheets and notices that the Score section opens but other parts of the
// program provide. Start-up registers one table in the service registry
// (`registry.add(std::make_unique<PageBuilders>())`); each provider fills its
// entry, e.g. in its own start-up step:
//
//     registry.get<PageBuilders>().shootRecapScreen =
//         [&registry](qint64 roundId) { return new ShootRecapScreen(registry, roundId); };
//
// Screens call the `open…`/`make…` helpers below, never the entries directly: a
// missing page opens a placeholder page named after it, a missing notice shows
// nothing. Builders return a new parentless widget; the caller takes ownership.
struct PageBuilders
{
    std::function<QWidget *(qint64 roundId)> shootRecapScreen;
    std::function<QWidget *()> standingsScreen;
    std::function<QWidget *()> matchPlayScreen;
    // Builds the chosen file for the rounds and hands it to the share sheet; shows its
    // own messages ("No finished rounds to export yet." and the like).
    std::function<void(QWidget *context, const QList<ShootRound> &rounds, ResultsFile file,
                       const QString &baseName)>
        shareResults;
    std::function<QWidget *()> clubDirectoryScreen;
    // The course to edit: none for a new one; one without an id is prefilled and
    // not stored yet.
    std::function<QWidget *(std::optional<Course> course)> courseEditorScreen;
    // Stores the plotted arrows of that archer's end itself and closes.
    std::function<QWidget *(qint64 roundId, qint64 roundArcherId, int endIndex)> photoPlotScreen;
    std::function<void(QWidget *context, const ShootRound &round)> showLiveShareSheet;
    // The arrow groups of a round, for one archer profile or none.
    std::function<QWidget *(std::optional<qint64> profileId, qint64 roundId)> groupAnalysisScreen;
    // The live-link notice above a scorecard; may return none.
    std::function<QWidget *(const ShootRound &round)> sharedSyncNotice;

    // Tools hub pages: tuning, form and the arrow, equipment and group tools.
    std::function<QWidget *(std::optional<qint64> bowId)> tuningScreen;
    std::function<QWidget *()> broadheadCheckScreen;
    std::function<QWidget *()> delayReplayScreen;
    std::function<QWidget *()> levelScreen;
    std::function<QWidget *()> sightMarkLogScreen;
    std::function<QWidget *()> arrowConsistencyScreen;
    std::function<QWidget *()> bowOdometerScreen;
    // The arrow builder starting from an arrow (or empty); it does not hand a build back.
    std::function<QWidget *(std::optional<ArrowProfile> arrow)> arrowBuildScreen;
    // Group tools: the group analysis of an archer (none: the active one), and the
    // reminder form as a sheet over `context`.
    std::function<QWidget *(std::optional<qint64> profileId)> groupAnalysisForArcher;
    std::function<void(QWidget *context, const ReminderFormOptions &options)> showReminderForm;
    // Practice tools: start a routine by its title (pushed on the nearest navigation
    // stack of `context`), the routines list of an archer (none: no archer).
    std::function<void(QWidget *context, const QString &title, std::optional<qint64> archerId)>
        startPracticeRoutine;
    std::function<QWidget *(std::optional<qint64> archerId)> practiceRoutinesScreen;
    std::function<QWidget *()> shotSequenceScreen;
    // Form tools: the photo form check and the draw-cycle video analysis.
    std::function<QWidget *()> formAnalysisScreen;
    std::function<QWidget *()> drawCycleScreen;
    // The tuning-path card of a bow, none once its path is complete; `open` pushes the
    // page the card hands it (a guided tuning run).
    std::function<QWidget *(const BowProfile &bow, std::function<void(QWidget *page)> open)>
        tuningPathCard;
    // Bow tuning: a guided session on a stored session's id, or on a new unsaved one.
    std::function<QWidget *(const std::variant<qint64, TuningSession> &session)> tuningSessionScreen;

    // The table of `registry`, or an empty one when none is registered.
    static const PageBuilders &of(const ServiceRegistry &registry);

    QWidget *makeShootRecap(qint64 roundId) const;
    QWidget *makeStandings() const;
    QWidget *makeMatchPlay() const;
    QWidget *makeClubDirectory() const;
    QWidget *makeCourseEditor(std::optional<Course> course) const;
    QWidget *makePhotoPlot(qint64 roundId, qint64 roundArcherId, int endIndex) const;
    QWidget *makeGroupAnalysis(std::optional<qint64> profileId, qint64 roundId) const;
    QWidget *makeTuning(std::optional<qint64> bowId) const;
    QWidget *makeBroadheadCheck() const;
    QWidget *makeDelayReplay() const;
    QWidget *makeLevel() const;
    QWidget *makeSightMarkLog() const;
    QWidget *makeArrowConsistency() const;
    QWidget *makeBowOdometer() const;
    QWidget *makeArrowBuild(std::optional<ArrowProfile> arrow) const;
    QWidget *makeGroupAnalysisForArcher(std::optional<qint64> profileId) const;
    QWidget *makePracticeRoutines(std::optional<qint64> archerId) const;
    QWidget *makeShotSequence() const;
    QWidget *makeFormAnalysis() const;
    QWidget *makeDrawCycle() const;
    // None without a provider.
    QWidget *makeTuningPathCard(const BowProfile &bow, std::function<void(QWidget *page)> open) const;
    QWidget *makeTuningSession(const std::variant<qint64, TuningSession> &session) const;
    // None without a provider.
    QWidget *makeSharedSyncNotice(const ShootRound &round) const;
    // Without a provider these open a placeholder page as a detail of `context`.
    void runShareResults(QWidget *context, const QList<ShootRound> &rounds, ResultsFile file,
                         const QString &baseName = QStringLiteral("quivora-results")) const;
    void runShowLiveShareSheet(QWidget *context, const ShootRound &round) const;
    void runShowReminderForm(QWidget *context, const ReminderFormOptions &options) const;
    void runStartPracticeRoutine(QWidget *context, const QString &title,
                                 std::optional<qint64> archerId) const;
};
