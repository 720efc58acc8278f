/*
 * Asks a hosted function about one picture and sorts the outcome into text or an error. The
 * request carries one user turn with the prompt and one image. The answer ends the returned future
 * in one of three ways: with the reply's text, with an error built by the caller's `refusal`, or
 * with the original exception.
 */
#include "cloud/picture_question.h"

#include "cloud/backend_client.h"
#include "support/future_then.h"

#include <QJsonArray>
#include <QJsonObject>

QFuture<QString> askAboutPicture(BackendClient &line, const QString &prompt, const QString &base64Image,
                                 const QString &mode, int timeoutMs, PictureRefusal refusal)
{
    const QJsonObject turn{{QStringLiteral("fromUser"), true}, {QStringLiteral("text"), prompt}};
    const QJsonObject body{{QStringLiteral("turns"), QJsonArray{turn}},
                           {QStringLiteral("images"), QJsonArray{base64Image}},
                           {QStringLiteral("mode"), mode}};
    auto promise = startedPromise<QString>();
    whenFinished(&line, line.invoke(QStringLiteral("ai-coaching"), body, timeoutMs),
                 [promise, refusal = std::move(refusal)](QFuture<FunctionResponse> done) {
                     try {
                         // Rethrows the failure of the call, so the checks below see only replies
                         // that arrived; refusals and transport failures go to the catch blocks.
                         const FunctionResponse response = done.result();
                         const QJsonValue text = response.data.toObject().value(QStringLiteral("text"));
                         // An empty text passes as an answer; a `text` that is missing or of
                         // another type does not.
                         if (!response.data.isObject() || !text.isString()) {
                             failPromise(*promise, refusal(QStringLiteral("Unexpected response from server.")));
                             return;
                         }
                         promise->addResult(text.toString());
                         promise->finish();
                     } catch (const FunctionError &error) {
                         if (error.status() == 0) {
                             failPromise(*promise, std::current_exception());
                             return;
                         }
                         const QJsonValue message = error.body().toObject().value(QStringLiteral("error"));
                         // For a status of 500 and the body {"error": "Busy"} the caller's error
                         // is made of "Busy"; without such a text it is made of "Server declined
                         // the request (500)."
                         failPromise(*promise,
                                     refusal(error.body().isObject() && message.isString()
                                                 ? message.toString()
                                                 : QStringLiteral("Server declined the request (%1).")
                                                       .arg(error.status())));
                     } catch (...) {
                         failPromise(*promise, std::current_exception());
                     }
                 });
    return promise->future();
}
