#pragma once

#include <QString>

#include <optional>
#include <vector>

class TypedJson;

enum class TickStyle { line, dot, wedge };
enum class TickReach { edges, full, left, right };
enum class TickWeight { thin, normal, bold };
enum class TickLength { short_, normal, long_ };
enum class TapeFont { sans, serif, mono, condensed };
enum class TapeNumberAlign { left, right };
enum class TapeLabelFormat { full, twoDigit, oneDigit, removeLast0 };
enum class TapeTrim { none, full, corners };
enum class HighlightAlign { left, right };
enum class TapeScale { none, inches, millimetres, turns24, turns32 };
enum class SightForm { slider, wheel };
enum class WheelDirection { clockwise, counterClockwise };

// Stroke, dot and wedge size factor of a tick weight: 0.6, 1.0, 1.7.
double factor(TickWeight weight);
// Length factor of a tick length: 0.7, 1.0, 1.5.
double factor(TickLength length);
// The names under which the values are stored ("line", "twoDigit", "short" ...).
QString valueName(TickStyle v);
QString valueName(TickReach v);
QString valueName(TickWeight v);
QString valueName(TickLength v);
QString valueName(TapeFont v);
QString valueName(TapeNumberAlign v);
QString valueName(TapeLabelFormat v);
QString valueName(TapeTrim v);
QString valueName(HighlightAlign v);
QString valueName(TapeScale v);
QString valueName(SightForm v);
QString valueName(WheelDirection v);
// "None", "Inches (1/16)", "Millimetres", "24 marks per inch", "32 marks per inch".
QString displayName(TapeScale v);

// One shaded distance range, `from` never above `to`.
struct TapeHighlight
{
    double from = 0;
    double to = 0;

    // A highlight from a map whose "a" and "b" are finite numbers, ends ordered; none otherwise.
    static std::optional<TapeHighlight> fromMap(const TypedJson &value);
    bool operator==(const TapeHighlight &) const = default;
};

// The printed look of a sight tape: an immutable value. The theme settings hold the
// one current style and store `toJson` under "tape_style".
class TapeStyle
{
public:
    double widthIn = 0.6;
    TickStyle tick = TickStyle::line;
    TapeFont font = TapeFont::sans;
    double fontSizePt = 6.0;
    int labelEvery = 10;
    bool labelZero = true;
    int majorEvery = 10;
    double printScale = 1.0;
    TapeScale scale = TapeScale::none;
    TapeNumberAlign numberAlign = TapeNumberAlign::right;
    SightForm form = SightForm::slider;
    double wheelDiameterIn = 1.75;
    double wheelTurnsPerInch = 0.25;
    WheelDirection wheelDirection = WheelDirection::clockwise;
    int mediumEvery = 5;
    TapeLabelFormat labelFormat = TapeLabelFormat::full;
    TapeTrim trim = TapeTrim::full;
    std::vector<TapeHighlight> highlights;
    HighlightAlign highlightAlign = HighlightAlign::left;
    std::vector<double> shortRange;
    QString headerText;
    bool headerDensityAltitude = false;
    bool headerSpeed = false;
    TickReach tickReach = TickReach::edges;
    TickWeight tickWeight = TickWeight::normal;
    TickLength tickLength = TickLength::normal;

    // The one shared default style.
    static const TapeStyle &defaults();
    bool isDefault() const { return *this == defaults(); }

    // The text printed beside the mark at `distance`.
    QString labelText(double distance) const;
    bool isMajor(double distance) const;

    // The 26 keys in their fixed order, compact; decimals always with a point.
    QString toJson() const;
    // Never fails: no text, empty text or any error gives the default style whole.
    static TapeStyle fromJson(const std::optional<QString> &text);

    // What the renderers draw with: a width, font size, print scale or wheel value that
    // is not finite or not above 0 takes the default, and each is clamped to the range
    // the screen lets the archer enter. The stored style stays as given.
    TapeStyle forRendering() const;

    bool operator==(const TapeStyle &) const = default;
};
