/*
 * Sends one request body to the backend's coaching function and gives back the text of its reply.
 * A failed call goes through mapped and a reply outside the 2xx range through fromStatus, so the
 * caller's future fails with a CoachingException whose kind a screen can act on. The installed
 * connectivity is shared by the whole process, and CoachingLine::current copies the pointer, so a
 * line built before setConnectivity keeps the old one.
 */
#include "cloud/coaching_client.h"

#include "cloud/backend_client.h"
#include "cloud/connectivity_service.h"
#include "cloud/future_chain.h"
#include "cloud/retry_transient.h"

#include <QPointer>

namespace {

// Not owned here. While it is null, deviceOffline answers false and no failure is reported as
// offline.
const ConnectivityService *installedConnectivity = nullptr;

bool deviceOffline(const CoachingLine &line)
{
    return line.connectivity && line.connectivity->offline();
}

CoachingException fromStatus(int status, const QJsonValue &body)
{
    // The function's own "error" text is preferred and the bare status is the substitute: a 500
    // with {"error": "busy"} becomes server with "busy", while a 504 without a JSON object becomes
    // timeout with "HTTP 504".
    const QJsonValue error = body.toObject().value(QStringLiteral("error"));
    const QString text = body.isObject() && error.isString() ? error.toString() : QStringLiteral("HTTP %1").arg(status);
    if (status == 401 || status == 403)
        return CoachingException(CoachingFailure::signedOut, text);
    if (status == 408 || status == 504)
        return CoachingException(CoachingFailure::timeout, text);
    return CoachingException(CoachingFailure::server, text);
}

CoachingException mapped(std::exception_ptr failure, int timeoutS, const CoachingLine &line)
{
    // The kind for failures that don't tell their own cause: offline if the device has no
    // connection at this moment, otherwise server.
    const CoachingFailure elsewhere = deviceOffline(line) ? CoachingFailure::offline : CoachingFailure::server;
    try {
        // Rethrowing is the way to get at the type inside an exception_ptr. CoachingException is
        // itself a std::exception, so its handler has to stay ahead of the general one, or its
        // failure kind would be lost.
        std::rethrow_exception(failure);
    } catch (const CoachingException &coaching) {
        return coaching;
    } catch (const SessionEndedError &ended) {
        return CoachingException(CoachingFailure::signedOut, ended.message());
    } catch (const FunctionError &function) {
        // A status other than 0 means the server did answer, so the status decides. With 0 only
        // the transport error is left to judge by, and a time-out on an offline device counts as
        // offline.
        if (function.status() != 0)
            return fromStatus(function.status(), function.body());
        if (function.transportKind() == TransportError::Kind::timeout)
            return CoachingException(deviceOffline(line) ? CoachingFailure::offline : CoachingFailure::timeout,
                                     QStringLiteral("timed out after %1s").arg(timeoutS));
        return CoachingException(elsewhere, function.message());
    } catch (const std::exception &other) {
        return CoachingException(elsewhere, QString::fromUtf8(other.what()));
    } catch (...) {
        return CoachingException(elsewhere, QStringLiteral("Unknown error"));
    }
}

} // namespace

QString coachingFailureName(CoachingFailure failure)
{
    switch (failure) {
    case CoachingFailure::offline:
        return QStringLiteral("offline");
    case CoachingFailure::signedOut:
        return QStringLiteral("signedOut");
    case CoachingFailure::timeout:
        return QStringLiteral("timeout");
    case CoachingFailure::server:
        return QStringLiteral("server");
    }
    // Reached only by a value outside the enumeration. Without a default label the compiler can
    // warn when a new failure has no name.
    return {};
}

CoachingException::CoachingException(CoachingFailure failure, const QString &error)
    : std::runtime_error(("CoachingException(" + coachingFailureName(failure) + "): " + error).toStdString()),
      _failure(failure), _error(error)
{
}

QString CoachingException::text() const
{
    return QString::fromUtf8(what());
}

CoachingLine CoachingLine::current()
{
    return CoachingLine{BackendClient::instance(), installedConnectivity, nullptr};
}

void CoachingLine::setConnectivity(const ConnectivityService *connectivity)
{
    installedConnectivity = connectivity;
}

QFuture<QString> invokeCoaching(const QJsonObject &body, int timeoutS, const CoachingLine &line)
{
    if (!line.client)
        return failedFuture<QString>(std::make_exception_ptr(
            CoachingException(deviceOffline(line) ? CoachingFailure::offline : CoachingFailure::server,
                              QStringLiteral("The backend is not available."))));
    // A retry waits seconds on a timer: the client and the connectivity may be gone by
    // then (the program closing), or the session the call began in (a sign-out, another
    // account), which ends the call instead.
    const QPointer<BackendClient> client(line.client);
    // The lambdas below capture these guarded copies and never `line`, which may be the temporary
    // default argument and gone once this function returns.
    const QPointer<const ConnectivityService> connectivity(line.connectivity);
    auto promise = startedPromise<QString>();
    QFuture<QString> result = promise->future();
    QFuture<FunctionResponse> call = retryTransient<FunctionResponse>(
        [client, body, timeoutS] {
            if (!client)
                throw CoachingException(CoachingFailure::server, QStringLiteral("The backend is not available."));
            return client->invoke(QStringLiteral("ai-coaching"), body, timeoutS * 1000);
        },
        1, line.retryScheduler, line.client->sessionTicket());
    whenFinished<FunctionResponse>(call, [promise, client, connectivity, timeoutS](QFuture<FunctionResponse> done) {
        // Rebuilt from the guarded pointers, so offline is judged when the call ends, not when it
        // began. A connectivity service that is gone reads as null, hence as not offline.
        const CoachingLine now{client.data(), connectivity.data(), nullptr};
        if (std::exception_ptr failure = failureOf(done))
            return failPromise(*promise, std::make_exception_ptr(mapped(failure, timeoutS, now)));
        const FunctionResponse reply = done.result();
        if (reply.status < 200 || reply.status > 299)
            return failPromise(*promise, std::make_exception_ptr(fromStatus(reply.status, reply.data)));
        const QJsonValue text = reply.data.toObject().value(QStringLiteral("text"));
        // A reply without a string under "text" is a server failure. An empty string passes and is
        // given to the caller as the answer.
        if (!reply.data.isObject() || !text.isString())
            return failPromise(*promise, std::make_exception_ptr(CoachingException(
                                             CoachingFailure::server, QStringLiteral("Unexpected response from server."))));
        fulfil(*promise, text.toString());
    });
    return result;
}
