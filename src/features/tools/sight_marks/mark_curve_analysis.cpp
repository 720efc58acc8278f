/*
 * Fits a polynomial of sight mark against yards by least squares and reports the marks that
 * disagree with it. compute drives the work: it converts the entries, gets the coefficients
 * through polyFit and solveLinear, measures residuals with valueAt and derives its thresholds from
 * their root mean square. Repeated logs of one distance are compared with each other by time
 * instead. The result is filled step by step, so coefficients must be set before residuals are
 * taken, and residuals before notes are written.
 */
#include "features/tools/sight_marks/mark_curve_analysis.h"

#include "features/tools/common/tool_formats.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double metresPerYard = 0.9144;
// A smaller pivot counts as zero, both while eliminating and when the solution is read out.
constexpr double pivotFloor = 1e-9;

QString signedTwo(double value)
{
    // The number brings its own minus, so only the plus is added: 0.5 gives "+0.50".
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 2);
}

} // namespace

QString unitShort(DistanceUnit unit)
{
    return unit == DistanceUnit::meters ? QStringLiteral("m") : QStringLiteral("yd");
}

double MarkCurveAnalysis::yardsOf(const SightMarkEntry &entry)
{
    // 18.288 m becomes 20 yd, so marks logged in either unit lie on one axis.
    return entry.unit == DistanceUnit::meters ? entry.distance / metresPerYard : entry.distance;
}

const MarkCurveAnalysis &MarkCurveAnalysis::empty()
{
    // One shared object without coefficients, so hasFit() is false on it; compute returns a copy
    // of it for fewer than two marks.
    static const MarkCurveAnalysis none;
    return none;
}

std::optional<double> MarkCurveAnalysis::residualFor(std::optional<qint64> id) const
{
    if (!id)
        return std::nullopt;
    const auto it = _residuals.find(*id);
    if (it == _residuals.end())
        return std::nullopt;
    return it->second;
}

double MarkCurveAnalysis::valueAt(double yards) const
{
    // Raises the power term by term: coefficients {1, 2, 3} at 2 give 1 + 4 + 12 = 17. Without
    // coefficients the result is 0.
    double value = 0.0;
    double power = 1.0;
    for (double c : _coefficients) {
        value += c * power;
        power *= yards;
    }
    return value;
}

std::vector<double> MarkCurveAnalysis::solveLinear(std::vector<std::vector<double>> &a, std::vector<double> &b)
{
    const std::size_t m = b.size();
    for (std::size_t i = 0; i < m; ++i) {
        std::size_t pivot = i;
        for (std::size_t r = i + 1; r < m; ++r) {
            if (std::abs(a[r][i]) > std::abs(a[pivot][i]))
                pivot = r;
        }
        // Both sides swap together, or a right-hand value would end up with another equation.
        std::swap(a[i], a[pivot]);
        std::swap(b[i], b[pivot]);
        if (std::abs(a[i][i]) < pivotFloor)
            continue;
        // Clears the column above the pivot as well as below it, so no back substitution follows.
        for (std::size_t j = 0; j < m; ++j) {
            if (j == i)
                continue;
            const double f = a[j][i] / a[i][i];
            for (std::size_t k = i; k < m; ++k)
                a[j][k] -= a[i][k] * f;
            b[j] -= f * b[i];
        }
    }
    // Unknowns without a pivot keep this 0. Marks of 5 and 7, both at 20 yd, leave no pivot for
    // the slope, so the line is level at their average, 6.
    std::vector<double> x(m, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        if (std::abs(a[i][i]) >= pivotFloor)
            x[i] = b[i] / a[i][i];
    }
    return x;
}

std::vector<double> MarkCurveAnalysis::polyFit(const std::vector<double> &xs, const std::vector<double> &ys,
                                               int degree)
{
    const std::size_t m = std::size_t(degree + 1);
    std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
    std::vector<double> b(m, 0.0);
    // p[0] stays 1 for the constant term; the other powers are overwritten for each sample.
    std::vector<double> p(m, 1.0);
    for (std::size_t s = 0; s < xs.size(); ++s) {
        for (std::size_t i = 1; i < m; ++i)
            p[i] = p[i - 1] * xs[s];
        // Adds the sample to the normal equations: a sums the products of powers, b the powers
        // times the mark.
        for (std::size_t i = 0; i < m; ++i) {
            b[i] += p[i] * ys[s];
            for (std::size_t j = 0; j < m; ++j)
                a[i][j] += p[i] * p[j];
        }
    }
    return solveLinear(a, b);
}

MarkCurveAnalysis MarkCurveAnalysis::compute(const QList<SightMarkEntry> &entries)
{
    const auto n = entries.size();
    if (n < 2)
        return empty();
    MarkCurveAnalysis result;

    std::vector<double> xs;
    std::vector<double> ys;
    for (const SightMarkEntry &e : entries) {
        xs.push_back(yardsOf(e));
        ys.push_back(e.markValue);
    }
    // Up to four marks get a straight line, five or more a parabola.
    result._coefficients = polyFit(xs, ys, n < 5 ? 1 : 2);

    double sumSquares = 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        // An entry without an id has shaped the curve above, but there is no key to store its
        // residual under, so it stays out of the scatter too.
        if (!entries[k].id)
            continue;
        const double r = ys[std::size_t(k)] - result.valueAt(xs[std::size_t(k)]);
        result._residuals[*entries[k].id] = r;
        sumSquares += r * r;
    }
    result._rms = result._residuals.empty() ? 0.0 : std::sqrt(sumSquares / double(result._residuals.size()));
    const double rms = result._rms;

    if (rms > 0.02) {
        for (const SightMarkEntry &e : entries) {
            const std::optional<double> r = result.residualFor(e.id);
            // Both limits must be passed: at an rms of 0.1 a mark needs more than 0.18, while at
            // 0.025 the relative limit is only 0.045 and the fixed 0.05 decides.
            if (!r || !(std::abs(*r) > 1.8 * rms) || !(std::abs(*r) > 0.05))
                continue;
            result._flagged.insert(*e.id);
            result._notes.append({QString::number(e.distance, 'f', 0) + QLatin1Char(' ') + unitShort(e.unit)
                                      + QStringLiteral(" (") + toolfmt::date(e.loggedAt) + QStringLiteral(") sits ")
                                      + QString::number(std::abs(*r), 'f', 2)
                                      + QStringLiteral(" off the trend from your other marks -- worth reconfirming."),
                                  true});
        }
    }

    // Marks logged more than once at one distance, grouped in order of first appearance.
    QList<QString> keys;
    // The map sorts its keys as text, so the separate list carries the order for the notes.
    std::map<QString, QList<SightMarkEntry>> byKey;
    for (const SightMarkEntry &e : entries) {
        // The unit is part of the key, so 20 yd and 20 m stay apart.
        const QString key = QString::number(e.distance, 'f', 2) + QLatin1Char('_') + distanceUnitName(e.unit);
        if (!byKey.count(key))
            keys.append(key);
        byKey[key].append(e);
    }
    // The allowed move follows the scatter once that is noticeable: an rms of 0.1 allows 0.2,
    // while 0.02 or less falls back to 0.15.
    const double drift = rms > 0.02 ? 2.0 * rms : 0.15;
    for (const QString &key : keys) {
        QList<SightMarkEntry> group = byKey[key];
        if (group.size() < 2)
            continue;
        // Entries come by distance, so time order has to be made here; only the last two logs are
        // then compared.
        std::stable_sort(group.begin(), group.end(),
                         [](const SightMarkEntry &a, const SightMarkEntry &b) { return a.loggedAt < b.loggedAt; });
        const SightMarkEntry &latest = group.last();
        const SightMarkEntry &previous = group[group.size() - 2];
        const double d = latest.markValue - previous.markValue;
        if (std::abs(d) > drift) {
            result._notes.append({QStringLiteral("Your ") + QString::number(latest.distance, 'f', 0) + QLatin1Char(' ')
                                      + unitShort(latest.unit) + QStringLiteral(" mark moved by ") + signedTwo(d)
                                      + QStringLiteral(" since it was last logged on ") + toolfmt::date(previous.loggedAt)
                                      + QStringLiteral(" -- bigger than the scatter across your other marks."),
                                  true});
        }
    }

    if (n == 2) {
        result._notes.append({QStringLiteral("Two marks fit any straight line, so there is nothing to check yet. Log a "
                                             "third distance and this will start flagging marks that do not fit."),
                              false});
    } else if (result._notes.isEmpty()) {
        result._notes.append({QStringLiteral("Your marks track a smooth curve -- nothing looks off."), false});
    }
    if (n < 5 && !result._flagged.empty()) {
        result._notes.append({QStringLiteral("With fewer than five marks this check uses a straight line, so a sight "
                                             "with a curved scale can flag a good mark. Log more distances to firm it "
                                             "up."),
                              false});
    }
    return result;
}
