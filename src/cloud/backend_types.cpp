/*
 * Converts the signed-in user and the session to and from JSON objects. Both directions use the
 * same keys, so fromJson reads back what toJson wrote, with the user nested inside the session.
 * Reading is lenient: a missing or wrongly typed field becomes an empty string, an empty object or
 * zero.
 */
#include "cloud/backend_types.h"

std::optional<QString> BackendUser::provider() const
{
    const QString value = appMetadata.value(QStringLiteral("provider")).toString();
    // A missing key, a value that is not text and an empty text all arrive here as an empty
    // string.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QJsonObject BackendUser::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("email"), email},
            {QStringLiteral("created_at"), createdAt},
            {QStringLiteral("app_metadata"), appMetadata},
            {QStringLiteral("user_metadata"), userMetadata}};
}

BackendUser BackendUser::fromJson(const QJsonObject &json)
{
    BackendUser user;
    user.id = json.value(QStringLiteral("id")).toString();
    user.email = json.value(QStringLiteral("email")).toString();
    user.createdAt = json.value(QStringLiteral("created_at")).toString();
    user.appMetadata = json.value(QStringLiteral("app_metadata")).toObject();
    user.userMetadata = json.value(QStringLiteral("user_metadata")).toObject();
    return user;
}

QJsonObject BackendSession::toJson() const
{
    return {{QStringLiteral("access_token"), accessToken},
            {QStringLiteral("refresh_token"), refreshToken},
            {QStringLiteral("expires_at_ms"), expiresAtMs},
            {QStringLiteral("expires_in"), expiresInS},
            {QStringLiteral("user"), user.toJson()}};
}

std::optional<BackendSession> BackendSession::fromJson(const QJsonObject &json)
{
    BackendSession session;
    session.accessToken = json.value(QStringLiteral("access_token")).toString();
    session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    session.expiresAtMs = json.value(QStringLiteral("expires_at_ms")).toInteger();
    session.expiresInS = json.value(QStringLiteral("expires_in")).toInteger();
    session.user = BackendUser::fromJson(json.value(QStringLiteral("user")).toObject());
    // These two fields are required. An empty access token or a zero expiry still passes, so a
    // caller must not take a returned session as ready for requests.
    if (session.refreshToken.isEmpty() || session.user.id.isEmpty())
        return std::nullopt;
    return session;
}
