#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// An upcoming event as the nudges see it. `key` is the event's key: source id,
// title and local start date (year-month-day without leading zeros) joined by "|".
struct UpcomingEvent
{
    QString key;
    QString title;
    QString location;
    QDateTime start;
};

// Where the nudge snapshot finds the upcoming events and the user's marks. The
// event store fills it; without one the snapshot lists no events.
class NudgeEvents
{
public:
    virtual ~NudgeEvents() = default;
    // At most `count` events starting at or after `from`, soonest first.
    virtual QList<UpcomingEvent> upcoming(int count, const QDateTime &from) const = 0;
    // Whether the user marked the event of this key.
    virtual bool isMarked(const QString &eventKey) const = 0;
};
