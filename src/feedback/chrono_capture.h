#pragma once

#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/models/envelope.h"
#include "feedback/metric_map.h"

#include <optional>
#include <vector>

// The measurement map of a chronograph reading, with an excerpt of its envelope.
namespace ChronoCapture {

// The chronograph screen's values logged with a reading.
struct ScreenValues
{
    double sensitivityRatio = 0.0;
    bool autoMode = false;
    std::optional<QString> stopReason;
    bool liveCapture = false;
    int liveChecks = 0;
    bool aiRefined = false;
    double distanceM = 0.0;
    double temperatureC = 0.0;
    std::optional<double> trimStartS;
    std::optional<double> trimEndS;
};

MetricMap metrics(const ChronoReading &reading, const Envelope &envelope, const ScreenValues &screen,
                  const MetricMap &extra = {});
// One byte per level from log10 (0.0001 → 0, 1 → 255), base64 with padding.
QString encodeLevels(const std::vector<double> &levels, double startS, double lengthS, double spacingS);
// The excerpt: (start, length) in seconds; 10 s around the shot when the recording is longer.
std::pair<double, double> window(const ChronoReading &reading, const Envelope &envelope);

} // namespace ChronoCapture
