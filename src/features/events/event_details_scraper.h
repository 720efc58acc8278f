#pragma once

#include "data/event_repository.h"
#include "data/models/event_details.h"

#include <QJsonValue>
#include <QUrl>

class HtmlDocument;

// Reads an event's page for a description, the venue address, the organizer, a contact
// and a registration link; when the page has none of the four texts (or the event has
// no page) it reads the first suitable web-search results instead. Never fails.
class EventDetailsScraper final : public EventDetailsFetcher
{
public:
    void fetch(const ArcheryEvent &event, std::function<void(EventDetails)> done) override;

    // One page's details; `failed` when the page could not be fetched.
    static void scrapePage(const QUrl &url, std::function<void(std::optional<EventDetails>)> done);
    static EventDetails readPage(const QString &html, const QUrl &url);
    static void searchFallback(const ArcheryEvent &event, std::function<void(EventDetails)> done);
    // Scrapes the candidates in turn until one has details.
    static void tryCandidates(QList<QUrl> list, std::function<void(EventDetails)> done);
    // The search result page's candidate links, at most four, refused hosts skipped.
    static QList<QUrl> candidates(const QString &html);
    static std::optional<QUrl> resolveResultLink(const QString &href);
    static std::optional<QJsonObject> findEvent(const QJsonValue &value);
    static bool unscrapableHost(const QString &host);
    // Runs of spaces and tabs made single, three or more line feeds made two, trimmed,
    // cut to `longest` characters with "…".
    static QString clean(const QString &text, int longest);
    static bool isBlank(const EventDetails &details);
};
