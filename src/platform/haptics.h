#pragma once

// Haptic feedback and the alert sound. Desktops have no actuator: the impulses go to
// the installed sink (none by default, so nothing happens) and the alert sound to the
// screens' sink, which beeps. Tests install a recording sink.
namespace Haptics {

enum class Impulse { light, medium, heavy };

class Sink
{
public:
    virtual ~Sink() = default;
    virtual void impulse(Impulse strength) = 0;
    virtual void alertSound() = 0;
};

// The process-wide sink; nullptr removes it. The caller keeps ownership.
void setSink(Sink *sink);
Sink *sink();

void lightImpact();
void mediumImpact();
void heavyImpact();
void alertSound();

} // namespace Haptics
