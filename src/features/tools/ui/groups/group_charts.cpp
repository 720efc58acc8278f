/*
 * Paints arrow groups on a standard target face and group sizes as a trend over time. Positions
 * and sizes are fractions of the face radius, and each paint scales them to the widget's current
 * size, so no pixel positions are stored. Dense dots are drawn once into small images and stamped
 * from there. TrendChartView only wraps a TrendPlot and its caption, while the plot itself works
 * out scale, grid and direction line from its points.
 */
#include "features/tools/ui/groups/group_charts.h"

#include "features/tools/common/tool_formats.h"
#include "widgets/list_parts.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QColor offWhite(0xF4, 0xF4, 0xEE);
const QColor nearBlack(0x1B, 0x1F, 0x27);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Left edge of the plot area. The grid labels are right-aligned to end at x = 30, which leaves a
// gap of 4 pixels.
constexpr double plotLeft = 34;

// A dot of stacked discs (radius and colour, bottom first) drawn once into an image and
// stamped at whole-pixel centres: charts carry thousands of dots, and filling an ellipse
// per dot and layer costs far more than copying a small image.
class DotStamp
{
public:
    using Layers = std::vector<std::pair<double, QColor>>;

    // The dot drawn `copies` times over itself, as that many dots on one spot look.
    DotStamp(const Layers &layers, qreal dpr, int copies = 1)
    {
        double outer = 0;
        for (const auto &[radius, colour] : layers)
            outer = std::max(outer, radius);
        // Half the image's side, rounded up with one spare pixel so that the smoothed edge is not
        // cut off. An outer radius of 5.0 gives 6, so the image is 12 by 12 logical pixels.
        _half = int(std::ceil(outer)) + 1;
        // The image holds device pixels but is painted in logical units: at a ratio of 2 the 12 by
        // 12 dot gets 24 by 24 pixels and stays sharp.
        _image = QImage(QSize(2 * _half, 2 * _half) * dpr, QImage::Format_ARGB32_Premultiplied);
        _image.setDevicePixelRatio(dpr);
        _image.fill(Qt::transparent);
        QPainter p(&_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < copies; ++i) {
            for (const auto &[radius, colour] : layers) {
                p.setBrush(colour);
                p.drawEllipse(QPointF(_half, _half), radius, radius);
            }
        }
    }

    int half() const { return _half; }
    void draw(QPainter &p, QPoint centre) const { p.drawImage(centre - QPoint(_half, _half), _image); }

private:
    QImage _image;
    int _half = 0;
};

// Draws many translucent dots of one look. The dots on one pixel are drawn together from
// a stack composed beforehand, in the order their pixels first come up; past `deepest`
// copies a stack no longer changes to the eye.
void drawDotCloud(QPainter &p, const QList<QList<QPointF>> &groups, qsizetype count,
                  const std::function<QPointF(QPointF)> &at, QSize area, const DotStamp::Layers &layers, qreal dpr)
{
    constexpr int deepest = 12;
    if (count <= 0)
        return;
    // This stamp is made only to measure its half size. The margin keeps dots centred just outside
    // the widget, whose rims still reach into it.
    const int margin = DotStamp(layers, dpr).half();
    const int columns = area.width() + 2 * margin;
    const int rows = area.height() + 2 * margin;
    // One entry for each pixel a dot may be centred on, margin included. It holds the index into
    // spots and depth, or -1 while no dot has landed there.
    std::vector<int> slotOf(size_t(columns) * size_t(rows), -1);
    std::vector<QPoint> spots;
    std::vector<int> depth;
    for (qsizetype g = 0; g < count; ++g) {
        for (const QPointF &pos : groups[g]) {
            const QPoint pixel = at(pos).toPoint();
            const int x = pixel.x() + margin;
            const int y = pixel.y() + margin;
            // Keeps the index into slotOf in range; a dot this far out would not be visible
            // anyway.
            if (x < 0 || y < 0 || x >= columns || y >= rows)
                continue;
            int &slot = slotOf[size_t(y) * size_t(columns) + size_t(x)];
            if (slot < 0) {
                slot = int(spots.size());
                spots.push_back(pixel);
                depth.push_back(0);
            }
            // A new slot starts at 0 and is raised here at once, so each spot ends with a depth
            // from 1 to 12. That makes depth - 1 a valid index into stacks below.
            depth[size_t(slot)] = std::min(depth[size_t(slot)] + 1, deepest);
        }
    }
    std::vector<std::optional<DotStamp>> stacks(deepest);
    for (size_t i = 0; i < spots.size(); ++i) {
        // Stacks are composed only for depths that occur, and shared between spots. Three dots on
        // one pixel give depth 3, so stacks[2] is built with three copies and drawn once there.
        std::optional<DotStamp> &stack = stacks[size_t(depth[i] - 1)];
        if (!stack)
            stack.emplace(layers, dpr, depth[i]);
        stack->draw(p, spots[i]);
    }
}

} // namespace

StandardFaceView::StandardFaceView(QList<QList<QPointF>> groups, GroupStats stats, double typical, int height,
                                   QWidget *parent)
    : QWidget(parent), _groups(std::move(groups)), _stats(stats), _typical(typical)
{
    setObjectName(QStringLiteral("standard-face"));
    setFixedHeight(height);
    // Being at least as wide as it is high, the widget has room for a full circle of its fixed
    // height.
    setMinimumWidth(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Uses the same limit of 3 pixels as paintEvent(), so the two must be changed together. A smaller
// circle would vanish under the plus.
bool StandardFaceView::drawsCircle(QSizeF size) const
{
    return drawsPlus() && _typical * faceRadius(size) > 3;
}

void StandardFaceView::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = listparts::schemeOf(this);
    const QColor earlier = listparts::color(scheme.primary);
    const QColor latest = listparts::color(scheme.secondary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = faceRadius(size());
    const QPointF c(width() / 2.0, height() / 2.0);
    // Maps face units to pixels, with y turned over because it grows upwards on the face and
    // downwards on screen. With r = 100 and the centre at (130, 130), the point (0.5, 0.5) lands
    // at (180, 80).
    const auto at = [&](QPointF pos) { return QPointF(c.x() + pos.x() * r, c.y() - pos.y() * r); };

    p.setPen(Qt::NoPen);
    const QColor rings[] = {offWhite, QColor(0x3A, 0x46, 0x51), QColor(0x3B, 0x8F, 0xD9), QColor(0xE5, 0x48, 0x3B),
                            QColor(0xF2, 0xC2, 0x33)};
    // Filled from the outside in, with radii 1.0, 0.8, 0.6, 0.4 and 0.2 of r. Each disc covers the
    // middle of the one before, so the order cannot be reversed.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(rings[i]);
        const double radius = r * (1.0 - 0.2 * i);
        p.drawEllipse(c, radius, radius);
    }
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 10; ++k) {
        const double alpha = k == 10 ? 0.9 : 0.35;
        p.setPen(QPen(withAlpha(k <= 4 ? offWhite : nearBlack, alpha), k == 10 ? 1.6 : 0.6));
        p.drawEllipse(c, k * r / 10, k * r / 10);
    }

    p.setPen(Qt::NoPen);
    if (!_groups.isEmpty()) {
        // All groups but the last go into the faint cloud; with a single group the count is 0 and
        // nothing is drawn. The latest group follows, so its dots lie on top.
        drawDotCloud(p, _groups, _groups.size() - 1, at, size(),
                     {{3.6 + 1.4, withAlpha(Qt::white, 0.55)}, {3.6, withAlpha(earlier, 0.55)}}, devicePixelRatioF());
        for (const QPointF &pos : _groups.last()) {
            p.setBrush(withAlpha(Qt::white, 0.95));
            p.drawEllipse(at(pos), 6.4, 6.4);
            p.setBrush(latest);
            p.drawEllipse(at(pos), 5.0, 5.0);
        }
    }

    if (!drawsPlus())
        return;
    const QPointF centre = at({_stats.centreX, _stats.centreY});
    const double circle = _typical * r;
    if (circle > 3) {
        const QRectF box(centre.x() - circle, centre.y() - circle, 2 * circle, 2 * circle);
        // A wide white pass under a narrow dark one gives the dashes a light rim, which keeps them
        // readable on both dark and light rings.
        for (const auto &[colour, widthPx] : {std::pair{QColor(Qt::white), 2.0}, std::pair{nearBlack, 1.0}}) {
            p.setPen(QPen(colour, widthPx));
            // Qt measures arc angles in sixteenths of a degree. Each dash spans 10 degrees and
            // starts 20 after the last, so 18 of them close the circle.
            for (int i = 0; i < 18; ++i)
                p.drawArc(box, i * 20 * 16, 10 * 16);
        }
    }
    for (const auto &[colour, widthPx] : {std::pair{QColor(Qt::white), 4.6}, std::pair{nearBlack, 2.4}}) {
        QPen pen(colour, widthPx);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(centre + QPointF(-9, 0), centre + QPointF(9, 0));
        p.drawLine(centre + QPointF(0, -9), centre + QPointF(0, 9));
    }
}

TrendChartView::TrendChartView(QList<GroupPoint> points, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trend-chart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new TrendPlot(std::move(points)));
    auto *caption = listparts::smallMuted(
        QStringLiteral("Group size for each group, as a percent of the standard face radius (a 40 cm face at 20 yd). "
                       "Lower is tighter. The dashed line is the overall direction."));
    caption->setContentsMargins(4, 0, 0, 0);
    column->addWidget(caption);
}

TrendPlot::TrendPlot(QList<GroupPoint> points, QWidget *parent) : QWidget(parent), _points(std::move(points))
{
    setObjectName(QStringLiteral("trend-plot"));
    setFixedHeight(170);
    setMinimumWidth(120);
}

// Leaves 15 percent above the largest value but never goes below 0.4: a largest size of 0.5 gives
// 0.575, while 0.2 gives 0.4. The floor also keeps the division in paintEvent() away from zero
// when there are no points.
double TrendPlot::scaleTop() const
{
    double largest = 0;
    for (const GroupPoint &point : _points)
        largest = std::max(largest, point.stats.rmsRadius);
    return std::max(1.15 * largest, 0.4);
}

QStringList TrendPlot::gridLabels() const
{
    QStringList labels;
    for (double f : {0.0, 0.5, 1.0})
        labels << groups::percentText(f * scaleTop()) + QLatin1Char('%');
    return labels;
}

// Fits a least-squares line over the position in the list, not the date, and returns its height at
// both ends. Sizes 0.30, 0.20, 0.25 have mean 0.25 at index 1 and slope -0.05 / 2 = -0.025, so the
// ends are 0.275 and 0.225. Fewer than three points give no line.
std::optional<std::pair<double, double>> TrendPlot::trendEnds() const
{
    const auto n = _points.size();
    if (n < 3)
        return std::nullopt;
    double meanI = 0;
    double meanV = 0;
    for (qsizetype i = 0; i < n; ++i) {
        meanI += double(i);
        meanV += _points[i].stats.rmsRadius;
    }
    meanI /= double(n);
    meanV /= double(n);
    double num = 0;
    double den = 0;
    for (qsizetype i = 0; i < n; ++i) {
        num += (double(i) - meanI) * (_points[i].stats.rmsRadius - meanV);
        den += (double(i) - meanI) * (double(i) - meanI);
    }
    const double slope = den == 0 ? 0 : num / den;
    const double c = scaleTop();
    // A steep fit can run below zero or above the scale at its ends; clamping keeps the line
    // inside the plot.
    const double first = std::clamp(meanV + slope * (0 - meanI), 0.0, c);
    const double last = std::clamp(meanV + slope * (double(n - 1) - meanI), 0.0, c);
    return std::pair{first, last};
}

double TrendPlot::xOf(int i, double width) const
{
    const double right = width - 8;
    // A single point sits in the middle, which also avoids dividing by zero below. Otherwise the
    // points are spread evenly: at width 242, three points fall at 34, 134 and 234.
    if (_points.size() == 1)
        return (plotLeft + right) / 2;
    return plotLeft + (right - plotLeft) * i / double(_points.size() - 1);
}

void TrendPlot::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = listparts::schemeOf(this);
    const QColor series = listparts::color(scheme.primary);
    const QColor trendColor = listparts::color(scheme.tertiary);
    const QColor grid = listparts::color(scheme.outlineVariant);
    const QColor text = listparts::color(scheme.onSurfaceVariant);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    p.setFont(font);

    const double w = width();
    const double bottom = height() - 20.0;
    const double plotHeight = bottom - 6;
    const double c = scaleTop();
    // Zero lies on the bottom line and the top of the scale 6 pixels below the widget's edge. At
    // height 170 that is y = 150 and y = 6.
    const auto yOf = [&](double v) { return bottom - v / c * plotHeight; };

    const QStringList labels = gridLabels();
    const double fractions[] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        const double y = yOf(fractions[i] * c);
        p.setPen(QPen(grid, i == 0 ? 1.4 : 0.8));
        p.drawLine(QPointF(plotLeft, y), QPointF(w - 8, y));
        p.setPen(text);
        p.drawText(QRectF(0, y - 10, 30, 20), Qt::AlignRight | Qt::AlignVCenter, labels[i]);
    }
    if (_points.isEmpty())
        return;

    // Drawn before the series, so the line and dots of the real sizes stay on top.
    if (const auto ends = trendEnds()) {
        const QPointF a(xOf(0, w), yOf(ends->first));
        const QPointF b(xOf(int(_points.size() - 1), w), yOf(ends->second));
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        QPen pen(trendColor, 2.2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Dashes of 8 pixels with gaps of 8, the last one cut at the end: a length of 20 gives 0
        // to 8 and 16 to 20. A length of zero skips the loop, so the divisions by length are never
        // reached.
        for (double s = 0; s < length; s += 16) {
            const double e = std::min(s + 8, length);
            p.drawLine(a + (b - a) * (s / length), a + (b - a) * (e / length));
        }
    }

    QPainterPath path;
    for (qsizetype i = 0; i < _points.size(); ++i) {
        const QPointF at(xOf(int(i), w), yOf(_points[i].stats.rmsRadius));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    QPen line(series, 2.4);
    line.setJoinStyle(Qt::RoundJoin);
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // One stamp serves all points, and it is drawn after the path so that its white rim separates
    // each dot from the line.
    const DotStamp dot({{5.0, Qt::white}, {3.6, series}}, devicePixelRatioF());
    for (qsizetype i = 0; i < _points.size(); ++i) {
        const QPoint at = QPointF(xOf(int(i), w), yOf(_points[i].stats.rmsRadius)).toPoint();
        // An opaque dot on the same pixel as the next one is hidden by it.
        if (i + 1 < _points.size()
            && QPointF(xOf(int(i + 1), w), yOf(_points[i + 1].stats.rmsRadius)).toPoint() == at)
            continue;
        dot.draw(p, at);
    }

    p.setPen(text);
    const double dateY = height() - 6.0;
    p.drawText(QRectF(plotLeft, dateY - 10, w / 2, 20), Qt::AlignLeft | Qt::AlignVCenter,
               toolfmt::monthDay(_points.first().date));
    // A single point has its date on the left only, as a second label would repeat it.
    if (_points.size() >= 2)
        p.drawText(QRectF(w / 2, dateY - 10, w / 2 - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   toolfmt::monthDay(_points.last().date));
}
