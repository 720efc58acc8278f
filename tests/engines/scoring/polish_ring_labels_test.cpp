// Every ring of a ring face shows its value, each in the middle of its own ring: the
// "2" of a ten-zone face was drawn over the dark "3" ring in the same dark colour.

#include "features/scoring/ring_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

QImage paintFace(const RoundFormat &format, const QFont &font)
{
    QImage image(480, 480, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    RingPainter(format, QPointF(240, 240), 200, {}, Qt::black, font).paint(painter);
    return image;
}

bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40 || std::abs(qBlue(a) - qBlue(b)) > 40;
}

// The centres of the groups of pixels the labels changed (pixels within 3 of each
// other belong to one group), leaving out specks of fewer than 4 pixels.
QList<QPointF> labelCentres(const QImage &with, const QImage &without)
{
    const int w = with.width(), h = with.height();
    std::vector<char> ink(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink[size_t(y * w + x)] = differs(with.pixel(x, y), without.pixel(x, y));
    QList<QPointF> centres;
    std::vector<char> seen(ink.size(), 0);
    for (int start = 0; start < w * h; ++start) {
        if (!ink[size_t(start)] || seen[size_t(start)])
            continue;
        std::vector<int> todo{start};
        seen[size_t(start)] = 1;
        QPointF sum;
        int count = 0;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            sum += QPointF(at % w, at / w);
            ++count;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int x = at % w + dx, y = at / w + dy;
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const int next = y * w + x;
                    if (ink[size_t(next)] && !seen[size_t(next)]) {
                        seen[size_t(next)] = 1;
                        todo.push_back(next);
                    }
                }
        }
        if (count >= 4)
            centres << sum / count;
    }
    return centres;
}

TEST(PolishRingLabels, EveryValueShowsInTheMiddleOfItsOwnRing)
{
    for (const char *id : {"wa18", "worcester"}) {
        const RoundFormat &format = RoundFormat::byId(QString::fromLatin1(id));
        if (format.id() != QLatin1String(id))
            continue; // not a face of this version
        QFont font;
        font.setPixelSize(14);
        QFont speck;
        speck.setPixelSize(1);
        const QList<QPointF> centres = labelCentres(paintFace(format, font), paintFace(format, speck));
        const std::vector<Ring> &rings = format.rings();
        EXPECT_EQ(centres.size(), qsizetype(rings.size())) << id << ": one visible label per ring";
        for (const Ring &ring : rings) {
            double inner = 0;
            for (const Ring &other : rings)
                if (other.radius < ring.radius)
                    inner = std::max(inner, other.radius);
            int inBand = 0;
            for (const QPointF &c : centres) {
                const double r = std::hypot(c.x() - 240, c.y() - 240) / 200;
                inBand += r > inner && r < ring.radius;
            }
            EXPECT_EQ(inBand, 1) << id << ": the label of ring " << ring.value;
        }
    }
}

} // namespace
