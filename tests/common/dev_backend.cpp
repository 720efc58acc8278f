/*
 * Runs a Python backend script as a child process and drives it over loopback HTTP. Starting it
 * reads the port from the child's first output line, and isRunning() and baseUrl() depend on that
 * port. Most helpers pack their arguments into JSON or a query and go through call() to a /__test/
 * route, so they need the testRoutes option. Requests block the caller until the reply finishes or
 * the wait runs out.
 */
#include "common/dev_backend.h"

#include "build_config.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <stdexcept>

// Port 0 leaves the choice to the child. A failed start does not throw, so check isRunning()
// afterwards.
DevBackend::DevBackend(Options options) : _options(std::move(options))
{
    start(0);
}

void DevBackend::start(quint16 port)
{
    // Cleared first, so a start that fails at any later step leaves isRunning() false.
    _port = 0;
    const QString script = QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tools/devbackend/devbackend.py");
    _process.setProgram(QStandardPaths::findExecutable(QStringLiteral("python3")));
    _process.setArguments({script, QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), _data.path(),
                           QStringLiteral("--key"), _options.key, QStringLiteral("--token-ttl"),
                           QString::number(_options.tokenTtlS), QStringLiteral("--page-limit"),
                           QString::number(_options.pageLimit)});
    if (_options.printMail)
        _process.setArguments(_process.arguments() << QStringLiteral("--print-mail"));
    if (_options.testRoutes)
        _process.setArguments(_process.arguments() << QStringLiteral("--test-routes"));
    // Keeps the port line on standard output apart from the error output that printed() collects.
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.start();
    // Generous limits: a loaded machine can take many seconds to start Python.
    if (!_process.waitForStarted(waitLimitMs))
        return;
    // A wait may bring just part of a line, so this repeats until a whole one is there, or until a
    // wait times out or the child ends. The limit applies to each wait, not to their sum.
    while (!_process.canReadLine() && _process.waitForReadyRead(waitLimitMs)) {
    }
    // "port 5123" gives 5123. A missing line or an unreadable number leaves the port at 0, which
    // means not running.
    const QByteArray line = _process.readLine().trimmed();
    if (line.startsWith("port "))
        _port = quint16(line.mid(5).toUInt());
}

bool DevBackend::restart()
{
    // Saved because start() resets the member.
    const quint16 port = _port;
    // The old child must be gone before the start below: it holds the port, and a running QProcess
    // cannot be started again.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(10000);
    }
    // Called for its side effect: it moves the old run's error output into _printed before the
    // process object is reused.
    printed();
    start(port);
    // The second test matters when neither run got a port: both are 0 then, and equal. If the
    // child comes up on another port the result is false, as URLs handed out earlier no longer
    // fit.
    return _port == port && port != 0;
}

DevBackend::~DevBackend()
{
    // Waiting for the child to end keeps it from using the data folder while QTemporaryDir removes
    // it; that member is destroyed after _process.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(3000);
    }
}

QString DevBackend::printed()
{
    // A zero timeout takes in what is already in the pipes without blocking. The text accumulates,
    // so callers get all output so far, across restarts, not just the new part.
    _process.waitForReadyRead(0);
    _printed += QString::fromUtf8(_process.readAllStandardError());
    return _printed;
}

QUrl DevBackend::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

QNetworkRequest DevBackend::jsonRequest(const QString &path, const QUrlQuery &query) const
{
    QUrl url = baseUrl();
    // The path must begin with a slash, since a URL with a host is invalid with a relative path.
    url.setPath(path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return request;
}

// Returns the reply's JSON whatever the HTTP status, so an error body looks like any other result;
// use statusOf() when the status matters. Throws if the reply does not finish in time.
QJsonValue DevBackend::call(const QByteArray &method, const QString &route, const QJsonObject &body,
                            const QUrlQuery &query)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.sendCustomRequest(jsonRequest(route, query), method, QJsonDocument(body).toJson());
    if (!waitUntil([reply] { return reply->isFinished(); }))
        throw std::runtime_error("stand-in backend did not answer");
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    // The brackets let bare values parse, as a document may accept just an object or array at the
    // top: true becomes [true]. An empty or malformed body ends up as a null value.
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]");
    return document.array().isEmpty() ? QJsonValue() : document.array().first();
}

QJsonArray DevBackend::outbox(const QString &email)
{
    QUrlQuery query;
    if (!email.isEmpty())
        query.addQueryItem(QStringLiteral("email"), email);
    return call("GET", QStringLiteral("/__test/outbox"), {}, query).toArray();
}

QString DevBackend::lastCode(const QString &email, const QString &kind)
{
    const QJsonArray mails = outbox(email);
    // Walks backwards to find the newest match, which relies on the outbox listing mails oldest
    // first. The iterator steps back before it is read because end() points past the last mail.
    // Without a match the result is a null string.
    for (auto it = mails.end(); it != mails.begin();) {
        --it;
        if (it->toObject().value(QStringLiteral("kind")).toString() == kind)
            return it->toObject().value(QStringLiteral("code")).toString();
    }
    return {};
}

QJsonArray DevBackend::log()
{
    return call("GET", QStringLiteral("/__test/log")).toArray();
}

void DevBackend::clearLog()
{
    call("DELETE", QStringLiteral("/__test/log"));
}

int DevBackend::countRequests(const std::function<bool(const QJsonObject &)> &which)
{
    int count = 0;
    // Fetches the whole log on each call, so requests from before the step under test count too
    // unless clearLog() ran first.
    for (const QJsonValue &entry : log())
        count += which(entry.toObject()) ? 1 : 0;
    return count;
}

QJsonArray DevBackend::records(const QString &kind)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), kind);
    return call("GET", QStringLiteral("/__test/records"), {}, query).toArray();
}

QJsonArray DevBackend::rows(const QString &table)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("table"), table);
    return call("GET", QStringLiteral("/__test/rows"), {}, query).toArray();
}

// The path-based faults share one route and differ by key: status here, then drop, delay_ms and
// hold in the methods below. An empty body is left out of the message.
void DevBackend::failNext(const QString &path, int count, int status, const QJsonObject &body)
{
    QJsonObject fault{{QStringLiteral("path"), path}, {QStringLiteral("count"), count}, {QStringLiteral("status"), status}};
    if (!body.isEmpty())
        fault.insert(QStringLiteral("body"), body);
    call("POST", QStringLiteral("/__test/fault"), fault);
}

void DevBackend::dropNext(const QString &path, int count)
{
    call("POST", QStringLiteral("/__test/fault"),
         {{QStringLiteral("path"), path}, {QStringLiteral("count"), count}, {QStringLiteral("drop"), true}});
}

void DevBackend::delayNext(const QString &path, int count, int delayMs)
{
    call("POST", QStringLiteral("/__test/fault"),
         {{QStringLiteral("path"), path}, {QStringLiteral("count"), count}, {QStringLiteral("delay_ms"), delayMs}});
}

void DevBackend::holdReplies(bool hold)
{
    call("POST", QStringLiteral("/__test/hold"), {{QStringLiteral("hold"), hold}});
}

void DevBackend::holdNext(const QString &path, int count, int failStatus)
{
    QJsonObject fault{{QStringLiteral("path"), path}, {QStringLiteral("count"), count}, {QStringLiteral("hold"), true}};
    // Zero means the held request succeeds, so neither failure key is sent then.
    if (failStatus) {
        fault.insert(QStringLiteral("status"), failStatus);
        fault.insert(QStringLiteral("held_failure"), true);
    }
    call("POST", QStringLiteral("/__test/fault"), fault);
}

void DevBackend::releaseHeld()
{
    call("POST", QStringLiteral("/__test/release"));
}

void DevBackend::clearFaults()
{
    // Same route that the fault methods post to, with DELETE instead.
    call("DELETE", QStringLiteral("/__test/fault"));
}

void DevBackend::advanceClock(double seconds)
{
    call("POST", QStringLiteral("/__test/clock"), {{QStringLiteral("advance_s"), seconds}});
}

void DevBackend::setPageLimit(int limit)
{
    call("POST", QStringLiteral("/__test/config"), {{QStringLiteral("page_limit"), limit}});
}

void DevBackend::setCreatedAt(const QString &email, const QString &isoTime)
{
    call("POST", QStringLiteral("/__test/user"), {{QStringLiteral("email"), email}, {QStringLiteral("created_at"), isoTime}});
}

void DevBackend::block(const QString &emailOrDevice)
{
    call("POST", QStringLiteral("/__test/block"), {{QStringLiteral("value"), emailOrDevice}});
}

void DevBackend::queueAi(const QJsonObject &entry)
{
    call("POST", QStringLiteral("/__test/ai"), entry);
}


void DevBackend::refuseNextAuthorize(const QString &error, const QString &description)
{
    call("POST", QStringLiteral("/__test/oauth_refusal"),
         {{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}});
}

qint64 DevBackend::residentKiB() const
{
    // Needs Linux's /proc; where the file cannot be opened the result is -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   51234 kB" loses its 6-character label and padding, and the part
    // before the next space gives 51234.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Builds its own request instead of using call(), because it adds the client's key header, sends
// the body bytes unchanged and reports a timeout as -1 rather than throwing. An empty bearer
// leaves the Authorization header out altogether.
int DevBackend::statusOf(const QByteArray &method, const QString &path, const QString &bearer, const QUrlQuery &query,
                         const QByteArray &body) const
{
    QNetworkAccessManager network;
    QNetworkRequest request = jsonRequest(path, query);
    request.setRawHeader("apikey", key().toUtf8());
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    if (!waitUntil([reply] { return reply->isFinished(); }))
        return -1;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}
