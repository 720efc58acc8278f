#pragma once
// An in-process backend for the sync suites. It keeps the mirrored and keyed
// tables in memory under the same rules as the local stand-in (tools/devbackend):
// upserts merge on the conflict target, a stored row newer than an incoming one
// stays (and is stamped again), every stored write gets the next receive stamp
// `server_seq`, selects filter, order and page, and each user sees only their
// rows. It answers a BackendClient's REST requests through a network manager
// of its own, without sockets, so thousands of simulated runs stay fast.

#include "cloud/backend_types.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class SyncMemoryBackend
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };

    explicit SyncMemoryBackend(int pageLimit = 1000);
    ~SyncMemoryBackend();
    SyncMemoryBackend(const SyncMemoryBackend &) = delete;
    SyncMemoryBackend &operator=(const SyncMemoryBackend &) = delete;

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://memory.backend.invalid")); }
    QString key() const { return QStringLiteral("memory-publishable-key"); }

    // A new user and a session of theirs that does not run out.
    BackendSession addUser(const QString &email);
    // A manager whose requests this backend answers (the caller owns it).
    std::unique_ptr<QNetworkAccessManager> network();

    // Every stored row of a table, as the stand-in's test route gives them.
    QJsonArray rows(const QString &table) const;

    // One request: the method, address, the headers that matter and the body.
    Answer handle(const QByteArray &method, const QUrl &url, const QByteArray &apikey, const QByteArray &authorization,
                  const QByteArray &prefer, const QByteArray &body);

private:
    struct Table;

    QJsonArray select(Table &table, const QString &name, const QList<QPair<QString, QString>> &query,
                      const std::optional<QString> &uid);
    QJsonArray writeRows(Table &table, const QString &name, const QJsonArray &rows, const std::optional<QString> &uid,
                         const QString &onConflict, bool merge);
    void putRow(Table &table, int rid, QJsonObject row);

    int _pageLimit;
    qint64 _seq = 0;
    std::map<QString, std::unique_ptr<Table>> _tables;
    QHash<QString, QString> _tokens; // access token -> user id
};
