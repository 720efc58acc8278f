#pragma once

#include "data/models/sight_mark_entry.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

// One finding of the sight-mark check.
struct AnalysisNote
{
    QString text;
    bool warning = false;

    bool operator==(const AnalysisNote &) const = default;
};

// A smooth curve of sight setting against distance (in yards) through one bow's
// logged marks, with the marks that sit off it and the distances whose mark moved.
class MarkCurveAnalysis
{
public:
    // The bow's marks in the order the log shows them (shortest distance first).
    static MarkCurveAnalysis compute(const QList<SightMarkEntry> &entries);
    static const MarkCurveAnalysis &empty();

    // Least-squares polynomial coefficients, lowest power first.
    static std::vector<double> polyFit(const std::vector<double> &xs, const std::vector<double> &ys, int degree);
    // Gauss-Jordan elimination with partial pivoting, in place on both inputs; a
    // column without a usable pivot gets 0.
    static std::vector<double> solveLinear(std::vector<std::vector<double>> &a, std::vector<double> &b);

    static double yardsOf(const SightMarkEntry &entry);

    const std::vector<double> &coefficients() const { return _coefficients; }
    const std::map<qint64, double> &residuals() const { return _residuals; }
    double rms() const { return _rms; }
    const QList<AnalysisNote> &notes() const { return _notes; }
    const std::set<qint64> &flagged() const { return _flagged; }

    bool hasFit() const { return !_coefficients.empty(); }
    bool isFlagged(std::optional<qint64> id) const { return id && _flagged.count(*id) > 0; }
    std::optional<double> residualFor(std::optional<qint64> id) const;
    // The curve's mark at `yards`.
    double valueAt(double yards) const;

private:
    std::vector<double> _coefficients;
    std::map<qint64, double> _residuals;
    double _rms = 0.0;
    QList<AnalysisNote> _notes;
    std::set<qint64> _flagged;
};

// "yd" or "m".
QString unitShort(DistanceUnit unit);
