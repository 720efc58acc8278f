/*
 * Draws two views of an arrow's vanes, one from the side and one end-on, and provides widgets that
 * show them. Text goes in and is parsed: the style key on each paint, the fletching spec once in
 * the diagram's constructor. The count picker reuses the end-on painter to render its item icons
 * into pixmaps.
 */
#include "widgets/kit/fletching_widgets.h"

#include "widgets/kit/kit_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

// Multiplies the colour's existing alpha, so 0.55 on a half-transparent colour gives 0.275.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QColor outlineOf(const QWidget *widget)
{
    return rgba(themeColors(widget).outlineVariant);
}

QColor accentOf(const QWidget *widget)
{
    return rgba(themeColors(widget).primary);
}

} // namespace

void paintVaneStyle(QPainter &painter, const QRectF &box, const QString &styleKey, const QColor &accent,
                    const QColor &outline)
{
    const VaneStyle::Parsed parsed = VaneStyle::parse(styleKey);
    if (!parsed.kind)
        return;
    const double s = std::min(box.width(), box.height());
    const double mid = 0.5 * s;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing sits in the top left square of the box and is not centred, unlike
    // paintFletching, which works from the box's centre.
    painter.translate(box.topLeft());
    painter.setPen(QPen(outline, 1));
    painter.setBrush(withAlpha(outline, 0.55));
    painter.drawRoundedRect(QRectF(QPointF(0.06 * s, mid - 0.09 * s), QPointF(0.94 * s, mid + 0.09 * s)), 0.09 * s, 0.09 * s);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 0.085 * s, Qt::SolidLine, Qt::RoundCap));
    if (*parsed.kind == QLatin1String("offset")) {
        painter.drawLine(QPointF(0.12 * s, mid + 0.17 * s), QPointF(0.88 * s, mid - 0.17 * s));
    } else if (*parsed.kind == QLatin1String("helical")) {
        // A helical key without an angle is drawn as 2. Each step lifts the curve's end by another
        // 0.1 of s: 1 ends 0.12 above the middle, 2 ends 0.22 above it, at 0.28 * s.
        const int d = parsed.angle.value_or(2);
        QPainterPath curve;
        curve.moveTo(0.1 * s, mid);
        curve.quadTo(0.55 * s, mid, 0.9 * s, mid - (0.12 + 0.1 * (d - 1)) * s);
        painter.drawPath(curve);
    } else {
        painter.drawLine(QPointF(0.12 * s, mid), QPointF(0.88 * s, mid));
    }
    painter.restore();
}

void paintFletching(QPainter &painter, const QRectF &box, const FletchingProfile &profile, const QColor &accent,
                    const QColor &outline)
{
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const double r = 0.09 * s;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 1));
    painter.setBrush(outline);
    painter.drawEllipse(c, r, r);

    // Length counts in full up to 4 and is held between a quarter and the whole: 3 gives 0.75,
    // while 0.5 gives 0.125 and is raised to 0.25 so that a short vane stays visible.
    const double f = std::clamp(profile.length / 4, 0.25, 1.0);
    const double width = profile.kind == QLatin1String("low") ? 2.2 : profile.kind == QLatin1String("bare") ? 1.3 : 3.4;
    const QColor vaneColor = profile.kind == QLatin1String("feather") ? withAlpha(accent, 0.7) : accent;
    painter.setPen(QPen(vaneColor, width, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < profile.count; ++i) {
        // Starts straight up and goes clockwise, as y grows downwards: three vanes stand at -90,
        // 30 and 150 degrees. A count of zero skips the loop, so the division is not reached.
        const double a = 2 * M_PI * i / profile.count - M_PI / 2;
        const QPointF direction(std::cos(a), std::sin(a));
        painter.drawLine(c + r * direction, c + (r + 0.42 * s * f) * direction);
    }
    if (profile.broadhead) {
        QPainterPath head;
        head.moveTo(c.x(), c.y() - r - 2);
        head.lineTo(c.x() - 3.5, c.y() - r - 9);
        head.lineTo(c.x() + 3.5, c.y() - r - 9);
        head.closeSubpath();
        painter.fillPath(head, accent);
    }
    painter.restore();
}

VaneStyleIcon::VaneStyleIcon(const QString &styleKey, double size, QWidget *parent)
    : QWidget(parent)
    , _key(styleKey)
{
    setFixedSize(qRound(size), qRound(size));
}

void VaneStyleIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintVaneStyle(painter, rect(), _key, accentOf(this), outlineOf(this));
}

FletchingDiagram::FletchingDiagram(const QString &spec, double height, QWidget *parent)
    : QWidget(parent)
    , _profile(parse(spec))
{
    setFixedSize(qRound(height), qRound(height));
    setAccessibleName(spec);
}

void FletchingDiagram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFletching(painter, rect(), _profile, accentOf(this), outlineOf(this));
}

VaneCountPicker::VaneCountPicker(int count, std::function<void(int)> onChanged, QWidget *parent)
    : QComboBox(parent)
{
    setIconSize(QSize(26, 26));
    for (int n : {2, 3, 4}) {
        // Twice as many pixels as the icon's size with a ratio of 2, so painting still uses 26 x
        // 26 coordinates but stays sharp on dense screens.
        QPixmap pixmap(26 * 2, 26 * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintFletching(painter, QRectF(0, 0, 26, 26), FletchingRules::parse(QStringLiteral("%1 x 3 in vanes").arg(n)),
                       accentOf(parent), outlineOf(parent));
        painter.end();
        addItem(QIcon(pixmap), QStringLiteral("×%1").arg(n), n);
    }
    // findData gives -1 for a count that is not offered, which selects the first entry, 2.
    setCurrentIndex(std::max(0, findData(count)));
    // activated comes from the user's choice and not from setCurrentIndex, so the selection made
    // above does not call onChanged.
    connect(this, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
        const QVariant value = itemData(index);
        if (onChanged)
            onChanged(value.isValid() ? value.toInt() : 3);
    });
}
