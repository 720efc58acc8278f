/*
 * Turns each entry of the table into a call that is usable whether or not the entry is filled. The
 * make functions pass their arguments through one shared helper, which gives a titled placeholder
 * page when there is no page to show; the two notice and card functions give null instead. The run
 * functions return no widget: they hand the work to the entry or open a placeholder from the given
 * context. Callers first get the table from the registry, and since entries are tested at the
 * moment of the call, one filled later takes effect from the next call on.
 */
#include "widgets/page_builders.h"

#include "support/service_registry.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/placeholder_page.h"

namespace {

QWidget *placeholder(const QString &title)
{
    return new PlaceholderPage(title, QStringLiteral("This page is not part of this build yet."));
}

// Falls through to the placeholder in two cases: the entry is empty, or the builder ran and
// returned null. A builder may therefore decline a page and the caller still gets a widget to
// show. The arguments may have been moved from by then, so only the title is used afterwards.
template<class Builder, class... Args>
QWidget *buildOr(const Builder &builder, const QString &title, Args &&...args)
{
    if (builder)
        if (QWidget *page = builder(std::forward<Args>(args)...))
            return page;
    return placeholder(title);
}

} // namespace

const PageBuilders &PageBuilders::of(const ServiceRegistry &registry)
{
    // Static because it is returned by reference and must outlive the call. A registered table is
    // returned by reference too, so that result is good only as long as the registry keeps it.
    static const PageBuilders empty;
    const PageBuilders *table = registry.find<PageBuilders>();
    return table ? *table : empty;
}

QWidget *PageBuilders::makeShootRecap(qint64 roundId) const
{
    return buildOr(shootRecapScreen, QStringLiteral("Round recap"), roundId);
}

QWidget *PageBuilders::makeStandings() const
{
    return buildOr(standingsScreen, QStringLiteral("Standings"));
}

QWidget *PageBuilders::makeMatchPlay() const
{
    return buildOr(matchPlayScreen, QStringLiteral("Match play"));
}

QWidget *PageBuilders::makeClubDirectory() const
{
    return buildOr(clubDirectoryScreen, QStringLiteral("Club directory"));
}

QWidget *PageBuilders::makeCourseEditor(std::optional<Course> course) const
{
    // The by-value parameter is moved through the helper into the builder, so the course is not
    // copied again on the way.
    return buildOr(courseEditorScreen, QStringLiteral("Course editor"), std::move(course));
}

QWidget *PageBuilders::makePhotoPlot(qint64 roundId, qint64 roundArcherId, int endIndex) const
{
    return buildOr(photoPlotScreen, QStringLiteral("Photo plot"), roundId, roundArcherId, endIndex);
}

QWidget *PageBuilders::makeGroupAnalysis(std::optional<qint64> profileId, qint64 roundId) const
{
    return buildOr(groupAnalysisScreen, QStringLiteral("Group analysis"), profileId, roundId);
}

QWidget *PageBuilders::makeTuning(std::optional<qint64> bowId) const
{
    return buildOr(tuningScreen, QStringLiteral("Tuning"), bowId);
}

QWidget *PageBuilders::makeBroadheadCheck() const
{
    return buildOr(broadheadCheckScreen, QStringLiteral("Broadhead check"));
}

QWidget *PageBuilders::makeDelayReplay() const
{
    return buildOr(delayReplayScreen, QStringLiteral("Delay replay"));
}

QWidget *PageBuilders::makeLevel() const
{
    return buildOr(levelScreen, QStringLiteral("Level"));
}

QWidget *PageBuilders::makeSightMarkLog() const
{
    return buildOr(sightMarkLogScreen, QStringLiteral("Sight-mark log"));
}

QWidget *PageBuilders::makeArrowConsistency() const
{
    return buildOr(arrowConsistencyScreen, QStringLiteral("Arrow consistency"));
}

QWidget *PageBuilders::makeBowOdometer() const
{
    return buildOr(bowOdometerScreen, QStringLiteral("Bow odometer"));
}

QWidget *PageBuilders::makeArrowBuild(std::optional<ArrowProfile> arrow) const
{
    return buildOr(arrowBuildScreen, QStringLiteral("Arrow builder"), std::move(arrow));
}

QWidget *PageBuilders::makeGroupAnalysisForArcher(std::optional<qint64> profileId) const
{
    // Shares its title with makeGroupAnalysis but reads another entry, so filling one of them
    // leaves the other on its placeholder.
    return buildOr(groupAnalysisForArcher, QStringLiteral("Group analysis"), profileId);
}

QWidget *PageBuilders::makePracticeRoutines(std::optional<qint64> archerId) const
{
    return buildOr(practiceRoutinesScreen, QStringLiteral("Practice routines"), archerId);
}

QWidget *PageBuilders::makeShotSequence() const
{
    return buildOr(shotSequenceScreen, QStringLiteral("Shot sequence"));
}

QWidget *PageBuilders::makeFormAnalysis() const
{
    return buildOr(formAnalysisScreen, QStringLiteral("Form check"));
}

QWidget *PageBuilders::makeDrawCycle() const
{
    return buildOr(drawCycleScreen, QStringLiteral("Draw-cycle analysis"));
}

QWidget *PageBuilders::makeTuningPathCard(const BowProfile &bow, std::function<void(QWidget *page)> open) const
{
    // Null can mean that no provider is there or that the provider has no card for this bow.
    // Callers treat both alike and must test before adding it to a layout.
    return tuningPathCard ? tuningPathCard(bow, std::move(open)) : nullptr;
}

QWidget *PageBuilders::makeTuningSession(const std::variant<qint64, TuningSession> &session) const
{
    // The variant goes to the provider untouched; telling a stored id from an unsaved session is
    // left to the provider.
    return buildOr(tuningSessionScreen, QStringLiteral("Tuning"), session);
}

QWidget *PageBuilders::makeSharedSyncNotice(const ShootRound &round) const
{
    return sharedSyncNotice ? sharedSyncNotice(round) : nullptr;
}

void PageBuilders::runShareResults(QWidget *context, const QList<ShootRound> &rounds, ResultsFile file,
                                   const QString &baseName) const
{
    // With a provider, nothing is opened here: what appears over the context is up to it. The
    // placeholder is built only in the other branch, so no unused parentless page is left behind.
    if (shareResults)
        shareResults(context, rounds, file, baseName);
    else
        openDetail(context, placeholder(QStringLiteral("Export results")));
}

void PageBuilders::runShowLiveShareSheet(QWidget *context, const ShootRound &round) const
{
    if (showLiveShareSheet)
        showLiveShareSheet(context, round);
    else
        openDetail(context, placeholder(QStringLiteral("Share live scoring")));
}

void PageBuilders::runShowReminderForm(QWidget *context, const ReminderFormOptions &options) const
{
    if (showReminderForm)
        showReminderForm(context, options);
    else
        openDetail(context, placeholder(QStringLiteral("Reminder")));
}

void PageBuilders::runStartPracticeRoutine(QWidget *context, const QString &title,
                                           std::optional<qint64> archerId) const
{
    if (startPracticeRoutine) {
        startPracticeRoutine(context, title, archerId);
        return;
    }
    // The page is created only once a stack is found, since without one nothing would take it
    // over; in that case the call does nothing. The placeholder bears the routine's own title
    // rather than a fixed one.
    if (NavigationStack *stack = NavigationStack::of(context))
        stack->push(placeholder(title));
}
