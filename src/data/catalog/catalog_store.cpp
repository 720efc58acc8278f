/*
 * Runs a catalog refresh as a chain of downloads, one at a time: the index decides the queue, each
 * body is checked and held in memory, and only when the queue is empty are the texts written to
 * the cache directory and loaded into the shared CatalogData. The next request starts from the
 * finished signal of the reply before it, so nothing blocks. Success and failure both end in
 * endRun(), which frees the store for another refresh. init() sets the cache directory; without
 * one, a finished run writes no files and records no refresh time.
 */
#include "data/catalog/catalog_store.h"

#include "build_config.h"
#include "data/catalog/catalog_files.h"
#include "support/clock.h"
#include "support/error_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <filesystem>

namespace {

const QString metaFileName = QStringLiteral("catalog_meta.json");
const QString failureText = QStringLiteral("Could not check for catalog updates. Using the built-in copy for now.");

// Anything but a string holding a valid ISO time gives no value, so a missing or garbled
// lastRefresh makes init() start a run. Text without an offset, the form finishRun() writes for
// lastRefresh, is read as local time.
std::optional<QDateTime> parseTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// The body as UTF-8 text. A character set the host declares is honoured; a body
// without one, or with one this build does not know, is taken as UTF-8.
QByteArray bodyAsUtf8(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (!trimmed.toLower().startsWith("charset="))
            continue;
        // sizeof counts the terminating null, so 9 - 1 = 8 characters are skipped.
        // charset="ISO-8859-1" leaves the quoted name here, and the next step strips the quotes.
        QByteArray name = trimmed.mid(int(sizeof("charset=")) - 1).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        const auto encoding = QStringConverter::encodingForName(name.constData());
        if (!encoding || *encoding == QStringConverter::Utf8)
            return body;
        QStringDecoder decoder(*encoding);
        return QString(decoder.decode(body)).toUtf8();
    }
    return body;
}

} // namespace

CatalogStore::CatalogStore(CatalogData &data, const Clock &clock, const QUrl &catalogUrl, QObject *parent)
    : QObject(parent)
    , _data(data)
    , _clock(clock)
    , _catalogUrl(catalogUrl)
    , _network(new QNetworkAccessManager(this))
{
    // The hook captures this, so the destructor has to clear it: the data is only referenced here
    // and can outlive the store.
    _data.onChange = [this] { emit changed(); };
}

CatalogStore::~CatalogStore()
{
    _data.onChange = nullptr;
}

// The parent is read once, on the first call, so the application object must exist by then.
CatalogStore &CatalogStore::instance()
{
    // Parented to the application object so that it goes before the network layer does.
    static CatalogStore *store = new CatalogStore(CatalogData::instance(), Clock::system(),
                                                  QUrl(QString::fromUtf8(BuildConfig::catalogUrl)),
                                                  QCoreApplication::instance());
    return *store;
}

void CatalogStore::init(const QString &directory)
{
    _data.cacheDir = directory;
    QFile meta(QDir(directory).filePath(metaFileName));
    if (meta.exists()) {
        try {
            if (!meta.open(QIODevice::ReadOnly))
                throw CatalogIoError(meta.errorString());
            const QJsonObject object = decodeCatalogObject(meta.readAll(), metaFileName);
            _data.lastRefresh = parseTime(object.value(QStringLiteral("lastRefresh")));
            _data.remoteUpdatedAt = parseTime(object.value(QStringLiteral("remoteUpdatedAt")));
            _data.loadCached();
        } catch (const std::exception &) {
            // A damaged cache is ignored: what loaded stays, the rest keeps its built-in value.
        }
    }
    const auto &last = _data.lastRefresh;
    // Strictly more than 604,800 seconds, so a refresh exactly seven days old does not start a run
    // yet.
    if (!last || last->msecsTo(_clock.now()) > refreshAfterSeconds * 1000)
        refresh();
}

void CatalogStore::refresh()
{
    if (_data.refreshing)
        return;
    ++_run;
    _data.refreshing = true;
    _data.error.reset();
    _queue.clear();
    _kept.clear();
    // Sent once the flag is set and before the first request, so listeners see the running state.
    _data.notifyChanged();
    fetch(QStringLiteral("index.json"), [this](const QByteArray &body) { onIndex(body); },
          [this](const QString &message) { failRun(message); });
}

// Calls onError for a timeout, a status other than 200 or a network error, and onBody otherwise.
// Neither runs when the run number has moved on. An exception thrown by onBody fails the whole
// run.
void CatalogStore::fetch(const QString &fileName, BodyHandler onBody, std::function<void(const QString &)> onError)
{
    QString base = _catalogUrl.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest request(QUrl(base + QLatin1Char('/') + fileName));
    QNetworkReply *reply = _network->get(request);
    // As a child of the reply, the timer is deleted with it and cannot abort a reply that is gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(fetchTimeoutMs);
    const int run = _run;
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        reply->deleteLater();
        if (run != _run)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QString problem;
        // The flag is tested first because abort() also leaves an error on the reply, which would
        // hide the real cause. The status is invalid when no HTTP answer came, and then the
        // reply's own error is reported.
        if (*timedOut)
            problem = fileName + QStringLiteral(": timed out");
        else if (status.isValid() && status.toInt() != 200)
            problem = fileName + QStringLiteral(": HTTP ") + QString::number(status.toInt());
        else if (reply->error() != QNetworkReply::NoError)
            problem = fileName + QStringLiteral(": ") + reply->errorString();
        if (!problem.isEmpty()) {
            onError(problem);
            return;
        }
        try {
            onBody(bodyAsUtf8(reply));
        } catch (const std::exception &e) {
            failRun(QString::fromUtf8(e.what()));
        }
    });
}

void CatalogStore::onIndex(const QByteArray &body)
{
    const QJsonObject index = decodeCatalogObject(body, QStringLiteral("index.json"));
    _data.remoteUpdatedAt = parseTime(index.value(QStringLiteral("updatedAt")));
    // A missing or null "files" keeps every known list; an empty array keeps none, which leaves
    // only the tuning map to fetch.
    QStringList names = CatalogData::listNames;
    const QJsonValue files = index.value(QStringLiteral("files"));
    if (files.isArray()) {
        names.clear();
        for (const QJsonValue &name : files.toArray())
            names.append(name.toString());
    } else if (!files.isUndefined() && !files.isNull()) {
        throw CatalogFormatError(QStringLiteral("index.json: \"files\" must be a list"));
    }
    // Walking the known names instead of the index gives a fixed fetch order, ignores unknown
    // names and queues a name once even if the index repeats it.
    for (const QString &list : CatalogData::listNames) {
        if (names.contains(list))
            _queue.append(list);
    }
    for (const QString &extra : {QStringLiteral("images"), QStringLiteral("sources")}) {
        if (names.contains(extra))
            _queue.append(extra);
    }
    _queue.append(QStringLiteral("tuning"));
    fetchNext();
}

void CatalogStore::fetchNext()
{
    if (_queue.isEmpty()) {
        // A failed tuning download arrives here through its error handler, which fetch() runs
        // outside its own try, so exceptions from finishRun() have to be caught here.
        try {
            finishRun();
        } catch (const std::exception &e) {
            failRun(QString::fromUtf8(e.what()));
        }
        return;
    }
    const QString name = _queue.takeFirst();
    const bool optional = name == QLatin1String("tuning");
    fetch(
        name + QStringLiteral(".json"),
        [this, name, optional](const QByteArray &body) {
            if (optional) {
                try {
                    keepChecked(name, body);
                } catch (const std::exception &) {
                    // The tuning map never fails a refresh.
                }
            } else {
                // A throw here skips fetchNext() and reaches the catch in fetch(), which fails the
                // run.
                keepChecked(name, body);
            }
            fetchNext();
        },
        [this, optional](const QString &message) {
            if (optional)
                fetchNext();
            else
                failRun(message);
        });
}

// The parsers run only for the exceptions they throw; their results are discarded and the raw text
// is kept. Because the append comes last, a rejected tuning map is never queued for writing and
// its cached file stays as it was.
void CatalogStore::keepChecked(const QString &name, const QByteArray &body)
{
    const QString fileName = name + QStringLiteral(".json");
    if (name == QLatin1String("images"))
        readCatalogImages(body, fileName);
    else if (name == QLatin1String("sources"))
        CatalogData::parseEventSources(decodeCatalogObject(body, fileName));
    else if (name == QLatin1String("tuning"))
        CatalogData::parseBowTuning(decodeCatalogObject(body, fileName));
    else
        checkCatalogList(name, body);
    _kept.append({name, body});
}

void CatalogStore::finishRun()
{
    if (_data.cacheDir) {
        QList<QPair<QString, QByteArray>> files;
        for (const auto &[name, text] : std::exchange(_kept, {}))
            files.append({name + QStringLiteral(".json"), text});
        const QDateTime now = _clock.now().toLocalTime();
        const QJsonObject meta{
            {QStringLiteral("lastRefresh"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
            {QStringLiteral("remoteUpdatedAt"),
             _data.remoteUpdatedAt ? QJsonValue(_data.remoteUpdatedAt->toString(Qt::ISODateWithMs)) : QJsonValue()},
        };
        files.append({metaFileName, QJsonDocument(meta).toJson(QJsonDocument::Compact)}); // the meta last
        try {
            replaceCacheFiles(files);
        } catch (const std::exception &error) {
            failRun(QString::fromUtf8(error.what()));
            return;
        }
        // Set only after the files are in place, so a failed write keeps the former time.
        _data.lastRefresh = now;
    }
    _data.loadCached();
    endRun();
}

void CatalogStore::failRun(const QString &message)
{
    ErrorLog::record(QStringLiteral("Catalog refresh"), message);
    _data.error = failureText;
    _queue.clear();
    _kept.clear();
    endRun();
}

// The flag is cleared before the notification, so a listener that calls refresh() in response is
// not turned away.
void CatalogStore::endRun()
{
    ++_run;
    _data.refreshing = false;
    _data.notifyChanged();
}

void CatalogStore::replaceCacheFiles(const QList<QPair<QString, QByteArray>> &files) const
{
    const QDir dir(*_data.cacheDir);
    QDir().mkpath(dir.path());
    const auto partOf = [&](const QString &fileName) { return dir.filePath(fileName + QLatin1String(partSuffix)); };
    // Covers all names, including files already renamed; for those no temporary file is left and
    // the removal does nothing.
    const auto dropParts = [&] {
        for (const auto &file : files)
            QFile::remove(partOf(file.first));
    };
    // First every file under its temporary name: a failure (a full disk) leaves the
    // cache exactly as it was.
    for (const auto &[fileName, text] : files) {
        QFile part(partOf(fileName));
        // The size check catches a short write, and flush() brings out errors that buffering would
        // otherwise hold back until close().
        const bool written = part.open(QIODevice::WriteOnly | QIODevice::Truncate) && part.write(text) == text.size()
                             && part.flush();
        const QString why = part.errorString();
        part.close();
        if (!written) {
            dropParts();
            throw CatalogIoError(QStringLiteral("%1: %2").arg(fileName, why));
        }
    }
    // Then one pass of renames, which replace the old files whole; the meta comes last,
    // so it never describes a set it has not seen complete.
    for (const auto &[fileName, text] : files) {
        std::error_code error;
        // Unlike QFile::rename(), this replaces an existing target, so the old file need not be
        // deleted first.
        std::filesystem::rename(partOf(fileName).toStdString(), dir.filePath(fileName).toStdString(), error);
        if (error) {
            dropParts();
            throw CatalogIoError(QStringLiteral("%1: %2").arg(fileName, QString::fromStdString(error.message())));
        }
    }
}
