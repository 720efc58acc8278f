#pragma once

#include <QString>

// One turn of a conversation with the AI coach: the archer's (fromUser) or the coach's.
struct ChatTurn
{
    bool fromUser = false;
    QString text;

    bool operator==(const ChatTurn &) const = default;
};
