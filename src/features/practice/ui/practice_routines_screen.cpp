/*
 * Lists the practice routines and opens the screen that belongs to a title. A tap on a row calls
 * startPracticeRoutine(), which has practiceRoutineScreen() build the page and pushes it on the
 * navigation stack. The title text is the key along this whole path, so the list, the guided
 * routines and the comparisons here must spell it alike. registerPracticePages() puts the same
 * entry points into the PageBuilders table, where code elsewhere can call them without knowing
 * these screens.
 */
#include "features/practice/ui/practice_routines_screen.h"

#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/mental_game_screen.h"
#include "features/practice/ui/practice_rows.h"
#include "features/practice/ui/practice_services.h"
#include "features/practice/ui/timer/practice_timer_screen.h"
#include "features/coaching/ui/shot_sequence_screen.h"
#include "features/tools/ui/tool_parts.h"
#include "support/service_registry.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QVBoxLayout>

// The rows in the order the screen shows them, built once and returned by reference. A title is
// more than a caption: practiceRoutineScreen() chooses the page by it, so rewording one here alone
// can send its row to the plain timer.
const QList<PracticeRoutine> &practiceRoutines()
{
    static const QList<PracticeRoutine> rows{
        {QStringLiteral("Shot clock"), QStringLiteral("Voice-guided: five ends against a forty second clock for each arrow"),
         QStringLiteral("timer_outlined")},
        {QStringLiteral("Blank-bale form practice"),
         QStringLiteral("Voice-guided: eight arrows at a blank bale, each with one form focus and a rating"),
         QStringLiteral("crop_free")},
        {QStringLiteral("Distance progression session"),
         QStringLiteral("Voice-guided: two ends at each of four distances, moving back as your form holds"),
         QStringLiteral("stairs_outlined")},
        {QStringLiteral("Mental game / visualization"),
         QStringLiteral("A calm voice talks you through visualization and mental-game routines"),
         QStringLiteral("psychology_outlined")},
        {QStringLiteral("Bow-arm hold conditioning"),
         QStringLiteral("Voice-guided draw-and-hold rounds, no arrow, to build shoulder and back endurance"),
         QStringLiteral("fitness_center")},
        {QStringLiteral("Target panic eraser"),
         QStringLiteral("Voice-guided: draw and aim, but let down without shooting on most rounds"),
         QStringLiteral("psychology_outlined")},
        {QStringLiteral("Eyes-closed draw"),
         QStringLiteral("Voice-guided blank-bale rounds: eyes closed, check your body as you draw, then shoot"),
         QStringLiteral("accessibility_new")},
        {QStringLiteral("Tournament simulation"),
         QStringLiteral("Voice-guided mock match: timed ends and a one-arrow shoot-off"), QStringLiteral("emoji_events_outlined")},
        {QStringLiteral("Beat the clock (3D & field)"),
         QStringLiteral("Voice-guided: judge the distance, set up and shoot against the clock"),
         QStringLiteral("timer_outlined")},
        {QStringLiteral("Wind hold-off practice"),
         QStringLiteral("Voice-guided: read the wind, aim off, and adjust from where the arrow lands"), QStringLiteral("air")},
        {QStringLiteral("Shoulder and back warm-up"),
         QStringLiteral("Voice-guided: three minutes of stretches and shoulder work, no bow needed"),
         QStringLiteral("self_improvement")},
        {QStringLiteral("Band draw-ups"),
         QStringLiteral("Voice-guided: six slow band draws, no bow, to feel your back doing the pulling"),
         QStringLiteral("fitness_center")},
        {QStringLiteral("Wall back-tension drill"),
         QStringLiteral("Voice-guided: shoulder-blade squeezes against a wall, in the air and with a band"),
         QStringLiteral("accessibility_new")},
        {QStringLiteral("Shoulder cool-down"),
         QStringLiteral("Voice-guided: two minutes of gentle stretches after you shoot, no bow needed"),
         QStringLiteral("self_improvement")},
        {QStringLiteral("Three-block practice session"),
         QStringLiteral("Voice-guided: form, endurance and performance blocks, each with its own purpose"),
         QStringLiteral("timer_outlined")},
        {QStringLiteral("Natural stance check"),
         QStringLiteral("Voice-guided: eyes-closed draws to find the foot position your body prefers"),
         QStringLiteral("accessibility_new")},
        {QStringLiteral("Seven-second shot rhythm"),
         QStringLiteral("Voice-guided: two ends of six arrows, seven seconds to shoot and fourteen to rest"),
         QStringLiteral("timer_outlined")},
        {QStringLiteral("Bow grip check"),
         QStringLiteral("Voice-guided: four slow checks of where and how lightly you hold the bow"),
         QStringLiteral("back_hand_outlined")},
        {QStringLiteral("Uphill, downhill and kneeling shots"),
         QStringLiteral("Voice-guided: keep your form from awkward positions"), QStringLiteral("terrain")},
    };
    return rows;
}

// Picks the page by exact title and returns it as a new widget without a parent, for the caller to
// place. The checks run in order and the first match wins. A title that matches nothing, such as a
// misspelt one, opens the practice timer and reports no error.
QWidget *practiceRoutineScreen(ServiceRegistry &registry, const QString &title, std::optional<qint64> profileId)
{
    // Guided routines come first, so a title that has one opens the guided screen even if it is
    // also named further down.
    if (const std::optional<GuidedRoutine> drill = guidedRoutineByTitle(title))
        return new GuidedDrillScreen(registry, *drill);
    const PageBuilders &pages = PageBuilders::of(registry);
    // This title and the next aren't rows of practiceRoutines(). They get here when a caller
    // passes them to startPracticeRoutine().
    if (title == QLatin1String("Record a form-check video"))
        return pages.makeFormAnalysis();
    // The only branch that uses the profile; the other pages open without it.
    if (title == QLatin1String("Group & tuning check"))
        return pages.makeGroupAnalysisForArcher(profileId);
    if (title == QLatin1String("Mental game / visualization"))
        return new MentalGameScreen(registry);
    return new PracticeTimerScreen(registry);
}

void startPracticeRoutine(QWidget *context, ServiceRegistry &registry, const QString &title,
                          std::optional<qint64> profileId)
{
    // The page is built only once a stack is found. Without one the call does nothing, and no
    // widget is left without an owner.
    if (NavigationStack *stack = NavigationStack::of(context))
        stack->push(practiceRoutineScreen(registry, title, profileId));
}

// Keeps a reference to the registry and a copy of the profile id, and both are used later, when a
// row is tapped. The registry must therefore outlive the screen.
PracticeRoutinesScreen::PracticeRoutinesScreen(ServiceRegistry &registry, std::optional<qint64> profileId, QWidget *parent)
    : QWidget(parent), _registry(registry), _profileId(profileId)
{
    setObjectName(QStringLiteral("PracticeRoutinesScreen"));
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Practice routines");
    bar.iconWidget = practiceIconLabel(QStringLiteral("self_improvement_outlined"));
    bar.showBackAtRoot = true;
    bar.tutorialKey = QStringLiteral("Practice routines");
    const tool_parts::PageFrame frame = tool_parts::makePage(this, bar);
    // Each row's callback holds its own copy of the title. The page behind it isn't built until
    // the tap, so opening this list creates none of the routine screens.
    for (const PracticeRoutine &routine : practiceRoutines()) {
        frame.column->addWidget(practiceRow(routine.icon, routine.title, routine.subtitle, [this, title = routine.title] {
            startPracticeRoutine(this, _registry, title, _profileId);
        }));
    }
}

// Fills in three entries of the PageBuilders table. The table must already be in the registry: if
// it isn't found, the function returns and nothing is registered.
void registerPracticePages(ServiceRegistry &registry)
{
    PageBuilders *table = registry.find<PageBuilders>();
    if (!table)
        return;
    // The stored functions hold the registry by reference, so it has to live as long as they can
    // be called.
    table->startPracticeRoutine = [&registry](QWidget *context, const QString &title, std::optional<qint64> archerId) {
        startPracticeRoutine(context, registry, title, archerId);
    };
    // Each call makes a new screen; none is kept or shared between calls.
    table->practiceRoutinesScreen = [&registry](std::optional<qint64> archerId) {
        return new PracticeRoutinesScreen(registry, archerId);
    };
    // The frame time is looked up when the screen is opened, not at registration, so it needn't be
    // in the registry yet at this point.
    table->shotSequenceScreen = [&registry] { return new ShotSequenceScreen(FrameTime::of(registry)); };
}
