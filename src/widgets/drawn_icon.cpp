/*
 * Turns a drawing function into a QIcon by way of an icon engine that runs the function at each
 * paint. The engine picks the colour from the application palette and maps the 24-unit grid onto
 * the target before calling it. The stock glyphs are small drawings passed through the same route,
 * and IconView paints any icon in a fixed square.
 */
#include "widgets/drawn_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double grid = 24.0;

class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(IconDrawing drawing, DrawnIconColors colors) : _drawing(std::move(drawing)), _colors(colors) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const bool on = state == QIcon::On;
        const QPalette palette = QGuiApplication::palette();
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QColor color = palette.color(group, on ? _colors.on : _colors.off);
        // The drawing keeps its proportions, centred in the rectangle: in 40 x 24 the side is 24
        // and the left offset 8. The pen scales along, so its width of 2 becomes 4 at a side of
        // 48.
        const double side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / grid, side / grid);
        painter->setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(color);
        _drawing(*painter, on);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's content is undefined, so it is cleared before drawing on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon asks for a copy when a shared icon is about to be changed.
    QIconEngine *clone() const override { return new DrawnIconEngine(_drawing, _colors); }

private:
    IconDrawing _drawing;
    DrawnIconColors _colors;
};

// A chevron pointing down (or up) across the middle of the grid.
void chevron(QPainter &p, double y, bool up)
{
    // Pointing down at y = 12, the line runs from (7, 10.25) to (12, 13.75) and back up to (17,
    // 10.25).
    const double dy = up ? -3.5 : 3.5;
    QPainterPath path;
    path.moveTo(7, y - dy / 2);
    path.lineTo(12, y + dy / 2);
    path.lineTo(17, y - dy / 2);
    // The engine hands over a filled brush, which would turn the open line into a solid triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

QIcon drawnIcon(IconDrawing drawing, DrawnIconColors colors)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(std::move(drawing), colors));
}

QIcon glyphIcon(Glyph glyph)
{
    switch (glyph) {
    case Glyph::expandMore:
        return drawnIcon([](QPainter &p, bool) { chevron(p, 12, false); });
    case Glyph::expandLess:
        return drawnIcon([](QPainter &p, bool) { chevron(p, 12, true); });
    case Glyph::unfoldMore:
        return drawnIcon([](QPainter &p, bool) {
            chevron(p, 7.5, true);
            chevron(p, 16.5, false);
        });
    }
    // Reached only by a value outside the enumeration, which gives a null icon.
    return {};
}

IconView::IconView(QIcon icon, int size, QWidget *parent) : QWidget(parent), _icon(std::move(icon))
{
    setFixedSize(size, size);
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // No state is passed, so the icon is painted as Off and uses its off colour.
    _icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
