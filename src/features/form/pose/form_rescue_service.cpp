/*
 * Has the hosted AI score one photo and turns its reply into a fixed list of form metrics. rescue
 * reads and shrinks the photo on a worker, then builds the request, makes the call and parses the
 * answer, with the outcome delivered through a single promise. The result is all or nothing: parse
 * first gathers the usable elements by name, then picks the expected names from them, so a caller
 * gets a complete list or none.
 */
#include "features/form/pose/form_rescue_service.h"

#include "features/form/pose/pose_estimator.h"
#include "features/form/pose/reply_text.h"
#include "support/future_then.h"
#include "support/upright_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QtConcurrent>

#include <algorithm>
#include <map>

namespace {

// These spellings must match the reply exactly, case included, and their order is the order of the
// returned metrics.
const QStringList &rescueMetricNames()
{
    static const QStringList names{QStringLiteral("Bow arm"),       QStringLiteral("Shoulders level"),
                                   QStringLiteral("Draw elbow"),    QStringLiteral("Head position"),
                                   QStringLiteral("Stance"),        QStringLiteral("Torso lean")};
    return names;
}

} // namespace

QByteArray FormRescueService::preparedImage(const QByteArray &bytes)
{
    const QImage image = decodeUpright(bytes);
    // Bytes that don't decode are passed on unchanged. Only the width counts: 2048 × 1536 becomes
    // 1024 × 768, while 1000 × 4000 is sent as it is.
    if (image.isNull() || image.width() <= maxWidth)
        return bytes;
    const QImage scaled = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(jpegQuality);
    // A failed write may leave a partial JPEG in the buffer, so the original bytes are sent
    // instead.
    if (!writer.write(scaled))
        return bytes;
    return jpeg;
}

QString FormRescueService::requestText(const QString &experience, bool rightHanded)
{
    return QStringLiteral("Archer is ") + (rightHanded ? QStringLiteral("right") : QStringLiteral("left"))
           + QStringLiteral("-handed. Experience level: ") + experience + QLatin1Char('.');
}

QJsonObject FormRescueService::requestBody(const QString &experience, bool rightHanded, const QByteArray &image)
{
    const QJsonObject turn{{QStringLiteral("fromUser"), true},
                           {QStringLiteral("text"), requestText(experience, rightHanded)}};
    // JSON has no binary type, so the picture travels as Base64 text.
    return QJsonObject{{QStringLiteral("turns"), QJsonArray{turn}},
                       {QStringLiteral("images"), QJsonArray{QString::fromLatin1(image.toBase64())}},
                       {QStringLiteral("mode"), QStringLiteral("form-rescue")}};
}

std::optional<QList<FormMetric>> FormRescueService::parse(const QString &reply)
{
    const QJsonObject object = replyObject(reply);
    std::map<QString, FormMetric> byName;
    // When "metrics" is missing or not an array, toArray() gives an empty one; the loop is skipped
    // and the result is none, not an exception.
    for (const QJsonValue &value : object.value(QStringLiteral("metrics")).toArray()) {
        const QJsonObject element = value.toObject();
        const QJsonValue name = element.value(QStringLiteral("name"));
        const QJsonValue score = element.value(QStringLiteral("score"));
        const QJsonValue measured = element.value(QStringLiteral("measured"));
        const QJsonValue note = element.value(QStringLiteral("note"));
        // A malformed element is skipped rather than failing the reply at once; the reply still
        // fails below if no other element supplies that name.
        if (!name.isString() || !score.isDouble() || !measured.isString() || !note.isString())
            continue;
        // A later element with the same name replaces the earlier one. Scores are forced into 0 to
        // 100, so 130 is stored as 100 and -5 as 0.
        byName[name.toString()] = FormMetric{name.toString(), std::clamp(score.toDouble(), 0.0, 100.0),
                                             measured.toString(), note.toString()};
    }
    QList<FormMetric> metrics;
    for (const QString &name : rescueMetricNames()) {
        const auto found = byName.find(name);
        // Names outside the expected list stay behind in the map; a single expected name that is
        // absent rejects everything.
        if (found == byName.end())
            return std::nullopt;
        metrics << found->second;
    }
    return metrics;
}

QFuture<std::optional<QList<FormMetric>>> FormRescueService::rescue(const QString &experience,
                                                                    const QString &photoPath, bool rightHanded,
                                                                    const CoachingLine &line)
{
    using Result = std::optional<QList<FormMetric>>;
    auto promise = startedPromise<Result>();
    // Reading on the worker keeps file and scaling work off the calling thread, and an unreadable
    // photo becomes an exception in this future.
    QFuture<QByteArray> prepared =
        QtConcurrent::run([photoPath] { return preparedImage(readWholeFile(photoPath)); });
    // The captures are copies because the handler can run after rescue has returned and its
    // reference parameters are gone.
    whenFinished(qApp, prepared, [promise, experience, rightHanded, line](QFuture<QByteArray> done) {
        if (std::exception_ptr error = exceptionOf(done))
            return failPromise(*promise, error);
        const QJsonObject body = requestBody(experience, rightHanded, done.result());
        whenFinished(qApp, invokeCoaching(body, timeoutS, line), [promise](QFuture<QString> reply) {
            // A failed call is rethrown by result(), so the catch covers both the call and the
            // parsing.
            try {
                promise->addResult(parse(reply.result()));
                promise->finish();
            } catch (...) {
                failPromise(*promise, std::current_exception());
            }
        });
    });
    return promise->future();
}
