/*
 * Turns three archery web pages into events, working mostly on their visible text. Each fetch
 * settles the address, and today's date where the parser needs it, on the calling thread and then
 * hands a static parse to fetchAndRead, which runs it in the background. The two IBO readers cut
 * the markup into cleaned lines and look for dates among them, while the third runs patterns over
 * the whole body text. Text without a readable date gives no event, so a page where nothing
 * matches ends in an empty list and not in an error.
 */
#include "features/events/sources/text_sources.h"

#include "features/events/sources/source_support.h"

using namespace event_sources;

namespace {

// Every character reference of a text, decoded (the readers below work on markup).
QString decodeReferences(const QString &text)
{
    // Without an ampersand there is no reference to decode, which spares most of the work of
    // building a document.
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString escaped = text;
    // Callers have already removed the tags, so a "<" still here is plain text and must not open a
    // tag in the parser. Ampersands stay as they are, or the references would not be decoded. The
    // callers split the result at newlines, so these have to survive the call.
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return HtmlDocument::parse(QStringLiteral("<body>") + escaped).body().text();
}

std::optional<DateRange> firstDates(const QStringList &lines, const QDate &today)
{
    // The first line that parses wins; later dates in the same block are ignored.
    for (const QString &line : lines) {
        if (auto dates = parseDateRange(line, today))
            return dates;
    }
    return std::nullopt;
}

} // namespace

QStringList IboSource::lines(const HtmlElement &element)
{
    EVENT_PATTERN(lineBreak, "<br\\s*/?>", true);
    EVENT_PATTERN(tag, "<[^>]+>", false);
    QString markup = element.innerHtml();
    // Has to come before the tag removal: that pattern matches br tags too and would join the two
    // lines around them.
    markup.replace(lineBreak, QStringLiteral("\n"));
    markup.remove(tag);
    // Decoded only after the tags are gone, so that a "<" written as a reference in the text is
    // not taken for the start of a tag.
    markup = decodeReferences(markup);
    QStringList out;
    for (const QString &piece : markup.split(QLatin1Char('\n'))) {
        const QString cleaned = cleanEventText(piece);
        if (!cleaned.isEmpty())
            out.append(cleaned);
    }
    return out;
}

// For "Bedford, IN 47421" the state pattern finds ", IN" and the ZIP pattern drops " 47421",
// giving "Bedford, IN". The state must be exactly two capitals, so ", USA" does not count. Without
// such a line the result is empty, which parse uses to decide whether the title needs a place.
QString IboSource::place(const QStringList &lines)
{
    EVENT_PATTERN(statePart, ",\\s*[A-Z]{2}\\b", false);
    EVENT_PATTERN(zip, "\\s+\\d{5}(-\\d{4})?$", false);
    for (const QString &line : lines) {
        if (statePart.match(line).hasMatch())
            return QString(line).remove(zip);
    }
    return {};
}

QList<ArcheryEvent> IboSource::parse(const QString &html, const QUrl &page, const QDate &today)
{
    EVENT_PATTERN(seriesHeading, "TRIPLE CROWN|WORLD CHAMPIONSHIP", true);
    EVENT_PATTERN(legLine, "^(\\d)(?:st|nd|rd|th) LEG$", true);
    EVENT_PATTERN(notWhere, "REGISTRATION|LEG$|^View ", true);
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<ArcheryEvent> events;
    const QString scoringLink = QStringLiteral("a[href*=\"%1\"]").arg(EventSites::scoringDomain());

    // First pass: each h5 heading names one tournament, and its date and place come from a block
    // that follows it.
    for (const HtmlElement &heading : document.select(QStringLiteral("h5"))) {
        const QString title = cleanEventText(heading.text());
        if (title.isEmpty())
            continue;
        HtmlElement block;
        HtmlElement sibling = heading.nextElementSibling();
        // Takes the first p among the next five siblings, or the fifth sibling whatever its tag
        // is. With fewer than five siblings and no p, the block stays null and the heading is
        // skipped.
        for (int i = 0; i < 5 && sibling; ++i, sibling = sibling.nextElementSibling()) {
            if (sibling.tagName() == QLatin1String("p") || i == 4) {
                block = sibling;
                break;
            }
        }
        if (!block)
            continue;
        const QStringList blockLines = lines(block);
        const std::optional<DateRange> dates = firstDates(blockLines, today);
        if (!dates)
            continue;
        QString link;
        // The scoring link is searched in the whole parent of the heading, not only in the date
        // block.
        if (const HtmlElement parent = heading.parent())
            link = parent.selectFirst(scoringLink).attr(QStringLiteral("href"));
        events.append(makeEvent(QStringLiteral("ibo"), QStringLiteral("IBO"), title, *dates, place(blockLines), link));
    }

    // Second pass: a series heading covers everything up to the next h2, and each dated block
    // below it becomes an event of its own.
    for (const HtmlElement &heading : document.select(QStringLiteral("h2"))) {
        const QString headingText = cleanEventText(heading.text());
        if (!seriesHeading.match(headingText).hasMatch())
            continue;
        QList<HtmlElement> blocks;
        for (HtmlElement sibling = heading.nextElementSibling(); sibling && sibling.tagName() != QLatin1String("h2");
             sibling = sibling.nextElementSibling()) {
            // Collects the h4 and p elements inside the sibling, then the sibling itself if it is
            // one, so both nested and flat layouts are read.
            blocks.append(sibling.select(QStringLiteral("h4, p")));
            if (sibling.tagName() == QLatin1String("h4") || sibling.tagName() == QLatin1String("p"))
                blocks.append(sibling);
        }
        for (const HtmlElement &block : blocks) {
            const QStringList blockLines = lines(block);
            // A line that is only "2nd LEG" gives "2"; the pattern is anchored at both ends and
            // takes a single digit.
            std::optional<QString> leg;
            for (const QString &line : blockLines) {
                const QRegularExpressionMatch match = legLine.match(line);
                if (match.hasMatch()) {
                    leg = match.captured(1);
                    break;
                }
            }
            const std::optional<DateRange> dates = firstDates(blockLines, today);
            if (!dates)
                continue;
            // One line starting with "contact" drops the whole block, even if it also holds a
            // date.
            if (std::any_of(blockLines.begin(), blockLines.end(),
                            [](const QString &line) { return line.startsWith(QLatin1String("contact"), Qt::CaseInsensitive); }))
                continue;
            // The first line that is neither a date nor a leg, registration or "View" line. It is
            // a fallback, used only when no line names a state.
            QString where;
            for (const QString &line : blockLines) {
                if (!parseDateRange(line, today) && !notWhere.match(line).hasMatch()) {
                    where = line;
                    break;
                }
            }
            QString title = headingText;
            // Under "Triple Crown", a block with "2nd LEG", a date and "Bedford" becomes "Triple
            // Crown, leg 2 (Bedford)" with an empty location. With "Bedford, IN" the place goes to
            // the location and the brackets are left out. A heading containing "WORLD" gets no
            // leg.
            if (!headingText.contains(QLatin1String("WORLD"), Qt::CaseInsensitive) && leg)
                title += QStringLiteral(", leg ") + *leg;
            const QString location = place(blockLines);
            if (!where.isEmpty() && location.isEmpty())
                title += QStringLiteral(" (") + where + QLatin1Char(')');
            events.append(makeEvent(QStringLiteral("ibo"), QStringLiteral("IBO"), title, *dates, location, page.toString()));
        }
    }
    return events;
}

void IboSource::fetch(Done done) const
{
    const EventEnvironment &environment = EventEnvironment::current();
    const QUrl page = environment.sites.url(QStringLiteral("ibo"), QStringLiteral("/schedule"));
    // The day is read here and captured by value because parse runs on a worker thread, which must
    // not touch the event environment.
    const QDate today = environment.today();
    fetchAndRead(page, [page, today](const QString &text) { return parse(text, page, today); }, std::move(done));
}

QList<ArcheryEvent> IboChallengeSource::parse(const QString &html, const QUrl &page, const QDate &today)
{
    // Script and style blocks must go together with their content; the plain tag pattern would
    // leave their code behind as text lines. The dot has to match newlines, as such blocks span
    // several lines.
    static const QRegularExpression scripts(QStringLiteral("<style.*?</style>|<script.*?</script>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Closing tags of blocks, cells and spans count as line ends here, because the loop below
    // depends on each value standing on its own line.
    EVENT_PATTERN(lineTags, "<(br|/p|/h\\d|/li|/div|/tr|/td|/span)[^>]*>", true);
    EVENT_PATTERN(tag, "<[^>]+>", false);
    const HtmlDocument document = HtmlDocument::parse(html);
    HtmlElement root = document.selectFirst(QStringLiteral(".entry-content"));
    if (!root)
        root = document.body();
    QList<ArcheryEvent> events;
    if (!root)
        return events;
    QString markup = root.innerHtml();
    markup.remove(scripts);
    markup.replace(lineTags, QStringLiteral("\n"));
    markup.remove(tag);
    markup = decodeReferences(markup);
    QStringList lines;
    for (const QString &piece : markup.split(QLatin1Char('\n'))) {
        const QString cleaned = cleanEventText(piece);
        if (!cleaned.isEmpty())
            lines.append(cleaned);
    }
    // Reads a window of four lines: level, dates and two lines of place. The bound keeps i + 3
    // inside the list, so fewer than four lines give no event. The level must match exactly,
    // capitals included, which passes over running text that merely mentions it.
    for (qsizetype i = 0; i + 3 < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line != QLatin1String("NATIONAL") && line != QLatin1String("WORLD"))
            continue;
        const std::optional<DateRange> dates = parseDateRange(lines.at(i + 1), today);
        if (!dates)
            continue;
        const QString level = line == QLatin1String("NATIONAL") ? QStringLiteral("National") : QStringLiteral("World");
        events.append(makeEvent(QStringLiteral("ibo_challenge"), QStringLiteral("IBO 3D Challenge & Bullseye"),
                                QStringLiteral("IBO ") + level + QStringLiteral(" Championship (3D Challenge & Bullseye)"), *dates,
                                lines.at(i + 2) + QStringLiteral(", ") + lines.at(i + 3), page.toString()));
    }
    return events;
}

void IboChallengeSource::fetch(Done done) const
{
    const EventEnvironment &environment = EventEnvironment::current();
    const QUrl page = environment.sites.url(QStringLiteral("ibo"), QStringLiteral("/2027-ibo-3d-challenge-ibo-bullseye-events"));
    const QDate today = environment.today();
    fetchAndRead(page, [page, today](const QString &text) { return parse(text, page, today); }, std::move(done));
}

QList<ArcheryEvent> LancasterClassicSource::parse(const QString &html, const QUrl &page)
{
    EVENT_PATTERN(yearHeading, "(20\\d\\d)\\s+SCHEDULE", true);
    EVENT_PATTERN(dayLine, "(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday),\\s+([A-Za-z]+)\\s+(\\d{1,2})", false);
    const HtmlDocument document = HtmlDocument::parse(html);
    const HtmlElement body = document.body();
    const QString text = body ? body.text() : QString();
    const QRegularExpressionMatch year = yearHeading.match(text);
    std::optional<QRegularExpressionMatch> first, last;
    QRegularExpressionMatchIterator it = dayLine.globalMatch(text);
    // `first` is set once and `last` is overwritten by each match, so a single weekday line gives
    // an event that starts and ends on the same day.
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!first)
            first = match;
        last = match;
    }
    if (!year.hasMatch() || !first)
        return {};
    const int y = year.capturedView(1).toInt();
    const auto dayOf = [y](const QRegularExpressionMatch &m) {
        return normalizedDate(y, monthNumber(m.captured(1)).value_or(1), m.capturedView(2).toInt());
    };
    // Both days first get the year of the heading. Under "2027 SCHEDULE", December 30 to January 2
    // gives an end of 2 January 2027, before the start, which the check below moves to 2028.
    const std::optional<QDate> start = dayOf(*first);
    const std::optional<QDate> end = dayOf(*last);
    if (!start || !end)
        return {};
    DateRange range{*start, end};
    // A schedule that runs over New Year ends in the next year.
    if (*end < *start)
        range.end = end->addYears(1);
    return {makeEvent(QStringLiteral("lancaster"), QStringLiteral("Lancaster Archery Classic"),
                      QString::number(y) + QStringLiteral(" Lancaster Archery Classic"), range,
                      QStringLiteral("Spooky Nook Sports, Manheim, PA"), page.toString())};
}

void LancasterClassicSource::fetch(Done done) const
{
    // Needs no current day: the year comes from the page's own heading.
    const QUrl page = EventEnvironment::current().sites.url(QStringLiteral("lancaster"), QStringLiteral("/schedule"));
    fetchAndRead(page, [page](const QString &text) { return parse(text, page); }, std::move(done));
}
