#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of code that talks to outside services.
// It answers GET requests from a table of path -> (status, body) and, for paths not in
// the table, from files of an optional folder; everything else gets 404. A route for the
// whole target ("/a?x=1") wins over one for its path alone ("/a"). Each connection
// carries one request and is closed after the answer.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

class LoopbackHttpServer : public QObject
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Further response headers, written as given (a redirect's Location, say).
        QList<QPair<QByteArray, QByteArray>> headers = {};
        // When above 0, the body goes out one byte per this many milliseconds.
        int trickleMs = 0;
    };

    // One request as it arrived: its path (without the query), its query (without
    // the "?") and its headers, names lower-cased.
    struct Request
    {
        QString path;
        QString query;
        QHash<QByteArray, QByteArray> headers;
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>" (no trailing slash).
    QUrl baseUrl() const;
    quint16 port() const;

    // Answers `path` (e.g. "/index.json") with the given status and body.
    void route(const QString &path, const QByteArray &body, int status = 200);
    void route(const QString &path, const Response &response);
    void removeRoute(const QString &path);
    // Serves files of `folder` for paths not in the table.
    void serveFolder(const QString &folder) { _folder = folder; }
    // While held, requests are queued unanswered until release().
    void hold() { _held = true; }
    void release();

    // Request targets (path and query) so far, in arrival order.
    QStringList requests() const { return _requests; }
    int requestCount(const QString &path) const { return _requests.count(path); }
    // The requests so far with their headers, in arrival order.
    QList<Request> recorded() const { return _recorded; }
    // Bytes of trickled bodies sent so far.
    qint64 trickledBytes() const { return _trickledBytes; }
    void clearRequests()
    {
        _requests.clear();
        _recorded.clear();
    }

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path);
    Response responseFor(const QString &path) const;

    QTcpServer *_server;
    QHash<QString, Response> _routes;
    QString _folder;
    QStringList _requests;
    QList<Request> _recorded;
    bool _held = false;
    qint64 _trickledBytes = 0;
    QList<QPair<QPointer<QTcpSocket>, QString>> _waiting;
};
