#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The small web server on 127.0.0.1 that receives the browser's redirect at the end
// of a browser sign-in. The first request for `callbackPath` that carries the
// expected `state` and either a `code` or an `error` is the callback: it is held
// open for `answerCallback`. A callback path request without them gets 400; any
// other request, and every request once the callback came or serving stopped, 404.
class LoopbackCallbackServer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *callbackPath = "/login-callback";

    LoopbackCallbackServer(QString expectedState, QObject *parent = nullptr);
    ~LoopbackCallbackServer() override;

    // False when the port can't be taken (another program, another sign-in).
    bool listen(quint16 port);
    quint16 port() const;

    // Answers the held callback request and closes that connection once sent.
    void answerCallback(const QByteArray &html);
    // From now on every request is refused with 404.
    void stopServing() { _serving = false; }
    // Closes the server and drops every open connection but an answer still being sent.
    void close();

signals:
    // The callback's path and query ("/login-callback?code=...&state=...").
    void callbackReceived(const QString &target);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    static void respond(QTcpSocket *socket, int status, const QByteArray &body);

    QString _state;
    QTcpServer *_server;
    QList<QPointer<QTcpSocket>> _open;
    QPointer<QTcpSocket> _callback;
    bool _serving = true;
    bool _received = false;
};
