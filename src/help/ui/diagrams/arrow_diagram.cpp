/*
 * Paints a side view of an arrow from simple shapes scaled to the given size, and shows it in a
 * rounded box above a colour legend. One shared list of parts supplies the colours for both the
 * painting and the legend, so the two agree. The painting function needs only a painter and a
 * size, while the widgets add the background, the fixed height and the wrapping legend.
 */
#include "help/ui/diagrams/arrow_diagram.h"

#include "widgets/flow_row.h"
#include "theme/ui/style_properties.h"
#include "widgets/kit/kit_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The painter picks colours by position in this list (0 to 4), so reordering or inserting entries
// would recolour the drawing. The legend follows the same order.
const QList<ArrowPart> &arrowParts()
{
    static const QList<ArrowPart> parts = {
        {QStringLiteral("Point"), QColor::fromRgba(0xFFB0BEC5)},
        {QStringLiteral("Insert"), QColor::fromRgba(0xFF8D6E63)},
        {QStringLiteral("Shaft"), QColor::fromRgba(0xFF37474F)},
        {QStringLiteral("Fletching (vanes)"), QColor::fromRgba(0xFFE65100)},
        {QStringLiteral("Nock"), QColor::fromRgba(0xFF2E7D32)},
    };
    return parts;
}

// Horizontal places are fractions passed through x(), and vertical ones are multiples of t around
// the middle line y. A wider box thus lengthens the arrow without thickening it.
void paintArrowDiagram(QPainter &p, const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    // Maps 0 to 1 onto the width between its margins: at a width of 300, x(0) is 18 and x(1) is
    // 288.
    const auto x = [w](double f) { return 0.06 * w + f * 0.90 * w; };
    const double y = h / 2;
    // The shaft's thickness. At a height of 100 it is 10, and the vane tips, 2.1 t from the
    // middle, reach from 29 to 71.
    const double t = 0.10 * h;
    const QList<ArrowPart> &parts = arrowParts();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Shaft.
    p.setBrush(parts[2].color);
    p.drawRoundedRect(QRectF(QPointF(x(0.14), y - t / 2), QPointF(x(0.85), y + t / 2)), t / 2, t / 2);
    // Point.
    QPainterPath point;
    // Runs from the tip along the upper edge, down the back and home along the mirrored lower
    // edge. The control points lie farther out than the shoulders, so the sides bulge: halfway
    // along the curve the offset is about 0.66 t, against 0.55 t at the back.
    point.moveTo(x(0), y);
    point.quadTo(QPointF(x(0.05), y - 1.05 * t), QPointF(x(0.12), y - 0.55 * t));
    point.lineTo(x(0.12), y + 0.55 * t);
    point.quadTo(QPointF(x(0.05), y + 1.05 * t), QPointF(x(0), y));
    point.closeSubpath();
    p.setBrush(parts[0].color);
    p.drawPath(point);
    // Insert, over the joint of point and shaft.
    p.setBrush(parts[1].color);
    // Covers 0.10 to 0.16, hiding the gap between the point's back at 0.12 and the shaft's start
    // at 0.14, so it must be painted after both.
    p.drawRect(QRectF(QPointF(x(0.10), y - 0.62 * t), QPointF(x(0.16), y + 0.62 * t)));
    // Vanes: upper, then lower.
    p.setBrush(parts[3].color);
    // The sign mirrors one triangle; y grows downwards, so -1 is the upper vane. Its base at 0.4 t
    // lies inside the shaft's half thickness of 0.5 t, which leaves no gap.
    for (const double s : {-1.0, 1.0}) {
        const QPointF vane[] = {{x(0.60), y + s * 0.4 * t}, {x(0.79), y + s * 2.1 * t}, {x(0.83), y + s * 0.4 * t}};
        p.drawPolygon(vane, 3);
    }
    // Nock.
    p.setBrush(parts[4].color);
    const QPointF nock[] = {{x(0.85), y - 0.55 * t}, {x(0.97), y - 0.32 * t}, {x(0.97), y + 0.32 * t}, {x(0.85), y + 0.55 * t}};
    p.drawPolygon(nock, 4);
    // Nock throat: a V opening towards the point.
    QColor white(Qt::white);
    white.setAlphaF(0.85);
    // The pen width is fixed and does not scale with the drawing.
    p.setPen(QPen(white, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x(0.90), y - 0.3 * t), QPointF(x(0.97), y));
    p.drawLine(QPointF(x(0.90), y + 0.3 * t), QPointF(x(0.97), y));
    p.restore();
}

namespace {

class ArrowBox : public QWidget
{
public:
    explicit ArrowBox(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(ArrowDiagram::boxHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Read at each paint, so the background follows the theme, while the part colours stay
        // fixed.
        p.setBrush(rgba(themeColors(this).surfaceContainerHighest));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        paintArrowDiagram(p, size());
    }
};

class LegendDot : public QWidget
{
public:
    LegendDot(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , _color(color)
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(0, 0, 10, 10));
    }

private:
    QColor _color;
};

} // namespace

ArrowDiagram::ArrowDiagram(QWidget *parent)
    : QWidget(parent)
    , _box(new ArrowBox(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_box);
    auto *legend = new QWidget(this);
    auto *flow = new FlowRow(legend, 14, 6);
    for (const ArrowPart &part : arrowParts()) {
        // Dot and label share one widget, so the flow row wraps them to a new line together.
        auto *entry = new QWidget(legend);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new LegendDot(part.color, entry));
        auto *label = new QLabel(part.label, entry);
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
        setStyleRole(label, "muted");
        row->addWidget(label);
        flow->addWidget(entry);
    }
    column->addWidget(legend);
}
