/*
 * Hands out local copies of pictures by address and downloads those that are absent. fetch()
 * answers from the folder when it can; otherwise it joins the waiters of a running download or
 * starts one, and the end of that download answers them all. _running holds those waiters, with an
 * entry for an address only while its request is under way.
 */
#include "support/picture_cache.h"

#include "support/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

PictureCache::PictureCache(HttpClient &http, QString folder, QObject *parent)
    : QObject(parent)
    , _http(http)
    , _folder(std::move(folder))
{
}

PictureCache &PictureCache::shared()
{
    // Built on the first call, which fixes the folder. AppDataLocation depends on the
    // application's name, so that has to be set earlier.
    static PictureCache cache(HttpClient::shared(),
                              QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                  .filePath(QStringLiteral("catalog_photos")));
    return cache;
}

bool PictureCache::isFetchable(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString PictureCache::fileNameFor(const QString &address)
{
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<QString> PictureCache::cached(const QString &address) const
{
    const QString path = QDir(_folder).filePath(fileNameFor(address));
    // Existence is enough of a test because fetch() puts a file under this name only once it is
    // completely written.
    return QFile::exists(path) ? std::optional(path) : std::nullopt;
}

void PictureCache::fetch(const QString &address, const QObject *caller, PathHandler done)
{
    QPointer<const QObject> guard(caller);
    // The guard is null both for a caller that has died and for one that was not given. This flag
    // tells them apart, so requests without a caller are still answered.
    const bool hasCaller = caller != nullptr;
    if (!isFetchable(address)) {
        // Answered from the event loop, so the handler does not run before fetch() has returned.
        QTimer::singleShot(0, this, [=] {
            if (!hasCaller || guard)
                done(std::nullopt);
        });
        return;
    }
    if (const auto path = cached(address)) {
        QTimer::singleShot(0, this, [=, file = *path] {
            if (!hasCaller || guard)
                done(file);
        });
        return;
    }
    // Has to be read before the next line, which creates the entry.
    const bool running = _running.contains(address);
    _running[address].push_back(Waiter{guard, hasCaller, std::move(done)});
    if (running)
        return;
    _http.get(HttpGet{QUrl(address), fetchTimeoutMs, {}}, this, [this, address](std::optional<QByteArray> body) {
        std::optional<QString> result;
        if (body && !body->isEmpty() && QDir().mkpath(_folder)) {
            // QSaveFile writes to a temporary file and renames it on commit, so a failed write
            // leaves no partial picture for cached() to find.
            QSaveFile file(QDir(_folder).filePath(fileNameFor(address)));
            if (file.open(QIODevice::WriteOnly) && file.write(*body) == body->size() && file.commit())
                result = file.fileName();
        }
        // Taken out before the handlers run, so one that fetches the same address again does not
        // change the list being walked.
        const std::vector<Waiter> waiters = _running.take(address);
        for (const Waiter &waiter : waiters) {
            if (!waiter.hasCaller || waiter.caller)
                waiter.done(result);
        }
    });
}
