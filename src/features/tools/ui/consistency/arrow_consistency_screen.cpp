/*
 * Reports which numbered arrows land away from the others. buildBody() feeds the scored rounds, a
 * target distance lookup and the active archer's id into the analysis and keeps the outcome in
 * _report. It then draws either a single note, when there is too little to judge, or a verdict
 * followed by a card per arrow. Shoots, courses and archers are all watched, so a change in one of
 * these stores has the whole analysis run and drawn again.
 */
#include "features/tools/ui/consistency/arrow_consistency_screen.h"

#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "help/ui/controls/help_controls.h"
#include "support/service_registry.h"
#include "widgets/form_controls.h"
#include "widgets/list_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

using namespace listparts;

namespace {

// A plain child widget does not fill its own background, so auto-fill must be on for the Window
// colour to show. Child labels without a text colour of their own inherit WindowText from here.
void paint(QWidget *widget, QRgb background, QRgb text)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color(background));
    palette.setColor(QPalette::WindowText, color(text));
    widget->setPalette(palette);
}

// Joins only the parts that apply. Four shots is the turning point: from there the average
// distance is given, below it the number still missing. Three shots with no outlier and no lean
// read "3 shots · needs 1 more to judge".
QString subtitleOf(const ArrowReport &r)
{
    QStringList parts;
    parts << QStringLiteral("%1 shot%2").arg(r.count).arg(r.count == 1 ? QString() : QStringLiteral("s"));
    if (r.count >= 4)
        parts << QStringLiteral("off by ") + QString::number(r.meanRatio, 'f', 1)
                     + QStringLiteral("x the group size on average");
    // 100.0 forces floating point division before rounding: 2 outliers in 7 shots give 28.57 and
    // read "flew off 2 of 7 (29%)". Asking for an outlier first also keeps an arrow with no shots
    // away from the division.
    if (r.outliers > 0)
        parts << QStringLiteral("flew off %1 of %2 (%3%)")
                     .arg(r.outliers)
                     .arg(r.count)
                     .arg(std::llround(100.0 * r.outliers / r.count));
    if (const std::optional<QString> lean = r.leanWords())
        parts << QStringLiteral("lands ") + *lean;
    if (r.count < 4)
        parts << QStringLiteral("needs %1 more to judge").arg(4 - r.count);
    return parts.join(QStringLiteral(" · "));
}

} // namespace

ArrowConsistencyScreen::ArrowConsistencyScreen(ServiceRegistry &services, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Arrow consistency"), QStringLiteral("center_focus_strong"), BarHelp::tutorial), parent), _services(services)
{
    setObjectName(QStringLiteral("ArrowConsistencyScreen"));
    watch(services.get<ShootRepository>());
    watch(services.get<CourseRepository>());
    watch(services.get<ArcherRepository>());
    // Must come after _services is set, because buildBody() reads it. By now the base is complete,
    // so the virtual call reaches this class.
    rebuild();
}

void ArrowConsistencyScreen::buildBody(QVBoxLayout *column)
{
    const CourseRepository &courses = _services.get<CourseRepository>();
    // Gives no distance for an unknown course or a target outside the course. `target` counts from
    // zero, so on a course of 20 targets 19 is the last one accepted and 20 yields nothing. The
    // lambda refers to the repository instead of copying it.
    const ArrowConsistency::YardsFor yards = [&courses](qint64 courseId, int target) -> std::optional<double> {
        const std::optional<Course> course = courses.byId(courseId);
        if (!course || target < 0 || target >= course->targets.size())
            return std::nullopt;
        return course->targets[target].yards;
    };
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // With no active archer an empty id is passed on. The report is kept in a member and replaced
    // as a whole at each build.
    _report = ArrowConsistency::analyze(ArrowConsistency::collect(_services.get<ShootRepository>().rounds(), yards,
                                                                  archer ? archer->id : std::nullopt));
    const ColorScheme &scheme = schemeOf(this);

    column->addWidget(new TutorialCard(QStringLiteral("Arrow consistency")));
    // Tested before the empty report list, so that the second note cannot end up saying "You have
    // 0 numbered shots".
    if (_report.shotsCollected == 0) {
        column->addWidget(new SectionNote(
            QStringLiteral("Nothing to look at yet. When you score a round on a target, tap the \"Number arrows\" button "
                           "on the scorecard, tap the number on each arrow before you log its shot, and plot where it "
                           "landed. After a few rounds this shows which arrows fly off.")));
        return;
    }
    if (_report.reports.isEmpty()) {
        column->addWidget(new SectionNote(
            QStringLiteral("You have %1 numbered shots, but no round has five or more numbered, plotted shots in it yet, "
                           "which is the least it takes to see a group. Keep numbering.")
                .arg(_report.shotsCollected)));
        return;
    }

    // This counts the shots that were used, whereas the note above counts those collected, so the
    // two numbers can differ for the same rounds.
    column->addWidget(smallMuted(QStringLiteral("%1 numbered shots from %2 round%3. Each arrow is compared with the other "
                                                "arrows in the same round, so a bad day does not blame the arrow.")
                                     .arg(_report.shotsUsed)
                                     .arg(_report.groups)
                                     .arg(_report.groups == 1 ? QString() : QStringLiteral("s"))));

    // The number of suspects picks the wording: one arrow is named alone, several are listed, as
    // in "Arrows 3, 7 keep landing away from the rest", and none gives the reassuring text.
    const QList<ArrowReport> suspects = _report.suspects();
    auto *verdict = new QFrame;
    verdict->setObjectName(QStringLiteral("verdict"));
    auto *verdictColumn = new QVBoxLayout(verdict);
    verdictColumn->setContentsMargins(14, 12, 14, 12);
    QString text;
    if (suspects.size() == 1) {
        text = QStringLiteral("Arrow %1 keeps landing away from the rest. Check it first.").arg(suspects.first().arrowNo);
    } else if (!suspects.isEmpty()) {
        QStringList numbers;
        for (const ArrowReport &r : suspects)
            numbers << QString::number(r.arrowNo);
        text = QStringLiteral("Arrows ") + numbers.join(QStringLiteral(", "))
               + QStringLiteral(" keep landing away from the rest. Check those first.");
    } else {
        text = QStringLiteral("No arrow stands out. Every numbered arrow groups with the rest of them. ");
        // Uses the same limit of four shots as subtitleOf(); change both together, or the verdict
        // and the cards will disagree.
        if (std::any_of(_report.reports.cbegin(), _report.reports.cend(), [](const ArrowReport &r) { return r.count < 4; }))
            text += QStringLiteral("Some arrows have too few shots to judge yet.");
    }
    // The text for no suspects ends in a space to make room for the optional second sentence;
    // trimming removes it when that sentence is not added.
    auto *verdictText = heading(text.trimmed(), suspects.isEmpty() ? 1.0 : 1.1);
    verdictText->setObjectName(QStringLiteral("verdict-text"));
    if (suspects.isEmpty())
        paint(verdict, scheme.primaryContainer, scheme.onPrimaryContainer);
    else
        paint(verdict, scheme.errorContainer, scheme.onErrorContainer);
    verdictColumn->addWidget(verdictText);
    column->addWidget(verdict);

    column->addWidget(new SectionHeader(QStringLiteral("Your arrows")));
    for (const ArrowReport &r : _report.reports) {
        QFrame *box = card();
        box->setObjectName(QStringLiteral("arrow-%1").arg(r.arrowNo));
        auto *row = new QHBoxLayout;
        auto *badge = new QLabel(QString::number(r.arrowNo));
        badge->setAlignment(Qt::AlignCenter);
        // The 18 px corner radius in the style below is half this size, which makes the badge a
        // circle. Change them together.
        badge->setFixedSize(36, 36);
        const QColor bg = color(r.suspect() ? scheme.error : scheme.primaryContainer);
        const QColor fg = color(r.suspect() ? scheme.onError : scheme.onPrimaryContainer);
        badge->setStyleSheet(QStringLiteral("border-radius: 18px; background: %1; color: %2; font-weight: 600;")
                                 .arg(bg.name(), fg.name()));
        row->addWidget(badge, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        // The title suffix and the badge colours both follow suspect(), so a card is marked in
        // words as well as in colour.
        auto *title = bodyText(QStringLiteral("Arrow %1").arg(r.arrowNo)
                               + (r.suspect() ? QStringLiteral(": check this one") : QString()));
        title->setObjectName(QStringLiteral("title"));
        texts->addWidget(title);
        auto *subtitle = smallMuted(subtitleOf(r));
        subtitle->setObjectName(QStringLiteral("subtitle"));
        // Repeats the conditions under which subtitleOf() adds its longer parts, to allow a third
        // line for them. A part added there may need room here: text beyond the limit is cut off.
        // With a line spacing of 16 px the cap is 50 px for three lines and 34 for two.
        const bool threeLines = r.count >= 4 && (r.outliers > 0 || r.leanWords());
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * (threeLines ? 3 : 2) + 2);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        cardLayout(box)->addLayout(row);
        column->addWidget(box);
    }

    // Shown after the cards whatever the verdict, but not reached when one of the early notes ends
    // the page.
    column->addWidget(new SectionHeader(QStringLiteral("What to do with a bad arrow")));
    column->addWidget(new SectionNote(QStringLiteral(
        "Spin it on a flat surface or a straightness tester to see if it is bent. Check the nock is square and the vanes "
        "are glued straight, and that it weighs the same as the others. Then shoot it alongside a good one at the same "
        "target. If it still flies off, retire it to the practice quiver.")));
}
