/*
 * Keeps the process-wide drawing preferences; the setters emit changed() only when a value really
 * differs, so listeners are not woken for nothing.
 */
#include "platform/accessibility_settings.h"

AccessibilitySettings &AccessibilitySettings::instance()
{
    static AccessibilitySettings settings;
    return settings;
}

void AccessibilitySettings::setReducedMotion(bool on)
{
    if (on == _reducedMotion)
        return;
    _reducedMotion = on;
    emit changed();
}

void AccessibilitySettings::setTextScale(double factor)
{
    if (factor <= 0 || factor == _textScale)
        return;
    _textScale = factor;
    emit changed();
}
