/*
 * Draws a recording's envelope as a widget, leaving the drawing itself to an `EnvelopePainter`.
 * The constructor stores the envelope once, while `show` swaps the reading and trim marks and asks
 * for a repaint. Each paint event then fills in the theme's colours and hands the painter the
 * widget's current size.
 */
#include "features/chrono/ui/envelope_chart.h"

#include "theme/ui/scheme_of.h"

#include <QPainter>

ChronoColors ChronoColors::of(const QWidget *widget)
{
    const ColorScheme &s = schemeOf(widget);
    // `fromRgba` keeps the alpha held in the `QRgb`; the plain `QColor(QRgb)` constructor would
    // drop it.
    const auto c = [](QRgb v) { return QColor::fromRgba(v); };
    // Filled by position, so this order must match the member order in `ChronoColors`.
    return {c(s.primary), c(s.onPrimary), c(s.secondary), c(s.tertiary), c(s.error), c(s.errorContainer),
            c(s.onErrorContainer), c(s.secondaryContainer), c(s.onSecondaryContainer), c(s.onSurfaceVariant),
            c(s.scrim)};
}

EnvelopeChart::EnvelopeChart(std::shared_ptr<const Envelope> envelope, std::shared_ptr<const ChronoReading> reading,
                             std::optional<double> trimStart, std::optional<double> trimEnd, int height,
                             QWidget *parent)
    : QWidget(parent)
{
    _painter.envelope = std::move(envelope);
    show(std::move(reading), trimStart, trimEnd);
    if (height > 0)
        setFixedHeight(height);
    setMinimumWidth(120);
}

void EnvelopeChart::show(std::shared_ptr<const ChronoReading> reading, std::optional<double> trimStart,
                         std::optional<double> trimEnd)
{
    _painter.reading = std::move(reading);
    _painter.trimStart = trimStart;
    _painter.trimEnd = trimEnd;
    update();
}

void EnvelopeChart::paintEvent(QPaintEvent *)
{
    // Looked up on each paint, so a repaint after a theme change uses the new colours.
    const ChronoColors colors = ChronoColors::of(this);
    _painter.fillColor = colors.onSurfaceVariant;
    _painter.releaseColor = colors.primary;
    _painter.impactColor = colors.secondary;
    _painter.thresholdColor = colors.error;
    _painter.shadeColor = colors.scrim.isValid() ? colors.scrim : QColor(Qt::black);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _painter.paint(p, QSizeF(size()));
}
