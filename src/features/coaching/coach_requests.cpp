/*
 * Sends coaching questions to the hosted service, picks a registered coach over it where there is
 * one, and passes on failures. CoachRequests has no data members, so one shared object serves
 * every caller.
 */
#include "features/coaching/coach_requests.h"

#include "cloud/coaching_service.h"
#include "cloud/feedback_service.h"
#include "support/error_log.h"
#include "support/service_registry.h"

QFuture<QString> CoachRequests::note(const QString &summary) const
{
    return CoachingService().coachNote(summary);
}

QFuture<QString> CoachRequests::chat(const QList<ChatTurn> &history, const QString &question,
                                     const std::optional<QString> &summary) const
{
    return CoachingService().coachChat(history, question, summary);
}

const CoachRequests &CoachRequests::of(const ServiceRegistry &registry)
{
    // Built on first use and kept until exit, so the returned reference stays valid.
    static const CoachRequests hosted;
    const CoachRequests *given = registry.find<CoachRequests>();
    return given ? *given : hosted;
}

void reportCoachFailure(const ServiceRegistry &registry, const QString &label, const QString &error)
{
    if (FeedbackService *feedback = registry.find<FeedbackService>())
        (void)feedback->reportBug(label, error);
    else
        ErrorLog::record(label, error);
}
