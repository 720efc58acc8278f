/*
 * Builds the ordered maps that describe one analysis, from plain result structs and loose values.
 * The builders share no state: each fills a fresh map by a fixed run of inserts, and that run sets
 * the key order. An absent optional goes in as an explicit null through orNull or an inline
 * choice, so the set of keys does not depend on which values were available. The draw cycle map
 * also nests per-phase maps, which pair a phase's scores with the averaged raw measures of the
 * matching quarter of the frames.
 */
#include "feedback/metric_capture.h"

#include <cmath>

namespace MetricCapture {

// If a name occurs twice, the later score replaces the earlier one but stays at the first
// position: a=1, b=2, a=3 gives a=3, b=2.
MetricMap scores(const QList<FormMetric> &metrics)
{
    MetricMap out;
    for (const FormMetric &m : metrics)
        out.insert(m.name, m.score);
    return out;
}

void addExtra(MetricMap &map, const MetricMap &extra)
{
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        map.insert(it.key(), it.value());
}

// The result has four maps whatever the frame count, so callers may index 0 to 3 without looking
// at the size. A quarter that gets no frames is an empty map.
QList<MetricMap> quarters(const QList<FormResult> &frames)
{
    const int n = int(frames.size());
    // Rounds up, so the early quarters are full and the last ones take the shortage. Ten frames
    // give a chunk of 3 and quarters of 3, 3, 3 and 1; five frames give a chunk of 2 and quarters
    // of 2, 2, 1 and 0.
    const int chunk = (n + 3) / 4;
    QList<MetricMap> out;
    for (int q = 0; q < 4; ++q) {
        const int start = chunk * q;
        const int end = q == 3 ? n : std::min(chunk * (q + 1), n);
        MetricMap mean;
        // With few frames start can lie past the end: for n = 5 the last quarter has start 6 and
        // end 5. Leaving here also keeps the division below from running with a count of zero or
        // less.
        if (start >= end) {
            out.append(mean);
            continue;
        }
        // Keys are gathered in order of first appearance across the quarter, and that becomes the
        // key order of the mean map.
        QStringList keys;
        for (int f = start; f < end; ++f)
            for (const auto &[key, value] : frames.at(f).raw)
                if (!keys.contains(key))
                    keys << key;
        for (const QString &key : keys) {
            double sum = 0.0;
            for (int f = start; f < end; ++f)
                for (const auto &[k, value] : frames.at(f).raw)
                    if (k == key) {
                        sum += value;
                        // Only the first entry under a key counts within one frame, so a repeated
                        // key cannot add twice to the sum.
                        break;
                    }
            // The divisor is the number of frames in the quarter, not the number that had the key.
            // Values 6 and 9 in two of three frames give 15 / 3 = 5.
            mean.insert(key, sum / double(end - start));
        }
        out.append(mean);
    }
    return out;
}

// Phases and frame quarters are matched by position alone: phase 0 gets the raw means of the first
// quarter, and so on. framesAnalysed is stored as passed in and is not checked against the size of
// frames.
MetricMap drawCycle(const DrawCycleEntry &entry, const QList<FormResult> &frames, int frameSpacingMs,
                    int framesAnalysed, int rescuedPhases, const QString &experience, bool rightHanded,
                    std::optional<qint64> clipMs, std::optional<qint64> windowStartMs, std::optional<qint64> windowMs)
{
    const QList<MetricMap> raw = quarters(frames);
    QCborArray phases;
    for (int i = 0; i < entry.phases.size(); ++i) {
        const DrawPhaseResult &phase = entry.phases.at(i);
        MetricMap p;
        p.insert(QStringLiteral("phase"), phase.phase);
        p.insert(QStringLiteral("avg_score"), phase.avgScore);
        p.insert(QStringLiteral("weakest_metric"), phase.weakestMetric);
        p.insert(QStringLiteral("weakest_score"), phase.weakestScore);
        p.insert(QStringLiteral("scores"), scores(phase.metrics));
        // There are only four quarters, so a fifth or later phase gets an empty map instead of an
        // index out of range.
        p.insert(QStringLiteral("raw"), i < 4 ? raw.at(i) : MetricMap());
        phases.append(p);
    }
    // Stays empty without frames, which avoids dividing by zero and stores null, so "no frames"
    // can be told from a confidence of 0.
    std::optional<double> meanConfidence;
    if (!frames.isEmpty()) {
        double sum = 0.0;
        for (const FormResult &f : frames)
            sum += f.confidence;
        meanConfidence = sum / double(frames.size());
    }
    // Divides as double to keep fractions, so 1500 ms becomes 1.5. A whole result such as 2.0 is
    // still stored as a real, and an absent time stays absent.
    auto seconds = [](std::optional<qint64> ms) {
        return ms ? std::optional<double>(double(*ms) / 1000.0) : std::nullopt;
    };
    MetricMap m;
    m.insert(QStringLiteral("overall"), entry.overall);
    m.insert(QStringLiteral("phases"), phases);
    m.insert(QStringLiteral("grip_stability_score"),
             orNull(entry.gripMetric ? std::optional<double>(entry.gripMetric->score) : std::nullopt));
    m.insert(QStringLiteral("frames_analysed"), framesAnalysed);
    m.insert(QStringLiteral("frame_spacing_ms"), frameSpacingMs);
    m.insert(QStringLiteral("mean_confidence_pct"), orNull(meanConfidence));
    m.insert(QStringLiteral("clip_s"), orNull(seconds(clipMs)));
    m.insert(QStringLiteral("window_start_s"), orNull(seconds(windowStartMs)));
    m.insert(QStringLiteral("window_s"), orNull(seconds(windowMs)));
    m.insert(QStringLiteral("rescued_phases"), rescuedPhases);
    m.insert(QStringLiteral("experience"), experience);
    m.insert(QStringLiteral("right_handed"), rightHanded);
    return m;
}

// Mixes two results on purpose: the overall and the main scores come from the shown result, while
// confidence and the raw measures come from the on-device one.
MetricMap formCheck(const FormResult &onDevice, const FormResult &shown, bool rescued,
                    std::optional<QSize> photoSize, const QString &experience, bool rightHanded)
{
    MetricMap raw;
    for (const auto &[key, value] : onDevice.raw)
        raw.insert(key, value);
    MetricMap m;
    m.insert(QStringLiteral("overall"), shown.overall());
    m.insert(QStringLiteral("confidence_pct"), onDevice.confidence);
    m.insert(QStringLiteral("rescued"), rescued);
    m.insert(QStringLiteral("experience"), experience);
    m.insert(QStringLiteral("right_handed"), rightHanded);
    m.insert(QStringLiteral("image_w"), photoSize ? QCborValue(photoSize->width()) : QCborValue(nullptr));
    m.insert(QStringLiteral("image_h"), photoSize ? QCborValue(photoSize->height()) : QCborValue(nullptr));
    m.insert(QStringLiteral("scores"), scores(shown.metrics));
    // The on-device scores are kept separately only when rescued is set; otherwise the key is
    // present with null.
    m.insert(QStringLiteral("on_device_scores"), rescued ? QCborValue(scores(onDevice.metrics)) : QCborValue(nullptr));
    m.insert(QStringLiteral("raw"), raw);
    return m;
}

MetricMap group(const GroupValues &v, const MetricMap &extra, std::optional<QSize> imageSize)
{
    QCborArray hits;
    // A hit becomes a two-element array, x first and then y.
    for (const QPointF &hit : v.hits)
        hits.append(QCborArray{hit.x(), hit.y()});
    MetricMap m;
    m.insert(QStringLiteral("format"), v.format);
    m.insert(QStringLiteral("method"), v.method);
    m.insert(QStringLiteral("arrows_found"), v.arrowsFound);
    m.insert(QStringLiteral("arrows_expected"), orNull(v.arrowsExpected));
    m.insert(QStringLiteral("mean_confidence"), orNull(v.meanConfidence));
    m.insert(QStringLiteral("face_radius_x"), v.faceRadiusX);
    m.insert(QStringLiteral("face_radius_y"), v.faceRadiusY);
    m.insert(QStringLiteral("face_center_x"), orNull(v.faceCenterX));
    m.insert(QStringLiteral("face_center_y"), orNull(v.faceCenterY));
    m.insert(QStringLiteral("offline"), v.offline);
    m.insert(QStringLiteral("image_w"), imageSize ? QCborValue(imageSize->width()) : QCborValue(nullptr));
    m.insert(QStringLiteral("image_h"), imageSize ? QCborValue(imageSize->height()) : QCborValue(nullptr));
    m.insert(QStringLiteral("hits"), hits);
    // Must come last: an extra entry with the same key as one above replaces its value, and new
    // keys land after "hits".
    addExtra(m, extra);
    return m;
}

// Of the reasoning only the length is stored, not the text.
MetricMap tear(const QString &label, const QString &source, double confidence, std::optional<int> vanes,
               const std::optional<QString> &vaneStyle, std::optional<double> lengthDia, std::optional<double> angleDeg,
               const std::optional<QString> &reasoning)
{
    MetricMap m;
    m.insert(QStringLiteral("label"), label);
    m.insert(QStringLiteral("source"), source);
    m.insert(QStringLiteral("confidence"), confidence);
    m.insert(QStringLiteral("length_dia"), orNull(lengthDia));
    m.insert(QStringLiteral("angle_deg"), orNull(angleDeg));
    m.insert(QStringLiteral("vanes"), orNull(vanes));
    m.insert(QStringLiteral("vane_style"), orNull(vaneStyle));
    // Null means no reasoning was given, while 0 means it was given but empty. The length counts
    // UTF-16 units, as QString does.
    m.insert(QStringLiteral("reasoning_len"), reasoning ? QCborValue(qint64(reasoning->size())) : QCborValue(nullptr));
    return m;
}

// Here the reasoning is a plain string, so its length is a number in any case and an empty text
// gives 0, unlike in tear().
MetricMap tuningPhoto(const QString &workflow, const QString &step, const QString &label, double confidence,
                      bool unclear, const QStringList &options, const QString &reasoning)
{
    MetricMap m;
    m.insert(QStringLiteral("workflow"), workflow);
    m.insert(QStringLiteral("step"), step);
    m.insert(QStringLiteral("label"), label);
    m.insert(QStringLiteral("confidence"), confidence);
    m.insert(QStringLiteral("unclear"), unclear);
    m.insert(QStringLiteral("options"), QCborArray::fromStringList(options));
    m.insert(QStringLiteral("reasoning_len"), qint64(reasoning.size()));
    return m;
}

} // namespace MetricCapture
