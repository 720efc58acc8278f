/*
 * Gathers the rounds of the coach's linked athletes and shows them as ranked cards, one for each
 * group of day and format. load fetches the list of links, readNext then asks for one athlete's
 * summary at a time, and the finished pass is copied into the members before rebuild draws it.
 * Because the members change only at the end of a pass, an earlier board stays visible during a
 * refresh. A failed link list ends the load with an error, while a failed athlete is merely
 * counted.
 */
#include "features/coaching/ui/team_leaderboard_screen.h"

#include "cloud/coach_link_repository.h"
#include "features/coaching/coaching_dates.h"
#include "features/coaching/team_board.h"
#include "features/coaching/ui/coaching_parts.h"
#include "features/scoring/round_format.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "widgets/list_parts.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace coaching_parts;

namespace {

// The radius of 16 is half the fixed size of 32, which makes the badge a circle. The style rule
// selects by object name, so renaming the label without changing the rule would lose the styling.
// First place gets its own colour pair.
QLabel *placeBadge(int place, const ColorScheme &scheme)
{
    auto *badge = new QLabel(QString::number(place));
    badge->setObjectName(QStringLiteral("place"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(32, 32);
    const bool first = place == 1;
    badge->setStyleSheet(QStringLiteral("QLabel#place { border-radius: 16px; background: %1; color: %2; font-weight: 700; }")
                             .arg(listparts::color(first ? scheme.tertiaryContainer : scheme.surfaceContainerHighest).name(),
                                  listparts::color(first ? scheme.onTertiaryContainer : scheme.onSurface).name()));
    return badge;
}

} // namespace

TeamLeaderboardScreen::TeamLeaderboardScreen(ServiceRegistry &registry, QWidget *parent)
    : QWidget(parent), _registry(registry)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Team leaderboard");
    bar.icon = QStringLiteral("leaderboard");
    bar.showBackAtRoot = true;
    bar.actions = {refreshAction(this, [this] { load(); })};
    outer->addWidget(new BrandAppBar(bar, this));
    _area = new RebuildArea(this);
    outer->addWidget(_area, 1);
    // Comes last because load redraws at once through _area, which must exist by then.
    load();
}

void TeamLeaderboardScreen::load()
{
    // A refresh during a running load is ignored; otherwise two passes would run side by side and
    // the later one to finish would overwrite the other.
    if (_loading)
        return;
    _loading = true;
    // Only the error is cleared here. _entries and _failed keep the values of the previous pass
    // until a new one completes.
    _error.reset();
    rebuild();
    whenFinished(this, _registry.get<CoachLinkRepository>().myCoachedAthletes(), [this](QFuture<QList<CoachLink>> links) {
        if (exceptionOf(links)) {
            // The flag has to be dropped on this path too, or later refreshes would be turned away
            // by the check at the top of load.
            _loading = false;
            _error = QStringLiteral("Couldn't load the team leaderboard. Check your connection, then pull down to try "
                                    "again.");
            rebuild();
            return;
        }
        QList<QString> athletes;
        for (const CoachLink &link : links.result())
            athletes.append(link.athleteUuid);
        readNext(athletes, {});
    });
}

// Calls itself once per athlete with a shorter list, carrying the totals along in pass. With three
// athletes it sends three requests in turn, and the fourth call finds the list empty and publishes
// the result. Starting with no athletes publishes an empty list straight away.
void TeamLeaderboardScreen::readNext(QList<QString> athletes, Pass pass)
{
    if (athletes.isEmpty()) {
        _loading = false;
        _entries = pass.entries;
        _failed = pass.failed;
        rebuild();
        return;
    }
    const QString uuid = athletes.takeFirst();
    whenFinished(this, _registry.get<CoachLinkRepository>().athleteSummary(uuid),
                 [this, athletes, read = pass](QFuture<QJsonObject> reply) {
                     // Captured values are const in this lambda, so the totals are copied before
                     // they are changed.
                     Pass pass = read;
                     if (exceptionOf(reply)) {
                         ++pass.failed;
                     } else {
                         const team::AthleteRounds rounds = team::readAthleteRounds(reply.result());
                         // Entries that could be read are kept even when the summary as a whole is
                         // marked unreadable, so one athlete can add rows and also count as
                         // failed.
                         pass.entries.append(rounds.entries);
                         if (!rounds.readable)
                             ++pass.failed;
                     }
                     readNext(athletes, pass);
                 });
}

void TeamLeaderboardScreen::rebuild()
{
    _area->rebuild([this](QVBoxLayout *column) {
        // The ring appears only while there is neither a result nor an error, as on the first
        // load. An empty but present _entries means that a pass has finished, and it leads to the
        // "Nothing to show yet" text instead.
        if (!_entries && !_error) {
            column->addSpacing(40);
            column->addWidget(new ProgressRing(nullptr, 28), 0, Qt::AlignCenter);
            return;
        }
        column->addWidget(text(QStringLiteral("Every linked athlete's recent rounds, combined and ranked by the day and "
                                              "format they were shot in -- a quick read on how the whole team placed at "
                                              "an event."),
                               true, true));
        if (_error) {
            QLabel *error = errorText(*_error, true);
            error->setObjectName(QStringLiteral("boardError"));
            column->addWidget(error);
        }
        if (_failed > 0) {
            QLabel *count = errorText(team::incompleteLine(_failed), true);
            count->setObjectName(QStringLiteral("incomplete"));
            column->addWidget(count);
        }
        // The fallback covers a first load that failed, where an error is set but no entries
        // exist.
        const QList<LeaderboardGroup> groups = groupLeaderboard(_entries.value_or(QList<LeaderboardEntry>()));
        if (groups.isEmpty()) {
            QLabel *empty = text(QStringLiteral("Nothing to show yet -- link at least one athlete under Coach links, and "
                                                "once they've scored a round it'll show up here."),
                                 true);
            empty->setObjectName(QStringLiteral("emptyBoard"));
            column->addWidget(empty);
            return;
        }
        const ColorScheme &scheme = listparts::schemeOf(this);
        for (const LeaderboardGroup &group : groups) {
            QLabel *heading = boldText(weekdayDate(group.day) + QStringLiteral(" \u00b7 ")
                                       + RoundFormat::byId(group.format).name());
            heading->setObjectName(QStringLiteral("groupHeading"));
            heading->setForegroundRole(QPalette::Highlight);
            column->addWidget(heading);
            QFrame *card = listparts::card(nullptr, 10, 0);
            // Places are plain positions within the group and start again at 1 on each card. They
            // follow the order of group.entries, so equal totals still get consecutive numbers.
            int place = 0;
            for (const LeaderboardEntry &entry : group.entries) {
                // place still holds the number of rows already added, so the divider goes above
                // each row except the first.
                if (place > 0) {
                    auto *line = new QFrame;
                    line->setFrameShape(QFrame::HLine);
                    line->setProperty("role", QStringLiteral("divider"));
                    listparts::cardLayout(card)->addWidget(line);
                }
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("boardRow"));
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 6, 0, 6);
                line->setSpacing(12);
                line->addWidget(placeBadge(++place, scheme));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(1);
                texts->addWidget(text(entry.athleteName));
                texts->addWidget(text(entry.roundName + QStringLiteral(" \u00b7 ") + QString::number(entry.arrows)
                                          + QStringLiteral(" arrows"),
                                      true, true));
                line->addLayout(texts, 1);
                QLabel *points = boldText(QString::number(entry.totalPoints), 1.3);
                points->setObjectName(QStringLiteral("points"));
                line->addWidget(points);
                listparts::cardLayout(card)->addWidget(row);
            }
            column->addWidget(card);
        }
    });
}
