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

// The reply's JSON object: trimmed, without a code fence around it (the fence's first
// line, with any language tag, and everything from its last closing fence on).
// Throws ReplyFormatError "The reply could not be read: <decoder error>".
QJsonObject replyObject(const QString &reply);
