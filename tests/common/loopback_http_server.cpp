/*
 * Listens on the loopback interface and answers the first request of each connection from the
 * event loop. Bytes gather on the socket until the headers are whole; the request is then recorded
 * and either answered or, while the server is held, parked until release(). The response is looked
 * up only when the answer is written, so a route changed during a hold applies to requests already
 * waiting.
 */
#include "common/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , _server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, so several servers can run side by side; port()
    // tells which one it was.
    if (!_server->listen(QHostAddress::LocalHost, 0))
        qFatal("loopback server could not listen: %s", qPrintable(_server->errorString()));
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = _server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return _server->serverPort();
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void LoopbackHttpServer::route(const QString &path, const QByteArray &body, int status)
{
    route(path, Response{status, body});
}

void LoopbackHttpServer::route(const QString &path, const Response &response)
{
    _routes.insert(path, response);
}

void LoopbackHttpServer::removeRoute(const QString &path)
{
    _routes.remove(path);
}

void LoopbackHttpServer::release()
{
    _held = false;
    const auto waiting = std::exchange(_waiting, {});
    for (const auto &[socket, path] : waiting) {
        // A client that hung up during the hold has had its socket deleted, which leaves the
        // pointer null.
        if (socket)
            answer(socket, path);
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    // The request is complete once the blank line after the headers has arrived.
    QByteArray buffered = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffered);
    // The headers may come in several pieces, so this returns until the blank line is there. Once
    // the socket is marked as answered, later bytes on it start no second answer.
    if (!buffered.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = buffered.left(buffered.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QStringLiteral("/");
    _requests.append(path);
    Request request;
    const qsizetype mark = path.indexOf(QLatin1Char('?'));
    request.path = mark < 0 ? path : path.left(mark);
    request.query = mark < 0 ? QString() : path.mid(mark + 1);
    const QList<QByteArray> lines = buffered.left(buffered.indexOf("\r\n\r\n")).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming drops the carriage return left by splitting at the line feed. Cutting at the
        // first colon keeps later ones in the value: "X-A: b:c" is stored as "x-a" with "b:c".
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    _recorded.append(request);
    if (_held) {
        _waiting.append({socket, path});
        return;
    }
    answer(socket, path);
}

LoopbackHttpServer::Response LoopbackHttpServer::responseFor(const QString &path) const
{
    auto route = _routes.constFind(path);
    if (route == _routes.constEnd())
        route = _routes.constFind(path.section(QLatin1Char('?'), 0, 0));
    if (route != _routes.constEnd())
        return *route;
    if (!_folder.isEmpty() && !path.contains(QStringLiteral(".."))) {
        // The leading slash is cut off, since QDir::filePath would take "/a.json" as an absolute
        // path and leave the folder out.
        QFile file(QDir(_folder).filePath(path.section(QLatin1Char('?'), 0, 0).mid(1)));
        if (file.open(QIODevice::ReadOnly))
            return Response{200, file.readAll()};
    }
    return Response{404, "not found", "text/plain"};
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    const Response response = responseFor(path);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " "
                      + (response.status == 200 ? "OK" : "Error") + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (response.trickleMs <= 0) {
        socket->write(head + response.body);
        // Qt closes the connection only after the pending bytes have been written, so the body
        // isn't cut short.
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // A child of the socket, so a client that hangs up early takes the timer with it.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    const QByteArray body = response.body;
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, body] {
        // The close takes a tick of its own: 3 bytes at 50 ms go out at about 50, 100 and 150 ms,
        // and the connection closes at about 200.
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
        ++_trickledBytes;
    });
    timer->start(response.trickleMs);
}
