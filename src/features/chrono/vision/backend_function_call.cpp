/*
 * Adapts the backend client to the function type the refinement calls, turning each outcome into
 * one `ChronoFunctionReply`. A reply with any HTTP status carries no error text; status 0 with a
 * text means no answer came.
 */
#include "features/chrono/vision/backend_function_call.h"

#include "cloud/backend_client.h"
#include "cloud/future_chain.h"

ChronoFunctionCall backendFunctionCall(BackendClient *client)
{
    return [client](const QString &name, const QJsonObject &body, int timeoutMs,
                    std::function<void(ChronoFunctionReply)> done) {
        BackendClient *backend = client ? client : BackendClient::instance();
        // Here `done` runs before the call returns, so callers must be ready for an immediate
        // answer.
        if (!backend)
            return done({0, QJsonValue(), QStringLiteral("The backend is not available.")});
        whenFinished<FunctionResponse>(backend->invoke(name, body, timeoutMs), [done, timeoutMs](QFuture<FunctionResponse> reply) {
            // Checked before `result()`, which would throw if the future held an exception.
            const std::exception_ptr failure = failureOf(reply);
            if (!failure)
                return done({reply.result().status, reply.result().data, std::nullopt});
            try {
                std::rethrow_exception(failure);
            } catch (const FunctionError &error) {
                // An HTTP error still counts as an answer: its status and body go on for
                // `answerOf` to judge.
                if (error.status() != 0)
                    return done({error.status(), error.body(), std::nullopt});
                // Whole seconds by integer division: 2500 ms reads "2s".
                if (error.transportKind() == TransportError::Kind::timeout)
                    return done({0, QJsonValue(), QStringLiteral("timed out after %1s").arg(timeoutMs / 1000)});
                return done({0, QJsonValue(), error.message()});
            } catch (const std::exception &error) {
                return done({0, QJsonValue(), QString::fromUtf8(error.what())});
            }
        });
    };
}
