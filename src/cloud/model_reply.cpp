/*
 * Reads a model's reply as one JSON object, with or without a Markdown code fence around it, and
 * returns either the object or the reason it failed.
 */
#include "cloud/model_reply.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The text between the fence lines; the opening line may carry a language word.
QString unfenced(const QString &reply)
{
    QString text = reply.trimmed();
    if (!text.startsWith(QLatin1String("```")))
        return text;
    const qsizetype lineBreak = text.indexOf(u'\n');
    text = lineBreak < 0 ? QString() : text.mid(lineBreak + 1);
    // Searching from the end spares backticks inside the JSON; without a closing fence the whole
    // rest is kept.
    const qsizetype fence = text.lastIndexOf(QLatin1String("```"));
    if (fence >= 0)
        text = text.left(fence);
    return text.trimmed();
}

} // namespace

ModelReplyObject readModelReplyObject(const QString &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(unfenced(reply).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, error.errorString()};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("not a JSON object")};
    return {document.object(), QString()};
}
