#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <stdexcept>

class BackendClient;

// A refused share or revoke, with the one text the user sees.
class RoundShareException : public std::runtime_error
{
public:
    explicit RoundShareException(const QString &message) : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// Creates and ends the public watch link of a round on the backend
// (`create_round_share`, `revoke_round_share`). Keeps no state and never notifies;
// neither call retries or logs.
class RoundShareRepository : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *signInFirst = "Sign in first to share a live link.";

    explicit RoundShareRepository(BackendClient &client, QObject *parent = nullptr);

    // The token of the round's live link. Signed out: RoundShareException without a
    // backend call; a backend refusal: RoundShareException with its message; other
    // failures as they are.
    QFuture<QString> share(const QString &roundUuid);
    QFuture<void> revoke(const QString &roundUuid);

signals:
    void changed();

private:
    BackendClient &_client;
};
