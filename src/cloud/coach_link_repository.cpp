/*
 * Manages the links between athletes and coaches, kept in the backend table of coach links. An
 * athlete creates an invite code, a coach redeems it, and either side can list its links.
 * Creating, revoking and listing work on the table directly, while redeeming and the athlete
 * summary call backend procedures, whose refusals are turned into messages for the user. Each
 * method returns a future that its callbacks fulfil or fail, and the repository keeps no list of
 * links between calls.
 */
#include "cloud/coach_link_repository.h"

#include "cloud/backend_client.h"
#include "cloud/future_chain.h"
#include "support/error_log.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace {

// A backend refusal becomes the backend's own words; anything else passes unchanged.
std::exception_ptr refusalToMessage(std::exception_ptr failure)
{
    // An exception pointer does not show its type, so it is thrown again here to be sorted by the
    // catch clauses. Transport failures, for example, keep their own type.
    try {
        std::rethrow_exception(failure);
    } catch (const TableError &refusal) {
        return std::make_exception_ptr(CoachLinkException(refusal.message()));
    } catch (...) {
        return failure;
    }
}

// Gives nothing for a value that is not text as well as for text that does not parse as an ISO
// date.
std::optional<QDateTime> dateTime(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
}

} // namespace

// Validates the whole row before building the link. The athlete's user id, the coach's user id and
// the creation time are checked but not kept. The coach may be null or absent, since createInvite
// writes a row without one.
CoachLink CoachLink::fromRow(const QJsonObject &row)
{
    const auto text = [&](const char *key) { return row.value(QLatin1String(key)); };
    if (!text("id").isString() || !text("athlete_uuid").isString() || !text("invite_code").isString()
        || !text("status").isString() || !text("athlete_user_id").isString()
        || !(text("coach_user_id").isString() || text("coach_user_id").isNull() || text("coach_user_id").isUndefined())
        || !dateTime(text("created_at")))
        throw std::invalid_argument("malformed coach link row");
    const QJsonValue redeemed = text("redeemed_at");
    std::optional<QDateTime> redeemedAt;
    // No redemption time is normal for an unredeemed invite, but one that is present and
    // unreadable rejects the row.
    if (!redeemed.isNull() && !redeemed.isUndefined()) {
        redeemedAt = dateTime(redeemed);
        if (!redeemedAt)
            throw std::invalid_argument("malformed coach link redemption time");
    }
    return CoachLink{text("id").toString(), text("athlete_uuid").toString(), text("invite_code").toString(),
                     text("status").toString(), redeemedAt};
}

QString CoachLinkRepository::generateCode()
{
    const QLatin1String letters(alphabet);
    QString code;
    // The upper bound of the draw is exclusive, so the index runs from 0 to the last letter.
    // Nothing here checks for a code already in use; createInvite deals with that.
    for (int i = 0; i < codeLength; ++i)
        code += letters.at(QRandomGenerator::system()->bounded(int(letters.size())));
    return code;
}

// Inserts a pending link under a fresh code and hands the code back once the insert succeeds.
// Whether the code is unique is left to the table: a duplicate makes the insert fail, and the next
// attempt draws another code.
QFuture<QString> CoachLinkRepository::createInvite(const QString &athleteUuid)
{
    const auto user = _client.currentUser();
    if (!user)
        return failedFuture<QString>(std::make_exception_ptr(CoachLinkException(QStringLiteral("Sign in first to invite a coach."))));
    auto promise = startedPromise<QString>();
    auto attempt = std::make_shared<std::function<void(int)>>();
    // The attempts capture the client, the user id and a copy of the code source instead of the
    // repository, so a retry does not need the repository to exist. The client must outlive them.
    BackendClient &client = _client;
    const QString userId = user->id;
    const std::function<QString()> codes = _codes;
    // The attempt holds itself only weakly: each pending insert holds it, so it goes away
    // with the last answer instead of being released from inside its own call.
    *attempt = [&client, codes, promise, weak = std::weak_ptr<std::function<void(int)>>(attempt), userId,
                athleteUuid](int tries) {
        const std::shared_ptr<std::function<void(int)>> attempt = weak.lock();
        // Counts from 0: were maxTries 3, the inserts would run with 0, 1 and 2, and the call with
        // 3 would give up.
        if (tries >= maxTries) {
            return failPromise(*promise, std::make_exception_ptr(CoachLinkException(
                                             QStringLiteral("Could not generate a unique invite code -- try again."))));
        }
        const QString code = codes();
        const QJsonObject row{{QStringLiteral("athlete_user_id"), userId},
                              {QStringLiteral("athlete_uuid"), athleteUuid},
                              {QStringLiteral("invite_code"), code},
                              {QStringLiteral("status"), QStringLiteral("pending")}};
        whenFinished<QJsonArray>(client.from(QStringLiteral("coach_links")).insert(row),
                                 [promise, attempt, code, tries](QFuture<QJsonArray> done) {
                                     std::exception_ptr failure = failureOf(done);
                                     if (!failure)
                                         return fulfil(*promise, code);
                                     try {
                                         std::rethrow_exception(failure);
                                     } catch (const TableError &refusal) {
                                         // This SQL state means a unique constraint was violated,
                                         // so only a clash leads to another attempt.
                                         if (refusal.code() == QLatin1String("23505"))
                                             return (*attempt)(tries + 1);
                                     } catch (...) {
                                     }
                                     // Other refusals and all other failures end here at once,
                                     // with the original exception kept.
                                     failPromise(*promise, failure);
                                 });
    };
    (*attempt)(0);
    return promise->future();
}

// Requires a session, and leaves matching the code to the backend procedure. Spaces around the
// code and its letter case do not matter: " ab2c " is sent as "AB2C". A refusal reaches the caller
// in the backend's words.
QFuture<void> CoachLinkRepository::redeem(const QString &code)
{
    if (!_client.session())
        return failedFuture<void>(std::make_exception_ptr(CoachLinkException(QStringLiteral("Sign in first to add an athlete."))));
    auto promise = startedPromise<void>();
    whenFinished<QJsonValue>(_client.rpc(QStringLiteral("redeem_coach_invite"),
                                         {{QStringLiteral("p_code"), code.trimmed().toUpper()}}),
                             [promise](QFuture<QJsonValue> done) {
                                 if (std::exception_ptr failure = failureOf(done))
                                     return failPromise(*promise, refusalToMessage(failure));
                                 promise->finish();
                             });
    return promise->future();
}

// Marks the link as revoked instead of deleting its row, so it drops out of myCoachedAthletes but
// still appears in myInvites. Unlike in redeem, a refusal keeps its original type.
QFuture<void> CoachLinkRepository::revoke(const QString &linkId)
{
    auto promise = startedPromise<void>();
    whenFinished<QJsonArray>(_client.from(QStringLiteral("coach_links"))
                                 .eq(QStringLiteral("id"), linkId)
                                 .update({{QStringLiteral("status"), QStringLiteral("revoked")}}),
                             [promise](QFuture<QJsonArray> done) {
                                 if (std::exception_ptr failure = failureOf(done))
                                     return failPromise(*promise, failure);
                                 promise->finish();
                             });
    return promise->future();
}

// Shared query behind both lists: the column decides whether the user is matched as athlete or as
// coach.
QFuture<QList<CoachLink>> CoachLinkRepository::links(const QString &column, const QString &userId, bool activeOnly,
                                                     const QString &orderBy)
{
    TableQuery query = _client.from(QStringLiteral("coach_links")).select().eq(column, userId);
    if (activeOnly)
        query.eq(QStringLiteral("status"), QStringLiteral("active"));
    query.order(orderBy, true, true);
    auto promise = startedPromise<QList<CoachLink>>();
    whenFinished<QJsonArray>(query.get(), [promise](QFuture<QJsonArray> done) {
        if (std::exception_ptr failure = failureOf(done))
            return failPromise(*promise, failure);
        QList<CoachLink> links;
        for (const QJsonValue &row : done.result()) {
            // A malformed row is logged and left out, so the other links still reach the caller;
            // only a failed request fails the future.
            try {
                links.append(CoachLink::fromRow(row.toObject()));
            } catch (const std::exception &e) {
                ErrorLog::record(QStringLiteral("Coach links"), e);
            }
        }
        fulfil(*promise, links);
    });
    return promise->future();
}

// Lists the user's links as athlete in every status, pending and revoked included. Being signed
// out gives an empty list, not a failure as in createInvite.
QFuture<QList<CoachLink>> CoachLinkRepository::myInvites()
{
    const auto user = _client.currentUser();
    if (!user)
        return readyFuture(QList<CoachLink>());
    return links(QStringLiteral("athlete_user_id"), user->id, false, QStringLiteral("created_at"));
}

// Lists only active links, ordered by redemption time, with the user as coach; signed out, it is
// empty too.
QFuture<QList<CoachLink>> CoachLinkRepository::myCoachedAthletes()
{
    const auto user = _client.currentUser();
    if (!user)
        return readyFuture(QList<CoachLink>());
    return links(QStringLiteral("coach_user_id"), user->id, true, QStringLiteral("redeemed_at"));
}

// Fetches the summary through a backend procedure and passes the object on without checking its
// fields.
QFuture<QJsonObject> CoachLinkRepository::athleteSummary(const QString &athleteUuid)
{
    auto promise = startedPromise<QJsonObject>();
    whenFinished<QJsonValue>(_client.rpc(QStringLiteral("coach_athlete_summary"),
                                         {{QStringLiteral("p_athlete_uuid"), athleteUuid}}),
                             [promise](QFuture<QJsonValue> done) {
                                 if (std::exception_ptr failure = failureOf(done))
                                     return failPromise(*promise, refusalToMessage(failure));
                                 const QJsonValue reply = done.result();
                                 // A reply such as null or an array fails the future, so a caller
                                 // never mistakes it for an empty summary.
                                 if (!reply.isObject())
                                     return failPromise(*promise, std::make_exception_ptr(std::runtime_error(
                                                                      "The summary reply is not an object.")));
                                 fulfil(*promise, reply.toObject());
                             });
    return promise->future();
}
