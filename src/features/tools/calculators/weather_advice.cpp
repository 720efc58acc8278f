/*
 * Chooses advice sentences from bands of wind speed and temperature, and formats the matching rows
 * of measured values. The functions share no state and each works from its arguments alone. Gusts
 * have their own thresholds in each place, so a row can name a gust that the advice leaves out: at
 * 12 mph with gusts of 16, windRow mentions it and wind does not.
 */
#include "features/tools/calculators/weather_advice.h"

#include "data/models/weather_snapshot.h"
#include "features/tools/calculators/calc_text.h"

using calc::whole;

namespace weather_advice {

QString wind(double w, double g)
{
    if (w < 4)
        return QStringLiteral("Calm. Wind drift is negligible at any distance you'd normally shoot -- go by your "
                              "regular marks.");
    if (w < 9)
        return QStringLiteral("Light breeze (%1 mph). Expect a little drift on longer 3D and field shots (30+ yd); a "
                              "small hold or barely-there pin adjustment is usually enough.")
            .arg(whole(w));
    // The strong band is tested before the moderate one, which is whatever remains: 9 mph up to
    // but not including 15.
    if (w >= 15) {
        // A forecast without gusts reports 0: name the gust only when it is above the wind.
        const QString gusting = g > w ? QStringLiteral(", gusting %1").arg(whole(g)) : QString();
        return QStringLiteral("Strong wind (%1 mph%2). Drift will be significant and inconsistent shot to shot. "
                              "Consider waiting for a lull on precision shots, or shoot for the largest safe margin "
                              "instead of the X.")
            .arg(whole(w), gusting);
    }
    QString text = QStringLiteral("Moderate wind (%1 mph). Real drift at target distances -- use a wind hold, and "
                                  "expect groups to open up if you don't.")
                       .arg(whole(w));
    // In moderate wind a gust has to exceed the wind by more than 5 mph, so 12 with 17 stays
    // silent and 12 with 18 adds the sentence.
    if (g > w + 5)
        text += QStringLiteral(" Gusts to %1 mph mean the hold will need to change shot to shot -- watch for lulls.")
                    .arg(whole(g));
    return text;
}

QString temperature(double t)
{
    // Both comparisons are strict, so exactly 85 and exactly 40 fall into the mild text.
    if (t > 85)
        return QStringLiteral("Hot (%1°F). Warm, thin air means slightly less drag -- your arrow flies a touch flatter "
                              "than on a cold day; marks from a cold session may sit a hair high.")
            .arg(whole(t));
    if (t < 40)
        return QStringLiteral("Cold (%1°F). Dense, cold air adds drag -- arrow speed and trajectory both drop off a "
                              "little versus a warm-weather mark; expect to hold slightly higher at distance.")
            .arg(whole(t));
    return QStringLiteral("Mild (%1°F). No meaningful temperature effect on trajectory today.").arg(whole(t));
}

QString temperatureLine(double t)
{
    return QStringLiteral("%1°F (%2°C)").arg(whole(t), whole((t - 32) * 5 / 9));
}

QString windRow(const WeatherSnapshot &weather)
{
    const double w = weather.windMph;
    // Kilometres are computed from the unrounded wind speed, not from the mph figure shown, so the
    // two rounded numbers need not convert exactly.
    QString text = QStringLiteral("%1 mph (%2 km/h) %3").arg(whole(w), whole(1.609 * w), weather.windCompass());
    if (weather.gustMph > w + 3)
        text += QStringLiteral(", gusting %1").arg(whole(weather.gustMph));
    return text;
}

QString precipitationRow(double precipIn)
{
    return precipIn > 0 ? calc::fixed(precipIn, 2) + QStringLiteral(" in") : QString();
}

} // namespace weather_advice
