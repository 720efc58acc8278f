/*
 * Turns a list of sight marks into tape geometry in inches: a y for each mark, a class and label
 * for each tick, and the highlight bands. yIn holds the one mapping from travel to y; ticks calls
 * it directly, highlightBands through yInForDistance. The free functions tapeColumns and tickSpan
 * then split a width given in the caller's own unit, so points and inches both work.
 */
#include "features/sight_tape/tape_layout.h"

#include <algorithm>
#include <cmath>

TapeLayout::TapeLayout(std::vector<TapeMark> marks, QString unitLabel, TapeStyle style, double zeroDistance,
                       QStringList headerLines)
    : _marks(std::move(marks)), _unitLabel(std::move(unitLabel)), _style(style.forRendering()),
      _zeroDistance(zeroDistance), _headerLines(std::move(headerLines))
{
}

// An empty optional keeps the present value, while an engaged but empty mark list replaces the
// marks. The copy goes through the constructor, so its style passes forRendering again.
TapeLayout TapeLayout::copyWith(std::optional<std::vector<TapeMark>> marks, std::optional<TapeStyle> style) const
{
    return TapeLayout(marks ? std::move(*marks) : _marks, _unitLabel, style ? std::move(*style) : _style,
                      _zeroDistance, _headerLines);
}

double TapeLayout::originIn() const
{
    // Starting at 0 keeps the origin at zero travel unless a mark is negative: marks 0.2 and 0.9
    // give 0, marks -0.1 and 0.9 give -0.1.
    double origin = 0;
    for (const TapeMark &m : _marks)
        origin = std::min(origin, m.markIn);
    return origin;
}

double TapeLayout::travelIn() const
{
    if (_marks.empty())
        return 0;
    double most = _marks.front().markIn;
    for (const TapeMark &m : _marks)
        most = std::max(most, m.markIn);
    return most - originIn();
}

double TapeLayout::headerIn() const
{
    if (_headerLines.isEmpty())
        return 0;
    // Two lines at 9 pt give 0.35 + 0.06 = 0.41; the extra 0.06 parts the last line from the
    // origin.
    return _headerLines.size() * _style.fontSizePt * 1.4 / 72 + 0.06;
}

double TapeLayout::heightIn() const
{
    return travelIn() + headerIn() + 2 * margin;
}

double TapeLayout::yIn(double markIn) const
{
    return headerIn() + margin + (markIn - originIn());
}

std::optional<double> TapeLayout::yInForDistance(double d) const
{
    if (_marks.empty())
        return std::nullopt;
    std::vector<TapeMark> sorted = _marks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TapeMark &a, const TapeMark &b) { return a.distance < b.distance; });
    if (d < sorted.front().distance - 1e-9 || d > sorted.back().distance + 1e-9)
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        const TapeMark &a = sorted[i];
        const TapeMark &b = sorted[i + 1];
        if (d >= a.distance - 1e-9 && d <= b.distance + 1e-9) {
            // Marks sharing a distance would divide by zero, so the first one is taken. With 30 at
            // 0.4 and 40 at 0.7, distance 35 gives t = 0.5 and a mark of 0.55.
            const double t = b.distance == a.distance ? 0 : (d - a.distance) / (b.distance - a.distance);
            return yIn(a.markIn + t * (b.markIn - a.markIn));
        }
    }
    // A single mark leaves no pair to search, so its own y is the answer.
    return yIn(sorted.back().markIn);
}

std::vector<std::pair<double, double>> TapeLayout::highlightBands() const
{
    std::vector<std::pair<double, double>> bands;
    if (_marks.empty())
        return bands;
    double lo = _marks.front().distance;
    double hi = lo;
    for (const TapeMark &m : _marks) {
        lo = std::min(lo, m.distance);
        hi = std::max(hi, m.distance);
    }
    for (const TapeHighlight &h : _style.highlights) {
        // Clipping keeps both ends inside the marks: 10 to 35 on marks 30 to 80 becomes 30 to 35.
        // A highlight wholly outside ends with from above to and is dropped.
        const double from = std::max(h.from, lo);
        const double to = std::min(h.to, hi);
        if (from > to)
            continue;
        const std::optional<double> y0 = yInForDistance(from);
        const std::optional<double> y1 = yInForDistance(to);
        if (!y0 || !y1)
            continue;
        // Travel can fall as distance grows, so the ends are ordered here; the renderers take the
        // first as the top.
        bands.emplace_back(std::min(*y0, *y1), std::max(*y0, *y1));
    }
    return bands;
}

bool TapeLayout::_isShortRange(double distance) const
{
    if (!(distance < _zeroDistance - 1e-9))
        return false;
    return std::any_of(_style.shortRange.begin(), _style.shortRange.end(),
                       [&](double v) { return std::abs(v - distance) < 1e-6; });
}

std::vector<TapeTick> TapeLayout::ticks() const
{
    std::vector<TapeTick> ticks;
    ticks.reserve(_marks.size());
    for (const TapeMark &m : _marks) {
        TapeTick t;
        if (_style.isMajor(m.distance))
            t.tickClass = TickClass::major;
        else if (_style.mediumEvery >= 1 && std::fmod(m.distance, double(_style.mediumEvery)) == 0)
            t.tickClass = TickClass::medium;
        else
            t.tickClass = TickClass::minor;
        t.shortRangeMark = _isShortRange(m.distance);
        bool labelled;
        // The order of the cases matters: a short range mark is labelled whatever the interval,
        // and the zero follows labelZero alone. With labelEvery 10, 50 is labelled and 55 is not.
        if (t.shortRangeMark)
            labelled = true;
        else if (m.distance == _zeroDistance)
            labelled = _style.labelZero;
        else
            labelled = _style.labelEvery <= 0 || std::fmod(m.distance, double(_style.labelEvery)) == 0;
        if (labelled)
            t.label = _style.labelText(m.distance);
        t.y = yIn(m.markIn);
        ticks.push_back(std::move(t));
    }
    return ticks;
}

TapeColumns tapeColumns(const TapeLayout &layout, double width, double fontSize, double allowance)
{
    qsizetype maxChars = 0;
    for (const TapeTick &t : layout.ticks()) {
        if (t.label)
            maxChars = std::max(maxChars, t.label->size());
    }
    TapeColumns c;
    // Estimates the widest label at 0.56 font sizes per character, capped at 60% of the width so
    // ticks keep room. Three characters at size 8 with allowance 4 give 17.44; without labels the
    // ticks get everything.
    c.numberWidth = maxChars == 0 ? 0 : std::min(0.6 * width, double(maxChars) * 0.56 * fontSize + allowance);
    if (layout.style().numberAlign == TapeNumberAlign::left) {
        c.numberX = 0;
        c.tickX = c.numberWidth;
    } else {
        c.numberX = width - c.numberWidth;
        c.tickX = 0;
    }
    c.tickWidth = width - c.numberWidth;
    return c;
}

TickSpan tickSpan(TickClass tickClass, const TapeStyle &style, double width, double rightScale)
{
    const double classFactor = tickClass == TickClass::major ? 0.5 : tickClass == TickClass::medium ? 0.38 : 0.28;
    const double length = std::min(width, classFactor * width * factor(style.tickLength));
    TickReach reach = style.tickReach;
    // Only plain lines can cross the whole column; wedges and dots fall back to both edges. A
    // major tick in width 40 at factor 1 then reaches 20 from the left and, at rightScale 0.5, 10
    // from the right.
    if (reach == TickReach::full && style.tick != TickStyle::line)
        reach = TickReach::edges;
    switch (reach) {
    case TickReach::edges: return {length, std::min(width, rightScale * length), false};
    case TickReach::full: return {width, 0, true};
    case TickReach::left: return {length, 0, false};
    case TickReach::right: return {0, length, false};
    }
    return {};
}
