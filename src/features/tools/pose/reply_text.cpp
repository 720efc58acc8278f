/*
 * Turns a text reply into a JSON object: the surrounding fence is cut away first, the rest is
 * parsed, and a syntax error or a top level that is not an object ends in a ReplyFormatError.
 */
#include "features/tools/pose/reply_text.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString unfenced(const QString &reply)
{
    const QString fence = QStringLiteral("```");
    QString text = reply.trimmed();
    if (!text.startsWith(fence))
        return text;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    // A fence with no line break after it leaves empty text, which the parser then rejects.
    text = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    const qsizetype closing = text.lastIndexOf(fence);
    if (closing >= 0)
        text = text.left(closing);
    return text.trimmed();
}

} // namespace

QJsonObject replyObject(const QString &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(unfenced(reply).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ReplyFormatError(("The reply could not be read: " + error.errorString()).toStdString());
    if (!document.isObject())
        throw ReplyFormatError("The reply could not be read: the reply is not an object");
    return document.object();
}
