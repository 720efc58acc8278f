/*
 * Reads events out of the HTML pages of several archery organisations, with one parser per page
 * layout. Each fetch names a site and path and passes its parser on to the download, most of them
 * through fetchListing. The parsers are static and take the page address and, where dates need it,
 * today's date as arguments, so they depend on neither the network nor the clock. They share one
 * pattern: select the repeated element, take title and dates from it, skip it if either is
 * missing, and build an event. CSS classes and column positions are the contract with each site;
 * if one changes there, the entries silently drop out.
 */
#include "features/events/sources/page_sources.h"

#include "features/events/html/html_selector.h"
#include "features/events/sources/source_support.h"

#include <QSet>

using namespace event_sources;

namespace {

QString cleanText(const HtmlElement &element)
{
    return cleanEventText(element.text());
}

// Joins a parser to its page. Address and date are taken once, before the download, and copied
// into the callback, so relative links and dates are read against the moment of the request even
// if the answer comes after midnight.
void fetchListing(const QString &site, const QString &path,
                  std::function<QList<ArcheryEvent>(const QString &, const QUrl &, const QDate &)> parse,
                  EventSource::Done done)
{
    const EventEnvironment &environment = EventEnvironment::current();
    const QUrl page = environment.sites.url(site, path);
    const QDate today = environment.today();
    fetchAndRead(page, [parse = std::move(parse), page, today](const QString &text) { return parse(text, page, today); },
                 std::move(done));
}

} // namespace

QList<ArcheryEvent> UsaArcherySource::parse(const QString &html, const QUrl &page, const QDate &today)
{
    // The largest page of all, thousands of rows: each row's cells are read in one
    // walk, and the few hundred distinct days are made local times once.
    const LocalTimeMemo localTimes;
    static const HtmlSelector cellSelector(QStringLiteral("td"));
    enum Cell { title, date, end, level, state, cellCount };
    // The order must match the Cell enum, which indexes both this array and `cells`.
    static const HtmlSelector cellSelectors[cellCount] = {
        HtmlSelector(QStringLiteral("td.eventTitle")), HtmlSelector(QStringLiteral("td.date")),
        HtmlSelector(QStringLiteral("td.endTitle")), HtmlSelector(QStringLiteral("td.levelTitle")),
        HtmlSelector(QStringLiteral("td.stateTitle"))};
    static const HtmlSelector linkSelector(QStringLiteral("td.link a"));
    const HtmlDocument document = HtmlDocument::parse(html);
    const QString origin = originOf(page);
    QList<ArcheryEvent> events;
    for (const HtmlElement &row : document.select(QStringLiteral("tr.grey, tr.white"))) {
        // The first cell of each kind, in document order.
        HtmlElement cells[cellCount];
        // Selecting once for all kinds avoids five searches per row. A kind already filled is left
        // alone, so the first matching cell counts.
        for (const HtmlElement &cell : row.select(cellSelector)) {
            for (int kind = 0; kind < cellCount; ++kind) {
                if (!cells[kind] && cellSelectors[kind].matches(cell))
                    cells[kind] = cell;
            }
        }
        const QString titleText = cleanText(cells[title]);
        const std::optional<DateRange> dates = parseDateRange(cleanText(cells[date]), today);
        // A missing cell leaves its text empty, so rows without a title or a readable date end
        // here.
        if (titleText.isEmpty() || !dates)
            continue;
        // The end comes from its own column, and only the start of what that column holds is used.
        // If it cannot be read, the event has no end, even when the date column itself held a
        // range.
        DateRange range{dates->start, std::nullopt};
        if (const auto endDate = parseDateRange(cleanText(cells[end]), today))
            range.end = endDate->start;
        const QString levelText = cleanText(cells[level]);
        const QString link = row.selectFirst(linkSelector).attr(QStringLiteral("href"));
        events.append(makeEvent(QStringLiteral("usarchery"),
                                levelText.isEmpty() ? QStringLiteral("USA Archery") : QStringLiteral("USA Archery · ") + levelText,
                                titleText, range, cleanText(cells[state]), resolveLink(page, link, origin)));
    }
    return events;
}

void UsaArcherySource::fetch(Done done) const
{
    fetchListing(QStringLiteral("usarchery"), QStringLiteral("/events/find-an-event"), &UsaArcherySource::parse, std::move(done));
}

// The page names no place in the parts read here, so the location stays empty. The link is chosen
// by its address, since a block may hold other links too.
QList<ArcheryEvent> NfaaSource::parse(const QString &html, const QUrl &page, const QDate &today)
{
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<ArcheryEvent> events;
    for (const HtmlElement &block : document.select(QStringLiteral("div.oneNationalTournament"))) {
        const QString title = cleanText(block.selectFirst(QStringLiteral("h2.title")));
        const std::optional<DateRange> dates = parseDateRange(cleanText(block.selectFirst(QStringLiteral("a.date"))), today);
        if (title.isEmpty() || !dates)
            continue;
        const QString link =
            block.selectFirst(QStringLiteral("a[href*=\"/events/national-tournaments/\"]")).attr(QStringLiteral("href"));
        events.append(makeEvent(QStringLiteral("nfaa"), QStringLiteral("NFAA National"), title, *dates, QString(),
                                resolveLink(page, link, originOf(page))));
    }
    return events;
}

void NfaaSource::fetch(Done done) const
{
    fetchListing(QStringLiteral("nfaa"), QStringLiteral("/events/national-tournaments"), &NfaaSource::parse, std::move(done));
}

// The events are read from the site's navigation menu. An entry counts as an event only if it has
// bold text with a place and a date; the title is the label's own text outside the bold part.
// Ordinary menu entries have no such text and are skipped.
QList<ArcheryEvent> AsaSource::parse(const QString &html, const QUrl &page, const QDate &today)
{
    EVENT_PATTERN(lineBreak, "<br\\s*/?>", true);
    EVENT_PATTERN(tag, "<[^>]+>", false);
    EVENT_PATTERN(onlyX, "^[xX]+$", false);
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<ArcheryEvent> events;
    QSet<QString> seen;
    for (const HtmlElement &anchor : document.select(QStringLiteral("li.menu-item > a"))) {
        // Some entries wrap their label in a span; without it the link itself is the label.
        HtmlElement label = anchor.selectFirst(QStringLiteral("span.avia-menu-text"));
        if (!label)
            label = anchor;
        const QList<HtmlElement> bold = label.select(QStringLiteral("b"));
        if (bold.isEmpty())
            continue;
        QString place, dateText;
        // Two layouts occur: place and date in separate bold elements, or both in one, divided by
        // a line break.
        if (bold.size() >= 2) {
            place = cleanText(bold.at(0));
            dateText = cleanText(bold.at(1));
        } else {
            QStringList pieces;
            // The split has to come before the tags are removed, or the line breaks would vanish
            // with them. "<b>Foley, AL<br>Feb 18-21</b>" gives the pieces "Foley, AL" and "Feb
            // 18-21". Empty pieces are dropped, so doubled breaks do no harm.
            for (QString piece : bold.first().innerHtml().split(lineBreak)) {
                piece = cleanEventText(piece.remove(tag));
                if (!piece.isEmpty())
                    pieces.append(piece);
            }
            if (pieces.size() < 2)
                continue;
            place = pieces.at(0);
            dateText = pieces.at(1);
        }
        const QString title = cleanEventText(label.directText());
        const std::optional<DateRange> dates = parseDateRange(dateText, today);
        if (title.isEmpty() || !dates)
            continue;
        // A menu can hold the same entry more than once. Title and start day together identify it,
        // so the same title on another date stays a separate event.
        const QString identity = title + QLatin1Char('|') + dates->start.toString(Qt::ISODate);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        const QString link = anchor.attr(QStringLiteral("href"));
        // A place made up only of the letter x, such as "XXX", is a placeholder and becomes an
        // empty location.
        events.append(makeEvent(QStringLiteral("asa"), QStringLiteral("ASA Pro/Am"), title, *dates,
                                onlyX.match(place).hasMatch() ? QString() : place, resolveLink(page, link, QString())));
    }
    return events;
}

void AsaSource::fetch(Done done) const
{
    fetchListing(QStringLiteral("asa"), QStringLiteral("/events/"), &AsaSource::parse, std::move(done));
}

// Reads month/day/year and accepts nothing else in the cell. Two-digit years belong to this
// century: "4/5/27" is 5 April 2027. An empty cell or one with other text gives no date.
std::optional<QDate> AsaQualifiersSource::clubDate(const QString &cell)
{
    EVENT_PATTERN(pattern, "^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$", false);
    const QRegularExpressionMatch match = pattern.match(cell.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.capturedView(3).toInt();
    if (year < 100)
        year += 2000;
    return normalizedDate(year, match.capturedView(1).toInt(), match.capturedView(2).toInt());
}

// The table is read by column position: 0 state, 1 club, 4 start, 5 end, 7 championship.
QList<ArcheryEvent> AsaQualifiersSource::parse(const QString &html, const QUrl &page)
{
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<ArcheryEvent> events;
    for (const HtmlElement &row : document.select(QStringLiteral("table tbody tr"))) {
        QStringList cells;
        for (const HtmlElement &cell : row.select(QStringLiteral("td")))
            cells.append(cleanText(cell));
        // Column 7 is read below, so shorter rows must be skipped first; this also drops header
        // rows, which have no td cells.
        if (cells.size() < 8 || cells.at(1).isEmpty())
            continue;
        const std::optional<QDate> start = clubDate(cells.at(4));
        if (!start)
            continue;
        DateRange range{*start, std::nullopt};
        // An unreadable end, or one before the start, is ignored and the event keeps its start
        // alone.
        if (const std::optional<QDate> end = clubDate(cells.at(5)); end && *end >= *start)
            range.end = end;
        // Any text in this column marks a championship; what it says does not matter.
        const bool championship = !cells.at(7).isEmpty();
        // Of several states only the first is kept: "CT/RI" becomes "CT".
        const QString state = cells.at(0).section(QLatin1Char('/'), 0, 0).trimmed();
        const QString club = cells.at(1);
        const QString kind = championship ? QStringLiteral("ASA club championship") : QStringLiteral("ASA qualifier");
        events.append(makeEvent(QStringLiteral("asa_qualifiers"),
                                championship ? QStringLiteral("ASA club championship") : QStringLiteral("ASA club qualifier"),
                                club + QStringLiteral(" (") + kind + QLatin1Char(')'), range,
                                state.isEmpty() ? club : club + QStringLiteral(", ") + state, page.toString()));
    }
    return events;
}

void AsaQualifiersSource::fetch(Done done) const
{
    // Does not go through fetchListing because this parser takes no date: the table writes its
    // years out.
    const QUrl page = EventEnvironment::current().sites.url(QStringLiteral("asa"), QStringLiteral("/federation-clubs/qualifier-champ-dates/"));
    fetchAndRead(page, [page](const QString &text) { return parse(text, page); }, std::move(done));
}

// The card's name serves twice: with "VNC " in front it is the title, and unchanged it is the
// location.
QList<ArcheryEvent> VncSource::parse(const QString &html, const QUrl &page, const QDate &today)
{
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<ArcheryEvent> events;
    for (const HtmlElement &card : document.select(QStringLiteral("div.event__details"))) {
        const QString name = cleanText(card.selectFirst(QStringLiteral("h3.event__title")));
        const std::optional<DateRange> dates = parseDateRange(cleanText(card.selectFirst(QStringLiteral("div.event__desc"))), today);
        if (name.isEmpty() || !dates)
            continue;
        const QString link = card.selectFirst(QStringLiteral("a.event__link")).attr(QStringLiteral("href"));
        events.append(makeEvent(QStringLiteral("vnc"), QStringLiteral("Vornel Challenge"), QStringLiteral("VNC ") + name, *dates,
                                name, resolveLink(page, link, originOf(page))));
    }
    return events;
}

void VncSource::fetch(Done done) const
{
    fetchListing(QStringLiteral("vnc"), QStringLiteral("/pages/events"), &VncSource::parse, std::move(done));
}

// The heading holds both title and place, so the location is cut out of it. "2027 R100
// Springfield/Decatur, il" loses its lead, keeps the first of the two towns and gets a capital
// state code: "Springfield, IL". The event's title keeps the full heading.
QList<ArcheryEvent> R100Source::parse(const QString &html, const QUrl &page, const QDate &today)
{
    EVENT_PATTERN(leadingYear, "^\\d{4}\\s+R100\\s+", true);
    EVENT_PATTERN(cityState, "^(.*?),\\s*([A-Za-z]{2})$", false);
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<ArcheryEvent> events;
    for (const HtmlElement &card : document.select(QStringLiteral("div.event-wrapper"))) {
        QString title = cleanText(card.selectFirst(QStringLiteral("h3")));
        const std::optional<DateRange> dates = parseDateRange(cleanText(card.selectFirst(QStringLiteral("p.event-dates"))), today);
        if (title.isEmpty() || !dates)
            continue;
        QString rest = title;
        const QRegularExpressionMatch lead = leadingYear.match(rest);
        if (lead.hasMatch())
            rest.remove(lead.capturedStart(), lead.capturedLength());
        // If the heading does not end in a comma and two letters, all that is left after the lead
        // is the location.
        QString location = rest;
        const QRegularExpressionMatch parts = cityState.match(rest);
        if (parts.hasMatch())
            location = parts.captured(1).section(QLatin1Char('/'), 0, 0).trimmed() + QStringLiteral(", ")
                       + parts.captured(2).toUpper();
        // Only the paragraph's own text is the partner's name; text in nested elements is left
        // out. It is added after the location has been worked out, so the brackets cannot disturb
        // the match.
        const QString partner = cleanEventText(card.selectFirst(QStringLiteral("p.event-partner")).directText());
        if (!partner.isEmpty())
            title += QStringLiteral(" (") + partner + QLatin1Char(')');
        const QString link = card.selectFirst(QStringLiteral("a.event-details-btn")).attr(QStringLiteral("href"));
        // A card without a details link points to the listing page instead.
        events.append(makeEvent(QStringLiteral("r100"), QStringLiteral("R100 National Archery Tour"), title, *dates, location,
                                link.isEmpty() ? page.toString() : link));
    }
    return events;
}

void R100Source::fetch(Done done) const
{
    fetchListing(QStringLiteral("r100"), QStringLiteral("/product-category/events/"), &R100Source::parse, std::move(done));
}
