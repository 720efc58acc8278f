/*
 * Asks the hosted AI at which frames the phases of a draw change. findPhaseBoundaries samples the
 * frames, encodes them on a worker, sends them with their scores and turns the reply into frame
 * indices. The AI knows the pictures by their place in the sample, so prompt, images and parse
 * must share one sampled list. Errors from preparing, calling or parsing reach the caller through
 * the one returned future.
 */
#include "features/form/pose/draw_cycle_vision_service.h"

#include "cloud/vision_image.h"
#include "features/form/pose/pose_estimator.h"
#include "features/form/pose/reply_text.h"
#include "support/future_then.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QtConcurrent>

#include <cmath>
#include <algorithm>

QList<int> DrawCycleVisionService::sampleIndices(int frameCount)
{
    QList<int> indices;
    if (frameCount <= maxSamples) {
        for (int i = 0; i < frameCount; ++i)
            indices << i;
        return indices;
    }
    for (int i = 0; i < maxSamples; ++i) {
        // Spreads the picks over the whole clip: with 100 frames the step is 99 / 11 = 9, so i = 1
        // gives 9 and i = 11 gives 99, the last frame.
        const int index = std::clamp(int(std::lround(double(frameCount - 1) / (maxSamples - 1) * i)), 0,
                                     frameCount - 1);
        if (!indices.contains(index))
            indices << index;
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

QString DrawCycleVisionService::promptText(const QList<int> &sampled, const QList<double> &scores)
{
    QStringList lines;
    for (int k = 0; k < sampled.size(); ++k) {
        const int index = sampled[k];
        // The score list may be shorter than the frame list; a frame without a score is sent as 0.
        const double score = index < scores.size() ? scores[index] : 0.0;
        // Numbers count from 1 through the sample, not the video: if the second pick is frame 9
        // with a score of 71.6, its line reads "2: 72/100".
        lines << QString::number(k + 1) + QStringLiteral(": ") + QString::number(std::lround(score))
                     + QStringLiteral("/100");
    }
    return QStringLiteral("Frames, in order (number: on-device form-quality score 0-100):\n") + lines.join('\n');
}

QJsonObject DrawCycleVisionService::requestBody(const QString &prompt, const QStringList &images)
{
    const QJsonObject turn{{QStringLiteral("fromUser"), true}, {QStringLiteral("text"), prompt}};
    return QJsonObject{{QStringLiteral("turns"), QJsonArray{turn}},
                       {QStringLiteral("images"), QJsonArray::fromStringList(images)},
                       {QStringLiteral("mode"), QStringLiteral("draw-cycle-phases")}};
}

std::optional<QList<int>> DrawCycleVisionService::parse(const QString &reply, const QList<int> &sampled,
                                                       int frameCount)
{
    const QJsonObject object = replyObject(reply);
    QList<int> boundaries;
    for (const char *key : {"drawStartEndsAt", "midDrawEndsAt", "anchorEndsAt"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing key yields an undefined value, which fails this test too, so one absent
        // boundary discards the whole answer.
        if (!value.isDouble())
            return std::nullopt;
        const long k = std::lround(value.toDouble());
        // Checked before the lookup, since the number comes from outside; with 100 frames an
        // answer of 3 becomes sampled[2], frame 18.
        if (k < 1 || k > sampled.size())
            return std::nullopt;
        boundaries << sampled[int(k - 1)];
    }
    // The strict order leaves each phase at least one frame. With 100 frames, answers 1, 4 and 12
    // give 0, 27 and 99, refused because 99 is not below 99.
    if (!(0 <= boundaries[0] && boundaries[0] < boundaries[1] && boundaries[1] < boundaries[2]
          && boundaries[2] < frameCount - 1))
        return std::nullopt;
    return boundaries;
}

QFuture<std::optional<QList<int>>> DrawCycleVisionService::findPhaseBoundaries(const QStringList &frames,
                                                                              const QList<double> &scores,
                                                                              const CoachingLine &line)
{
    using Result = std::optional<QList<int>>;
    auto promise = startedPromise<Result>();
    const int frameCount = int(frames.size());
    // Three rising boundaries and a frame after them need four frames, so a shorter clip is
    // answered without a call.
    if (frameCount < 4) {
        promise->addResult(Result());
        promise->finish();
        return promise->future();
    }
    const QList<int> sampled = sampleIndices(frameCount);
    // The sampled frames are prepared one after another on a worker, then sent.
    QFuture<QStringList> prepared = QtConcurrent::run([frames, sampled] {
        // An unreadable frame throws here; the future holds the exception until the handler below
        // passes it on.
        QStringList images;
        for (const int index : sampled)
            images << encodeVisionImage(readWholeFile(frames[index]));
        return images;
    });
    whenFinished(qApp, prepared, [=](QFuture<QStringList> done) {
        if (std::exception_ptr error = exceptionOf(done))
            return failPromise(*promise, error);
        const QJsonObject body = requestBody(promptText(sampled, scores), done.result());
        whenFinished(qApp, invokeCoaching(body, timeoutS, line), [=](QFuture<QString> reply) {
            // result() rethrows the error of a failed call, so that and an unreadable reply end in
            // the same catch.
            try {
                promise->addResult(parse(reply.result(), sampled, frameCount));
                promise->finish();
            } catch (...) {
                failPromise(*promise, std::current_exception());
            }
        });
    });
    return promise->future();
}
