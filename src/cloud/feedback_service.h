#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class BackendClient;
class DeviceInfo;

enum class FeedbackCategory { bug, feature, question, account, other };

// The label the backend receives ("Bug report", "Feature request", ...).
QString feedbackCategoryLabel(FeedbackCategory category);

// Sends the user's feedback and the program's automatic bug reports to the
// backend function "send-feedback", optionally with a diagnostics block.
class FeedbackService
{
public:
    // The process-wide backend client and the system's device description by default.
    explicit FeedbackService(BackendClient *client = nullptr, const DeviceInfo *device = nullptr);

    // Fails with "Server declined the report (<status>)." for a refusal; failures of
    // the call itself (no network, time-out) reach the caller unchanged. No retry.
    QFuture<void> send(FeedbackCategory category, const QString &contactEmail, const QString &details,
                       bool includeDiagnostics, const QString &subject);

    // Records the failure and, unless this context went out within the last hour,
    // sends it as a bug report. Never fails; the future ends when all is done.
    QFuture<void> reportBug(const QString &context, const QString &error,
                            const std::optional<QString> &stackTrace = std::nullopt);

    QString diagnostics() const;

    // The first 6 non-blank lines of a stack trace.
    static QString topFrames(const QString &stackTrace);

private:
    BackendClient *client() const;

    BackendClient *_client;
    const DeviceInfo *_device;
};
