#pragma once

#include "platform/haptics.h"

// The desktop's sink: no actuator, so impulses do nothing; the alert sound is the
// system's beep.
class DesktopHaptics final : public Haptics::Sink
{
public:
    void impulse(Haptics::Impulse) override {}
    void alertSound() override;
};
