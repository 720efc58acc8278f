// Painting the 220 px colour wheel and its thumb, as the picker repaints on every drag.
#include "widgets/kit/color_wheel_picker.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

static void BM_ColorWheelWithThumb(benchmark::State &state)
{
    QImage canvas(220, 220, QImage::Format_ARGB32_Premultiplied);
    const QColor color = QColor::fromHsvF(0.3f, 0.7f, 0.9f);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintColorWheel(painter, QPointF(0, 0), 220);
        paintWheelThumb(painter, QPointF(0, 0), 220, color, Qt::black);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_ColorWheelWithThumb)->Unit(benchmark::kMicrosecond);
