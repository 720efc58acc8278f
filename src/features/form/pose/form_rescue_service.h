#pragma once

#include "cloud/coaching_client.h"
#include "data/models/form_metric.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The hosted second reading of a photo whose pose was read with little confidence:
// the six form metrics as the hosted AI scores them.
class FormRescueService
{
public:
    static constexpr int timeoutS = 35;
    static constexpr int maxWidth = 1024;
    static constexpr int jpegQuality = 85;

    // The six metrics, or none when the reply lacks any of them. Fails with
    // CoachingException for the call, ReplyFormatError for an unreadable reply, and
    // std::runtime_error for a photo that cannot be read.
    static QFuture<std::optional<QList<FormMetric>>> rescue(const QString &experience, const QString &photoPath,
                                                            bool rightHanded,
                                                            const CoachingLine &line = CoachingLine::current());

    // The bytes sent: a picture wider than 1024 pixels as a 1024-wide JPEG, else the bytes as they are.
    static QByteArray preparedImage(const QByteArray &bytes);
    static QString requestText(const QString &experience, bool rightHanded);
    static QJsonObject requestBody(const QString &experience, bool rightHanded, const QByteArray &image);
    // Reads the reply; throws ReplyFormatError when it is not a JSON object.
    static std::optional<QList<FormMetric>> parse(const QString &reply);
};
