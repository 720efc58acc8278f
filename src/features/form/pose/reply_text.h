#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

// A hosted reply that is not the JSON object asked for.
class ReplyFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The reply's JSON object, bare or fenced (see readModelReplyObject).
// Throws ReplyFormatError "The reply could not be read: <why>".
QJsonObject replyObject(const QString &reply);
