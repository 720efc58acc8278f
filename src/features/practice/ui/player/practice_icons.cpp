/*
 * Draws a small set of icons with vector paths and sends other names to the stock icons.
 * practiceIcon() strips the style suffix from a name and looks it up in a table of drawing
 * functions. A hit is wrapped in an icon engine, which runs the drawing each time the icon is
 * painted, at the size and in the colour needed then. The drawings share a 24-unit grid and take
 * their colour from the painter's pen, so the engine must set scale and pen before calling one.
 */
#include "features/practice/ui/player/practice_icons.h"

#include "widgets/icons/stock_icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using Drawing = std::function<void(QPainter &)>;

void line(QPainter &p, QPointF a, QPointF b)
{
    p.drawLine(a, b);
}

// Joins the points in order. A filled shape is closed and filled with the pen's colour, without a
// stroke round it; an open one is stroked with the pen.
void poly(QPainter &p, std::initializer_list<QPointF> points, bool filled)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        first ? path.moveTo(pt) : path.lineTo(pt);
        first = false;
    }
    if (filled) {
        path.closeSubpath();
        p.fillPath(path, p.pen().color());
    } else {
        p.strokePath(path, p.pen());
    }
}

// The table of drawings by base name, built on first use and then shared. Keys must have no style
// suffix, since lookups go through baseName().
const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table = [] {
        QHash<QString, Drawing> t;
        t["pause"] = [](QPainter &p) {
            p.fillRect(QRectF(6, 5, 4, 14), p.pen().color());
            p.fillRect(QRectF(14, 5, 4, 14), p.pen().color());
        };
        t["skip_previous"] = [](QPainter &p) {
            p.fillRect(QRectF(6, 6, 2.5, 12), p.pen().color());
            poly(p, {{18, 6}, {9.5, 12}, {18, 18}}, true);
        };
        t["skip_next"] = [](QPainter &p) {
            p.fillRect(QRectF(15.5, 6, 2.5, 12), p.pen().color());
            poly(p, {{6, 6}, {14.5, 12}, {6, 18}}, true);
        };
        t["undo"] = [](QPainter &p) {
            QPainterPath arc;
            arc.moveTo(7, 10);
            arc.lineTo(14, 10);
            arc.cubicTo(18, 10, 20, 13, 20, 15.5);
            arc.cubicTo(20, 18, 18, 20, 15, 20);
            arc.lineTo(10, 20);
            p.strokePath(arc, p.pen());
            poly(p, {{10, 6}, {6, 10}, {10, 14}}, false);
        };
        t["volume_up"] = [](QPainter &p) {
            poly(p, {{4, 9}, {8, 9}, {13, 5}, {13, 19}, {8, 15}, {4, 15}}, true);
            QPainterPath waves;
            waves.moveTo(16, 9);
            waves.quadTo(18.5, 12, 16, 15);
            waves.moveTo(18, 6.5);
            waves.quadTo(22.5, 12, 18, 17.5);
            p.strokePath(waves, p.pen());
        };
        t["volume_off"] = [](QPainter &p) {
            poly(p, {{4, 9}, {8, 9}, {13, 5}, {13, 19}, {8, 15}, {4, 15}}, true);
            line(p, {16, 9}, {21, 15});
            line(p, {21, 9}, {16, 15});
        };
        t["mic_off"] = [](QPainter &p) {
            // The outline shapes clear the brush first, because a brush left on the painter would
            // fill them.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            QPainterPath cup;
            cup.moveTo(6, 11);
            cup.cubicTo(6, 18, 18, 18, 18, 11);
            p.strokePath(cup, p.pen());
            line(p, {12, 17}, {12, 21});
            line(p, {4, 4}, {20, 20});
        };
        t["back_hand"] = [](QPainter &p) {
            QPainterPath hand;
            hand.moveTo(7, 13);
            hand.lineTo(7, 6);
            hand.moveTo(10, 12);
            hand.lineTo(10, 4);
            hand.moveTo(13, 12);
            hand.lineTo(13, 4.5);
            hand.moveTo(16, 13);
            hand.lineTo(16, 7);
            hand.moveTo(7, 12);
            hand.cubicTo(7, 19, 9, 21, 13, 21);
            hand.cubicTo(17, 21, 19, 17, 20, 12);
            hand.lineTo(16, 13);
            p.strokePath(hand, p.pen());
        };
        t["replay_circle_filled"] = [](QPainter &p) {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            QPainterPath arc;
            // Starts at 120 degrees, upper left, and runs 300 degrees clockwise, as a negative
            // sweep does in Qt. That leaves a 60 degree gap, and the arrow head sits at the
            // starting end.
            arc.arcMoveTo(QRectF(7.5, 7.5, 9, 9), 120);
            arc.arcTo(QRectF(7.5, 7.5, 9, 9), 120, -300);
            p.strokePath(arc, p.pen());
            poly(p, {{7, 7.5}, {9.5, 7}, {9.5, 10}}, true);
        };
        t["expand_more"] = [](QPainter &p) { poly(p, {{6, 9}, {12, 15}, {18, 9}}, false); };
        t["expand_less"] = [](QPainter &p) { poly(p, {{6, 15}, {12, 9}, {18, 15}}, false); };
        t["crop_free"] = [](QPainter &p) { p.setBrush(Qt::NoBrush); p.drawRect(QRectF(5, 5, 14, 14)); };
        t["stairs"] = [](QPainter &p) { poly(p, {{4, 19}, {9, 19}, {9, 14}, {14, 14}, {14, 9}, {19, 9}, {19, 5}}, false); };
        return t;
    }();
    return table;
}

// Removes at most one style suffix, so "back_hand_outlined" and "back_hand" find the same drawing,
// and "replay_circle_filled_outlined" becomes "replay_circle_filled". Other names come back as
// they are.
QString baseName(const QString &name)
{
    for (const char *suffix : {"_outlined", "_rounded", "_sharp"}) {
        if (name.endsWith(QLatin1String(suffix)))
            return name.chopped(int(qstrlen(suffix)));
    }
    return name;
}

// Paints one drawing from the table. With no colour of its own it reads the role from the
// application palette at paint time, so it follows a theme change; a fixed colour stays until the
// icon is made anew.
class PracticeIconEngine : public QIconEngine
{
public:
    PracticeIconEngine(QString name, std::optional<QColor> color, QPalette::ColorRole role)
        : _name(std::move(name)), _color(color), _role(role) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Disabled, the colour of a disabled button's text (a faded own colour can vanish).
        const QColor color = mode == QIcon::Disabled
                                 ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText)
                                 : _color.value_or(QGuiApplication::palette().color(QPalette::Active, _role));
        // The drawing keeps its square shape and is centred: in a 40 by 28 area the side is 28,
        // the left shift 6 and the scale 28 / 24, which also thickens the 2-unit pen to about 2.3.
        const double side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 24.0, side / 24.0);
        painter->setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The name must be in the table. A missing one would give an empty function, and calling
        // that throws, which is why practiceIcon() checks before making an engine.
        drawings().value(baseName(_name))(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's content is undefined, so it is cleared before the drawing goes on top.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // Returns a new engine that belongs to the caller, with the same name, colour and role.
    QIconEngine *clone() const override { return new PracticeIconEngine(_name, _color, _role); }

private:
    QString _name;
    std::optional<QColor> _color;
    QPalette::ColorRole _role;
};

} // namespace

// The table here is asked first. A name it lacks goes on to stockIcon() whole, with its suffix.
QIcon practiceIcon(const QString &name, QPalette::ColorRole role)
{
    if (!drawings().contains(baseName(name)))
        return stockIcon(name, role);
    // The icon takes ownership of the engine.
    return QIcon(new PracticeIconEngine(name, std::nullopt, role));
}

QIcon practiceIcon(const QString &name, const QColor &color)
{
    if (!drawings().contains(baseName(name)))
        return stockIcon(name, color);
    // The role is only a filler here, since the given colour is used in its place.
    return QIcon(new PracticeIconEngine(name, color, QPalette::WindowText));
}

// Compares the whole name, suffix included: "timer_outlined" is kept, while "timer" would become
// "self_improvement".
QString guidedIconName(const QString &name)
{
    static const QStringList known{QStringLiteral("replay_circle_filled_outlined"), QStringLiteral("refresh"),
                                   QStringLiteral("emoji_events_outlined"), QStringLiteral("air"),
                                   QStringLiteral("fitness_center"), QStringLiteral("psychology_outlined"),
                                   QStringLiteral("timer_outlined"), QStringLiteral("accessibility_new"),
                                   QStringLiteral("terrain"), QStringLiteral("back_hand_outlined")};
    return known.contains(name) ? name : QStringLiteral("self_improvement");
}

QIcon guidedIcon(const QString &name)
{
    return practiceIcon(guidedIconName(name));
}
