/*
 * Chooses one of two speed readings of the same recording and words a notice when the two differ.
 * A lone reading is taken as it is. With both present, the multiband reading's quality decides
 * unless an expected speed clearly favours one side, and the losing speed is passed along with the
 * choice.
 */
#include "features/chrono/chrono_reconcile.h"

#include <cmath>

std::optional<ChronoReading> ChronoReconcile::choose(const std::optional<ChronoReading> &envelope,
                                                     std::optional<double> expectedFps,
                                                     const std::optional<ChronoReading> &multiband)
{
    const QString env = QStringLiteral("envelope"), multi = QStringLiteral("multiband");
    if (!envelope && !multiband)
        return std::nullopt;
    if (!multiband)
        return envelope->withProvenance(env);
    if (!envelope)
        return multiband->withProvenance(multi);
    // A missing quality counts as low, which lets the envelope win by default.
    const ShotQuality q = multiband->quality.value_or(ShotQuality::low);
    const bool trusted = q == ShotQuality::med || q == ShotQuality::high;
    const double e = envelope->averageFps, m = multiband->averageFps;
    bool envelopeWins = !trusted;
    // Logarithms compare ratios, so too fast and too slow weigh alike. With 280 expected, an
    // envelope of 280 and a multiband of 300 differ by 7%, and their distances are 0 and 0.069.
    // That gap reaches 0.04, so the envelope wins even over a high-quality multiband.
    if (std::abs(m - e) / e > 0.03 && expectedFps && *expectedFps > 0.0) {
        const double a = std::abs(std::log(e / *expectedFps));
        const double b = std::abs(std::log(m / *expectedFps));
        if (std::abs(a - b) >= 0.04)
            envelopeWins = a <= b;
    }
    return envelopeWins ? envelope->withProvenance(env, m) : multiband->withProvenance(multi, e);
}

std::optional<QString> ChronoReconcile::disagreement(const ChronoReading &reading)
{
    if (!reading.otherSpeedFps)
        return std::nullopt;
    const double other = *reading.otherSpeedFps, own = reading.averageFps;
    const double rel = std::abs(other - own) / own;
    // Written as a negation so that a NaN ratio also gives no notice.
    if (!(rel > 0.03))
        return std::nullopt;
    return QStringLiteral("A second method read %1 fps from the same recording, %2% %3. If this one looks wrong, "
                          "check the release and impact markers on the chart.")
        .arg(ChronoPhysics::nearest(other))
        .arg(ChronoPhysics::nearest(rel * 100.0))
        .arg(other > own ? QStringLiteral("faster") : QStringLiteral("slower"));
}
