/*
 * Runs the supplied detection again on each change and keeps the two sliders independent, so that
 * dragging the scope leaves the sensitivity automatic until its own slider has been moved.
 */
#include "features/chrono/screen/chrono_fullscreen_state.h"

ChronoFullscreenState::ChronoFullscreenState(std::shared_ptr<const Envelope> envelope, double sensitivity,
                                             std::optional<double> trimStart, std::optional<double> trimEnd,
                                             Detect detect)
    : _envelope(std::move(envelope)), _inputSensitivity(sensitivity), _detect(std::move(detect)),
      _sensitivity(sensitivity), _trimStart(trimStart), _trimEnd(trimEnd)
{
    // The first reading is automatic detection in the opening scope, whatever sensitivity the slider shows.
    _reading = _detect(std::nullopt, _trimStart, _trimEnd);
}

void ChronoFullscreenState::moveSensitivity(double value)
{
    _sensitivity = value;
    _autoSensitivity = false;
    _reading = _detect(value, _trimStart, _trimEnd);
}

void ChronoFullscreenState::moveScope(double from, double to)
{
    _trimStart = from;
    _trimEnd = to;
    // Passing the shown slider value while the sensitivity is automatic would turn a mere scope
    // drag into a manual sensitivity choice.
    _reading = _detect(_autoSensitivity ? std::nullopt : std::optional<double>(_sensitivity), from, to);
}

void ChronoFullscreenState::reset()
{
    _trimStart.reset();
    _trimEnd.reset();
    _autoSensitivity = true;
    _sensitivity = _inputSensitivity;
    _reading = _detect(std::nullopt, std::nullopt, std::nullopt);
}

ChronoFullscreenResult ChronoFullscreenState::pop() const
{
    // The second value stays true once the slider has moved, even if it was moved back to its
    // starting value; only reset clears it.
    return {_sensitivity, !_autoSensitivity, _trimStart, _trimEnd};
}
