/*
 * Turns a chronograph reading, its sound envelope and the screen's values into one flat
 * measurement map. The map includes a stretch of the envelope packed as text: window chooses the
 * stretch and encodeLevels packs it. The start and step are stored beside it, so byte i can be
 * placed at about env_from_s + i * env_window_s.
 */
#include "feedback/chrono_capture.h"

#include "feedback/metric_capture.h"

#include <algorithm>
#include <cmath>

namespace ChronoCapture {

std::pair<double, double> window(const ChronoReading &reading, const Envelope &envelope)
{
    const double total = double(envelope.levels.size()) * envelope.stepSec;
    if (total > 10.0) {
        // Centres the stretch on the middle of the flight and keeps it inside the recording. In 30
        // s of sound, a release at 12.0 and an impact at 12.4 give a start of 7.2; a midpoint of
        // 28 would give 23 and is held at 20.
        const double start = std::clamp((reading.releaseSec + reading.impactSec) / 2.0 - 5.0, 0.0, total - 10.0);
        return {start, 10.0};
    }
    return {0.0, total};
}

QString encodeLevels(const std::vector<double> &levels, double startS, double lengthS, double spacingS)
{
    const long long count = static_cast<long long>(levels.size());
    // Times become indices, and the clamps keep 0 <= first <= last <= count, so a stretch outside
    // the data gives an empty string. With 0.01 s spacing, 7.2 s plus 10 s covers indices 720 to
    // 1719. The spacing must be above zero.
    const long long first = std::clamp(ChronoPhysics::nearest(startS / spacingS), 0LL, count);
    const long long last = std::clamp(ChronoPhysics::nearest((startS + lengthS) / spacingS), first, count);
    QByteArray bytes;
    bytes.reserve(int(last - first));
    for (long long i = first; i < last; ++i) {
        // The lower limit keeps log10 away from zero, where it has no finite value.
        const double level = std::max(levels[size_t(i)], 0.0001);
        // Spreads four decades over one byte: 0.1 has log10 -1, so 3 / 4 * 255 = 191.25 is stored
        // as 191. Levels above 1 are held at 255.
        const long long byte = ChronoPhysics::nearest((std::log10(level) + 4.0) / 4.0 * 255.0);
        bytes.append(char(std::clamp(byte, 0LL, 255LL)));
    }
    return QString::fromLatin1(bytes.toBase64());
}

MetricMap metrics(const ChronoReading &reading, const Envelope &envelope, const ScreenValues &screen,
                  const MetricMap &extra)
{
    using MetricCapture::orNull;
    const auto [from, length] = window(reading, envelope);
    MetricMap m;
    m.insert(QStringLiteral("release_s"), reading.releaseSec);
    m.insert(QStringLiteral("impact_s"), reading.impactSec);
    m.insert(QStringLiteral("flight_s"), reading.flightSec);
    m.insert(QStringLiteral("avg_fps"), reading.averageFps);
    m.insert(QStringLiteral("launch_fps"), orNull(reading.launchSpeedFps));
    m.insert(QStringLiteral("snr"), reading.snr);
    m.insert(QStringLiteral("confidence_pct"), reading.confidencePercent());
    m.insert(QStringLiteral("threshold"), reading.threshold);
    m.insert(QStringLiteral("sensitivity_ratio"), screen.sensitivityRatio);
    m.insert(QStringLiteral("auto_mode"), screen.autoMode);
    // A missing stop reason is stored as the word "none", so the key always holds text.
    m.insert(QStringLiteral("stop_reason"), screen.stopReason.value_or(QStringLiteral("none")));
    m.insert(QStringLiteral("live_capture"), screen.liveCapture);
    m.insert(QStringLiteral("live_checks"), screen.liveChecks);
    m.insert(QStringLiteral("ai_refined"), screen.aiRefined);
    m.insert(QStringLiteral("distance_m"), screen.distanceM);
    m.insert(QStringLiteral("temperature_c"), screen.temperatureC);
    m.insert(QStringLiteral("trim_start_s"), orNull(screen.trimStartS));
    m.insert(QStringLiteral("trim_end_s"), orNull(screen.trimEndS));
    m.insert(QStringLiteral("env_floor"), envelope.floor);
    m.insert(QStringLiteral("env_raw_peak"), envelope.rawPeak);
    m.insert(QStringLiteral("env_window_s"), envelope.stepSec);
    m.insert(QStringLiteral("env_analysis_start_s"), envelope.skipSec);
    m.insert(QStringLiteral("env_total_s"), double(envelope.levels.size()) * envelope.stepSec);
    m.insert(QStringLiteral("env_from_s"), from);
    m.insert(QStringLiteral("env_levels"), encodeLevels(std::vector<double>(envelope.levels.begin(), envelope.levels.end()), from, length,
                                                               envelope.stepSec));
    MetricCapture::addExtra(m, extra);
    return m;
}

} // namespace ChronoCapture
