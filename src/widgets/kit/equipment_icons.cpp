/*
 * Draws equipment icons as vector strokes and wraps them in fixed-size widgets. A category label
 * is resolved once, in the widget's constructor, to either a stock icon name or a GearDrawing, and
 * paintEvent then follows that stored choice. The drawing functions go through drawIn, which sets
 * up a square canvas, so their shapes are written as fractions of its side w and scale with the
 * widget. Colours are looked up while painting, so the icon widgets store just a choice or an ink.
 * The tap target is separate: it centres a child widget and runs one callback.
 */
#include "widgets/kit/equipment_icons.h"

#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/keyboard/tap_keys.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Round caps reach half the pen width past each end point, so a stroke is longer than its
// coordinates say: with w = 24, a 0.09 * w pen is 2.16 px wide and adds 1.08 px at both ends.
QPen roundPen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Runs `draw` on the largest square that fits in `box`, centred, with the origin at the square's
// top left corner. A 40 x 24 box gives w = 24 and a shift of 8 px to the right and none down. The
// callback must set its own pen.
void drawIn(QPainter &painter, const QRectF &box, const std::function<void(QPainter &, double)> &draw)
{
    const double w = std::min(box.width(), box.height());
    // The save and restore pair keeps the shift, the antialiasing hint and whatever pens and
    // brushes the callback sets from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.x() + (box.width() - w) / 2, box.y() + (box.height() - w) / 2);
    // Starting without a brush makes ellipses and paths come out as outlines. A drawing that sets
    // a fill has to clear it again before its next outlined shape.
    painter.setBrush(Qt::NoBrush);
    draw(painter, w);
    painter.restore();
}

} // namespace

void paintGearDrawing(QPainter &painter, GearDrawing drawing, const QRectF &box, const QColor &color)
{
    drawIn(painter, box, [&](QPainter &p, double w) {
        // Turns fractions of the canvas into pixels: with w = 24, at(0.5, 0.22) is the point (12,
        // 5.28). Radii and pen widths do not pass through here and are multiplied by w where they
        // are used.
        auto at = [w](double x, double y) { return QPointF(x * w, y * w); };
        switch (drawing) {
        case GearDrawing::peep:
            // The pen straddles the circle, so a radius of 0.36 with a 0.1 stroke covers the ring
            // from 0.31 to 0.41 of w.
            p.setPen(QPen(color, 0.1 * w));
            p.drawEllipse(at(0.5, 0.5), 0.36 * w, 0.36 * w);
            break;
        case GearDrawing::rest: {
            p.setPen(roundPen(color, 0.09 * w));
            p.drawLine(at(0.22, 0.14), at(0.22, 0.62));
            // Both segments are in one path so that the corner at (0.72, 0.58) gets the pen's
            // round join.
            QPainterPath arm;
            arm.moveTo(at(0.22, 0.58));
            arm.lineTo(at(0.72, 0.58));
            arm.lineTo(at(0.72, 0.40));
            p.drawPath(arm);
            QColor faded = color;
            // Scales the caller's own alpha instead of replacing it, so a colour that is already
            // translucent stays in proportion: 0.6 becomes 0.33.
            faded.setAlphaF(color.alphaF() * 0.55);
            p.setPen(roundPen(faded, 0.05 * w));
            p.drawLine(at(0.1, 0.44), at(0.9, 0.44));
            break;
        }
        case GearDrawing::vBar:
            p.setPen(roundPen(color, 0.1 * w));
            p.drawLine(at(0.5, 0.22), at(0.16, 0.82));
            p.drawLine(at(0.5, 0.22), at(0.84, 0.82));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // The dot is 0.16 of w across against arms 0.1 wide, so it shows as a knob where they
            // meet.
            p.drawEllipse(at(0.5, 0.22), 0.08 * w, 0.08 * w);
            break;
        case GearDrawing::quiver: {
            const QPen arrows = roundPen(color, 0.065 * w);
            p.setPen(arrows);
            // The shafts run down to 0.42 while the body filled afterwards starts at 0.4, so the
            // body covers their lower ends. Drawing the body first would leave the round caps
            // showing on top of it.
            for (double x : {0.36, 0.5, 0.64}) {
                p.drawLine(at(x, 0.42), at(x, 0.1));
                QPainterPath chevron;
                chevron.moveTo(at(x - 0.07, 0.24));
                chevron.lineTo(at(x, 0.1));
                chevron.lineTo(at(x + 0.07, 0.24));
                p.drawPath(chevron);
            }
            QPainterPath body;
            body.moveTo(at(0.24, 0.4));
            body.lineTo(at(0.24, 0.86));
            body.quadTo(at(0.24, 0.94), at(0.34, 0.94));
            body.lineTo(at(0.66, 0.94));
            body.quadTo(at(0.76, 0.94), at(0.76, 0.86));
            body.lineTo(at(0.76, 0.4));
            body.closeSubpath();
            p.fillPath(body, color);
            QColor faded = color;
            faded.setAlphaF(color.alphaF() * 0.55);
            p.setPen(Qt::NoPen);
            p.setBrush(faded);
            p.drawEllipse(at(0.5, 0.4), 0.06 * w, 0.26 * w);
            p.setBrush(Qt::NoBrush);
            // The shaft pen is put back because the faded ellipse was drawn without one, and a
            // line drawn with no pen would not appear.
            p.setPen(arrows);
            p.drawLine(at(0.76, 0.6), at(0.94, 0.54));
            break;
        }
        case GearDrawing::strings:
            p.setPen(QPen(color, 0.055 * w, Qt::SolidLine, Qt::RoundCap));
            // Three nested ellipses, each flattened to 0.425 of its width: for v = 0.38 and w = 24
            // the radii are 9.12 px across and 3.876 px down. The thick upright bar is drawn
            // afterwards, over their middles.
            for (double v : {0.38, 0.29, 0.20})
                p.drawEllipse(at(0.5, 0.5), v * w, 0.85 * v * w / 2);
            p.setPen(QPen(color, 0.14 * w, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(0.5, 0.24), at(0.5, 0.76));
            break;
        case GearDrawing::release: {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // The body spans 0.14 to 0.68 across and 0.46 to 0.68 down. The parts after it are
            // anchored to that box: the ring is centred on its left edge, the post rises from its
            // top and the hook starts on its right edge, so moving the body means moving them too.
            p.drawRoundedRect(QRectF(at(0.14, 0.46), at(0.68, 0.68)), 0.1 * w, 0.1 * w);
            p.setBrush(Qt::NoBrush);
            p.setPen(roundPen(color, 0.08 * w));
            p.drawEllipse(at(0.14, 0.57), 0.09 * w, 0.09 * w);
            p.drawLine(at(0.56, 0.46), at(0.56, 0.32));
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(at(0.56, 0.26), 0.07 * w, 0.07 * w);
            p.setBrush(Qt::NoBrush);
            p.setPen(roundPen(color, 0.08 * w));
            QPainterPath hook;
            hook.moveTo(at(0.68, 0.5));
            hook.lineTo(at(0.86, 0.5));
            hook.quadTo(at(0.96, 0.5), at(0.96, 0.62));
            hook.quadTo(at(0.96, 0.72), at(0.86, 0.72));
            p.drawPath(hook);
            break;
        }
        case GearDrawing::dampener: {
            QPainterPath ringPath;
            ringPath.addEllipse(at(0.5, 0.5), 0.42 * w, 0.42 * w);
            ringPath.addEllipse(at(0.5, 0.5), 0.15 * w, 0.15 * w);
            // A point inside the smaller circle is enclosed twice, an even count, and stays
            // unfilled. With the winding rule both circles would count the same way round and the
            // hole would be filled in.
            ringPath.setFillRule(Qt::OddEvenFill);
            p.fillPath(ringPath, color);
            break;
        }
        }
    });
}

// Overlays a thick limb, a thin string and a medium arrow, told apart by their pen widths, since
// all three share one colour.
void paintBowIcon(QPainter &painter, const QRectF &box, const QColor &color)
{
    drawIn(painter, box, [&](QPainter &p, double w) {
        auto at = [w](double x, double y) { return QPointF(x * w, y * w); };
        QPainterPath limb;
        limb.moveTo(at(0.32, 0.06));
        // The curve does not reach its control point: halfway along it is at 0.25 * 0.32 + 0.5 *
        // 0.8 + 0.25 * 0.32 = 0.56 of w, so the limb bulges to 0.56 and not to 0.8.
        limb.quadTo(at(0.8, 0.5), at(0.32, 0.94));
        p.setPen(QPen(color, 0.11 * w, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(limb);
        p.setPen(QPen(color, 0.045 * w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.32, 0.06), at(0.32, 0.94));
        p.setPen(QPen(color, 0.07 * w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.28, 0.5), at(0.94, 0.5));
        QPainterPath head;
        head.moveTo(at(0.78, 0.36));
        head.lineTo(at(0.98, 0.5));
        head.lineTo(at(0.78, 0.64));
        p.drawPath(head);
    });
}

// Draws a shaft from n at the lower left to t at the upper right, an open head at t and three
// pairs of barbs near n. The barbs are worked out from the shaft's direction, so they follow if n
// or t is moved; the head's two outer points are fixed.
void paintArrowIcon(QPainter &painter, const QRectF &box, const QColor &color)
{
    drawIn(painter, box, [&](QPainter &p, double w) {
        const QPointF n(0.16 * w, 0.86 * w);
        const QPointF t(0.86 * w, 0.16 * w);
        p.setPen(roundPen(color, 0.09 * w));
        p.drawLine(n, t);
        QPainterPath head;
        head.moveTo(0.62 * w, 0.22 * w);
        head.lineTo(t);
        head.lineTo(0.78 * w, 0.40 * w);
        p.drawPath(head);
        const QPointF d = t - n;
        const double length = std::hypot(d.x(), d.y());
        // u is the unit vector along the shaft, about (0.707, -0.707) here, and normal is that
        // vector turned by a right angle, about (-0.707, -0.707). Barb length therefore depends on
        // l and not on the length of the shaft.
        const QPointF u = d / length;
        const QPointF normal(u.y(), -u.x());
        const double l = 0.16 * w;
        p.setPen(QPen(color, 0.075 * w, Qt::SolidLine, Qt::RoundCap));
        // s is the share of the shaft measured from n. For s = 0.10 the point is (0.23, 0.79) of
        // w; going back 0.6 * l along the shaft and l to either side puts the barb ends near
        // (0.05, 0.74) and (0.28, 0.97), so the barbs sweep towards the tail.
        for (double s : {0.10, 0.19, 0.28}) {
            const QPointF point = n + s * d;
            p.drawLine(point, point - 0.6 * l * u + l * normal);
            p.drawLine(point, point - 0.6 * l * u - l * normal);
        }
    });
}

// Each key here needs an entry in otherGearIcon's table, because one that is missing there would
// silently show the box.
QStringList otherGearIconKeys()
{
    return {QStringLiteral("box"),   QStringLiteral("wrench"),    QStringLiteral("shield"),   QStringLiteral("bag"),
            QStringLiteral("cable"), QStringLiteral("extension"), QStringLiteral("category"), QStringLiteral("star")};
}

QString otherGearIcon(const std::optional<QString> &key)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("box"), QStringLiteral("inventory_2_outlined")},
        {QStringLiteral("wrench"), QStringLiteral("build_outlined")},
        {QStringLiteral("shield"), QStringLiteral("shield_outlined")},
        {QStringLiteral("bag"), QStringLiteral("work_outline")},
        {QStringLiteral("cable"), QStringLiteral("cable")},
        {QStringLiteral("extension"), QStringLiteral("extension_outlined")},
        {QStringLiteral("category"), QStringLiteral("category_outlined")},
        {QStringLiteral("star"), QStringLiteral("star_outline")},
    };
    // No key is looked up as an empty string, which the table does not hold, so it takes the same
    // fallback as an unknown key.
    return icons.value(key.value_or(QString()), QStringLiteral("inventory_2_outlined"));
}

// Labels are compared exactly, including case: "Peep" gives a drawing, while "peep" falls through
// to the build icon at the end. `otherIcon` matters just for the label "Other" and is ignored for
// the rest.
GearIconChoice gearCategoryIconFor(const QString &category, const std::optional<QString> &otherIcon)
{
    static const QHash<QString, GearDrawing> drawn{
        {QStringLiteral("Peep"), GearDrawing::peep},
        {QStringLiteral("Rest"), GearDrawing::rest},
        {QStringLiteral("Release"), GearDrawing::release},
        {QStringLiteral("Stabilizer mount / V-bar"), GearDrawing::vBar},
        {QStringLiteral("Quiver"), GearDrawing::quiver},
        {QStringLiteral("String & cables"), GearDrawing::strings},
        {QStringLiteral("Dampeners"), GearDrawing::dampener},
    };
    if (category == QLatin1String("Sight"))
        return {QStringLiteral("center_focus_strong_outlined"), std::nullopt};
    if (category == QLatin1String("Front stabilizer") || category == QLatin1String("Rear stabilizer / side bar")
        || category == QLatin1String("Stabilizer"))
        return {QStringLiteral("linear_scale"), std::nullopt};
    if (category == QLatin1String("Scope / lens"))
        return {QStringLiteral("camera_outlined"), std::nullopt};
    // A drawn category leaves the stock name empty, and the other returns leave the drawing unset,
    // so callers decide by testing `drawing`.
    if (const auto found = drawn.constFind(category); found != drawn.constEnd())
        return {QString(), *found};
    if (category == QLatin1String("Other"))
        return {otherGearIcon(otherIcon), std::nullopt};
    return {QStringLiteral("build_outlined"), std::nullopt};
}

// The category is resolved here and not kept, apart from its use as the accessible name, so
// showing another category takes a new widget.
GearCategoryIcon::GearCategoryIcon(const QString &category, double size, const std::optional<QString> &otherIcon,
                                   QWidget *parent)
    : QWidget(parent)
    , _choice(gearCategoryIconFor(category, otherIcon))
{
    setFixedSize(qRound(size), qRound(size));
    setAccessibleName(category);
}

void GearCategoryIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = rgba(themeColors(this).onSurfaceVariant);
    // This tests whether a drawing is present, not its value; peep is the enumerator 0 and still
    // counts as set.
    if (_choice.drawing)
        paintGearDrawing(painter, *_choice.drawing, rect(), color);
    else
        paintStockIcon(painter, _choice.stock, rect(), color);
}

TappableLeadingIcon::TappableLeadingIcon(std::function<void()> onTap, QWidget *child, double size, QWidget *parent)
    : QWidget(parent)
    , _onTap(std::move(onTap))
{
    setFixedSize(qRound(size), qRound(size));
    setCursor(Qt::PointingHandCursor);
    // The lambda reads the member when it runs, because the `onTap` parameter was already moved
    // from. Testing it first matters since calling an empty std::function throws.
    TapKeys::install(this, [this] {
        if (_onTap)
            _onTap();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        // Without this the child would be the target of presses on it, and the release would not
        // arrive here directly. Adding it to the layout also makes it a child of this widget,
        // which then owns it.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
}

// Acts on release and not on press: Qt keeps sending the mouse to the widget that was pressed, so
// dragging out of the box before letting go cancels the tap. Other buttons do nothing.
void TappableLeadingIcon::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

BowIcon::BowIcon(double size, IconInk ink, QWidget *parent)
    : QWidget(parent)
    , _ink(ink)
{
    setFixedSize(qRound(size), qRound(size));
}

void BowIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ink is resolved against this widget on each paint, so a repaint is enough to pick up a
    // changed colour.
    paintBowIcon(painter, rect(), _ink.on(this));
}

ArrowIcon::ArrowIcon(double size, IconInk ink, QWidget *parent)
    : QWidget(parent)
    , _ink(ink)
{
    setFixedSize(qRound(size), qRound(size));
}

void ArrowIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintArrowIcon(painter, rect(), _ink.on(this));
}
