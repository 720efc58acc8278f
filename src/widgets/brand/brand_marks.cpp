/*
 * Paints the brand's vane glyph and a ring-shaped icon as vectors, and shows the splash picture as
 * a bitmap. The two paint functions work in any painter and box, restoring the painter's state
 * afterwards; the widgets are fixed-size squares that call them or draw the bitmap. Light or dark
 * is read from the widget's palette during painting, so a repaint after a theme change picks up
 * the new look without stored state.
 */
#include "widgets/brand/brand_marks.h"

#include "theme/ui/scheme_of.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void paintBrandGlyph(QPainter &painter, const QRectF &box, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The glyph lives in a 1024 design square; the box shows (153, 52) to (913, 812).
    const double scale = box.width() / 760.0;
    painter.scale(scale, scale);
    // Painter transforms apply to points in reverse order: this shift first, then the scale, then
    // the move to the box. Design point (153, 52) thus lands on the box's top-left corner. The
    // scale comes from the width alone, so the box should be square.
    painter.translate(-153, -52);

    QPainterPath vane;
    vane.moveTo(500, 474);
    vane.cubicTo(436, 404, 404, 276, 468, 112);
    vane.cubicTo(552, 196, 612, 336, 574, 474);
    vane.closeSubpath();

    const QPointF centre(512, 512);
    // The upright vane comes last so that it lies over the other two; it is gold in both themes,
    // while the others change with `dark`.
    for (const int degrees : {120, 240, 0}) {
        // Runs from the vane's base (y 474) to its tip (y 112) in unrotated coordinates; the
        // painter's rotation turns it along with the shape.
        QLinearGradient gradient(0, 474, 0, 112);
        if (degrees == 0) {
            gradient.setColorAt(0, QColor::fromRgba(0xFFCF8E1C));
            gradient.setColorAt(1, QColor::fromRgba(0xFFF4BD4F));
        } else if (dark) {
            gradient.setColorAt(0, QColor::fromRgba(0xFFDDD6C4));
            gradient.setColorAt(1, QColor::fromRgba(0xFFFBF8F0));
        } else {
            gradient.setColorAt(0, QColor::fromRgba(0xFF255741));
            gradient.setColorAt(1, QColor::fromRgba(0xFF3E8664));
        }
        painter.save();
        // Moves there and back so that the turn is about the hub and not the origin. The save and
        // restore around it keep the angles from adding up.
        painter.translate(centre);
        painter.rotate(degrees);
        painter.translate(-centre);
        painter.fillPath(vane, gradient);
        painter.restore();
    }

    const QColor cream = QColor::fromRgba(0xFFF4EFE2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFF12201A));
    // Painted after the vanes to cover their inner ends: the base lies 38 above the centre, well
    // inside the radius of 92.
    painter.drawEllipse(centre, 92, 92);
    painter.setPen(QPen(cream, 11));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 92, 92);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cream);
    // A bar 30 wide and 168 high, centred on (512, 512) like the hub.
    painter.drawRoundedRect(QRectF(QPointF(497, 428), QPointF(527, 596)), 9, 9);
    painter.restore();
}

void paintGoogleIcon(QPainter &painter, const QRectF &box, const QColor &color)
{
    const double w = box.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.setPen(QPen(color, 0.17 * w, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // The stroke reaches 0.085 w beyond this radius, so the ring ends at 0.485 w from the centre
    // and stays inside a square box.
    const double r = 0.4 * w;
    const QPointF c(0.5 * w, 0.5 * box.height());
    // From 33 degrees clockwise on screen (y down) round 294 degrees: Qt counts
    // angles counter-clockwise, so both turn negative.
    painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -33 * 16, -294 * 16);
    // The arc, given in sixteenths of a degree, leaves a gap of 66 degrees centred on the
    // right-hand side, and this bar runs into it. For w = 100 it goes from x = 50 to about 92.5,
    // short of the ring's outer edge at 98.5.
    painter.drawLine(c, QPointF(0.5 * w + 0.4 * w + 0.15 * 0.17 * w, c.y()));
    painter.restore();
}

bool isDarkPalette(const QWidget *widget)
{
    return paletteIsDark(widget->palette());
}

BrandGlyph::BrandGlyph(double size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Quivora"));
}

QSize BrandGlyph::sizeHint() const
{
    return QSize(qRound(_size), qRound(_size));
}

void BrandGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBrandGlyph(painter, QRectF(0, 0, _size, _size), isDarkPalette(this));
}

BrandMark::BrandMark(double size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Quivora"));
}

QSize BrandMark::sizeHint() const
{
    return QSize(qRound(_size), qRound(_size));
}

QString BrandMark::imageFor(bool dark)
{
    return dark ? QStringLiteral(":/assets/brand/splash_dark.png") : QStringLiteral(":/assets/brand/splash_light.png");
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretches the picture to the widget's rectangle, whatever its own size.
    painter.drawPixmap(rect(), QPixmap(imageFor(isDarkPalette(this))));
}

GoogleIcon::GoogleIcon(double size, IconInk ink, QWidget *parent)
    : QWidget(parent)
    , _size(size)
    , _ink(ink)
{
    setFixedSize(sizeHint());
}

QSize GoogleIcon::sizeHint() const
{
    return QSize(qRound(_size), qRound(_size));
}

void GoogleIcon::setColor(const QColor &color)
{
    _ink = color;
    update();
}

void GoogleIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ink is turned into a colour at paint time, against this widget, so setColor only has to
    // replace it and ask for a repaint.
    paintGoogleIcon(painter, QRectF(0, 0, _size, _size), _ink.on(this));
}
