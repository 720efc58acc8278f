#pragma once

#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/models/envelope.h"

#include <QColor>
#include <QSizeF>

#include <memory>
#include <optional>

class QPainter;

// Draws a recording's envelope with its trim shade, threshold and release and impact markers.
class EnvelopePainter
{
public:
    std::shared_ptr<const Envelope> envelope;
    std::shared_ptr<const ChronoReading> reading;
    QColor fillColor;
    QColor releaseColor;
    QColor impactColor;
    QColor thresholdColor;
    std::optional<double> trimStart;
    std::optional<double> trimEnd;
    QColor shadeColor = Qt::black;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const EnvelopePainter &previous) const;
    static double y(double level, double height);
    // Largest level of those that fall in column i of `columns` (each column takes at least one).
    static double columnPeak(const std::vector<float> &levels, long long i, long long columns);
};
