#pragma once

#include "cloud/coaching_client.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

// Where the hosted AI sees the phases of a draw end: the last frames of "Draw start",
// "Mid-draw" and "Anchor", measured from up to twelve sampled frames.
class DrawCycleVisionService
{
public:
    static constexpr int timeoutS = 45;
    static constexpr int maxSamples = 12;

    // Three frame indices, or none (fewer than 4 frames, or no usable answer). Fails
    // with CoachingException for the call and ReplyFormatError for an unreadable reply.
    static QFuture<std::optional<QList<int>>> findPhaseBoundaries(const QStringList &frames,
                                                                  const QList<double> &scores,
                                                                  const CoachingLine &line = CoachingLine::current());

    // Every index up to 12 frames, else 12 spread evenly from the first to the last.
    static QList<int> sampleIndices(int frameCount);
    static QString promptText(const QList<int> &sampled, const QList<double> &scores);
    static QJsonObject requestBody(const QString &prompt, const QStringList &images);
    // The boundaries the reply names, accepted only as 0 <= b0 < b1 < b2 < frameCount - 1
    // (a last boundary on the last frame would leave "Release" empty). Throws
    // ReplyFormatError when the reply is not a JSON object.
    static std::optional<QList<int>> parse(const QString &reply, const QList<int> &sampled, int frameCount);
};
