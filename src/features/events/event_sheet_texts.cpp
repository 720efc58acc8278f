/*
 * Builds the event sheet's strings from an event, its details and the day passed in, without
 * reading the clock. Dates are formatted in US English whatever the system locale, and chip
 * extends the text of countdown. Missing values give shorter texts or an empty optional, not
 * errors.
 */
#include "features/events/event_sheet_texts.h"

#include "support/date_skeletons.h"

#include <QLocale>

namespace eventsheet {

namespace {

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString when(const ArcheryEvent &event)
{
    // An end on the same date but at a later hour still counts as one day.
    if (!event.endDate || event.endDate->date() == event.startDate.date())
        return formatSkeleton(event.startDate, DateSkeleton::yMMMEd, usEnglish());
    return formatSkeleton(event.startDate, DateSkeleton::MMMEd, usEnglish()) + QString::fromUtf8(" – ")
           + formatSkeleton(*event.endDate, DateSkeleton::yMMMEd, usEnglish());
}

QString countdown(const ArcheryEvent &event, const QDate &today)
{
    // Negative once the first day is over, and then the last day decides. For June 6 to 7, June 7
    // gives -1 and "Happening now", June 8 gives -2 and "Finished"; June 6 itself is "Today".
    const qint64 days = today.daysTo(event.startDate.date());
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Tomorrow");
    if (days > 1)
        return QStringLiteral("In %1 days").arg(days);
    return event.lastDay() < today ? QStringLiteral("Finished") : QStringLiteral("Happening now");
}

QString chip(const ArcheryEvent &event, const QDate &today, const std::optional<int> &reminderDays)
{
    QString text = countdown(event, today);
    if (reminderDays)
        text += QStringLiteral(" · reminder %1 %2 before")
                    .arg(*reminderDays)
                    .arg(*reminderDays == 1 ? QStringLiteral("day") : QStringLiteral("days"));
    return text;
}

QString reminderOption(int days)
{
    return days == 1 ? QStringLiteral("The day before") : QStringLiteral("%1 days before").arg(days);
}

std::optional<EventDetails> shownDetails(const std::optional<EventDetails> &stored,
                                         const std::optional<EventDetails> &loaded)
{
    // Stored details win even when all their texts are empty; the two are not merged field by
    // field.
    return stored ? stored : loaded;
}

bool hasContent(const std::optional<EventDetails> &details)
{
    return details
           && !(details->description.isEmpty() && details->address.isEmpty() && details->organizer.isEmpty()
                && details->contact.isEmpty());
}

QString unavailableText(const ArcheryEvent &event)
{
    return event.url.isEmpty() ? QStringLiteral("Event details unavailable.")
                               : QStringLiteral("Event details unavailable -- open the event page for the full details.");
}

QString organizerLine(const EventDetails &details)
{
    QStringList parts;
    if (!details.organizer.isEmpty())
        parts << details.organizer;
    if (!details.contact.isEmpty())
        parts << details.contact;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QUrl> webPage(const QString &text)
{
    // Scraped links may carry blanks around them, so they are trimmed before the strict parse. A
    // relative link, a "mailto:" link or a file path gives nothing.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

} // namespace eventsheet
