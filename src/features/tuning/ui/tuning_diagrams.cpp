/*
 * Draws each answer option of a tuning step as a small square picture, taking the direction from
 * the option's own words. DiagramPainter::paint lays down the background tile and hands over to
 * one routine per kind of drawing; those routines turn the option into a unit vector with _dir and
 * scale their main positions by the side of the square. The painter's pen and brush are shared
 * state that each helper overwrites, so a shape has to set its own before it draws.
 * StepDiagramView keeps the option and the highlight and repaints through the same static entry
 * point.
 */
#include "features/tuning/ui/tuning_diagrams.h"

#include "widgets/kit/kit_colors.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// With y running downward a positive angle turns clockwise on screen: (1, 0) turned by 0.9 becomes
// about (0.62, 0.78), to the right and down.
QPointF rotated(QPointF v, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// Leaves its pen and an empty brush set on the painter. The round cap lengthens the stroke by half
// its width at both ends.
void line(QPainter &painter, QPointF a, QPointF b, const QColor &color, double width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(a, b);
}

// Without a pen the disc has exactly the given radius. The painter is left with no pen, so
// outlines drawn afterwards need a new one.
void disc(QPainter &painter, QPointF centre, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

QFont labelFont(double pointSize, bool semiBold)
{
    QFont font;
    font.setPointSizeF(pointSize);
    if (semiBold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// Draws text centred in `box`.
void text(QPainter &painter, const QRectF &box, const QString &value, const QFont &font, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, value);
}

// Callers that need only the size, or that move the box afterwards, pass the origin as centre. The
// font must be the one used for drawing, or the measured box will not fit the word.
QRectF textBox(const QString &value, const QFont &font, QPointF centre)
{
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(value), metrics.height());
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

StepDiagramColors StepDiagramColors::from(const ColorScheme &scheme, bool highlighted)
{
    // A container colour of 0 counts as not set, and the plain surface colour takes its place.
    const QColor background = scheme.surfaceContainerHighest ? QColor::fromRgba(scheme.surfaceContainerHighest)
                                                             : QColor::fromRgba(scheme.surface);
    return {QColor::fromRgba(scheme.onSurface), QColor::fromRgba(highlighted ? scheme.primary : scheme.secondary),
            background};
}

bool DiagramPainter::_hasWord(const QString &lowerText, const QString &word)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowerText.indexOf(word, from);
        if (at < 0)
            return false;
        const qsizetype end = at + word.size();
        // Only letters join a word, so "up" is found in "up-left" but not in "group".
        const bool startsWord = at == 0 || !lowerText.at(at - 1).isLetter();
        const bool endsWord = end >= lowerText.size() || !lowerText.at(end).isLetter();
        if (startsWord && endsWord)
            return true;
        // A rejected match does not end the search. In "group up" the match at 3 fails because of
        // the "o" before it, the search goes on from 4, and the match at 6 succeeds.
        from = at + 1;
    }
}

// Synonyms count once and opposite words cancel each other. "High left" sums to (-1, -1) and is
// scaled to about (-0.71, -0.71), so callers can multiply the result by a length directly.
std::optional<QPointF> DiagramPainter::_dir(const QString &option)
{
    const QString lower = option.toLower();
    double dy = 0, dx = 0;
    if (_hasWord(lower, QStringLiteral("high")) || _hasWord(lower, QStringLiteral("up")))
        dy -= 1;
    if (_hasWord(lower, QStringLiteral("low")) || _hasWord(lower, QStringLiteral("down")))
        dy += 1;
    if (_hasWord(lower, QStringLiteral("left")))
        dx -= 1;
    if (_hasWord(lower, QStringLiteral("right")))
        dx += 1;
    if (dx != 0 || dy != 0) {
        const double length = std::sqrt(dx * dx + dy * dy);
        return QPointF(dx / length, dy / length);
    }
    // Reached only when no direction word is left over. "Diagonal" alone points to the upper
    // right, while "left diagonal" has already returned plain left.
    if (_hasWord(lower, QStringLiteral("diagonal")))
        return QPointF(0.7071067811865476, -0.7071067811865476);
    return std::nullopt;
}

// The box is moved and never resized. The right and bottom edges are checked last, so for a box
// too large for the square they keep their margin and the left or top edge sticks out.
QRectF DiagramPainter::_keepInside(QRectF box, double width, double height)
{
    if (box.left() < 2)
        box.moveLeft(2);
    if (box.right() > width - 2)
        box.moveRight(width - 2);
    if (box.top() < 2)
        box.moveTop(2);
    if (box.bottom() > height - 2)
        box.moveBottom(height - 2);
    return box;
}

void DiagramPainter::paint(QPainter &painter, StepDiagram diagram, const QString &option, double size,
                           const StepDiagramColors &colors)
{
    // The drawing routines change pen, brush and font freely; save and restore keep that from the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 8, 8);
    switch (diagram) {
    case StepDiagram::none:
        break;
    case StepDiagram::paperTear:
        _tear(painter, option, size, colors);
        break;
    case StepDiagram::bareShaftLanding:
    case StepDiagram::broadheadGroup:
        _groups(painter, option, size, colors);
        break;
    case StepDiagram::bareShaftEntry:
        _entry(painter, option, size, colors);
        break;
    case StepDiagram::walkBack:
        _walkBack(painter, option, size, colors);
        break;
    }
    painter.restore();
}

namespace {

// The shortest distance from `point` to the segment a-b.
double distanceToSegment(QPointF point, QPointF a, QPointF b)
{
    // The point is projected onto the line and the position clamped to the segment. For a = (0,
    // 0), b = (10, 0) and the point (13, 4), t is 1.3, clamped to 1, and the distance is 5. A
    // segment of no length is treated as the point a, which avoids a division by zero.
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// Whether a segment comes within `reach` of the box.
bool segmentNear(const QRectF &box, QPointF a, QPointF b, double reach)
{
    // An end inside the grown box settles the matter early. The grown box has square corners, so
    // an end diagonally off a corner may count as near although it is slightly farther away than
    // the reach.
    const QRectF grown = box.adjusted(-reach, -reach, reach, reach);
    if (grown.contains(a) || grown.contains(b))
        return true;
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        if (distanceToSegment(corners[i], a, b) <= reach)
            return true;
        // The segment crossing the box's edge between two corners.
        const QPointF c = corners[i], e = corners[(i + 1) % 4];
        // The sign tells on which side of the line p-q the point r lies.
        const auto side = [](QPointF p, QPointF q, QPointF r) {
            return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
        };
        // Two segments cross when the ends of each lie on opposite sides of the other. Mere
        // touching gives a product of 0 and is left to the corner and end tests above.
        if (side(a, b, c) * side(a, b, e) < 0 && side(c, e, a) * side(c, e, b) < 0)
            return true;
    }
    return false;
}

// The tear drawing of a direction: the tip, the triangle's base corners and the three
// vane cuts, for a tear of `length` from the hole's centre.
struct TearShape
{
    QPointF tip, left, right;
    std::array<std::pair<QPointF, QPointF>, 3> cuts;

    // Expects `d` to be a unit vector, since every length here is a multiple of it.
    TearShape(QPointF c, QPointF d, double r, double W, double length)
    {
        tip = c + length * d;
        // This is `d` after a quarter turn. The base corners lie 0.8 r to either side of the
        // centre, inside the hole, so the disc painted over them hides the triangle's base.
        const QPointF p(-d.y(), d.x());
        left = c + 0.8 * r * p;
        right = c - 0.8 * r * p;
        // The cuts begin 4 short of the tip so that they overlap the triangle instead of starting
        // at its very point. They fan out by 0.9 radians, about 52 degrees, to both sides.
        const QPointF start = tip - 4 * d;
        int i = 0;
        for (const double turn : {-0.9, 0.0, 0.9})
            cuts[std::size_t(i++)] = {start, start + 0.09 * W * rotated(d, turn)};
    }

    // Whether the box keeps 2 clear of every stroke and of the hole.
    bool clearOf(const QRectF &box, QPointF c, double r) const
    {
        const double gap = 2;
        if (segmentNear(box, tip, left, gap) || segmentNear(box, left, right, gap) || segmentNear(box, right, tip, gap))
            return false;
        // The extra 0.75 is half the 1.5 stroke width with which _tear draws the cuts; change both
        // together.
        for (const auto &[from, to] : cuts)
            if (segmentNear(box, from, to, gap + 0.75))
                return false;
        // This is the point of the box closest to the hole's centre. If the box covers the centre,
        // it is the centre itself, the distance is 0 and the box is refused.
        const QPointF nearest(std::clamp(c.x(), box.left(), box.right()), std::clamp(c.y(), box.top(), box.bottom()));
        return std::hypot(nearest.x() - c.x(), nearest.y() - c.y()) > r + gap;
    }
};

} // namespace

QRectF DiagramPainter::_tearLabel(QPointF d, double W, QSizeF label, double *length)
{
    const QPointF c(W / 2, W / 2);
    // The hole's radius must stay equal to the one in _tear, or the label is tested against a
    // different drawing from the one painted.
    const double r = 0.11 * W;
    const QPointF p(-d.y(), d.x());
    const auto boxAt = [&](QPointF centre) {
        return _keepInside(QRectF(centre - QPointF(label.width() / 2, label.height() / 2), label), W, W);
    };
    // The tear as long as it can be up to 0.32 W, with the word beyond its tip, else
    // beside it, wherever it clears the drawing.
    QRectF box;
    for (double reach = 0.32 * W; reach >= 0.2 * W; reach -= 0.01 * W) {
        // All three places are tried before the tear gets shorter, so a long tear with the word
        // beside it wins over a short one with the word beyond it. Take W = 100, `d` = (1, 0) and
        // a 20 by 10 word: the first centre, x = 106, is pulled back to cover 78 to 98 and hits
        // the tip at 82, so the word goes beside the tip, centred near (82, 66).
        const TearShape shape(c, d, r, W, reach);
        // Beside the tip: past the cuts' fan, by the word's half extent across the tear.
        const double aside = 0.09 * W * std::sin(0.9) + 4 + std::abs(p.x()) * label.width() / 2
                             + std::abs(p.y()) * label.height() / 2;
        for (const QPointF centre : {c + (reach + 0.24 * W) * d, shape.tip + aside * p, shape.tip - aside * p}) {
            box = boxAt(centre);
            if (shape.clearOf(box, c, r)) {
                if (length)
                    *length = reach;
                return box;
            }
        }
    }
    // No place was clear at any length. The tear keeps its full length and the word goes beyond
    // the tip, where it may touch the drawing.
    if (length)
        *length = 0.32 * W;
    return boxAt(c + 0.56 * W * d);
}

void DiagramPainter::_tear(QPainter &painter, const QString &option, double W, const StepDiagramColors &colors)
{
    const QPointF c(W / 2, W / 2);
    const double r = 0.11 * W;
    const std::optional<QPointF> d = _dir(option);
    // Without a direction the picture is a round hole with three vane lines, 120 degrees apart.
    // The first is at -90 degrees, which is upward here.
    if (!d) {
        disc(painter, c, r, colors.ink);
        for (const double degrees : {-90.0, 30.0, 150.0}) {
            const double a = degrees * M_PI / 180.0;
            const QPointF u(std::cos(a), std::sin(a));
            line(painter, c + 0.9 * r * u, c + 1.9 * r * u, colors.ink, 1.5);
        }
        return;
    }
    const QFont font = labelFont(8, true);
    const QString word = QStringLiteral("nock");
    double length = 0.32 * W;
    // The length that comes back belongs to this label position, so the shape below has to be
    // built with it and not with the starting value.
    const QRectF label = _tearLabel(*d, W, textBox(word, font, QPointF()).size(), &length);
    const TearShape shape(c, *d, r, W, length);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.ink);
    painter.drawPolygon(QPolygonF{shape.tip, shape.left, shape.right});
    for (const auto &[from, to] : shape.cuts)
        line(painter, from, to, colors.ink, 1.5);
    text(painter, label, word, font, colors.accent);
    // Painted last so that the hole covers the base of the triangle.
    disc(painter, c, r, colors.ink);
}

void DiagramPainter::_groups(QPainter &painter, const QString &option, double W, const StepDiagramColors &colors)
{
    const QPointF c(W / 2, W / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(colors.ink, 0.25), 1));
    for (const double radius : {0.42 * W, 0.26 * W, 0.11 * W})
        painter.drawEllipse(c, radius, radius);
    disc(painter, c + QPointF(-3, -2), 3, colors.ink);
    disc(painter, c + QPointF(3, 1), 3, colors.ink);
    const std::optional<QPointF> d = _dir(option);
    // At W = 100 "low" moves the outlined pair from (50, 50) to (50, 78), between the second ring
    // and the outer one. Without a direction both pairs share the centre, and their small fixed
    // offsets keep them distinguishable.
    const QPointF o = d ? c + 0.28 * W * *d : c;
    painter.setBrush(Qt::NoBrush);
    // The discs above left the painter without a pen, so the outline needs this one.
    painter.setPen(QPen(colors.accent, 2));
    painter.drawEllipse(o + QPointF(-2, 3), 3.2, 3.2);
    painter.drawEllipse(o + QPointF(3, -3), 3.2, 3.2);
}

void DiagramPainter::_entry(QPainter &painter, const QString &option, double W, const StepDiagramColors &colors)
{
    const double H = W;
    const QString lower = option.toLower();
    const bool up = _hasWord(lower, QStringLiteral("up"));
    // "Up" and "down" select the view from the side; other options are drawn from above.
    const bool sideView = up || _hasWord(lower, QStringLiteral("down"));
    const bool hasDirection = _dir(option).has_value();
    const QColor block = withAlpha(colors.ink, 0.20);
    const QColor guide = withAlpha(colors.ink, 0.18);
    QPointF entry, nock;
    painter.setPen(Qt::NoPen);
    painter.setBrush(block);
    if (sideView) {
        painter.drawRect(QRectF(QPointF(0.62 * W, 0.15 * H), QPointF(0.90 * W, 0.85 * H)));
        // The shaft ends 6 inside the block's face, and its nock lies half the width back, swung
        // by 0.35 radians (about 20 degrees). At W = 100 the entry is (68, 50), and "up" puts the
        // nock near (21, 33).
        entry = QPointF(0.62 * W + 6, H / 2);
        if (!hasDirection)
            nock = entry + QPointF(-0.5 * W, 0);
        else if (up)
            nock = entry + QPointF(-0.5 * W * std::cos(0.35), -0.5 * W * std::sin(0.35));
        else
            nock = entry + QPointF(-0.5 * W * std::cos(0.35), 0.5 * W * std::sin(0.35));
        // The straight line for comparison goes in before the shaft so that the shaft lies on top
        // of it.
        if (hasDirection)
            line(painter, QPointF(0, H / 2), QPointF(W, H / 2), guide, 1);
    } else {
        painter.drawRect(QRectF(QPointF(0.32 * W, 0.08 * H), QPointF(0.68 * W, 0.18 * H)));
        entry = QPointF(W / 2, 0.18 * H + 4);
        // A negative angle swings the nock to the left. At W = 100 the entry is (50, 22), and
        // "left" puts the nock near (33, 69).
        const double a = !hasDirection ? 0.0 : _hasWord(lower, QStringLiteral("left")) ? -0.35 : 0.35;
        nock = entry + QPointF(0.5 * H * std::sin(a), 0.5 * H * std::cos(a));
        if (hasDirection)
            line(painter, QPointF(W / 2, 0), QPointF(W / 2, H), guide, 1);
    }
    line(painter, entry, nock, colors.ink, 2.5);
    disc(painter, nock, 2.5, colors.accent);
    if (!hasDirection)
        return;
    const QFont font = labelFont(8, true);
    const QString word = QStringLiteral("nock");
    QRectF box = textBox(word, font, QPointF());
    if (sideView) {
        box.moveLeft(2);
        if (nock.y() < H / 2)
            box.moveTop(2);
        else
            box.moveBottom(H - 2);
    } else {
        // In the lower corner on the nock's side.
        box.moveBottom(H - 2);
        if (nock.x() >= W / 2)
            box.moveRight(W - 2);
        else
            box.moveLeft(2);
    }
    text(painter, box, word, font, colors.accent);
    const QFont captionFont = labelFont(7, false);
    const QString caption = sideView ? QStringLiteral("side view") : QStringLiteral("top view");
    QRectF captionBox = textBox(caption, captionFont, QPointF());
    // The word keeps to the left edge in this view, so the upper right corner is free for the
    // caption whichever way the nock points.
    if (sideView) {
        captionBox.moveTop(2);
        captionBox.moveRight(W - 2);
    } else {
        // The target block runs across the top: the caption takes the other lower corner.
        captionBox.moveBottom(H - 2);
        if (nock.x() >= W / 2)
            captionBox.moveLeft(2);
        else
            captionBox.moveRight(W - 2);
    }
    text(painter, captionBox, caption, captionFont, withAlpha(colors.ink, 0.55));
}

void DiagramPainter::_walkBack(QPainter &painter, const QString &option, double W, const StepDiagramColors &colors)
{
    const double H = W;
    line(painter, QPointF(W / 2, 0.12 * H), QPointF(W / 2, 0.92 * H), withAlpha(colors.ink, 0.35), 1.5);
    disc(painter, QPointF(W / 2, 0.18 * H), 4, colors.accent);
    const std::optional<QPointF> d = _dir(option);
    // Only the sideways share of the direction counts, so "high left" drifts less than "left", and
    // an option without a sideways word leaves the dots on the line.
    const double dx = d ? d->x() : 0.0;
    // The first dot is on the line in every case and the drift grows evenly downward. For "right"
    // at W = 100 the last dot is at (77, 84).
    for (int i = 0; i < 4; ++i)
        disc(painter, QPointF(W / 2 + i * dx * 0.09 * W, (0.30 + 0.18 * i) * H), 3, colors.ink);
}

// ---- StepDiagramView

StepDiagramView::StepDiagramView(StepDiagram diagram, const QString &option, double size, bool highlighted,
                                 QWidget *parent)
    : QWidget(parent), _diagram(diagram), _option(option), _size(size), _highlighted(highlighted)
{
    // Rounded up so that a fractional size is not cut off at the edge; painting still uses the
    // exact size.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // Clicks pass through to the widget underneath, which handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void StepDiagramView::setOption(const QString &option)
{
    if (option == _option)
        return;
    _option = option;
    update();
}

void StepDiagramView::setHighlighted(bool highlighted)
{
    if (highlighted == _highlighted)
        return;
    _highlighted = highlighted;
    update();
}

QSize StepDiagramView::sizeHint() const
{
    const int side = int(std::ceil(_size));
    return {side, side};
}

void StepDiagramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colours are looked up at every paint, so none are stored here that could go stale.
    DiagramPainter::paint(painter, _diagram, _option, _size, StepDiagramColors::from(themeColors(this), _highlighted));
}
