#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class TimerScheduler;

// One GET to an outside service. An empty user agent sends no User-Agent header.
struct HttpGet
{
    QUrl url;
    int timeoutMs = 8000;
    QByteArray userAgent;
    // For `fetch`: redirects followed at most (-1: Qt's default), the longest body
    // taken (0: any), and whether only http and https addresses are fetched, on
    // redirects too.
    int maxRedirects = -1;
    qint64 maxBytes = 0;
    bool webOnly = false;
};

// The whole outcome of one GET, for callers that report failures themselves.
struct HttpOutcome
{
    enum class Kind { ok, status, timedOut, tooLarge, refused, network };
    Kind kind = Kind::network;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // Qt's text of a transport failure.
    QString errorText;
};

// What a JSON reply must be at its top level to count.
enum class JsonShape { object, array };

// The one client for outside services (geocoding, postal codes, IP location, weather).
// A reply counts only with status 200 before the time-out; everything else (status,
// time-out, transport error, a body that is not JSON of the expected shape) is "no
// result" and is never reported. The answer goes to the caller on the UI thread, and
// is dropped when the caller object is gone by then.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    using BodyHandler = std::function<void(std::optional<QByteArray>)>;
    using JsonHandler = std::function<void(std::optional<QJsonValue>)>;
    using OutcomeHandler = std::function<void(const HttpOutcome &)>;

    // Without a scheduler the time-outs run on Qt timers.
    explicit HttpClient(TimerScheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~HttpClient() override;

    // The process-wide client.
    static HttpClient &shared();

    // The body of a 200 reply, or nothing.
    void get(const HttpGet &request, const QObject *caller, BodyHandler done);
    // The parsed JSON of a 200 reply when it has `shape`, or nothing.
    void getJson(const HttpGet &request, JsonShape shape, const QObject *caller, JsonHandler done);

    // Any status, with the reason of a failure. Kind::ok only for status 200.
    void fetch(const HttpGet &request, const QObject *caller, OutcomeHandler done);

    // Requests still waiting for their answer.
    int pending() const { return _pending; }

private:
    QNetworkAccessManager *_network;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    TimerScheduler *_scheduler;
    int _pending = 0;
};

// Parses `body` as JSON of `shape`; nothing when it is not.
std::optional<QJsonValue> parseJsonShape(const QByteArray &body, JsonShape shape);
