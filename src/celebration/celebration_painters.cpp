/*
 * Turns a progress value from 0 to 1 into one still frame of confetti or of a ray burst, and
 * supplies the easing curves for such motion. The painters keep no animation state: the caller
 * holds the clock and makes a painter for each frame. A picture therefore depends on progress,
 * colours and size alone, and paint() leaves the QPainter's state as it found it.
 */
#include "celebration/celebration_painters.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// A small fixed generator (splitmix64), so the pieces are the same on every platform.
class PieceRandom
{
public:
    explicit PieceRandom(quint64 seed) : _state(seed) {}
    double nextDouble() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    int nextInt(int bound) { return bound > 0 ? int(next() % quint64(bound)) : 0; }

private:
    quint64 next()
    {
        quint64 z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    quint64 _state;
};

} // namespace

double easeOut(double x)
{
    const double t = 1.0 - clamp01(x);
    return 1.0 - t * t * t;
}

double elasticOut(double x)
{
    x = clamp01(x);
    // The formula would leave about 1.001 at x = 1, so both ends are returned exactly. In between
    // it passes 1: x = 0.2 gives 0.25 * 1 + 1 = 1.25.
    if (x == 0.0 || x == 1.0)
        return x;
    const double period = 0.4;
    return std::pow(2.0, -10.0 * x) * std::sin((x - period / 4.0) * (2.0 * M_PI) / period) + 1.0;
}

void ConfettiPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (_progress <= 0 || _colors.isEmpty())
        return;
    const double w = size.width(), h = size.height();
    PieceRandom random(7);
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < pieceCount; ++i) {
        double r[6];
        for (double &value : r)
            value = random.nextDouble();
        const int colorIndex = random.nextInt(int(_colors.size()));
        const double r7 = random.nextDouble();
        const double delay = r7 * 0.12;
        // Pieces that start late still end at progress 1: with delay 0.1, progress 0.55 gives 0.45
        // / 0.9 = 0.5.
        const double own = clamp01((_progress - delay) / (1.0 - delay));
        // All eight draws come before this skip, so a waiting piece uses up its numbers and the
        // later pieces keep theirs from frame to frame.
        if (own <= 0)
            continue;
        const double angle = (r[0] - 0.5) * M_PI * 1.1 - M_PI / 2;
        const double speed = (r[1] * 0.55 + 0.35) * h;
        const double x = std::cos(angle) * speed * own * 0.9 + w / 2 + (r[3] - 0.5) * w * 0.25 * own;
        // y grows downwards: the launch term lifts and the squared term pulls back. A piece shot
        // straight up at nearly 0.9 h ends near -0.9 + 0.42 + 0.95 = 0.47 h.
        const double y = std::sin(angle) * speed * own + 0.42 * h + 0.95 * h * own * own;
        const double rotation = (r[2] - 0.5) * 14 * own;
        const double flip = std::abs(std::cos(1.7 * rotation));
        const double pieceW = r[4] * 7 + 6;
        const double pieceH = (r[5] * 5 + 3) * (0.6 * flip + 0.4);
        QColor color = _colors.at(colorIndex);
        color.setAlphaF(float(color.alphaF() * (1.0 - clamp01((own - 0.75) / 0.25))));
        painter.save();
        painter.translate(x, y);
        painter.rotate(qRadiansToDegrees(rotation));
        painter.fillRect(QRectF(-pieceW / 2, -pieceH / 2, pieceW, pieceH), color);
        painter.restore();
    }
    painter.restore();
}

void BurstPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (_progress <= 0 || _progress >= 1)
        return;
    const double e = easeOut(_progress);
    QColor color = _color;
    color.setAlphaF(float((1.0 - _progress) * 0.9));
    QPen pen(color, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    const QPointF centre(size.width() / 2, size.height() / 2);
    // The inner end stays put while the outer one goes from 0.34 to 0.76 of the width, past the
    // box's edge at 0.5.
    const double inner = 0.3 * size.width(), outer = (0.34 + 0.42 * e) * size.width();
    for (int k = 0; k < 16; ++k) {
        const double a = k * 2 * M_PI / 16;
        const QPointF dir(std::cos(a), std::sin(a));
        painter.drawLine(centre + dir * inner, centre + dir * outer);
    }
    painter.restore();
}
