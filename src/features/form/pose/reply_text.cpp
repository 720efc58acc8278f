/*
 * Turns a reply's text into its JSON object, or throws with the reader's reason.
 */
#include "features/form/pose/reply_text.h"

#include "cloud/model_reply.h"

QJsonObject replyObject(const QString &reply)
{
    const ModelReplyObject read = readModelReplyObject(reply);
    if (!read.object)
        throw ReplyFormatError(("The reply could not be read: " + read.problem).toStdString());
    return *read.object;
}
