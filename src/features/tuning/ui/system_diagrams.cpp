/*
 * Draws line diagrams of bow tuning hardware with QPainter and wraps them in two small widgets. A
 * widget's paint event builds a short-lived SystemPainter from the current theme colours and
 * widget size, and paint() then picks one drawing routine by diagram kind. Horizontal tears become
 * a sign, -1 for left and 1 for right, that routines multiply into x offsets. The drawing helpers
 * share one painter and leave their pen, brush or font set on it, so raw draw calls depend on what
 * ran just before them. The public paint methods save and restore that state around the whole
 * drawing.
 */
#include "features/tuning/ui/system_diagrams.h"

#include "widgets/kit/kit_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Zero, which is fully transparent black, counts as "not set" in a scheme and selects the fallback
// colour. Any other value is used as it stands, including its alpha.
QColor orFallback(QRgb value, QRgb fallback)
{
    return QColor::fromRgba(value ? value : fallback);
}

// The sign matches the x axis, which grows to the right, so an offset such as 16 * side moves a
// part left for nockLeft and right for nockRight. Other tears give 0, which leaves parts centred
// and also serves as the "not sideways" test in paint().
double side(TearDir tear)
{
    return tear == TearDir::nockLeft ? -1.0 : tear == TearDir::nockRight ? 1.0 : 0.0;
}

// Zero would read as RIGHT, so callers use this only inside their sideways branch.
QString sideWord(double s)
{
    return s < 0 ? QStringLiteral("LEFT") : QStringLiteral("RIGHT");
}

} // namespace

SystemDiagramColors SystemDiagramColors::from(const ColorScheme &scheme)
{
    // The values fill the struct by position: ink, soft, accent, accent2, fill. Reordering the
    // fields without reordering this list would silently swap colours.
    return {QColor::fromRgba(scheme.onSurface), orFallback(scheme.onSurfaceVariant, scheme.onSurface),
            QColor::fromRgba(scheme.primary), orFallback(scheme.tertiary, scheme.secondary),
            orFallback(scheme.surfaceContainerHighest, scheme.surface)};
}

// The painter is held by reference and must outlive this object, while the colours are copied.
// Nothing is drawn until one of the paint methods runs.
SystemPainter::SystemPainter(QPainter &painter, const SystemDiagramColors &colors, double width, double height)
    : _p(painter), _c(colors), _w(width), _h(height), _cx(width / 2)
{
}

QString SystemPainter::_fraction(double inches)
{
    // Rounds to the nearest sixteenth, so 0.8 gives 12.8 and then 13. Exact multiples of 16, zero
    // included, return below as a plain whole number.
    long n = std::lround(inches * 16);
    if (n % 16 == 0)
        return QString::number(n / 16);
    long d = 16;
    // Halves both parts while the numerator is even. For 0.75, 12/16 becomes 6/8 and then 3/4.
    // Multiples of 16 have already returned, so at most three halvings happen and d never falls
    // below 2.
    while (n % 2 == 0 && d > 1) {
        n /= 2;
        d /= 2;
    }
    const long whole = n / d;
    // Splits off the whole inches: 1.5 gives 24/16, reduced to 3/2, so whole is 1 and the
    // remainder 3 - 2 * 1 gives "1 1/2".
    if (whole != 0)
        return QString::number(whole) + QLatin1Char(' ') + QString::number(n - d * whole) + QLatin1Char('/')
               + QString::number(d);
    return QString::number(n) + QLatin1Char('/') + QString::number(d);
}

QPointF SystemPainter::_rotationEnd(QPointF centre, bool clockwise, double radius)
{
    // Start angle plus sweep, using the same constants as _rotation(). Change both together, or
    // this point no longer matches the drawn arc. Both directions end almost straight below the
    // centre, since -0.9 * pi + 4.4 is about 1.573, close to pi / 2.
    const double end = clockwise ? -0.9 * pi + 4.4 : -0.1 * pi - 4.4;
    return centre + radius * QPointF(std::cos(end), std::sin(end));
}

void SystemPainter::_line(QPointF a, QPointF b, double width)
{
    _p.setPen(QPen(_c.ink, width, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(Qt::NoBrush);
    _p.drawLine(a, b);
}

void SystemPainter::_soft(QPointF a, QPointF b)
{
    _p.setPen(QPen(_c.soft, 1.2));
    _p.setBrush(Qt::NoBrush);
    _p.drawLine(a, b);
}

// Prepares the painter for borderless shapes and draws nothing itself. The setting lasts until
// another helper changes the pen or brush, so the shapes it is meant for must follow directly.
void SystemPainter::_solid(const QColor &color)
{
    _p.setPen(Qt::NoPen);
    _p.setBrush(color);
}

void SystemPainter::_text(QPointF centre, const QString &text, std::optional<QColor> color, double size)
{
    QFont font;
    font.setPixelSize(int(std::round(size)));
    _p.setFont(font);
    _p.setPen(color.value_or(_c.soft));
    // The box is centred on the given point and twice as wide as the strip, so a long label stays
    // centred on that point instead of wrapping or being cut at the strip's width. It changes the
    // painter's font and pen but not its brush.
    const QRectF box(centre.x() - _w, centre.y() - size, 2 * _w, 2 * size);
    _p.drawText(box, Qt::AlignCenter, text);
}

void SystemPainter::_filledOutlined(const QRectF &rect, double radius)
{
    _p.setPen(QPen(_c.ink, 2, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(_c.fill);
    _p.drawRoundedRect(rect, radius, radius);
}

// An empty clockwise value draws a bolt without a turn arrow, while false still draws one, turning
// counter-clockwise. The arrow runs 8 pixels outside the bolt's rim.
void SystemPainter::_bolt(QPointF centre, double radius, std::optional<bool> clockwise)
{
    _p.setPen(QPen(_c.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(_c.fill);
    _p.drawEllipse(centre, radius, radius);
    // The screwdriver slot, slightly over half the diameter wide. _line() resets the brush to
    // none, so the filled circle has to be drawn before it.
    _line(centre - QPointF(0.55 * radius, 0), centre + QPointF(0.55 * radius, 0), 1.6);
    if (clockwise)
        _rotation(centre, *clockwise, radius + 8);
}

void SystemPainter::_rotation(QPointF centre, bool clockwise, double radius)
{
    // With y growing downwards, increasing angles run clockwise on screen. A clockwise turn
    // therefore starts at the upper left with a positive sweep, and the counter-clockwise one
    // mirrors it from the upper right. The sweep of 4.4 radians is about 252 degrees.
    const double start = clockwise ? -0.9 * pi : -0.1 * pi;
    const double sweep = clockwise ? 4.4 : -4.4;
    QPainterPath arc;
    constexpr int segments = 64;
    // The bound is inclusive, giving 65 points for 64 segments, so the last point lands exactly
    // where the arrowhead is attached.
    for (int i = 0; i <= segments; ++i) {
        const double a = start + sweep * i / segments;
        const QPointF point = centre + radius * QPointF(std::cos(a), std::sin(a));
        if (i == 0)
            arc.moveTo(point);
        else
            arc.lineTo(point);
    }
    _p.setPen(QPen(_c.accent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    _p.setBrush(Qt::NoBrush);
    _p.drawPath(arc);
    const double end = start + sweep;
    const QPointF tip = centre + radius * QPointF(std::cos(end), std::sin(end));
    // The direction of travel at the end of the arc, a quarter turn from the radius. At the bottom
    // of the circle this points left for clockwise and right for counter-clockwise.
    const double t = clockwise ? end + pi / 2 : end - pi / 2;
    _solid(_c.accent);
    // One corner lies 5 pixels ahead of the arc's end and two lie 7 pixels out at 2.5 radians,
    // about 143 degrees, to either side, which puts them behind it.
    _p.drawPolygon(QPolygonF{tip + 5 * QPointF(std::cos(t), std::sin(t)),
                             tip + 7 * QPointF(std::cos(t + 2.5), std::sin(t + 2.5)),
                             tip + 7 * QPointF(std::cos(t - 2.5), std::sin(t - 2.5))});
}

void SystemPainter::_arrow(QPointF from, QPointF to)
{
    _p.setPen(QPen(_c.accent, 3, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(Qt::NoBrush);
    _p.drawLine(from, to);
    // atan2 keeps the quadrant, so the head also points correctly when the arrow runs left, as it
    // does when callers multiply both ends by a sign of -1. The head's tip is exactly at `to`.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    _solid(_c.accent);
    _p.drawPolygon(QPolygonF{to, to - 8 * QPointF(std::cos(angle + 0.5), std::sin(angle + 0.5)),
                             to - 8 * QPointF(std::cos(angle - 0.5), std::sin(angle - 0.5))});
}

void SystemPainter::_footer(const QString &text)
{
    _text(QPointF(_cx, _h - 6), text, _c.soft, 9);
}

void SystemPainter::paint(SystemDiagram diagram, TearDir tear)
{
    // Pairs with the restore at the end, so the caller's painter keeps its own pen, brush, font
    // and render hints. Each case must leave by break, because a return would skip the restore.
    _p.save();
    _p.setRenderHint(QPainter::Antialiasing);
    const double s = side(tear);
    const bool sideways = s != 0;
    switch (diagram) {
    case SystemDiagram::camSpacers:
        _camSpacers(s, sideways);
        break;
    case SystemDiagram::limbShift:
        _limbShift(s, sideways);
        break;
    case SystemDiagram::deadlock:
        _deadlock(tear, s, sideways);
        break;
    case SystemDiagram::pocketTilt:
        _pocketTilt(tear);
        break;
    case SystemDiagram::xtsBolts:
        _xts(tear);
        break;
    case SystemDiagram::yokeTwist:
        _yoke(tear);
        break;
    case SystemDiagram::pocketScrew:
        _pocketScrew(s, sideways);
        break;
    case SystemDiagram::cableTwist:
        _cableTwist(tear);
        break;
    case SystemDiagram::none:
        break;
    }
    _p.restore();
}

void SystemPainter::_camSpacers(double s, bool sideways)
{
    const double cx = _cx, yc = _h / 2 + 6;
    _solid(withAlpha(_c.soft, 90));
    _p.drawRoundedRect(QRectF(cx - 90, yc - 46, 8, 92), 3, 3);
    _p.drawRoundedRect(QRectF(cx + 82, yc - 46, 8, 92), 3, 3);
    _line(QPointF(cx - 82, yc), QPointF(cx + 82, yc));
    // The cam is 26 wide, so -13 centres it, and a sideways tear moves it 16 pixels toward the
    // side of the tear.
    const double camLeft = cx - 13 + 16 * s;
    _filledOutlined(QRectF(camLeft, yc - 37, 26, 74), 12);
    _text(QPointF(camLeft + 13, yc), QStringLiteral("CAM"), _c.ink, 10);
    // The two spacer widths add up to 48 and differ by 32, twice the cam's shift, so the outer
    // ends stay put. For a left tear the stack runs from cx - 29 - 8 to cx - 3 + 40, which is cx -
    // 37 to cx + 37, the same span as when centred.
    const double a = s < 0 ? 8 : s > 0 ? 40 : 24;
    const double b = s < 0 ? 40 : s > 0 ? 8 : 24;
    _solid(withAlpha(_c.accent2, 150));
    _p.drawRect(QRectF(camLeft - a, yc - 16, a, 32));
    _p.drawRect(QRectF(camLeft + 26, yc - 16, b, 32));
    if (sideways) {
        const QPointF leftLabel(camLeft - a / 2, yc + 28), rightLabel(camLeft + 26 + b / 2, yc + 28);
        _text(leftLabel, a < b ? QStringLiteral("thin") : QStringLiteral("thick"), std::nullopt, 10);
        _text(rightLabel, a < b ? QStringLiteral("thick") : QStringLiteral("thin"), std::nullopt, 10);
    } else {
        _text(QPointF(cx, yc + 28), QStringLiteral("spacers"), std::nullopt, 10);
    }
    _text(QPointF(cx - 86, yc + 58), QStringLiteral("LEFT"), std::nullopt, 10);
    _text(QPointF(cx + 86, yc + 58), QStringLiteral("RIGHT"), std::nullopt, 10);
    if (sideways) {
        // Multiplying both ends by s mirrors the arrow: a right tear goes from cx - 30 to cx + 44,
        // a left tear from cx + 30 to cx - 44.
        _arrow(QPointF(cx - 30 * s, yc - 58), QPointF(cx + 44 * s, yc - 58));
        _text(QPointF(cx, yc - 74), QStringLiteral("move the cam ") + sideWord(s), _c.accent);
    } else {
        _text(QPointF(cx, yc - 66), QStringLiteral("vertical tears: see the steps (rest / timing)"));
    }
    _footer(QStringLiteral("seen from the string side, spacer sizes swapped"));
}

void SystemPainter::_limbShift(double s, bool sideways)
{
    const double cx = _cx, yb = _h - 36;
    _filledOutlined(QRectF(cx - 46, yb - 30, 92, 36), 6);
    // The base of the limb stays on the pocket and only the tip, at a fixed y of 54, moves by 22
    // pixels, so the limb appears to lean. The base follows the strip height, so a much shorter
    // strip would squash or invert the shape.
    const QPolygonF limb{QPointF(cx - 14, yb - 30), QPointF(cx + 14, yb - 30), QPointF(cx + 22 * s + 10, 54),
                         QPointF(cx + 22 * s - 10, 54)};
    _p.setPen(QPen(_c.ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    _p.setBrush(withAlpha(_c.soft, 110));
    _p.drawPolygon(limb);
    _solid(_c.accent2);
    _p.drawEllipse(QPointF(cx + 22 * s, 54), 6, 6);
    _bolt(QPointF(cx - 62, yb - 12), 9);
    _bolt(QPointF(cx + 62, yb - 12), 9);
    _text(QPointF(cx - 62, yb + 12), QStringLiteral("L"), _c.ink);
    _text(QPointF(cx + 62, yb + 12), QStringLiteral("R"), _c.ink);
    // A scale of seven ticks 8 pixels apart, with a longer one marking the centre. The dot below
    // moves by 16, so it lines up with the second tick on the chosen side.
    for (int i = -3; i <= 3; ++i)
        _soft(QPointF(cx + 8 * i, yb - 4), QPointF(cx + 8 * i, i == 0 ? yb - 14 : yb - 9));
    _solid(_c.accent);
    _p.drawEllipse(QPointF(cx + 16 * s, yb + 2), 3, 3);
    if (sideways) {
        _arrow(QPointF(cx - 40 * s, 30), QPointF(cx + 50 * s, 30));
        _text(QPointF(cx, 12), QStringLiteral("shift the limb tip toward ") + (s < 0 ? QStringLiteral("L") : QStringLiteral("R")),
              _c.accent);
    }
    _footer(QStringLiteral("top view, bow at rest -- follow the R/L engraving"));
}

void SystemPainter::_deadlock(TearDir tear, double s, bool sideways)
{
    const double cx = _cx, yc = _h / 2 + 4;
    _filledOutlined(QRectF(cx - 88, yc - 16, 176, 32), 16);
    const QRectF cam(cx + 18 * s - 12, yc - 44, 24, 88);
    _p.setPen(QPen(_c.ink, 2, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(withAlpha(_c.accent2, 120));
    _p.drawRoundedRect(cam, 10, 10);
    _text(cam.center(), QStringLiteral("CAM"), _c.ink, 10);
    for (int i = -2; i <= 2; ++i)
        _soft(QPointF(cx + 44 + 6 * i, yc + 16), QPointF(cx + 44 + 6 * i, i == 0 ? yc + 26 : yc + 22));
    _text(QPointF(cx + 44, yc + 36), QStringLiteral("indexing window"), std::nullopt, 9);
    _bolt(QPointF(cx + 66, yc), 9);
    _text(QPointF(cx + 66, yc - 26), QStringLiteral("tuning screw"), std::nullopt, 9);
    _solid(_c.soft);
    _p.drawEllipse(QPointF(cx - 60, yc), 5, 5);
    _text(QPointF(cx - 60, yc - 26), QStringLiteral("lock screw"), std::nullopt, 9);
    if (sideways) {
        // A left tear turns the screw clockwise, and the label pairs that with the cam moving
        // left. The turn arrow, the cam offset and the wording all come from the same tear, so
        // they must be changed together.
        const bool clockwise = tear == TearDir::nockLeft;
        _rotation(QPointF(cx + 66, yc), clockwise, 20);
        _arrow(QPointF(cx - 26 * s, yc - 62), QPointF(cx + 40 * s, yc - 62));
        _text(QPointF(cx, yc - 78),
              (clockwise ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise")) + QStringLiteral(" = cam ")
                  + sideWord(s) + QStringLiteral(" (right-handed bow)"),
              _c.accent);
    } else {
        _text(QPointF(cx, yc - 66), QStringLiteral("vertical tears: move the rest, not the cams"));
    }
    _footer(QStringLiteral("loosen the lock screw first, hand-tighten after"));
}

void SystemPainter::_pocketTilt(TearDir tear)
{
    const QPointF P(_cx - 10, _h / 2 + 8);
    // The tilt in radians, about 12.6 degrees either way. Positive values turn clockwise on
    // screen, so a right tear leans the limb to the right.
    const double q = tear == TearDir::nockLeft ? -0.22 : tear == TearDir::nockRight ? 0.22 : 0.0;
    _p.save();
    // Moves the origin to the pivot so the pocket and limb can be drawn in local coordinates and
    // rotate about it. rotate() takes degrees, hence the conversion. The inner restore must come
    // before the labels, which would otherwise be tilted and shifted too.
    _p.translate(P);
    _p.rotate(q * 180.0 / pi);
    _filledOutlined(QRectF(QPointF(-60, -22), QPointF(60, 22)), 8);
    _solid(withAlpha(_c.soft, 110));
    _p.drawRect(QRectF(QPointF(-4, -70), QPointF(4, -22)));
    _solid(_c.ink);
    _p.drawEllipse(QPointF(0, 0), 6, 6);
    _p.restore();
    _text(QPointF(P.x(), P.y() + 40), QStringLiteral("pivot"), std::nullopt, 10);
    // Drawn outside the rotation, so the lean is worked out by hand: 60 * sin(0.22) moves the
    // label about 13 pixels to follow the limb's tip.
    _text(QPointF(P.x() + 60 * std::sin(q), P.y() - 78), QStringLiteral("limb"), std::nullopt, 10);
    // Three states: empty for vertical tears, true for clockwise, false for counter-clockwise. The
    // later test of turn asks whether there is a direction at all, and *turn reads which one it
    // is.
    std::optional<bool> turn;
    if (tear == TearDir::nockRight)
        turn = true;
    else if (tear == TearDir::nockLeft)
        turn = false;
    _bolt(QPointF(P.x() + 96, P.y()), 12, turn);
    _text(QPointF(P.x() + 96, P.y() - 40), QStringLiteral("S.E.T. screw"), std::nullopt, 9);
    if (turn)
        _text(QPointF(P.x(), 16),
              (*turn ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise")) + QStringLiteral(" for a nock-")
                  + (*turn ? QStringLiteral("right") : QStringLiteral("left")) + QStringLiteral(" tear"),
              _c.accent);
    else
        _text(QPointF(P.x(), 16), QStringLiteral("vertical tears: nock point / rest"));
    _footer(QStringLiteral("top and bottom evenly; re-centre the rest after"));
}

void SystemPainter::_xts(TearDir tear)
{
    const double cx = _cx, my = _h / 2;
    _p.setPen(QPen(_c.soft, 1.2));
    _p.setBrush(withAlpha(_c.fill, 140));
    _p.drawRoundedRect(QRectF(cx + 6 - 70, my - 100, 140, 200), 14, 14);
    // Which bolts turn clockwise: left, right, top or bottom pair.
    const auto clockwise = [tear](bool left, bool top) {
        switch (tear) {
        case TearDir::nockLeft:
            return left;
        case TearDir::nockRight:
            return !left;
        case TearDir::nockHigh:
            return !top;
        case TearDir::nockLow:
            break;
        }
        return top;
    };
    // The result is a plain bool, so each of the four bolts gets a turn arrow. At radius 19 the
    // arrows stay apart, as the columns are 84 pixels apart and the rows 56.
    for (const bool top : {true, false})
        for (const bool left : {true, false})
            _bolt(QPointF(cx + (left ? -42 : 42), my + (top ? -22 : 34)), 11, clockwise(left, top));
    _text(QPointF(cx - 42, my - 56), QStringLiteral("left"), _c.ink, 10);
    _text(QPointF(cx + 42, my - 56), QStringLiteral("right"), _c.ink, 10);
    _text(QPointF(cx - 96, my - 22), QStringLiteral("top"), _c.ink, 10);
    _text(QPointF(cx - 96, my + 34), QStringLiteral("bottom"), _c.ink, 10);
    _text(QPointF(cx, 8), QStringLiteral("clockwise = add turns   counter-clockwise = remove"), std::nullopt, 9);
    _footer(QStringLiteral("same amount each side; start with half a turn"));
}

void SystemPainter::_yoke(TearDir tear)
{
    const double cx = _cx;
    const QPointF cam(cx, _h - 40);
    _p.setPen(QPen(_c.ink, 2, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(_c.fill);
    _p.drawEllipse(cam, 26, 26);
    _text(cam, QStringLiteral("top cam"), _c.ink, 10);
    _line(QPointF(cx, 28), QPointF(cx, 80), 3);
    _p.setPen(QPen(_c.soft, 1.2));
    _p.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree and a negative span runs clockwise, so each
    // loop covers 288 degrees. The open gap makes the row of loops read as a twisted cord.
    for (int i = 0; i < 4; ++i)
        _p.drawArc(QRectF(cx - 7, 38 + 9 * i - 4.5, 14, 9), 0, int(-1.6 * 180 * 16));
    // The leg on the side of the tear ends 6 pixels nearer the centre, 20 instead of 26. Vertical
    // tears leave both legs symmetrical.
    const double leftEnd = tear == TearDir::nockLeft ? cx - 20 : cx - 26;
    const double rightEnd = tear == TearDir::nockRight ? cx + 20 : cx + 26;
    _line(QPointF(cx, 80), QPointF(leftEnd, _h - 68));
    _line(QPointF(cx, 80), QPointF(rightEnd, _h - 68));
    _text(QPointF(cx + 64, 94), QStringLiteral("yoke legs"), std::nullopt, 10);
    if (tear == TearDir::nockLeft)
        _text(QPointF(cx, 8), QStringLiteral("left tear: lean the cam toward the roller mount"), _c.accent);
    else if (tear == TearDir::nockRight)
        _text(QPointF(cx, 8), QStringLiteral("right tear: stand the cam up straighter"), _c.accent);
    else
        _text(QPointF(cx, 8), QStringLiteral("top cam only -- never the bottom split yoke"));
    _footer(QStringLiteral("twist evenly, half a twist at a time"));
}

void SystemPainter::_pocketScrew(double s, bool sideways)
{
    const double cx = _cx, my = _h / 2;
    _filledOutlined(QRectF(cx - 34 - 14, my + 8 - 46, 28, 92), 8);
    _filledOutlined(QRectF(cx + 34 - 14, my + 8 - 46, 28, 92), 8);
    _text(QPointF(cx - 34, my + 66), QStringLiteral("left limb"), std::nullopt, 10);
    _text(QPointF(cx + 34, my + 66), QStringLiteral("right limb"), std::nullopt, 10);
    if (sideways) {
        // The limbs are centred at cx - 34 and cx + 34, so 34 * s puts the screw directly above
        // the chosen one. Its arrow is clockwise for either side, because the screw is threaded in
        // both times.
        _bolt(QPointF(cx + 34 * s, my - 52), 10, true);
        _text(QPointF(cx, 8),
              QStringLiteral("put the screw on the ") + sideWord(s) + QStringLiteral(" limb, thread in until it bottoms"),
              _c.accent);
    } else {
        _text(QPointF(cx, 8), QStringLiteral("vertical tears: see the steps (rest / timing)"));
    }
    _footer(QStringLiteral("top and bottom pockets -- two twists at most"));
}

void SystemPainter::_cableTwist(TearDir tear)
{
    const double cx = _cx;
    // The top cam is fixed while the bottom one follows the strip height, and the twist loops are
    // placed around the midpoint so they stay between the two.
    const double topY = 58, bottomY = _h - 46;
    const double m = (topY + bottomY) / 2;
    _p.setPen(QPen(_c.ink, 2, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(_c.fill);
    _p.drawEllipse(QPointF(cx, topY), 20, 20);
    _p.drawEllipse(QPointF(cx, bottomY), 20, 20);
    _text(QPointF(cx + 64, topY), QStringLiteral("top cam"), _c.ink, 10);
    _text(QPointF(cx + 70, bottomY), QStringLiteral("bottom cam"), _c.ink, 10);
    _soft(QPointF(cx - 20, topY), QPointF(cx - 20, bottomY));
    _soft(QPointF(cx + 20, topY), QPointF(cx + 20, bottomY));
    _p.setPen(QPen(_c.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    _p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 5; ++i)
        _p.drawArc(QRectF(cx - 22 - 6, m - 12 + 6 * i - 3, 12, 6), 0, int(-1.7 * 180 * 16));
    _text(QPointF(cx - 84, m), QStringLiteral("cable twists"), std::nullopt, 10);
    // Only vertical tears change the wording here. Left and right tears get the general timing
    // hint, and the cams and cables look the same for all of them.
    if (tear == TearDir::nockHigh)
        _text(QPointF(cx + 6, 10), QStringLiteral("twists out at the top cam, in at the bottom"), _c.accent);
    else if (tear == TearDir::nockLow)
        _text(QPointF(cx + 6, 10), QStringLiteral("twists in at the top cam, out at the bottom"), _c.accent);
    else
        _text(QPointF(cx, 10), QStringLiteral("timing: cable sits between the two marks on the cam"));
    _footer(QStringLiteral("cable and yoke work is done in a press"));
}

// The drawing is not to scale: riser and arrow are always 74 pixels apart, and the distance
// appears only in the label. It needs its own save and restore because it does not go through
// paint().
void SystemPainter::paintCenterShot(double inches)
{
    _p.save();
    _p.setRenderHint(QPainter::Antialiasing);
    const double x0 = _w / 2 - 70;
    _p.setPen(QPen(_c.ink, 1.6));
    _p.setBrush(_c.fill);
    _p.drawRect(QRectF(QPointF(x0 - 14, 12), QPointF(x0, _h - 22)));
    _solid(_c.accent);
    _p.drawEllipse(QPointF(x0 + 74, _h / 2 - 6), 6, 6);
    _p.setPen(QPen(_c.soft, 1.4));
    _p.setBrush(Qt::NoBrush);
    _p.drawLine(QPointF(x0, _h - 16), QPointF(x0 + 74, _h - 16));
    _p.drawLine(QPointF(x0, _h - 21), QPointF(x0, _h - 11));
    _p.drawLine(QPointF(x0 + 74, _h - 21), QPointF(x0 + 74, _h - 11));
    _text(QPointF(x0 - 7, 4), QStringLiteral("riser"));
    _text(QPointF(x0 + 74, _h / 2 - 24), QStringLiteral("arrow"), _c.accent);
    _text(QPointF(x0 + 37, _h - 28), _fraction(inches) + QStringLiteral(" in"), _c.ink);
    _p.restore();
}

// ---- SystemDiagramView

SystemDiagramView::SystemDiagramView(SystemDiagram diagram, TearDir tear, int height, QWidget *parent)
    : QWidget(parent), _diagram(diagram), _tear(tear), _height(height)
{
    // Without a drawing the widget takes up no space and needs no accessible name. sizeHint() and
    // paintEvent() test for the same value, so the three have to agree.
    if (diagram == SystemDiagram::none) {
        setFixedSize(0, 0);
        return;
    }
    setFixedHeight(height);
    setMinimumWidth(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _updateLabel();
}

void SystemDiagramView::setTear(TearDir tear)
{
    if (tear == _tear)
        return;
    _tear = tear;
    // The spoken description names the tear, so it has to be refreshed together with the picture.
    // update() only queues a repaint, which reads the new _tear later.
    _updateLabel();
    update();
}

void SystemDiagramView::_updateLabel()
{
    if (_diagram != SystemDiagram::none)
        setAccessibleName(QStringLiteral("Diagram of the tuning mechanism, showing the correction for a ")
                          + tearDirText(_tear).toLower() + QStringLiteral(" tear"));
}

QSize SystemDiagramView::sizeHint() const
{
    return _diagram == SystemDiagram::none ? QSize(0, 0) : QSize(360, _height);
}

void SystemDiagramView::paintEvent(QPaintEvent *)
{
    if (_diagram == SystemDiagram::none)
        return;
    QPainter painter(this);
    // Colours and size are read again on each paint, so a resize or theme change shows at the next
    // repaint without any stored copy to refresh. The temporary SystemPainter refers to the local
    // painter and is gone before it.
    SystemPainter(painter, SystemDiagramColors::from(themeColors(this)), width(), height()).paint(_diagram, _tear);
}

// ---- CenterShotDiagram

CenterShotDiagram::CenterShotDiagram(double inches, int height, QWidget *parent)
    : QWidget(parent), _inches(inches), _height(height)
{
    setFixedHeight(height);
    setMinimumWidth(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CenterShotDiagram::setInches(double inches)
{
    // An unchanged distance returns early, which avoids a needless repaint.
    if (inches == _inches && !std::isnan(inches))
        return;
    _inches = inches;
    update();
}

QSize CenterShotDiagram::sizeHint() const
{
    // The width of 360 is only a preference, since the size policy lets the widget stretch and the
    // minimum is 200. The height repeats the fixed height set in the constructor.
    return {360, _height};
}

void CenterShotDiagram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SystemPainter(painter, SystemDiagramColors::from(themeColors(this)), width(), height()).paintCenterShot(_inches);
}
