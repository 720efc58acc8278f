#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A hosted model's reply text read as one JSON object: bare, or inside a fenced
// block whose opening line may name a language ("```json").
struct ModelReplyObject
{
    std::optional<QJsonObject> object;
    // Why there is no object: the JSON parser's message, or "not a JSON object".
    QString problem;
};

ModelReplyObject readModelReplyObject(const QString &reply);
