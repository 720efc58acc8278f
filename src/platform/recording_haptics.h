/*
 * Takes the place of the current haptics sink on construction and records the calls that sink
 * would have received.
 */
#pragma once

#include "platform/haptics.h"

#include <QList>

// Remembers every impulse and alert sound while installed; removes itself when it goes.
class RecordingHaptics final : public Haptics::Sink
{
public:
    RecordingHaptics() : _previous(Haptics::sink()) { Haptics::setSink(this); }
    // Puts back the sink found at construction, so nested recorders must go in reverse order, the
    // innermost first.
    ~RecordingHaptics() override { Haptics::setSink(_previous); }
    RecordingHaptics(const RecordingHaptics &) = delete;
    RecordingHaptics &operator=(const RecordingHaptics &) = delete;

    void impulse(Haptics::Impulse strength) override { _impulses.append(strength); }
    void alertSound() override { ++_alerts; }

    const QList<Haptics::Impulse> &impulses() const { return _impulses; }
    int alerts() const { return _alerts; }
    void clear()
    {
        _impulses.clear();
        _alerts = 0;
    }

private:
    Haptics::Sink *_previous;
    QList<Haptics::Impulse> _impulses;
    int _alerts = 0;
};
