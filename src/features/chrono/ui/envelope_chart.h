/*
 * Declares the envelope widget and the set of theme colours it draws with. The chart shares
 * ownership of the envelope and reading as const data, so they stay alive as long as it shows
 * them.
 */
#pragma once

#include "features/chrono/vision/envelope_painter.h"

#include <QWidget>

// A recording's envelope drawn across the widget in the current theme's colours.
class EnvelopeChart : public QWidget
{
    Q_OBJECT
public:
    // A `height` of zero or less sets no fixed height, leaving that to the layout.
    EnvelopeChart(std::shared_ptr<const Envelope> envelope, std::shared_ptr<const ChronoReading> reading,
                  std::optional<double> trimStart, std::optional<double> trimEnd, int height = 120,
                  QWidget *parent = nullptr);

    // Replaces the reading and both trim marks together; an omitted trim mark is cleared, not
    // kept.
    void show(std::shared_ptr<const ChronoReading> reading, std::optional<double> trimStart,
              std::optional<double> trimEnd);
    const EnvelopePainter &painter() const { return _painter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EnvelopePainter _painter;
};

// The theme colours of the chronograph screens.
struct ChronoColors
{
    QColor primary, onPrimary, secondary, tertiary, error, errorContainer, onErrorContainer, secondaryContainer,
        onSecondaryContainer, onSurfaceVariant, scrim;
    static ChronoColors of(const QWidget *widget);
};
