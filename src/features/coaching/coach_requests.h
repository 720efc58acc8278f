#pragma once

#include "cloud/chat_turn.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class ServiceRegistry;

// What the coaching screens ask the AI coach. The hosted coaching function answers
// unless another is registered (tests register their own).
class CoachRequests
{
public:
    virtual ~CoachRequests() = default;
    virtual QFuture<QString> note(const QString &summary) const;
    virtual QFuture<QString> chat(const QList<ChatTurn> &history, const QString &question,
                                  const std::optional<QString> &summary) const;

    // The registered one, else the hosted function.
    static const CoachRequests &of(const ServiceRegistry &registry);
};

// Records a failed coaching step under `label` and sends it as an automatic bug
// report through the registered feedback service (only recorded without one).
void reportCoachFailure(const ServiceRegistry &registry, const QString &label, const QString &error);
