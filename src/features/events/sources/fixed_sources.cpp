/*
 * Supplies events whose names and places are written in the code. For the trade shows only the
 * dates are missing: fetch walks the table of shows, downloads one page at a time and has parse
 * search its text in the background for the nearest plausible date. A page that cannot be loaded
 * or read is passed over, so the walk reaches the end and reports no error. The championship
 * series has its dates in the code as well and answers at once.
 */
#include "features/events/sources/fixed_sources.h"

#include "features/events/background_read.h"
#include "features/events/sources/source_support.h"
#include "support/future_result.h"

#include <memory>

using namespace event_sources;

// Several shows may share a site key and differ only in their path, as the "deerexpo" ones do. The
// order is the order of download and of the resulting events.
const QList<ExpoSource::Show> &ExpoSource::shows()
{
    static const QList<Show> list = {
        {QStringLiteral("ATA Trade Show"), QStringLiteral("Archery Trade Association"), QStringLiteral("Indianapolis, IN"),
         QStringLiteral("ata"), QStringLiteral("/ata-show/")},
        {QStringLiteral("Great American Outdoor Show"), QStringLiteral("NRA"), QStringLiteral("Harrisburg, PA"),
         QStringLiteral("gaos"), QStringLiteral("/")},
        {QStringLiteral("Western Hunting & Conservation Expo"), QStringLiteral("Hunt Expo"), QStringLiteral("Salt Lake City, UT"),
         QStringLiteral("huntexpo"), QStringLiteral("/")},
        {QStringLiteral("Wisconsin Deer & Turkey Expo"), QStringLiteral("Deer & Turkey Expos"), QStringLiteral("Madison, WI"),
         QStringLiteral("deerexpo"), QStringLiteral("/deer-and-turkey-expo/wisconsin/")},
        {QStringLiteral("Illinois Deer & Turkey Expo"), QStringLiteral("Deer & Turkey Expos"), QStringLiteral("Bloomington, IL"),
         QStringLiteral("deerexpo"), QStringLiteral("/deer-and-turkey-expo/illinois/")},
        {QStringLiteral("Ohio Deer & Turkey Expo"), QStringLiteral("Deer & Turkey Expos"), QStringLiteral("Columbus, OH"),
         QStringLiteral("deerexpo"), QStringLiteral("/deer-and-turkey-expo/ohio/")},
        {QStringLiteral("Michigan Deer & Turkey Expo"), QStringLiteral("Deer & Turkey Expos"), QStringLiteral("Lansing, MI"),
         QStringLiteral("deerexpo"), QStringLiteral("/deer-and-turkey-expo/michigan/")},
        {QStringLiteral("The Vegas Shoot"), QStringLiteral("NFAA"), QStringLiteral("Las Vegas, NV"), QStringLiteral("vegas"),
         QStringLiteral("/")},
    };
    return list;
}

// Searches the whole text of the page rather than certain elements, so it does not depend on the
// page's layout. Each date with a written year is a candidate; those outside the time window are
// dropped and the earliest start wins. Without a candidate the show gives no event.
std::optional<ArcheryEvent> ExpoSource::parse(const Show &show, const QString &html, const QUrl &page, const QDateTime &now)
{
    EVENT_PATTERN(loose,
                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Sept|Oct|Nov|Dec)[a-z]*\\.?\\s+(\\d{1,2})(?:\\s*[-\\x{2013}\\x{2014}]\\s*"
                  "(?:(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Sept|Oct|Nov|Dec)[a-z]*\\.?\\s+)?(\\d{1,2}))?,?\\s*(20\\d\\d)",
                  true);
    const HtmlDocument document = HtmlDocument::parse(html);
    const HtmlElement body = document.body();
    if (!body)
        return std::nullopt;
    QString text = body.text();
    static const QRegularExpression spaces = eventPattern(QStringLiteral("\\s+"));
    text.replace(spaces, QStringLiteral(" "));
    std::optional<DateRange> winner;
    QRegularExpressionMatchIterator it = loose.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int year = match.capturedView(5).toInt();
        const int month = monthNumber(match.captured(1)).value_or(1);
        std::optional<QDate> start = normalizedDate(year, month, match.capturedView(2).toInt());
        if (!start)
            continue;
        std::optional<QDate> end;
        if (match.hasCaptured(4) && match.capturedLength(4) > 0) {
            // The second month is optional: "Jan 14 - 16, 2027" ends in January, "Jan 30 - Feb 1,
            // 2027" in February.
            const bool ownMonth = match.hasCaptured(3) && match.capturedLength(3) > 0;
            const int endMonth = ownMonth ? monthNumber(match.captured(3)).value_or(month) : month;
            end = normalizedDate(year, endMonth, match.capturedView(4).toInt());
            // Both dates were first read with the one year in the text. "Dec 30 - Jan 2, 2028"
            // gives an end before its start, so the start moves to 2027; a backward range within
            // one month, such as "Mar 9 - 5", just loses its end.
            if (end && *end < *start) {
                // "Dec 30 - Jan 2, 2028": the year written belongs to the end.
                if (ownMonth && endMonth < month)
                    start = normalizedDate(year - 1, month, match.capturedView(2).toInt());
                else
                    end.reset();
            }
            // Moving the start back a year computes it anew, so it can be empty again.
            if (!start)
                continue;
        }
        const QDateTime startTime = localMidnight(*start);
        // Pages also mention past shows and other far-off dates. On 1 March 2027 a start counts
        // from 30 January 2027 to 22 August 2028, so a show that has just begun or ended is still
        // found.
        if (startTime < now.addDays(-30) || startTime > now.addDays(540))
            continue;
        // On equal starts the first match in the text stays.
        if (!winner || *start < winner->start)
            winner = DateRange{*start, end};
    }
    if (!winner)
        return std::nullopt;
    // The kind follows from the title: "The Vegas Shoot" becomes a tournament, the other titles in
    // the table become expos.
    return makeEvent(QStringLiteral("expos"), show.series, show.title, *winner, show.location, page.toString(),
                     show.title.contains(QLatin1String("Shoot")) ? QStringLiteral("tournament") : QStringLiteral("expo"));
}

// Runs as a chain: next starts one download, and its callback calls next again when the page is
// done with. The state is shared by the callbacks and holds the events found so far; `now` is
// taken once so that all pages are judged by the same time.
void ExpoSource::fetch(Done done) const
{
    struct State
    {
        QList<ArcheryEvent> events;
        QDateTime now;
        int index = 0;
        Done done;
        std::function<void()> next;
    };
    auto state = std::make_shared<State>();
    state->now = EventEnvironment::current().now();
    state->done = std::move(done);
    // next is stored inside the state, so a strong pointer here would make the state own itself
    // and never be freed. The lock succeeds because whoever calls next holds a strong pointer.
    state->next = [weak = std::weak_ptr<State>(state)] {
        auto state = weak.lock();
        if (state->index >= shows().size()) {
            state->next = nullptr;
            return state->done({state->events, std::nullopt});
        }
        // The index moves on before the download, so a failed page leads to the next show and not
        // to the same one again.
        const Show &show = shows().at(state->index++);
        const QUrl page = EventEnvironment::current().sites.url(show.site, show.path);
        EventSource::get(page, [state, show, page](FetchedText fetched) {
            if (!fetched.text)
                return state->next();
            // The task gets its own copies of show, page and time and takes over the text, so it
            // shares nothing with the state while it runs.
            readInBackground([show, page, now = state->now, text = std::move(*fetched.text)] { return parse(show, text, page, now); },
                             [state](QFuture<std::optional<ArcheryEvent>> finished) {
                                 try {
                                     if (auto event = takeResult(std::move(finished)))
                                         state->events.append(*event);
                                 } catch (const std::exception &) {
                                     // One show's page never fails the list.
                                 }
                                 state->next();
                             });
        });
    };
    state->next();
}

// Each event lasts two days: an entry dated 17 April 2027 runs to 18 April. All share the series'
// base address as their link, and past ones are not filtered out here.
QList<ArcheryEvent> NecsSource::events()
{
    struct Entry
    {
        const char *title;
        const char *location;
        QDate start;
    };
    static const QList<Entry> entries = {
        {"ASA/S3DA Qualifier at Groton Sportsmen's Club", "North Stonington, CT", QDate(2027, 4, 17)},
        {"ASA/S3DA Qualifier at Farmington Fish & Game Club", "New Durham, NH", QDate(2027, 5, 15)},
        {"ASA/S3DA Qualifier at Randolph Fish & Game Club", "Randolph, VT", QDate(2027, 6, 19)},
        {"New England Classic Series Championship at Swift River Sportsman's Club", "Belchertown, MA", QDate(2027, 7, 17)},
    };
    const QString page = EventEnvironment::current().sites.base(QStringLiteral("necs")).toString();
    QList<ArcheryEvent> out;
    for (const Entry &entry : entries) {
        out.append(makeEvent(QStringLiteral("necs"), QStringLiteral("NorthEast Championship Series"),
                             QString::fromUtf8(entry.title), DateRange{entry.start, entry.start.addDays(1)},
                             QString::fromUtf8(entry.location), page));
    }
    return out;
}

// Calls done before it returns, so callers must be ready for an answer during the call.
void NecsSource::fetch(Done done) const
{
    done({events(), std::nullopt});
}

