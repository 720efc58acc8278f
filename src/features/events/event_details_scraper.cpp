/*
 * Turns an event's web page into a few short text fields, and searches the web when that page
 * yields nothing useful. fetch tries the event's own URL first; a blank result leads to
 * searchFallback, which collects up to four result links and has tryCandidates read them in turn
 * until one gives details. Downloads are asynchronous, the HTML is parsed on a worker thread by
 * readPage or candidates, and results come back through callbacks. A failed download is not
 * reported as an error: the caller of fetch simply ends up with blank details if nothing else is
 * found.
 */
#include "features/events/event_details_scraper.h"

#include "features/events/background_read.h"
#include "features/events/event_source.h"
#include "features/events/html/html_document.h"
#include "support/future_result.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <memory>

namespace {

// Runs the string through the HTML parser because such values may contain tags or entities, and
// keeps the text alone. Values that are not strings, or hold just whitespace, give nullopt.
std::optional<QString> plainText(const QJsonValue &value)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    const HtmlDocument document = HtmlDocument::parse(value.toString());
    return document.body().text().trimmed();
}

// Accepts the name in either attribute, since Open Graph tags use property while the ordinary
// description tag uses name. Only the first match is considered, and blank content counts as
// missing.
std::optional<QString> metaContent(const HtmlDocument &document, const QString &name)
{
    QString quoted = name;
    // A quote in the name would end the quoted attribute value in the selector too early.
    quoted.remove(QLatin1Char('"'));
    const HtmlElement meta =
        document.selectFirst(QStringLiteral("meta[property=\"%1\"], meta[name=\"%1\"]").arg(quoted));
    if (!meta)
        return std::nullopt;
    const QString content = meta.attr(QStringLiteral("content")).trimmed();
    return content.isEmpty() ? std::nullopt : std::optional<QString>(content);
}

QString singleSpaced(const QString &text)
{
    return text.simplified();
}

} // namespace

// The registration link is not considered, so a page that offers nothing else counts as blank and
// the search continues.
bool EventDetailsScraper::isBlank(const EventDetails &details)
{
    return details.description.isEmpty() && details.address.isEmpty() && details.organizer.isEmpty() && details.contact.isEmpty();
}

bool EventDetailsScraper::unscrapableHost(const QString &host)
{
    static const QRegularExpression refused(
        QStringLiteral("(^|\\.)(facebook|instagram|twitter|x|tiktok|pinterest)\\.com$"), QRegularExpression::CaseInsensitiveOption);
    return refused.match(host).hasMatch();
}

// Squeezes runs of spaces and tabs to one space and three or more line feeds to two, so paragraph
// breaks survive. The result is never longer than longest, which should be at least 1.
QString EventDetailsScraper::clean(const QString &text, int longest)
{
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    static const QRegularExpression feeds(QStringLiteral("\\n{3,}"));
    QString out = text;
    out.replace(spaces, QStringLiteral(" "));
    out.replace(feeds, QStringLiteral("\n\n"));
    out = out.trimmed();
    if (out.size() > longest) {
        // One place is reserved for the ellipsis: with a limit of 120, a text of 130 characters
        // keeps at most 119 and gains one. Trailing whitespace is dropped first so that the
        // ellipsis follows a word.
        QString cut = out.left(longest - 1);
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        out = cut + QChar(0x2026);
    }
    return out;
}

// Searches depth first through arrays and @graph containers and returns the first object whose
// @type contains "Event". The substring test also accepts subtypes such as SportsEvent, and @type
// may be one string or a list.
std::optional<QJsonObject> EventDetailsScraper::findEvent(const QJsonValue &value)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (auto found = findEvent(item))
                return found;
        }
        return std::nullopt;
    }
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue type = object.value(QStringLiteral("@type"));
    if (type.isString() && type.toString().contains(QLatin1String("Event")))
        return object;
    if (type.isArray()) {
        for (const QJsonValue &item : type.toArray()) {
            const QString text = item.isString() ? item.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact));
            if (text.contains(QLatin1String("Event")))
                return object;
        }
    }
    const QJsonValue graph = object.value(QStringLiteral("@graph"));
    if (!graph.isUndefined() && !graph.isNull())
        return findEvent(graph);
    return std::nullopt;
}

// Fills each field from the most structured source first: JSON-LD, then meta tags or page elements
// for what is still missing. It depends only on its arguments and constant patterns, which lets
// scrapePage run it on a worker thread.
EventDetails EventDetailsScraper::readPage(const QString &html, const QUrl &url)
{
    static const QRegularExpression registering(QStringLiteral("regist|sign ?up|enter now"), QRegularExpression::CaseInsensitiveOption);
    const HtmlDocument document = HtmlDocument::parse(html);
    QString description, address, organizer, contact, registration;

    for (const HtmlElement &script : document.select(QStringLiteral("script[type=\"application/ld+json\"]"))) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(script.text().toUtf8(), &error);
        // A malformed block is skipped by itself, so a later block on the same page can still
        // supply the event.
        if (error.error != QJsonParseError::NoError)
            continue;
        const std::optional<QJsonObject> event = findEvent(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()));
        if (!event)
            continue;
        if (auto text = plainText(event->value(QStringLiteral("description"))))
            description = *text;
        const QJsonValue location = event->value(QStringLiteral("location"));
        if (location.isObject()) {
            const QJsonValue where = location.toObject().value(QStringLiteral("address"));
            if (where.isObject()) {
                // Only the parts that are present get joined, so a missing region leaves no
                // doubled comma: "12 Range Rd", "Austin" and "78701" become "12 Range Rd, Austin,
                // 78701".
                QStringList parts;
                for (const char *key : {"streetAddress", "addressLocality", "addressRegion", "postalCode"}) {
                    const QJsonValue part = where.toObject().value(QLatin1String(key));
                    if (part.isString() && !part.toString().isEmpty())
                        parts.append(part.toString());
                }
                address = parts.join(QStringLiteral(", "));
            } else if (where.isString()) {
                address = where.toString();
            }
            // Without a usable address the venue's name stands in for it.
            if (address.isEmpty()) {
                const QJsonValue name = location.toObject().value(QStringLiteral("name"));
                address = name.isString() ? name.toString() : QString();
            }
        }
        const QJsonValue organizerValue = event->value(QStringLiteral("organizer"));
        if (organizerValue.isObject()) {
            const QJsonObject who = organizerValue.toObject();
            if (auto name = plainText(who.value(QStringLiteral("name"))))
                organizer = *name;
            if (auto mail = plainText(who.value(QStringLiteral("email"))))
                contact = *mail;
            else if (auto phone = plainText(who.value(QStringLiteral("telephone"))))
                contact = *phone;
        }
        // Offers may be a single object or a list; in a list, only the first entry is looked at.
        const QJsonValue offers = event->value(QStringLiteral("offers"));
        if (offers.isObject() && offers.toObject().value(QStringLiteral("url")).isString())
            registration = offers.toObject().value(QStringLiteral("url")).toString();
        else if (offers.isArray() && !offers.toArray().isEmpty() && offers.toArray().first().isObject()
                 && offers.toArray().first().toObject().value(QStringLiteral("url")).isString())
            registration = offers.toArray().first().toObject().value(QStringLiteral("url")).toString();
        // The first event found settles the structured data, so fields of two events are never
        // mixed.
        break;
    }
    if (description.isEmpty())
        description = metaContent(document, QStringLiteral("og:description"))
                          .value_or(metaContent(document, QStringLiteral("description")).value_or(QString()));
    // A description under 80 characters is replaced by up to three paragraphs of more than 60
    // characters each. If the page has no such paragraph, the short description stays.
    if (description.size() < 80) {
        HtmlElement root = document.selectFirst(QStringLiteral("main, article, .entry-content, .event-description, #content"));
        if (!root)
            root = document.body();
        QStringList paragraphs;
        for (const HtmlElement &p : root.select(QStringLiteral("p"))) {
            const QString text = singleSpaced(p.text());
            if (text.size() > 60)
                paragraphs.append(text);
            if (paragraphs.size() == 3)
                break;
        }
        if (!paragraphs.isEmpty())
            description = paragraphs.join(QStringLiteral("\n\n"));
    }
    if (address.isEmpty()) {
        const HtmlElement element = document.selectFirst(
            QStringLiteral("address, .tribe-events-address, .event-address, .venue-address, [itemprop=\"address\"]"));
        address = singleSpaced(element.text());
    }
    if (contact.isEmpty()) {
        const HtmlElement mail = document.selectFirst(QStringLiteral("a[href^=\"mailto:\"]"));
        // The 7 skips "mailto:", and section drops any query part, so "mailto:desk?subject=Hi"
        // becomes "desk".
        if (mail)
            contact = mail.attr(QStringLiteral("href")).mid(7).section(QLatin1Char('?'), 0, 0);
    }
    if (registration.isEmpty()) {
        for (const HtmlElement &link : document.select(QStringLiteral("a"))) {
            if (!registering.match(link.text()).hasMatch())
                continue;
            // Relative links are resolved against the page's URL. The first link whose text
            // matches ends the search, even if it has no href.
            if (link.hasAttr(QStringLiteral("href")))
                registration = url.resolved(QUrl(link.attr(QStringLiteral("href")))).toString();
            break;
        }
    }
    // The registration link is not passed through clean, because shortening a URL would break it.
    return EventDetails{clean(description, 1200), clean(address, 200), clean(organizer, 120), clean(contact, 120), registration};
}

void EventDetailsScraper::scrapePage(const QUrl &url, std::function<void(std::optional<EventDetails>)> done)
{
    EventSource::get(url, [url, done = std::move(done)](FetchedText fetched) {
        if (!fetched.text)
            return done(std::nullopt);
        // The page text is moved into the job, which then owns it while the worker runs.
        readInBackground([url, text = std::move(*fetched.text)] { return readPage(text, url); },
                         [done](QFuture<EventDetails> finished) {
                             // Stays empty if the read threw, so a page that could not be parsed
                             // looks to done just like one that could not be downloaded.
                             std::optional<EventDetails> details;
                             try {
                                 details = takeResult(std::move(finished));
                             } catch (const std::exception &) {
                             }
                             done(std::move(details));
                         });
    });
}

// Gives the target of a search result link. When the link carries a uddg query item, the decoded
// value of that item is the target; otherwise the link itself is returned.
std::optional<QUrl> EventDetailsScraper::resolveResultLink(const QString &href)
{
    if (href.isEmpty())
        return std::nullopt;
    QString text = href;
    // Links that start with two slashes have no scheme, so https is added before parsing.
    if (text.startsWith(QLatin1String("//")))
        text.prepend(QStringLiteral("https:"));
    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("uddg"))) {
        const QUrl target(query.queryItemValue(QStringLiteral("uddg"), QUrl::FullyDecoded));
        return target.isValid() ? std::optional<QUrl>(target) : std::nullopt;
    }
    return url;
}

QList<QUrl> EventDetailsScraper::candidates(const QString &html)
{
    const HtmlDocument document = HtmlDocument::parse(html);
    QList<QUrl> out;
    for (const HtmlElement &link : document.select(QStringLiteral(".result__a"))) {
        const std::optional<QUrl> url = resolveResultLink(link.attr(QStringLiteral("href")));
        // Relative links still have no scheme at this point and are dropped. Skipped links do not
        // count towards the limit of four.
        if (!url || url->scheme().isEmpty() || unscrapableHost(url->host()))
            continue;
        out.append(*url);
        if (out.size() == 4)
            break;
    }
    return out;
}

void EventDetailsScraper::searchFallback(const ArcheryEvent &event, std::function<void(EventDetails)> done)
{
    QStringList words = {event.title};
    if (!event.location.isEmpty())
        words.append(event.location);
    words.append(QString::number(event.startDate.date().year()));
    words.append(QStringLiteral("archery"));
    // Spaces are left alone while encoding and then become plus signs. Doing it in this order
    // turns a real plus in a title into %2B, so the two stay distinct. "Spring Shoot" in Austin in
    // 2025 gives Spring+Shoot+Austin+2025+archery.
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(words.join(QLatin1Char(' ')), QByteArray(" ")))
                              .replace(QLatin1Char(' '), QLatin1Char('+'));
    const QUrl url = EventEnvironment::current().sites.url(QStringLiteral("search"), QStringLiteral("/html/?q=") + query);
    EventSource::get(url, [done = std::move(done)](FetchedText fetched) {
        if (!fetched.text)
            return done(EventDetails{});
        readInBackground([text = std::move(*fetched.text)] { return candidates(text); },
                         [done](QFuture<QList<QUrl>> finished) {
                             // If reading the results throws, the list stays empty and
                             // tryCandidates answers with blank details.
                             QList<QUrl> list;
                             try {
                                 list = takeResult(std::move(finished));
                             } catch (const std::exception &) {
                             }
                             tryCandidates(std::move(list), done);
                         });
    });
}

// Works through the links one at a time: the next page is requested only after the previous one
// failed or came back blank. The shared State carries the position and the callback from one
// request to the next.
void EventDetailsScraper::tryCandidates(QList<QUrl> list, std::function<void(EventDetails)> done)
{
    struct State
    {
        QList<QUrl> list;
        qsizetype index = 0;
        std::function<void(EventDetails)> done;
        std::function<void()> next;
    };
    auto state = std::make_shared<State>();
    state->list = std::move(list);
    state->done = std::move(done);
    // The function is stored inside State, so capturing a shared pointer would make State keep
    // itself alive. The lock succeeds because whoever calls next holds State, first this method
    // and later the callback of the pending page.
    state->next = [weak = std::weak_ptr<State>(state)] {
        auto state = weak.lock();
        if (state->index >= state->list.size()) {
            state->next = nullptr;
            return state->done(EventDetails{});
        }
        // The index moves on before the request goes out. With four links, indexes 0 to 3 are
        // read, and a fifth call finds 4 and reports blank details.
        scrapePage(state->list.at(state->index++), [state](std::optional<EventDetails> details) {
            if (details && !isBlank(*details)) {
                state->next = nullptr;
                return state->done(*details);
            }
            state->next();
        });
    };
    state->next();
}

void EventDetailsScraper::fetch(const ArcheryEvent &event, std::function<void(EventDetails)> done)
{
    const QUrl url(event.url);
    // Holds copies of event and done, since it may run after fetch has returned and the caller's
    // reference is gone.
    const auto afterPage = [event, done](std::optional<EventDetails> details) {
        const EventDetails found = details.value_or(EventDetails{});
        if (!isBlank(found))
            return done(found);
        searchFallback(event, done);
    };
    // An event without a usable absolute URL goes straight to the search, by the same path as a
    // page that could not be read.
    if (event.url.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return afterPage(std::nullopt);
    scrapePage(url, afterPage);
}
