/*
 * Holds the form's decisions as plain functions on text and dates, with no state but two lists
 * built once. missingParts relies on wholeDays, so an interval counts as present exactly when it
 * can be turned into a number.
 */
#include "features/tools/reminders/reminder_rules.h"

#include "data/practice/practice_ideas.h"

#include <QRegularExpression>

namespace reminders {

const QList<Idea> &ideasFor(const QString &category)
{
    // Built on the first call and then kept, so the returned reference stays valid between calls.
    static const QList<Idea> practice = [] {
        QList<Idea> out;
        for (const PracticeIdea &idea : practiceIdeas())
            out.append({idea.name, idea.days});
        return out;
    }();
    static const QList<Idea> maintenance = {
        {QStringLiteral("Wax the string"), 14},
        {QStringLiteral("Check cam timing / sync"), 60},
        {QStringLiteral("Inspect string & serving"), 30},
        {QStringLiteral("Check limb & pocket bolts"), 90},
        {QStringLiteral("Tighten accessory screws"), 30},
        {QStringLiteral("Re-check sight tape at distance"), 90},
        {QStringLiteral("Replace string & cables"), 730},
        {QStringLiteral("Paper tune"), 120},
        {QStringLiteral("Check peep & D-loop serving"), 45},
        {QStringLiteral("Inspect arrows (spin / nocks / vanes)"), 30},
    };
    return category == QLatin1String("practice") ? practice : maintenance;
}

std::optional<int> wholeDays(const QString &text)
{
    // Digits only, so a sign or a decimal point is refused before the conversion: "+7" gives
    // nothing, " 14 " gives 14.
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int days = trimmed.toInt(&ok);
    // A row of digits too long for an int clears ok; "0" converts but is below one day.
    if (!ok || days < 1)
        return std::nullopt;
    return days;
}

QStringList missingParts(const QString &title, const QString &interval)
{
    QStringList parts;
    if (title.trimmed().isEmpty())
        parts << QStringLiteral("what the reminder is for");
    if (!wholeDays(interval))
        parts << QStringLiteral("how often, in days");
    return parts;
}

std::pair<QDate, QDate> pickerRange(const QDateTime &now, const QDateTime &next)
{
    QDate first = now.addSecs(-365LL * 24 * 3600).date();
    QDate last = now.addSecs(1095LL * 24 * 3600).date();
    // An invalid next date leaves the range as it is; one 400 days back moves only the first day.
    if (next.isValid()) {
        first = std::min(first, next.date());
        last = std::max(last, next.date());
    }
    return {first, last};
}

} // namespace reminders
