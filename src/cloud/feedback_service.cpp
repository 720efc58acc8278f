/*
 * Delivers feedback to the backend and turns internal errors into automatic bug reports. reportBug
 * logs the error first, then goes through send with diagnostics included, and marks the stored row
 * as emailed only when that succeeds. send passes failures to its caller, while reportBug absorbs
 * those of sending. Both finish their promises from a watcher's signal, so they need a running
 * event loop to complete.
 */
#include "cloud/feedback_service.h"

#include "build_config.h"
#include "cloud/backend_client.h"
#include "platform/device_info.h"
#include "support/error_log.h"

#include <QFutureWatcher>
#include <QJsonObject>
#include <QPromise>

#include <memory>

QString feedbackCategoryLabel(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::bug:
        return QStringLiteral("Bug report");
    case FeedbackCategory::feature:
        return QStringLiteral("Feature request");
    case FeedbackCategory::question:
        return QStringLiteral("Question");
    case FeedbackCategory::account:
        return QStringLiteral("Account issue");
    case FeedbackCategory::other:
        break;
    }
    return QStringLiteral("Other");
}

FeedbackService::FeedbackService(BackendClient *client, const DeviceInfo *device)
    : _client(client), _device(device ? device : &DeviceInfo::system())
{
}

BackendClient *FeedbackService::client() const
{
    // Looked up on each use, so a service built without a client picks up the process-wide one
    // even if that is installed later.
    return _client ? _client : BackendClient::instance();
}

QString FeedbackService::topFrames(const QString &stackTrace)
{
    QStringList frames;
    for (const QString &line : stackTrace.split(QLatin1Char('\n'))) {
        // Blank lines are skipped and don't count towards the six; kept lines retain their
        // indentation.
        if (line.trimmed().isEmpty())
            continue;
        frames << line;
        if (frames.size() == 6)
            break;
    }
    return frames.join(QLatin1Char('\n'));
}

QString FeedbackService::diagnostics() const
{
    QStringList lines;
    lines << QStringLiteral("App version: %1").arg(QString::fromUtf8(BuildConfig::appVersion));
    lines << QStringLiteral("Platform: windows %1").arg(_device->osVersion());
    // The device line is left out when there is no description or the product name is empty.
    if (const std::optional<DeviceDescription> device = _device->describe(); device && !device->windowsProductName.isEmpty())
        lines << QStringLiteral("Device: %1 (Windows %2)").arg(device->computerName, device->windowsProductName);
    const BackendClient *backend = client();
    // Only whether someone is signed in goes into the report, not who. A missing client counts as
    // signed out.
    const bool signedIn = backend && backend->currentUser().has_value();
    lines << QStringLiteral("Signed in: %1").arg(signedIn ? QStringLiteral("true") : QStringLiteral("false"));
    lines << QString();
    lines << QStringLiteral("Recent errors this session:");
    lines << ErrorLog::instance().snapshot();
    return lines.join(QLatin1Char('\n'));
}

QFuture<void> FeedbackService::send(FeedbackCategory category, const QString &contactEmail, const QString &details,
                                    bool includeDiagnostics, const QString &subject)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    BackendClient *backend = client();
    if (!backend) {
        // The missing client is reported through the future, in the form of a transport error, so
        // callers handle it in the same place as a lost connection.
        promise->setException(std::make_exception_ptr(
            TransportError(TransportError::Kind::socket, QStringLiteral("No backend client"))));
        promise->finish();
        return result;
    }
    QJsonObject body{{QStringLiteral("category"), feedbackCategoryLabel(category)},
                     {QStringLiteral("subject"), subject},
                     {QStringLiteral("details"), details},
                     {QStringLiteral("contactEmail"), contactEmail}};
    // The key is absent, not empty, when the user leaves diagnostics out.
    if (includeDiagnostics)
        body.insert(QStringLiteral("diagnostics"), diagnostics());
    // Has no parent, so it must delete itself once the call has finished.
    auto *watcher = new QFutureWatcher<FunctionResponse>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, promise] {
        watcher->deleteLater();
        try {
            // The future is already finished here; the call is made because it rethrows a stored
            // exception, which the handlers below then sort.
            watcher->future().waitForFinished();
        } catch (const FunctionError &refusal) {
            // Status 0 means no answer from the server, and the original error is kept. Another
            // status is a refusal: 413 becomes "Server declined the report (413)."
            if (refusal.status() == 0)
                promise->setException(std::current_exception());
            else
                promise->setException(std::make_exception_ptr(
                    BackendError(QStringLiteral("Server declined the report (%1).").arg(refusal.status()))));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // Set only after the signal is connected, as Qt advises, so that a future which finishes early
    // is not missed.
    watcher->setFuture(backend->invoke(QStringLiteral("send-feedback"), body));
    return result;
}

QFuture<void> FeedbackService::reportBug(const QString &context, const QString &error,
                                         const std::optional<QString> &stackTrace)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    ErrorLog &log = ErrorLog::instance();
    // Logged ahead of the check below, so an error whose report is held back still leaves its
    // trace. It also precedes send, whose diagnostics take a snapshot of the log.
    ErrorLog::record(context, error);
    const std::optional<qint64> row = log.persist(context, error);
    try {
        // The check goes by context alone: a different error text under the same context is held
        // back too.
        if (log.recentlyEmailed(context)) {
            promise->finish();
            return result;
        }
        QString details = context + QStringLiteral(": ") + error;
        if (stackTrace)
            details += QStringLiteral("\n\n") + topFrames(*stackTrace);
        auto *watcher = new QFutureWatcher<void>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, promise, row] {
            watcher->deleteLater();
            try {
                watcher->future().waitForFinished();
                // Without a stored row there is nothing to mark, and the report counts as done all
                // the same.
                if (row)
                    ErrorLog::instance().markEmailed(*row);
            } catch (...) {
                // Not sent: the row stays unmarked, so the next failure tries again.
            }
            promise->finish();
        });
        watcher->setFuture(send(FeedbackCategory::bug, QString::fromUtf8(BuildConfig::noReplyEmail), details, true,
                                QStringLiteral("Automatic report: ") + context));
    } catch (...) {
        // Catches what is thrown before the watcher takes over, so the caller's future still ends,
        // and without an error.
        promise->finish();
    }
    return result;
}
