#pragma once

#include "data/models/archery_event.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;
class HttpClient;

// The base addresses of every outside site the events calendar reads, by site key.
// Defaults are the real sites; tests point each at its own loopback server. An
// events-calendar site found in the catalog is "https://<host>" unless the table has
// an entry "tribe:<host>".
class EventSites
{
public:
    EventSites();
    static const EventSites &defaults();

    // "https://www.usarchery.org" (no trailing slash); an empty URL for an unknown key.
    QUrl base(const QString &key) const { return _bases.value(key); }
    // The base address joined with `path` (which may carry a query).
    QUrl url(const QString &key, const QString &path) const;
    QUrl tribeBase(const QString &host) const;
    void set(const QString &key, const QUrl &base) { _bases.insert(key, base); }
    QStringList keys() const { return _bases.keys(); }

    // Host of the built-in events-calendar site (Wisconsin Archery).
    static QString wisconsinHost();
    // Domain of the 3D-scoring service whose result links the IBO page carries.
    static QString scoringDomain();

private:
    QHash<QString, QUrl> _bases;
};

// What the event sources read the time and the network through. One process-wide
// environment; tests install their own for as long as a ScopedEventEnvironment lives.
struct EventEnvironment
{
    const Clock *clock = nullptr;
    EventSites sites;
    HttpClient *http = nullptr;
    int timeoutMs = 20000;
    int geocoderTimeoutMs = 8000;
    qint64 maxBytes = qint64(10) * 1024 * 1024;

    static const EventEnvironment &current();
    QDateTime now() const;
    QDate today() const { return now().date(); }
};

class ScopedEventEnvironment
{
public:
    explicit ScopedEventEnvironment(EventEnvironment environment);
    ~ScopedEventEnvironment();
    ScopedEventEnvironment(const ScopedEventEnvironment &) = delete;
    ScopedEventEnvironment &operator=(const ScopedEventEnvironment &) = delete;

private:
    EventEnvironment _environment;
    const EventEnvironment *_previous;
};

// A downloaded text, or the sentence that says why there is none.
struct FetchedText
{
    std::optional<QString> text;
    QString error;
};

// The events of one fetch, or the failure's text.
struct FetchOutcome
{
    QList<ArcheryEvent> events;
    std::optional<QString> error;
};

// One site of the calendar: `fetch` downloads it and reads its events. Failures are
// reported, never swallowed (the expo list is the one exception, per show).
class EventSource
{
public:
    using Done = std::function<void(FetchOutcome)>;
    using TextDone = std::function<void(FetchedText)>;

    virtual ~EventSource() = default;
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual void fetch(Done done) const = 0;

    // The one download: a GET with the calendar's User-Agent, at most 5 redirects
    // (http and https only), 20 s for the whole reply, at most 10 MiB, the body decoded
    // by its declared character set. Failures read "<host> returned 404" and the like.
    static void get(const QUrl &url, TextDone done);
    // `get` followed by HTML parsing or JSON decoding is left to each source.

    static constexpr const char *userAgent = "Mozilla/5.0 (X11; Linux x86_64) Quivora/1.0 tournament calendar";

    // Decodes a body by its Content-Type: UTF-8, Latin-1 and US-ASCII by name, other
    // names as Latin-1; without a name UTF-8 for JSON, else Latin-1. Nothing when the
    // bytes do not decode.
    static std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType);
};

// The built-in sources in their storing order (built once).
const QList<const EventSource *> &eventSources();
