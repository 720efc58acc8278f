#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cmath>

// One scored form measurement.
struct FormMetric
{
    QString name;
    double score = 0.0;
    QString measured;
    QString note;
};

// The outcome of scoring one pose: the metrics, the raw measures (in their own order)
// and the pose confidence in percent.
struct FormResult
{
    QList<FormMetric> metrics;
    QList<QPair<QString, double>> raw;
    double confidence = 0.0;

    // Mean of the metrics' scores; not a number without metrics.
    double overall() const
    {
        if (metrics.isEmpty())
            return std::nan("");
        double sum = 0.0;
        for (const FormMetric &m : metrics)
            sum += m.score;
        return sum / double(metrics.size());
    }
};
