/*
 * Turns an archer's stored data into the plain text the AI coach reads. gatherCoachSummary
 * collects the data, then writeCoachSummary runs one helper per topic over a shared list of lines.
 * A helper whose data is missing adds nothing, except roundLines, whose fallback sentence keeps
 * the text from being empty. Photos are fetched late, through a callback that runs during writing,
 * so the photo store must outlive the gathered data.
 */
#include "features/coaching/coach_summary.h"

#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "features/coaching/coaching_dates.h"
#include "features/scoring/rounds/round_rules.h"
#include "support/clock.h"
#include "support/service_registry.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr int roundsTaken = 6;
// The sentence in practiceLines spells out "14 days" itself, so the two have to change together.
constexpr qint64 recentPracticeS = 14 * 24 * 3600;
constexpr int historyTaken = 2;
constexpr int responseLimit = 220;

QString whole(double value) { return QString::number(value, 'f', 0); }
// The "s" goes on the end of the whole phrase, so the noun must come last: " logged group photo"
// becomes " logged group photos". Zero takes the plural.
QString plural(qsizetype n, const QString &word) { return n == 1 ? word : word + QLatin1Char('s'); }

void archerLine(const CoachSummaryData &data, QStringList &lines)
{
    if (!data.archer)
        return;
    const ArcherProfile &a = *data.archer;
    QString line = QStringLiteral("Archer: ") + a.name + QStringLiteral(". Experience level: ") + a.experience;
    if (a.experience == QLatin1String("youth"))
        line += QStringLiteral(" (a young archer, likely alongside a parent/guardian new to the sport)");
    lines << line + QLatin1Char('.');
}

void bowLine(const CoachSummaryData &data, QStringList &lines)
{
    if (!data.bow)
        return;
    lines << QStringLiteral("Active bow: ") + data.bow->displayName() + QStringLiteral(", ") + whole(data.bow->drawWeightLbs)
                 + QStringLiteral(" lb / ") + QString::number(data.bow->drawLengthIn, 'f', 1) + QStringLiteral(" in draw.");
}

// With an archer, finds the shooter with that profile id; without one, the first shooter that has
// no profile id. The result points into `round.archers`, so it must not be kept longer than the
// round, and it is null when nobody matches.
const RoundArcher *shooterOf(const ShootRound &round, const std::optional<ArcherProfile> &archer)
{
    for (const RoundArcher &shooter : round.archers) {
        if (archer ? shooter.profileId == archer->id : !shooter.profileId)
            return &shooter;
    }
    return nullptr;
}

void roundLines(const CoachSummaryData &data, QStringList &lines)
{
    // The type is spelled out because std::min cannot deduce one from an int and a qsizetype. Ten
    // rounds give 6, four give 4.
    const qsizetype k = std::min<qsizetype>(roundsTaken, data.rounds.size());
    if (k == 0) {
        lines << QStringLiteral("No finished rounds logged yet.");
        return;
    }
    lines << QStringLiteral("Last ") + QString::number(k) + QStringLiteral(" rounds (newest first):");
    for (qsizetype i = 0; i < k; ++i) {
        const ShootRound &round = data.rounds[i];
        const RoundArcher *shooter = shooterOf(round, data.archer);
        if (!shooter)
            continue;
        lines << QStringLiteral("- ") + monthDay(round.startedAt) + QStringLiteral(": ") + round.name + QStringLiteral(" (")
                     + RoundRules::kindName(round) + QStringLiteral(", ") + RoundRules::lengthShot(round, shooter)
                     + QStringLiteral(") -- total ") + QString::number(shooter->total()) + QLatin1Char('.');
    }
}

void tuningLine(const CoachSummaryData &data, QStringList &lines)
{
    if (!data.bow || data.tuning.isEmpty())
        return;
    // Takes the newest session by position, so it depends on the list's order. The guard above
    // makes sure there is a first element.
    const TuningSession &last = data.tuning.first();
    QString line = QStringLiteral("Most recent tuning session: ") + last.workflow + QStringLiteral(", ")
                   + (last.finishedAt ? QStringLiteral("finished") : QStringLiteral("in progress"));
    if (!last.notes.isEmpty())
        line += QStringLiteral(" -- notes: ") + last.notes;
    lines << line + QLatin1Char('.');
}

void practiceLines(const CoachSummaryData &data, QStringList &lines)
{
    if (!data.archer)
        return;
    // The comparison below is strict: a session that started exactly 14 days before `now` is left
    // out.
    const QDateTime since = data.now.addSecs(-recentPracticeS);
    // These pointers refer to elements of `data.sessions`, which stays unchanged while this
    // function runs, so no session has to be copied.
    QList<const PracticeSessionEntry *> recent;
    qint64 arrows = 0;
    for (const PracticeSessionEntry &session : data.sessions) {
        if (session.startedAt > since) {
            recent.append(&session);
            arrows += session.totalArrows;
        }
    }
    if (recent.isEmpty())
        return;
    lines << QStringLiteral("Practice in the last 14 days: ") + QString::number(recent.size())
                 + plural(recent.size(), QStringLiteral(" session")) + QStringLiteral(", ") + QString::number(arrows)
                 + QStringLiteral(" arrows logged (shot clock + arrow counter, no scoring).");
    // The count line is already written at this point; without a callback just the placement line
    // is dropped.
    if (!data.photosFor)
        return;
    qsizetype groups = 0;
    QList<QPointF> points;
    for (const PracticeSessionEntry *session : recent) {
        // Photos are looked up by session id. A session without one still counts in the line
        // above.
        if (!session->id)
            continue;
        for (const PhotoGroupSession &group : data.photosFor(*session->id)) {
            ++groups;
            for (const PlottedHit &hit : group.hits)
                points.append(hit.hit);
        }
    }
    // Photos without plotted hits leave no points, and both averages below divide by the number of
    // points.
    if (points.isEmpty())
        return;
    // The centre is the mean of the hits. Hits at (0.2, 0.1) and (0.4, -0.3) give (0.3, -0.1),
    // written as "fwd 30% / low 10%". The sign picks the word and the number is its absolute
    // value; a mean of zero reads as "fwd" or "high".
    double mx = 0, my = 0;
    for (const QPointF &p : points) {
        mx += p.x();
        my += p.y();
    }
    mx /= double(points.size());
    my /= double(points.size());
    // Spread is the root of the mean squared distance from the group's own centre, so a tight
    // group far off the middle still has a small spread. In the example each hit adds 0.05, the
    // mean is 0.05 and its root about 0.22, written as 22%.
    double squares = 0;
    for (const QPointF &p : points)
        squares += (p.x() - mx) * (p.x() - mx) + (p.y() - my) * (p.y() - my);
    const double spread = std::sqrt(squares / double(points.size()));
    lines << QStringLiteral("Practice shot placement (from ") + QString::number(groups)
                 + plural(groups, QStringLiteral(" logged group photo")) + QStringLiteral(", ")
                 + QString::number(points.size()) + QStringLiteral(" arrows): centre ")
                 + (mx >= 0 ? QStringLiteral("fwd ") : QStringLiteral("back ")) + whole(std::abs(mx) * 100)
                 + QStringLiteral("% / ") + (my >= 0 ? QStringLiteral("high ") : QStringLiteral("low "))
                 + whole(std::abs(my) * 100) + QStringLiteral("% of the ring radius, spread ") + whole(spread * 100)
                 + QStringLiteral("%.");
}

void historyLines(const CoachSummaryData &data, QStringList &lines)
{
    const qsizetype k = std::min<qsizetype>(historyTaken, data.log.size());
    if (k == 0)
        return;
    lines << QStringLiteral("Recent coaching history (most recent first, for continuity -- do not just repeat these):");
    for (qsizetype i = 0; i < k; ++i) {
        const CoachingLogEntry &entry = data.log[i];
        QString line = QStringLiteral("- ") + monthDay(entry.createdAt);
        if (!entry.promptSummary.isEmpty())
            line += QStringLiteral(" (asked: \"") + entry.promptSummary + QStringLiteral("\")");
        // A response of exactly 220 characters stays whole; one of 300 becomes its first 220 and
        // an ellipsis. This keeps old answers from crowding out the current data.
        const QString response = entry.response.size() > responseLimit
                                     ? entry.response.left(responseLimit) + QChar(0x2026)
                                     : entry.response;
        lines << line + QStringLiteral(": ") + response;
    }
}

} // namespace

// The order of these calls is the order of the topics in the text.
QString writeCoachSummary(const CoachSummaryData &data)
{
    QStringList lines;
    archerLine(data, lines);
    bowLine(data, lines);
    roundLines(data, lines);
    tuningLine(data, lines);
    practiceLines(data, lines);
    historyLines(data, lines);
    return lines.join(QLatin1Char('\n'));
}

// The braces fill the struct by position, so this list must follow the order of the members'
// declarations. The members are references: the struct owns no store and must not outlive them.
CoachSummaryStores CoachSummaryStores::of(const ServiceRegistry &registry)
{
    return {registry.get<ArcherRepository>(),          registry.get<ProfileRepository>(),
            registry.get<ShootRepository>(),           registry.get<TuningRepository>(),
            registry.get<PracticeSessionRepository>(), registry.get<PhotoGroupRepository>(),
            registry.get<CoachingLogRepository>()};
}

CoachSummaryData gatherCoachSummary(const CoachSummaryStores &stores, const QDateTime &now)
{
    CoachSummaryData data;
    data.now = now;
    data.archer = stores.archers.active();
    // Stays empty without an active archer. The round history and the coaching log are asked for
    // even then, while practice sessions need a real id.
    const std::optional<qint64> archerId = data.archer ? data.archer->id : std::nullopt;
    data.bow = stores.profiles.bowById(data.archer ? data.archer->activeBowId : std::nullopt);
    data.rounds = stores.rounds.historyFor(archerId);
    // Without a bow that has an id, `tuning` keeps its empty default.
    if (data.bow && data.bow->id)
        data.tuning = stores.tuning.forBow(*data.bow->id);
    if (archerId)
        data.sessions = stores.practice.forArcher(*archerId);
    // The callback captures a pointer to the repository itself rather than a reference to
    // `stores`, so it keeps working after the CoachSummaryStores struct is gone.
    const PhotoGroupRepository *photos = &stores.photos;
    data.photosFor = [photos](qint64 id) { return photos->forPracticeSession(id); };
    data.log = stores.log.forArcher(archerId);
    return data;
}

QString buildCoachSummary(const CoachSummaryStores &stores, const Clock &clock)
{
    return writeCoachSummary(gatherCoachSummary(stores, clock.now()));
}
