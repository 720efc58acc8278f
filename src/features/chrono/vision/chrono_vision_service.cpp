/*
 * Asks a model which of the detected onsets are the release and the impact. `refine` sends a text
 * list of the candidates along with a picture of the envelope, both numbering them from 1, and
 * `parse` maps the numbers in the answer back to the candidates. The model therefore only chooses
 * among detected onsets and never supplies a time of its own. Failures reach the caller as an
 * exception pointer through `done`.
 */
#include "features/chrono/vision/chrono_vision_service.h"

#include "cloud/model_reply.h"
#include "features/chrono/vision/backend_function_call.h"

#include "features/chrono/vision/envelope_painter.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Shares the painter's scale, so levels sit in the sent picture as `EnvelopePainter` places them.
double ChronoVisionService::y(double level, double height) { return EnvelopePainter::y(level, height); }

QString ChronoVisionService::prompt(const std::vector<OnsetCandidate> &candidates, const Envelope &envelope,
                                    double distanceM, double celsius)
{
    QStringList lines;
    // Numbers start at 1 and must agree with the labels in `rasterize` and the lookup in `parse`.
    // A level of 0.06 over a floor of 0.005 is written as "12.0x floor".
    for (size_t k = 0; k < candidates.size(); ++k)
        lines << QStringLiteral("%1: %2ms, %3x floor")
                     .arg(k + 1)
                     .arg(ChronoPhysics::nearest(candidates[k].timeSec * 1000.0))
                     .arg(QString::number(candidates[k].level / envelope.floor, 'f', 1));
    return QStringLiteral("Recording is %1s long, shooter-to-target distance %2m, air temperature %3C. Candidate "
                          "onsets, in the order they occur (number: time from recording start in ms, peak level as a "
                          "multiple of the recording's own noise floor):\n")
               .arg(QString::number(double(envelope.levels.size()) * envelope.stepSec, 'f', 2),
                    QString::number(distanceM, 'f', 1), QString::number(celsius, 'f', 0)) +
           lines.join(QLatin1Char('\n'));
}

QByteArray ChronoVisionService::rasterize(const std::vector<OnsetCandidate> &candidates, const Envelope &envelope)
{
    QImage image(1400, 360, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The envelope area: 300 pixels tall between a 40 pixel label band and a 20 pixel bottom margin.
    p.save();
    p.translate(0, 40);
    {
        // Signed, to match the column index. With no levels the loop is skipped and the path stays
        // flat on the bottom edge, so nothing is filled.
        const auto n = static_cast<long long>(envelope.levels.size());
        // Starts and ends on the bottom edge, so that closing it encloses the area under the
        // curve, with one point per pixel column.
        QPainterPath path(QPointF(0, 300));
        for (long long i = 0; i < 1400 && n > 0; ++i)
            path.lineTo(double(i), y(EnvelopePainter::columnPeak(envelope.levels, i, 1400), 300));
        path.lineTo(1400, 300);
        path.closeSubpath();
        p.fillPath(path, QColor(0, 0, 0, 191));
    }
    p.restore();
    p.setPen(QPen(QColor(0, 0, 255), 1));
    // The translation ended with `restore`, so from here on the 40 pixel label band is added by
    // hand.
    const double floorY = 40 + y(envelope.floor, 300);
    p.drawLine(QPointF(0, floorY), QPointF(1400, floorY));
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    const double total = double(envelope.levels.size()) * envelope.stepSec;
    for (size_t k = 0; k < candidates.size(); ++k) {
        // Time scaled to the picture's width: an onset at 0.5 s in a 2 s recording lands at 0.5 /
        // 2 * 1400 = 350. An empty envelope has no length to divide by, so its markers go to the
        // left edge.
        const double x = total > 0.0 ? candidates[k].timeSec / total * 1400.0 : 0.0;
        p.setPen(QPen(QColor(255, 0, 0, 153), 1));
        p.drawLine(QPointF(x, 40), QPointF(x, 340));
        p.setPen(QColor(255, 0, 0));
        const QString label = QString::number(k + 1);
        // A 60 pixel box centred on the marker, ending 2 pixels above the envelope area.
        p.drawText(QRectF(x - 30, 0, 60, 38), Qt::AlignHCenter | Qt::AlignBottom, label);
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Expects the picture already encoded as base64, which `refine` does; the text is plain ASCII, so
// Latin-1 keeps it intact.
QJsonObject ChronoVisionService::requestBody(const QString &prompt, const QByteArray &base64Png)
{
    return {{"turns", QJsonArray{QJsonObject{{"fromUser", true}, {"text", prompt}}}},
            {"images", QJsonArray{QString::fromLatin1(base64Png)}},
            {"mode", "chrono-refine"}};
}

QString ChronoVisionService::answerOf(const ChronoFunctionReply &reply)
{
    // Two kinds of failure leave here: `ChronoRefineError` when no answer came or a success reply
    // lacks its text, and `ChronoAiUnavailable` when the server answered with a status outside 200
    // to 299. For the latter the server's own "error" text is preferred, with the bare status as
    // fallback.
    if (reply.error)
        throw ChronoRefineError(reply.error->toStdString());
    const QJsonObject body = reply.body.toObject();
    if (reply.status >= 200 && reply.status <= 299) {
        if (reply.body.isObject() && body.value("text").isString())
            return body.value("text").toString();
        throw ChronoRefineError("Unexpected response from server.");
    }
    if (reply.body.isObject() && body.value("error").isString())
        throw ChronoAiUnavailable(body.value("error").toString().toStdString());
    throw ChronoAiUnavailable(QStringLiteral("Server declined the request (%1).").arg(reply.status).toStdString());
}

ChronoVisionService::ChronoVisionService() : ChronoVisionService(backendFunctionCall()) {}

ChronoRefinement ChronoVisionService::parse(const QString &answer, const std::vector<OnsetCandidate> &candidates)
{
    const ModelReplyObject read = readModelReplyObject(answer);
    if (!read.object)
        throw ChronoRefineError(("The reply could not be read: " + read.problem).toStdString());
    const QJsonObject &o = *read.object;
    // Turns a 1-based number in the answer into its candidate: 2 gives `candidates[1]`, and 2.4
    // rounds to the same. A missing, non-numeric or out-of-range value gives none, without failing
    // the whole reply.
    auto named = [&](const char *key) -> std::optional<OnsetCandidate> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble())
            return std::nullopt;
        // Checked in double first: a huge or non-finite number names nothing.
        const double r = std::round(v.toDouble());
        // Must come before the cast below, since converting a double that `size_t` can't hold is
        // undefined.
        if (!std::isfinite(r) || r < 1.0 || r > double(candidates.size()))
            return std::nullopt;
        return candidates[static_cast<size_t>(r) - 1];
    };
    ChronoRefinement result;
    // Missing or null keeps the default confidence; any other non-number rejects the reply.
    const QJsonValue confidence = o.value("confidence");
    if (confidence.isDouble())
        result.confidence = confidence.toDouble();
    else if (!confidence.isUndefined() && !confidence.isNull())
        throw ChronoRefineError("The reply's confidence is not a number.");
    result.release = named("release");
    result.impact = named("impact");
    // A release must come strictly before its impact. If the order is reversed, or both name the
    // same candidate, neither can be relied on and both are dropped; one found alone is kept.
    if (result.release && result.impact && !(result.release->timeSec < result.impact->timeSec)) {
        result.release.reset();
        result.impact.reset();
    }
    return result;
}

void ChronoVisionService::refine(const std::vector<OnsetCandidate> &candidates, const Envelope &envelope,
                                 double distanceM, double celsius,
                                 std::function<void(std::optional<ChronoRefinement>, std::exception_ptr)> done) const
{
    // A release and an impact need two different onsets, so with fewer nothing is sent. `done`
    // gets neither a result nor an exception, and runs before `refine` returns.
    if (candidates.size() < 2) {
        done(std::nullopt, nullptr);
        return;
    }
    const QJsonObject body =
        requestBody(prompt(candidates, envelope, distanceM, celsius), rasterize(candidates, envelope).toBase64());
    // The candidates are copied into the callback because the reply may arrive after the caller's
    // list is gone. The envelope is needed only for the body, which is already built.
    _call(QStringLiteral("ai-coaching"), body, timeoutMs, [candidates, done](ChronoFunctionReply reply) {
        try {
            done(parse(answerOf(reply), candidates), nullptr);
        } catch (...) {
            // Passes on what `answerOf` or `parse` threw, as the caller of `refine` can't catch it
            // once the call has returned.
            done(std::nullopt, std::current_exception());
        }
    });
}
