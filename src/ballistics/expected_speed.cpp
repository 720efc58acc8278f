/*
 * Scales a bow's rated speed by draw weight, draw length and arrow weight, and puts a band around
 * the result. An input that is absent or out of range takes its reference value, which makes its
 * factor 1, and stays out of the basis text.
 */
#include "ballistics/expected_speed.h"

#include <QStringList>

#include <cmath>

namespace {

// Both ends are included; NaN fails the comparisons and counts as absent.
std::optional<double> within(std::optional<double> value, double low, double high)
{
    if (value && *value >= low && *value <= high)
        return value;
    return std::nullopt;
}

QString whole(double v)
{
    return QString::number(std::llround(v));
}

} // namespace

std::optional<ExpectedSpeed> ExpectedSpeed::estimate(std::optional<double> arrowGrains,
                                                     std::optional<double> drawLengthIn,
                                                     std::optional<double> drawWeightLb, std::optional<double> ratedFps)
{
    if (!ratedFps || !(*ratedFps > 0))
        return std::nullopt;
    const double rated = *ratedFps;
    const auto weight = within(drawWeightLb, 15, 100);
    const auto length = within(drawLengthIn, 18, 36);
    const auto arrow = within(arrowGrains, 150, 800);
    // Each negation is 0 or 1, so this counts the unusable inputs.
    const int missing = !weight + !length + !arrow;

    const double dw = weight.value_or(70);
    const double dl = length.value_or(30);
    const double aw = arrow.value_or(350);
    // Rated 330 with only 60 lb known gives about 305.5; two missing inputs then make the band
    // 0.82 to 1.08 of that, about 251 to 330 fps.
    const double v = rated * std::sqrt(dw / 70) * (dl / 30) * std::sqrt(350 / aw);

    ExpectedSpeed s;
    s.expectedFps = 0.955 * v;
    s.lowFps = (0.88 - 0.03 * missing) * v;
    s.highFps = (1.02 + 0.03 * missing) * v;
    QStringList parts{QStringLiteral("rated ") + whole(rated) + QStringLiteral(" fps")};
    if (weight)
        parts << whole(dw) + QStringLiteral(" lb");
    if (length) {
        const QString text = dl == std::floor(dl) ? whole(dl) : QString::number(dl, 'f', 1);
        parts << text + QStringLiteral(" in draw");
    }
    if (arrow)
        parts << whole(aw) + QStringLiteral(" gr arrow");
    s.basis = parts.join(QStringLiteral(", "));
    return s;
}
