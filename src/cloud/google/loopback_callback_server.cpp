/*
 * Takes one sign-in redirect over plain HTTP on the local host. A connection gathers bytes until
 * its request head is complete; it is then refused at once or, for the first valid redirect, held
 * open while its target goes out through callbackReceived. The owner later calls answerCallback,
 * which sends the page and detaches that socket, so close may follow directly without cutting the
 * page off. State per connection sits in the socket's dynamic properties `head` and `answered`.
 */
#include "cloud/google/loopback_callback_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A browser's request head is a few hundred bytes; anything this large is not one.
constexpr int maxHeadBytes = 16 * 1024;
// An answered connection the browser never closes is dropped after this.
constexpr int answerGraceMs = 5000;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    default:
        return "Not Found";
    }
}

} // namespace

LoopbackCallbackServer::LoopbackCallbackServer(QString expectedState, QObject *parent)
    : QObject(parent), _state(std::move(expectedState)), _server(new QTcpServer(this))
{
    connect(_server, &QTcpServer::newConnection, this, &LoopbackCallbackServer::onNewConnection);
}

LoopbackCallbackServer::~LoopbackCallbackServer()
{
    close();
}

bool LoopbackCallbackServer::listen(quint16 port)
{
    // With port 0 the system picks a free port, which port() then reports.
    return _server->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackCallbackServer::port() const
{
    return _server->serverPort();
}

void LoopbackCallbackServer::onNewConnection()
{
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        _open.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackCallbackServer::onReadyRead(QTcpSocket *socket)
{
    if (socket == _callback || socket->property("answered").toBool())
        return;
    // TCP may split a head anywhere, so the bytes so far stay on the socket until the blank line
    // that ends the head arrives.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > maxHeadBytes)
            respond(socket, 400, {});
        else
            socket->setProperty("head", head);
        return;
    }
    // "GET /login-callback?code=...&state=... HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    const QUrl url(QStringLiteral("http://127.0.0.1") + target);
    // The leading slash matters because the target is glued to the host: ":80/login-callback"
    // would otherwise parse as a port plus the right path.
    if (!_serving || _received || !target.startsWith(QLatin1Char('/')) || url.path() != QLatin1String(callbackPath)) {
        respond(socket, 404, {});
        return;
    }
    const QUrlQuery query(url);
    const bool carriesAnswer = query.hasQueryItem(QStringLiteral("code")) || query.hasQueryItem(QStringLiteral("error"));
    if (!carriesAnswer || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != _state) {
        respond(socket, 400, {});
        return;
    }
    // Both are set before the signal, because a directly connected slot may call answerCallback
    // inside the emit.
    _received = true;
    _callback = socket;
    emit callbackReceived(target);
}

void LoopbackCallbackServer::respond(QTcpSocket *socket, int status, const QByteArray &body)
{
    socket->setProperty("answered", true);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    reply += "Content-Type: text/html; charset=utf-8\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(reply + body);
    // Closes only after the bytes written above have gone out.
    socket->disconnectFromHost();
}

void LoopbackCallbackServer::answerCallback(const QByteArray &html)
{
    if (!_callback)
        return;
    QTcpSocket *socket = _callback;
    _callback = nullptr;
    // Off the list, the socket is no longer aborted by close().
    _open.removeAll(socket);
    // The answer outlives the server until it is sent.
    socket->setParent(nullptr);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // The socket is the timer's context, so nothing fires if it was deleted earlier.
    QTimer::singleShot(answerGraceMs, socket, [socket] { socket->abort(); });
    respond(socket, 200, html);
}

void LoopbackCallbackServer::close()
{
    _serving = false;
    _server->close();
    for (const QPointer<QTcpSocket> &socket : std::exchange(_open, {})) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    _callback = nullptr;
}
