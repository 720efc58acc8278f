#pragma once

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class BackendClient;

// One coach link as the coaching screens see it.
struct CoachLink
{
    QString id;
    QString athleteUuid;
    QString inviteCode;
    QString status;
    std::optional<QDateTime> redeemedAt;

    // Fails (std::invalid_argument) for a row that breaks the link's shape.
    static CoachLink fromRow(const QJsonObject &row);
};

// A refusal with a text for the user.
class CoachLinkException : public std::runtime_error
{
public:
    explicit CoachLinkException(const QString &message) : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// Links between an archer's account and a coach's: invite codes, redemption, the
// lists of both sides and the coach's summary of an athlete. Keeps no state.
class CoachLinkRepository
{
public:
    static constexpr const char *alphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr int codeLength = 8;
    static constexpr int maxTries = 5;

    // `codes` makes invite codes (tests pass their own); the secure generator by default.
    explicit CoachLinkRepository(BackendClient &client, std::function<QString()> codes = generateCode)
        : _client(client), _codes(std::move(codes)) {}
    virtual ~CoachLinkRepository() = default;

    virtual QFuture<QString> createInvite(const QString &athleteUuid);
    virtual QFuture<void> redeem(const QString &code);
    virtual QFuture<void> revoke(const QString &linkId);
    // Rows that cannot be read are skipped.
    virtual QFuture<QList<CoachLink>> myInvites();
    virtual QFuture<QList<CoachLink>> myCoachedAthletes();
    virtual QFuture<QJsonObject> athleteSummary(const QString &athleteUuid);

    static QString generateCode();

private:
    QFuture<QList<CoachLink>> links(const QString &column, const QString &userId, bool activeOnly, const QString &orderBy);

    BackendClient &_client;
    std::function<QString()> _codes;
};
