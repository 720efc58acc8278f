#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// The signed-in user as the hosted backend reports it.
struct BackendUser
{
    QString id;
    QString email;
    // ISO-8601 text, as the backend sends it.
    QString createdAt;
    QJsonObject appMetadata;
    // What the user or the sign-in provider set: "full_name", "name", ...
    QJsonObject userMetadata;

    // The sign-in method ("email", "google"), or nothing when the backend names none.
    std::optional<QString> provider() const;
    QJsonObject toJson() const;
    static BackendUser fromJson(const QJsonObject &json);
};

// A session: the bearer token for requests, the refresh token that renews it and
// the user. The tokens are secrets: they go to secure storage and the wire only.
struct BackendSession
{
    QString accessToken;
    QString refreshToken;
    // Milliseconds since the epoch at which the access token stops working.
    qint64 expiresAtMs = 0;
    // The lifetime the backend granted, in seconds (sets how early a refresh starts).
    qint64 expiresInS = 0;
    BackendUser user;

    QJsonObject toJson() const;
    static std::optional<BackendSession> fromJson(const QJsonObject &json);
};

enum class AuthEvent { signedIn, signedOut, tokenRefreshed, userUpdated };

// Every failure the backend client raises derives from this.
class BackendError : public std::runtime_error
{
public:
    explicit BackendError(const QString &message) : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// An authentication refusal, carrying the backend's (or the auth service's) message.
class AuthError : public BackendError
{
public:
    using BackendError::BackendError;
};

// Work that began in a session which has ended since, or been followed by another:
// it stopped before sending anything more.
class SessionEndedError : public BackendError
{
public:
    SessionEndedError() : BackendError(QStringLiteral("The session this work began in has ended")) {}
};

// A table or procedure refusal: the backend's message and its code (a SQL state
// such as "23505", or the HTTP status as text).
class TableError : public BackendError
{
public:
    TableError(const QString &message, const QString &code) : BackendError(message), _code(code) {}
    const QString &code() const { return _code; }

private:
    QString _code;
};

// A request that failed below the backend's own answers.
class TransportError : public BackendError
{
public:
    enum class Kind {
        socket,   // no connection, refused, dropped
        timeout,  // no answer within the bound
        http,     // an HTTP-level failure without a backend answer (TLS, protocol, other status)
        format,   // a reply that could not be read
    };
    TransportError(Kind kind, const QString &message, int httpStatus = 0)
        : BackendError(message), _kind(kind), _httpStatus(httpStatus) {}
    Kind kind() const { return _kind; }
    int httpStatus() const { return _httpStatus; }

private:
    Kind _kind;
    int _httpStatus;
};

// A function reply outside 200..299 (status and decoded body), or status 0 when
// the request got no reply at all; then `transportKind` says why.
class FunctionError : public BackendError
{
public:
    FunctionError(int status, const QJsonValue &body, const QString &message,
                  std::optional<TransportError::Kind> transportKind = std::nullopt)
        : BackendError(message), _status(status), _body(body), _transportKind(transportKind) {}
    int status() const { return _status; }
    const QJsonValue &body() const { return _body; }
    std::optional<TransportError::Kind> transportKind() const { return _transportKind; }

private:
    int _status;
    QJsonValue _body;
    std::optional<TransportError::Kind> _transportKind;
};
