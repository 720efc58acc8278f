#pragma once

// Haptic feedback. Desktops have no actuator, so every call does nothing; the calls
// stay where a device with one would give feedback.
namespace Haptics {
inline void heavyImpact() {}
} // namespace Haptics
