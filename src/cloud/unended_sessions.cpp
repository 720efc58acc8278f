/*
 * Keeps a list of sessions still to be ended, in memory and as a JSON array in secure storage.
 * Both keep and forget load the stored list before changing it, then write the whole list back.
 * Without a storage the list lives in memory only, and storage errors are logged rather than
 * passed on.
 */
#include "cloud/unended_sessions.h"

#include "platform/secure_storage.h"
#include "support/error_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Only what ending a session needs: its tokens and when the access token expires.
QJsonObject tokensOf(const BackendSession &session)
{
    return {{QStringLiteral("access_token"), session.accessToken},
            {QStringLiteral("refresh_token"), session.refreshToken},
            {QStringLiteral("expires_at_ms"), session.expiresAtMs},
            {QStringLiteral("expires_in"), session.expiresInS}};
}

BackendSession fromTokens(const QJsonObject &json)
{
    BackendSession session;
    session.accessToken = json.value(QStringLiteral("access_token")).toString();
    session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    session.expiresAtMs = json.value(QStringLiteral("expires_at_ms")).toInteger();
    session.expiresInS = json.value(QStringLiteral("expires_in")).toInteger();
    return session;
}

} // namespace

void UnendedSessions::load()
{
    if (_loaded)
        return;
    // Set before the read, so a missing storage or a failed read is not tried again on every call.
    _loaded = true;
    if (!_storage)
        return;
    std::optional<QString> stored;
    try {
        stored = _storage->read(QLatin1String(storageKey));
    } catch (const std::exception &) {
        // Nothing of it is logged; what this run leaves is kept all the same.
        ErrorLog::record(QStringLiteral("Session storage"), QStringLiteral("secure storage unreadable"));
        return;
    }
    if (!stored)
        return;
    // Text that is not a JSON array gives an empty one and adds nothing. An entry that is no
    // object, or has no refresh token, is dropped.
    for (const QJsonValue &value : QJsonDocument::fromJson(stored->toUtf8()).array()) {
        const BackendSession session = fromTokens(value.toObject());
        if (!session.refreshToken.isEmpty())
            _sessions.append(session);
    }
}

// The refresh token identifies an entry. With renewedFrom r1 and a session holding r2, the entry
// for r1 is overwritten, so the used token does not linger beside its successor. Without
// renewedFrom, a session kept twice updates its own entry. When nothing matches, the session is
// appended.
void UnendedSessions::keep(const BackendSession &session, const QString &renewedFrom)
{
    load();
    const QString replaced = renewedFrom.isEmpty() ? session.refreshToken : renewedFrom;
    const auto it = std::find_if(_sessions.begin(), _sessions.end(),
                                 [&](const BackendSession &kept) { return kept.refreshToken == replaced; });
    if (it != _sessions.end())
        *it = session;
    else
        _sessions.append(session);
    store();
}

void UnendedSessions::forget(const QString &refreshToken)
{
    load();
    // Storage is written only when an entry was really removed.
    if (_sessions.removeIf([&](const BackendSession &kept) { return kept.refreshToken == refreshToken; }) > 0)
        store();
}

void UnendedSessions::store()
{
    if (!_storage)
        return;
    try {
        // An empty list removes the stored entry instead of writing an empty array.
        if (_sessions.isEmpty()) {
            _storage->remove(QLatin1String(storageKey));
            return;
        }
        QJsonArray list;
        for (const BackendSession &session : std::as_const(_sessions))
            list.append(tokensOf(session));
        _storage->write(QLatin1String(storageKey), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &) {
        ErrorLog::record(QStringLiteral("Session storage"), QStringLiteral("secure storage refused the sessions to end"));
    }
}
