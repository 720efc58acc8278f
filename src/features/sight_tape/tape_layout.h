#pragma once

#include "ballistics/ballistics_types.h"
#include "ballistics/tape_style.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

enum class TickClass { major, medium, minor };

// One mark as the renderers draw it: y in inches from the top edge of the tape.
struct TapeTick
{
    double y = 0;
    TickClass tickClass = TickClass::minor;
    std::optional<QString> label;
    bool shortRangeMark = false;
};

// How far one tick reaches into the tick column, in the caller's unit.
struct TickSpan
{
    double left = 0;
    double right = 0;
    bool full = false;
};

// The split of the tape's width into a number column and a tick column.
struct TapeColumns
{
    double numberWidth = 0;
    double numberX = 0;
    double tickX = 0;
    double tickWidth = 0;
};

// The geometry of one sight tape in inches, shared by the preview, both PDFs and the
// SVG: each renderer only multiplies by its own units per inch. An immutable value.
// The renderers read the style through `TapeStyle::forRendering`, so a width or font
// size that could not be drawn never reaches them.
class TapeLayout
{
public:
    static constexpr double margin = 0.18;

    TapeLayout(std::vector<TapeMark> marks, QString unitLabel, TapeStyle style, double zeroDistance,
               QStringList headerLines);

    const std::vector<TapeMark> &marks() const { return _marks; }
    const QString &unitLabel() const { return _unitLabel; }
    const TapeStyle &style() const { return _style; }
    double zeroDistance() const { return _zeroDistance; }
    const QStringList &headerLines() const { return _headerLines; }

    TapeLayout copyWith(std::optional<std::vector<TapeMark>> marks, std::optional<TapeStyle> style = {}) const;

    double originIn() const;
    double travelIn() const;
    double headerIn() const;
    double heightIn() const;
    double widthIn() const { return _style.widthIn; }
    double yIn(double markIn) const;
    std::optional<double> yInForDistance(double distance) const;
    std::vector<std::pair<double, double>> highlightBands() const;
    std::vector<TapeTick> ticks() const;

private:
    bool _isShortRange(double distance) const;

    std::vector<TapeMark> _marks;
    QString _unitLabel;
    TapeStyle _style;
    double _zeroDistance;
    QStringList _headerLines;
};

TapeColumns tapeColumns(const TapeLayout &layout, double width, double fontSize, double allowance);
TickSpan tickSpan(TickClass tickClass, const TapeStyle &style, double width, double rightScale = 0.5);
