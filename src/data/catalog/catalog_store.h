#pragma once

#include "data/catalog/catalog_data.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <functional>

class Clock;
class QNetworkAccessManager;
class QNetworkReply;

// The change-notifying face of a CatalogData: loads the cached catalog files at start-up
// and refreshes them from the published catalog location. A refresh downloads and checks
// every file before any cache file is replaced, so a broken download never replaces good
// data. One refresh at a time; a call while one runs is dropped.
class CatalogStore : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 refreshAfterSeconds = 7 * 24 * 3600;
    static constexpr int fetchTimeoutMs = 20000;

    CatalogStore(CatalogData &data, const Clock &clock, const QUrl &catalogUrl, QObject *parent = nullptr);
    ~CatalogStore() override;

    // The process-wide store over CatalogData::instance(), the system clock and the
    // catalog location of the build settings.
    static CatalogStore &instance();

    // Sets the cache directory, loads "catalog_meta.json" and the cached files (a bad
    // cache is ignored), and starts a refresh when none succeeded in the last seven days.
    void init(const QString &directory);
    void refresh();
    QString status() const { return _data.status(); }
    bool refreshing() const { return _data.refreshing; }

    CatalogData &data() { return _data; }
    const CatalogData &data() const { return _data; }
    QUrl catalogUrl() const { return _catalogUrl; }
    void setCatalogUrl(const QUrl &url) { _catalogUrl = url; }

    // The ending of a cache file while a refresh writes it.
    static constexpr const char *partSuffix = ".part";

signals:
    void changed();

private:
    using BodyHandler = std::function<void(const QByteArray &)>;

    void fetch(const QString &fileName, BodyHandler onBody, std::function<void(const QString &)> onError);
    void onIndex(const QByteArray &body);
    void fetchNext();
    void keepChecked(const QString &name, const QByteArray &body);
    void finishRun();
    void failRun(const QString &message);
    void endRun();
    // Writes every file under a temporary name, then renames them all, the last one
    // last. Throws CatalogIoError, and removes the temporary files, when any step fails.
    void replaceCacheFiles(const QList<QPair<QString, QByteArray>> &files) const;

    CatalogData &_data;
    const Clock &_clock;
    QUrl _catalogUrl;
    QNetworkAccessManager *_network;
    QStringList _queue;                       // names still to fetch in this run
    QList<QPair<QString, QByteArray>> _kept; // checked texts, in fetch order
    int _run = 0;                             // drops replies of an abandoned run
};
