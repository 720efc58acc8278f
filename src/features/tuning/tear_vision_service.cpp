/*
 * Asks the hosted AI what a paper tear shows and turns its text reply into a checked result. The
 * call starts in read, which sends the photo with the question from prompt, and ends in a callback
 * that gives the reply to _parse and settles the promise behind the returned future.
 */
#include "features/tuning/tear_vision_service.h"

#include "cloud/backend_client.h"
#include "support/future_then.h"

#include <QCoreApplication>

QString TearVisionService::prompt(const Fletching &fletching)
{
    QString text = QStringLiteral("What does this paper tear show?");
    const QString context = fletching.promptContext();
    if (!context.isEmpty())
        text += QLatin1Char(' ') + context;
    return text;
}

std::optional<TearVisionResult> TearVisionService::_parse(const QString &text)
{
    const std::optional<PhotoReadReply> reply = hostedread::parse(text);
    // The label has to equal one of tearLabels() exactly, case included; any other wording gives
    // none.
    if (!reply || !tearLabels().contains(reply->label))
        return std::nullopt;
    return TearVisionResult{reply->label, reply->confidence, reply->reasoning};
}

QFuture<std::optional<TearVisionResult>> TearVisionService::read(const QString &photoFile, const Fletching &fletching,
                                                                 BackendClient *client)
{
    BackendClient *line = client ? client : BackendClient::instance();
    auto promise = startedPromise<std::optional<TearVisionResult>>();
    QObject *context = line ? static_cast<QObject *>(line) : QCoreApplication::instance();
    whenFinished(context, hostedread::send(photoFile, prompt(fletching), QStringLiteral("tear-read"), line),
                 [promise](QFuture<QString> reply) {
                     try {
                         // result() rethrows a failed request, and the catch passes it on to the
                         // caller's future.
                         promise->addResult(_parse(reply.result()));
                         promise->finish();
                     } catch (...) {
                         failPromise(*promise, std::current_exception());
                     }
                 });
    return promise->future();
}
