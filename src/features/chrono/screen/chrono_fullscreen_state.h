/*
 * Holds a trial copy of sensitivity and scope beside a shared, read-only envelope, so that the
 * view can experiment freely and the caller decides afterwards what to do with the result.
 */
#pragma once

#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/models/envelope.h"
#include "features/chrono/screen/chrono_screen_state.h"

#include <functional>
#include <memory>
#include <optional>

// The full-screen envelope view's state: the sliders' values and the reading they
// give, re-detected at every movement. It changes nothing outside itself; `pop`
// is what the view hands back.
class ChronoFullscreenState
{
public:
    using Detect = std::function<std::optional<ChronoReading>(std::optional<double> sensitivity,
                                                              std::optional<double> from, std::optional<double> to)>;

    // The constructor already calls detect, so an empty function would throw here and not at the
    // first slider movement.
    ChronoFullscreenState(std::shared_ptr<const Envelope> envelope, double sensitivity, std::optional<double> trimStart,
                          std::optional<double> trimEnd, Detect detect);

    void moveSensitivity(double value);
    void moveScope(double from, double to);
    void reset();
    // A scope handed in at opening is enough to enable the reset, even before a slider has moved.
    bool resetEnabled() const { return !(_autoSensitivity && !_trimStart && !_trimEnd); }
    ChronoFullscreenResult pop() const;

    const std::shared_ptr<const Envelope> &envelope() const { return _envelope; }
    double sensitivity() const { return _sensitivity; }
    std::optional<double> trimStart() const { return _trimStart; }
    std::optional<double> trimEnd() const { return _trimEnd; }
    bool autoSensitivity() const { return _autoSensitivity; }
    const std::optional<ChronoReading> &reading() const { return _reading; }
    // Seconds covered by the envelope: 5000 levels at a step of 0.001 s give 5.0. The envelope
    // must not be null.
    double duration() const { return double(_envelope->levels.size()) * _envelope->stepSec; }

private:
    std::shared_ptr<const Envelope> _envelope;
    // Kept unchanged so that reset can put the slider back.
    double _inputSensitivity;
    Detect _detect;
    double _sensitivity;
    std::optional<double> _trimStart, _trimEnd;
    bool _autoSensitivity = true;
    std::optional<ChronoReading> _reading;
};
