#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <stdexcept>

class BackendClient;
class ConnectivityService;
class TimerScheduler;

// How a call of the "ai-coaching" function failed; screens map each to their own sentence.
enum class CoachingFailure { offline, signedOut, timeout, server };

QString coachingFailureName(CoachingFailure failure);

// A failed coaching call: the failure and a technical detail for logs.
class CoachingException : public std::runtime_error
{
public:
    CoachingException(CoachingFailure failure, const QString &error);
    CoachingFailure failure() const { return _failure; }
    const QString &error() const { return _error; }
    // "CoachingException(<failure>): <error>"
    QString text() const;

private:
    CoachingFailure _failure;
    QString _error;
};

// What a coaching call goes through: the backend client, the connectivity that
// tells an offline device from a slow backend, and the scheduler of the retry pause.
struct CoachingLine
{
    BackendClient *client = nullptr;
    const ConnectivityService *connectivity = nullptr;
    TimerScheduler *retryScheduler = nullptr;

    // The process-wide client and the connectivity start-up installed.
    static CoachingLine current();
    static void setConnectivity(const ConnectivityService *connectivity);
};

// Calls "ai-coaching" with the body, each attempt bounded by `timeoutS`, retrying once
// after a transient failure; gives the reply's "text" or fails with CoachingException.
QFuture<QString> invokeCoaching(const QJsonObject &body, int timeoutS = 50,
                                const CoachingLine &line = CoachingLine::current());
