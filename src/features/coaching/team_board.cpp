/*
 * Turns coach links and an athlete's summary reply into the entries and texts the coaching section
 * shows. A reply passes through small strict readers that tell an absent value from one of the
 * wrong type, and the first bad round ends the reading with the rounds before it kept. The link
 * texts depend on the link's status, its dates and the names already loaded. Nothing here keeps
 * state, so calls may come in any order.
 */
#include "features/coaching/team_board.h"

#include "features/coaching/coaching_dates.h"

#include <QJsonArray>

#include <cmath>

namespace team {

namespace {

// A number that must be there.
std::optional<double> number(const QJsonObject &object, const QString &key)
{
    // A number written as text, such as "12", counts as missing: no conversion is tried.
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Text that may be absent (empty then) but is text when present.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    // Absent or null gives an empty string, text gives itself, and a value such as 7 gives no
    // result, which readAthleteRounds() takes as unreadable.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Halves go away from zero, so 27.5 becomes 28.
int nearest(double value) { return int(std::round(value)); }

QString redeemedDate(const CoachLink &link)
{
    // The calendar date as the backend wrote it, not moved to local time.
    return link.redeemedAt ? yearMonthDay(link.redeemedAt->date()) : QString();
}

} // namespace

AthleteRounds readAthleteRounds(const QJsonObject &reply)
{
    AthleteRounds out;
    // A name of the wrong type makes the reply unreadable, while a missing one is fine and becomes
    // "Athlete" through athleteName().
    if (!optionalText(reply, QStringLiteral("name"))) {
        out.readable = false;
        return out;
    }
    const QString athlete = athleteName(reply);
    // Without rounds the reply still counts as readable; the athlete just adds no entries.
    const QJsonValue rounds = reply.value(QStringLiteral("recent_rounds"));
    if (rounds.isUndefined() || rounds.isNull())
        return out;
    if (!rounds.isArray()) {
        out.readable = false;
        return out;
    }
    for (const QJsonValue &value : rounds.toArray()) {
        const QJsonObject round = value.toObject();
        const std::optional<QString> roundName = optionalText(round, QStringLiteral("name"));
        const std::optional<QString> format = optionalText(round, QStringLiteral("format"));
        const std::optional<double> started = number(round, QStringLiteral("started_at"));
        const std::optional<double> points = number(round, QStringLiteral("total_points"));
        const std::optional<double> arrows = number(round, QStringLiteral("arrows"));
        // If the third of four rounds lacks its arrows, the first two stay in the entries,
        // readable turns false and the fourth is not looked at.
        if (!value.isObject() || !roundName || !format || !started || !points || !arrows) {
            out.readable = false;
            return out;
        }
        // The start is in milliseconds since the epoch; the cast drops a fraction.
        out.entries.append({athlete, *roundName, *format, QDateTime::fromMSecsSinceEpoch(qint64(*started)),
                            nearest(*points), nearest(*arrows)});
    }
    return out;
}

QString incompleteLine(int failedAthletes)
{
    return QString::number(failedAthletes) + (failedAthletes == 1 ? QStringLiteral(" athlete") : QStringLiteral(" athletes"))
           + QStringLiteral(" couldn't be loaded this time, so this board is incomplete. Pull down to try again.");
}

QString inviteSubtitle(const CoachLink &link)
{
    if (link.status == QLatin1String("pending"))
        return QStringLiteral("Waiting for a coach to redeem it");
    if (link.status == QLatin1String("active"))
        return QStringLiteral("Active since ") + redeemedDate(link);
    // Any status but the two above ends up here.
    return QStringLiteral("Revoked");
}

QString athleteTitle(const CoachLink &link, const QHash<QString, QString> &names)
{
    // The names are keyed by the link's id, not by the athlete's uuid.
    const auto name = names.constFind(link.id);
    return name != names.cend() ? *name : QStringLiteral("Athlete ") + link.athleteUuid.left(6);
}

QString linkedSince(const CoachLink &link) { return QStringLiteral("Linked since ") + redeemedDate(link); }

QString athleteName(const QJsonObject &reply)
{
    const QJsonValue name = reply.value(QStringLiteral("name"));
    return name.isString() ? name.toString() : QStringLiteral("Athlete");
}

RevokeQuestion revokeQuestion(const CoachLink &link)
{
    if (link.status == QLatin1String("pending"))
        return {QStringLiteral("Cancel this invite?"),
                QStringLiteral("The code ") + link.inviteCode + QStringLiteral(" will stop working."),
                QStringLiteral("Cancel invite")};
    return {QStringLiteral("Remove this coach?"),
            QStringLiteral("The coach linked with ") + link.inviteCode
                + QStringLiteral(" will immediately lose access to your summary. You can invite them again later with a "
                                 "new code."),
            QStringLiteral("Remove coach")};
}

QString inviteShareText(const QString &code)
{
    return QStringLiteral("Add me as an athlete in Quivora with this code: ") + code;
}

} // namespace team
