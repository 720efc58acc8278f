#pragma once

#include "data/models/draw_cycle_entry.h"
#include "data/models/form_result.h"
#include "feedback/metric_map.h"

#include <QPointF>
#include <QSize>
#include <QStringList>

#include <optional>

// The measurement maps logged with each automatic analysis. Key names, types and
// order are a stored and sent format: keep them as they are.
namespace MetricCapture {

MetricMap drawCycle(const DrawCycleEntry &entry, const QList<FormResult> &frames, int frameSpacingMs,
                    int framesAnalysed, int rescuedPhases, const QString &experience, bool rightHanded,
                    std::optional<qint64> clipMs, std::optional<qint64> windowStartMs, std::optional<qint64> windowMs);

MetricMap formCheck(const FormResult &onDevice, const FormResult &shown, bool rescued,
                    std::optional<QSize> photoSize, const QString &experience, bool rightHanded);

struct GroupValues
{
    QString format;
    QString method;
    int arrowsFound = 0;
    std::optional<int> arrowsExpected;
    std::optional<double> meanConfidence;
    double faceRadiusX = 0.0;
    double faceRadiusY = 0.0;
    std::optional<double> faceCenterX;
    std::optional<double> faceCenterY;
    bool offline = false;
    // In face-radius units from the centre, y upwards.
    QList<QPointF> hits;
};
MetricMap group(const GroupValues &values, const MetricMap &extra = {}, std::optional<QSize> imageSize = std::nullopt);

MetricMap tear(const QString &label, const QString &source, double confidence, std::optional<int> vanes,
               const std::optional<QString> &vaneStyle, std::optional<double> lengthDia = std::nullopt,
               std::optional<double> angleDeg = std::nullopt, const std::optional<QString> &reasoning = std::nullopt);

MetricMap tuningPhoto(const QString &workflow, const QString &step, const QString &label, double confidence,
                      bool unclear, const QStringList &options, const QString &reasoning);

// Metric name to score, in list order.
MetricMap scores(const QList<FormMetric> &metrics);
// The raw measures of the four quarters of the frames (mean per key; a frame without a key counts 0).
QList<MetricMap> quarters(const QList<FormResult> &frames);
// Adds the extra entries: a known key keeps its place, new keys follow in order.
void addExtra(MetricMap &map, const MetricMap &extra);

inline QCborValue orNull(std::optional<double> v) { return v ? QCborValue(*v) : QCborValue(nullptr); }
inline QCborValue orNull(std::optional<int> v) { return v ? QCborValue(qint64(*v)) : QCborValue(nullptr); }
inline QCborValue orNull(const std::optional<QString> &v) { return v ? QCborValue(*v) : QCborValue(nullptr); }

} // namespace MetricCapture
