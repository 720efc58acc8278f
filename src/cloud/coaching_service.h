#pragma once

#include "cloud/chat_turn.h"
#include "cloud/coaching_client.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The coaching requests of the coach chat, the coaching note and the form coaching,
// with their fixed prompt texts. Every answer comes from `invokeCoaching`.
class CoachingService
{
public:
    explicit CoachingService(CoachingLine line = CoachingLine::current()) : _line(line) {}

    // Coaching on the frames of a photo (one frame) or video (more); the first six are sent.
    QFuture<QString> coach(const QStringList &frames, bool rightHanded, const QString &measurements) const;
    QFuture<QString> coachChat(const QList<ChatTurn> &history, const QString &question,
                               const std::optional<QString> &summary = std::nullopt) const;
    QFuture<QString> coachNote(const QString &summary) const;

    // The request bodies, without sending.
    static QString coachPrompt(int frames, bool rightHanded, const QString &measurements);
    static QList<ChatTurn> chatTurns(const QList<ChatTurn> &history, const QString &question,
                                 const std::optional<QString> &summary);
    static QString notePrompt(const QString &summary);
    static QJsonObject included(const QList<ChatTurn> &turns, const QStringList &images);

    static constexpr int maxImages = 6;

private:
    CoachingLine _line;
};
