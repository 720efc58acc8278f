#pragma once

#include <QDateTime>

// The source of "now". Every component that reads the time takes a Clock, so tests
// can drive time with a fake one and never sleep.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // Milliseconds since the epoch (row time stamps).
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // The process-wide system clock.
    static const Clock &system();
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Without a local time, whose zone is read anew on each call: moving pictures
    // read this every frame.
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
