/*
 * Supplies the event sources with their site addresses, their clock and network access, and one
 * shared download. get takes the current environment, fetches within its limits, decodes the body
 * and turns each kind of failure into a sentence that starts with the host. The environment is
 * reached through one static pointer, which a ScopedEventEnvironment sets and puts back; while it
 * is null, defaults made on first use serve.
 */
#include "features/events/event_source.h"

#include "build_config.h"
#include "support/clock.h"
#include "support/http_client.h"

#include <QStringDecoder>

EventSites::EventSites()
{
    const auto add = [this](const char *key, const char *base) { _bases.insert(QLatin1String(key), QUrl(QLatin1String(base))); };
    add("worldarchery", "https://api.worldarchery.sport");
    add("usarchery", "https://www.usarchery.org");
    add("nfaa", "https://www.nfaausa.com");
    add("asa", "https://www.asaarchery.com");
    add("ibo", "https://www.ibo.net");
    add("vnc", "https://www.vornelchallenge.com");
    add("lancaster", "https://www.lancasterarcheryclassic.com");
    add("r100", "https://www.r100archery.com");
    add("ata", "https://archerytrade.org");
    add("gaos", "https://www.greatamericanoutdoorshow.org");
    add("huntexpo", "https://www.huntexpo.com");
    add("deerexpo", "https://www.deerinfo.com");
    add("vegas", "https://www.thevegasshoot.com");
    add("necs", "https://www.facebook.com/NECSArchery");
    add("search", "https://html.duckduckgo.com");
    add("calendar", "https://calendar.google.com");
    // This address comes from the build configuration, unlike the fixed ones above.
    _bases.insert(QStringLiteral("postal"), QUrl(QString::fromUtf8(BuildConfig::postcodeUrl)));
}

const EventSites &EventSites::defaults()
{
    static const EventSites sites;
    return sites;
}

// Slashes at the end of the base are dropped, so path must bring its own leading one. An unknown
// key has an empty base, which leaves just path: a relative address with no host.
QUrl EventSites::url(const QString &key, const QString &path) const
{
    QString base = _bases.value(key).toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}

QUrl EventSites::tribeBase(const QString &host) const
{
    const auto it = _bases.constFind(QStringLiteral("tribe:") + host);
    return it != _bases.constEnd() ? *it : QUrl(QStringLiteral("https://") + host);
}

QString EventSites::wisconsinHost()
{
    return QStringLiteral("www.wiarchery.org");
}

QString EventSites::scoringDomain()
{
    return QStringLiteral("3dscoring.com");
}

namespace {

const EventEnvironment *&installedEnvironment()
{
    static const EventEnvironment *installed = nullptr;
    return installed;
}

} // namespace

const EventEnvironment &EventEnvironment::current()
{
    if (const EventEnvironment *installed = installedEnvironment())
        return *installed;
    static const EventEnvironment fallback = [] {
        EventEnvironment environment;
        environment.clock = &Clock::system();
        environment.http = &HttpClient::shared();
        return environment;
    }();
    return fallback;
}

QDateTime EventEnvironment::now() const
{
    return (clock ? clock : &Clock::system())->now();
}

ScopedEventEnvironment::ScopedEventEnvironment(EventEnvironment environment)
    : _environment(std::move(environment))
    , _previous(installedEnvironment())
{
    // Filled in here so that get can use http without a null check.
    if (!_environment.clock)
        _environment.clock = &Clock::system();
    if (!_environment.http)
        _environment.http = &HttpClient::shared();
    // The pointer leads into this object, which is why it cannot be copied. Nested scopes must end
    // in reverse order, since each puts back the one it found.
    installedEnvironment() = &_environment;
}

ScopedEventEnvironment::~ScopedEventEnvironment()
{
    installedEnvironment() = _previous;
}

std::optional<QString> EventSource::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset;
    bool json = false;
    const QList<QByteArray> parts = contentType.split(';');
    if (!parts.isEmpty())
        json = parts.first().trimmed().toLower() == "application/json";
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        if (part.toLower().startsWith("charset=")) {
            // For text/html; charset="UTF-8" the 8 characters of "charset=" are cut, then
            // lower-casing and the removal of the quotes leave utf-8. If the parameter occurs
            // twice, the last one counts.
            charset = part.mid(8).trimmed().toLower();
            if (charset.size() >= 2 && (charset.startsWith('"') || charset.startsWith('\'')))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    enum class Set { utf8, latin1, ascii } set;
    if (charset.isEmpty()) {
        // Only the exact type application/json counts as JSON; a type such as application/ld+json
        // without a charset is read as Latin-1.
        set = json ? Set::utf8 : Set::latin1;
    } else if (charset == "utf-8" || charset == "utf8") {
        set = Set::utf8;
    } else if (charset == "us-ascii" || charset == "ascii" || charset == "us" || charset == "iso646-us"
               || charset == "ansi_x3.4-1968" || charset == "csascii" || charset == "iso-ir-6") {
        set = Set::ascii;
    } else {
        set = Set::latin1; // ISO-8859-1 by its names, and any name we do not know
    }
    switch (set) {
    case Set::latin1:
        return QString::fromLatin1(body);
    case Set::ascii:
        for (const char c : body) {
            // One byte above 0x7F rejects the whole body; what passes reads the same as Latin-1.
            if (static_cast<unsigned char>(c) > 0x7F)
                return std::nullopt;
        }
        return QString::fromLatin1(body);
    case Set::utf8: {
        // Stateless makes a sequence cut off at the end of the body an error. The conversion runs
        // when the result is assigned to text, so hasError is asked after that.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    }
    return std::nullopt;
}

void EventSource::get(const QUrl &url, TextDone done)
{
    const EventEnvironment &environment = EventEnvironment::current();
    HttpGet request{url, environment.timeoutMs, QByteArray(userAgent)};
    request.maxRedirects = 5;
    request.maxBytes = environment.maxBytes;
    request.webOnly = true;
    // A URL without a host is named in full, so that the message still says what was asked for.
    const QString host = url.host().isEmpty() ? url.toString() : url.host();
    // host and done are captured by value because the reply may come after get has returned.
    environment.http->fetch(request, nullptr, [host, done = std::move(done)](const HttpOutcome &outcome) {
        switch (outcome.kind) {
        case HttpOutcome::Kind::ok: {
            std::optional<QString> text = decodeBody(outcome.body, outcome.contentType);
            if (!text)
                return done({std::nullopt, host + QStringLiteral(" sent text in an unreadable character set")});
            return done({std::move(text), {}});
        }
        case HttpOutcome::Kind::status:
            return done({std::nullopt, host + QStringLiteral(" returned ") + QString::number(outcome.status)});
        case HttpOutcome::Kind::timedOut:
            return done({std::nullopt, host + QStringLiteral(" timed out")});
        case HttpOutcome::Kind::tooLarge:
            return done({std::nullopt, host + QStringLiteral(" sent more than 10 MiB")});
        case HttpOutcome::Kind::refused:
            return done({std::nullopt, host + QStringLiteral(" is not a web address")});
        // Leaves the switch for the message at the end, which adds the client's own error text.
        case HttpOutcome::Kind::network:
            break;
        }
        done({std::nullopt, host + QStringLiteral(" could not be reached: ") + outcome.errorText});
    });
}
