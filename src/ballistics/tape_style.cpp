/*
 * Turns a tape style into stored JSON text and back, and derives from it what gets printed: label
 * texts, major marks and drawable sizes. One name table per enum serves both directions, so
 * writing and reading cannot drift apart. Reading goes key by key through small typed helpers that
 * throw on a wrong kind, and a single catch turns that into the default style. Stored values are
 * kept raw; limits are applied only when a copy is made for rendering.
 */
#include "ballistics/tape_style.h"

#include "support/typed_json.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Maps an enum to its stored names by position: the enumerator's value is the index. This holds
// only while the enumerators count up from 0 without gaps.
template<class E, std::size_t N>
struct Names
{
    std::array<const char *, N> names;
    // at() throws std::out_of_range for a value with no name instead of reading past the array.
    QString of(E v) const { return QString::fromLatin1(names.at(std::size_t(v))); }
    // Exact, case-sensitive match; nullopt for an unknown name lets the caller decide what that
    // means.
    std::optional<E> find(const QString &text) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (text == QLatin1String(names[i]))
                return E(i);
        }
        return std::nullopt;
    }
};

// Each list must follow the order of its enum in the header. Reordering one side alone changes the
// meaning of styles already stored, and renaming an entry makes texts with the old name
// unreadable.
const Names<TickStyle, 3> tickNames{{"line", "dot", "wedge"}};
const Names<TickReach, 4> reachNames{{"edges", "full", "left", "right"}};
const Names<TickWeight, 3> weightNames{{"thin", "normal", "bold"}};
const Names<TickLength, 3> lengthNames{{"short", "normal", "long"}};
const Names<TapeFont, 4> fontNames{{"sans", "serif", "mono", "condensed"}};
const Names<TapeNumberAlign, 2> alignNames{{"left", "right"}};
const Names<TapeLabelFormat, 4> formatNames{{"full", "twoDigit", "oneDigit", "removeLast0"}};
const Names<TapeTrim, 3> trimNames{{"none", "full", "corners"}};
const Names<HighlightAlign, 2> highlightNames{{"left", "right"}};
const Names<TapeScale, 5> scaleNames{{"none", "inches", "millimetres", "turns24", "turns32"}};
const Names<SightForm, 2> formNames{{"slider", "wheel"}};
const Names<WheelDirection, 2> directionNames{{"clockwise", "counterClockwise"}};

// Halves away from zero.
qint64 roundAway(double v)
{
    return qint64(std::round(v));
}

// Thrown by the readers below for a value of the wrong kind and caught in TapeStyle::fromJson, so
// it does not leave this unit.
struct Malformed
{
};

// Absent and null both mean "not given" and yield the fallback; a value of another kind rejects
// the whole style. The readers that follow keep the same rule.
double number(const TypedJson &object, const char *key, double fallback)
{
    const TypedJson *v = object.find(QString::fromLatin1(key));
    if (!v || v->isNull())
        return fallback;
    if (!v->isNumber())
        throw Malformed();
    return v->toDouble();
}

// Stricter than number(): a numeric value that isInteger() refuses is malformed, not rounded.
int integer(const TypedJson &object, const char *key, int fallback)
{
    const TypedJson *v = object.find(QString::fromLatin1(key));
    if (!v || v->isNull())
        return fallback;
    if (!v->isInteger())
        throw Malformed();
    return int(v->toInteger());
}

bool flag(const TypedJson &object, const char *key, bool fallback)
{
    const TypedJson *v = object.find(QString::fromLatin1(key));
    if (!v || v->isNull())
        return fallback;
    if (v->kind() != TypedJson::Kind::boolean)
        throw Malformed();
    return v->toBool();
}

// A string that is not in the table is malformed too, so one unknown name discards the whole
// style, not just its key.
template<class E, std::size_t N>
E choice(const TypedJson &object, const char *key, const Names<E, N> &names, E fallback)
{
    const TypedJson *v = object.find(QString::fromLatin1(key));
    if (!v || v->isNull())
        return fallback;
    if (v->kind() != TypedJson::Kind::string)
        throw Malformed();
    const std::optional<E> found = names.find(v->toString());
    if (!found)
        throw Malformed();
    return *found;
}

// Returns nullptr for an absent or null key, which callers treat like an empty list.
const TypedJson *list(const TypedJson &object, const char *key)
{
    const TypedJson *v = object.find(QString::fromLatin1(key));
    if (!v || v->isNull())
        return nullptr;
    if (v->kind() != TypedJson::Kind::array)
        throw Malformed();
    return v;
}

// The finite test must come before the clamp, because std::clamp hands NaN back unchanged. It also
// sends infinity to the fallback, not to the upper limit. For the width, 2 becomes 1.0 while -1
// becomes the default 0.6.
double positiveOr(double value, double fallback, double low, double high)
{
    const double v = std::isfinite(value) && value > 0 ? value : fallback;
    return std::clamp(v, low, high);
}

} // namespace

double factor(TickWeight weight)
{
    switch (weight) {
    case TickWeight::thin: return 0.6;
    case TickWeight::normal: return 1.0;
    case TickWeight::bold: return 1.7;
    }
    // Reached only by a value outside the enumerators; it then counts as normal.
    return 1.0;
}

double factor(TickLength length)
{
    switch (length) {
    case TickLength::short_: return 0.7;
    case TickLength::normal: return 1.0;
    case TickLength::long_: return 1.5;
    }
    return 1.0;
}

// These overloads give the stored spelling, which toJson writes and fromJson looks up in the same
// tables. Text for people belongs in displayName.
QString valueName(TickStyle v) { return tickNames.of(v); }
QString valueName(TickReach v) { return reachNames.of(v); }
QString valueName(TickWeight v) { return weightNames.of(v); }
QString valueName(TickLength v) { return lengthNames.of(v); }
QString valueName(TapeFont v) { return fontNames.of(v); }
QString valueName(TapeNumberAlign v) { return alignNames.of(v); }
QString valueName(TapeLabelFormat v) { return formatNames.of(v); }
QString valueName(TapeTrim v) { return trimNames.of(v); }
QString valueName(HighlightAlign v) { return highlightNames.of(v); }
QString valueName(TapeScale v) { return scaleNames.of(v); }
QString valueName(SightForm v) { return formNames.of(v); }
QString valueName(WheelDirection v) { return directionNames.of(v); }

QString displayName(TapeScale v)
{
    // Indexed by enum value like the name tables, so it must follow the order of TapeScale. This
    // wording is not stored and may change freely.
    static const std::array<const char *, 5> names{"None", "Inches (1/16)", "Millimetres", "24 marks per inch",
                                                    "32 marks per inch"};
    return QString::fromLatin1(names.at(std::size_t(v)));
}

// Accepts the ends in either order: a = 40, b = 20 gives the range 20 to 40. Equal ends are kept
// as a range of zero width.
std::optional<TapeHighlight> TapeHighlight::fromMap(const TypedJson &value)
{
    if (value.kind() != TypedJson::Kind::object)
        return std::nullopt;
    const TypedJson *a = value.find(QStringLiteral("a"));
    const TypedJson *b = value.find(QStringLiteral("b"));
    if (!a || !b || !a->isNumber() || !b->isNumber() || !std::isfinite(a->toDouble()) || !std::isfinite(b->toDouble()))
        return std::nullopt;
    return TapeHighlight{std::min(a->toDouble(), b->toDouble()), std::max(a->toDouble(), b->toDouble())};
}

const TapeStyle &TapeStyle::defaults()
{
    // Built on the first call and shared from then on; C++ makes this initialization thread-safe.
    static const TapeStyle style;
    return style;
}

QString TapeStyle::labelText(double distance) const
{
    // Rounding comes before the format is applied, so 99.5 counts as 100 and prints "00" in the
    // two-digit format.
    const qint64 n = roundAway(distance);
    const QString full = QString::number(n);
    auto twoDigit = [&] {
        // From 100 up only the last two digits remain, padded with a zero: 105 gives "05", 120
        // gives "20". Below 100 the number prints unpadded.
        if (n >= 100)
            return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
        return full;
    };
    switch (labelFormat) {
    case TapeLabelFormat::full: return full;
    case TapeLabelFormat::twoDigit: return twoDigit();
    case TapeLabelFormat::oneDigit:
        // Only whole tens shrink to their tens digit: 40 gives "4", 120 gives "2" and 100 gives
        // "0". Others fall back to two digits, so 45 stays "45".
        if (n >= 10 && n % 10 == 0)
            return QString::number((n % 100) / 10);
        return twoDigit();
    case TapeLabelFormat::removeLast0:
        // The length test keeps a lone "0" from becoming empty. Just one zero goes: 100 gives
        // "10".
        if (full.size() >= 2 && full.endsWith(QLatin1Char('0')))
            return full.chopped(1);
        return full;
    }
    return full;
}

bool TapeStyle::isMajor(double distance) const
{
    // An interval of 0 or less makes every mark major and keeps fmod from dividing by zero. The
    // remainder must be exactly 0, so with 10 a distance of 20.5 is not major, while 0 is.
    return majorEvery <= 0 || std::fmod(distance, double(majorEvery)) == 0;
}

// The short keys are the storage format and must match those read in fromJson. Values go out as
// they are, without the limits of forRendering.
QString TapeStyle::toJson() const
{
    // The two lists are built first because they are moved into the object below; hl and sr must
    // not be used after that.
    TypedJson hl = TypedJson::array();
    for (const TapeHighlight &h : highlights)
        hl.append(TypedJson::object().add(QStringLiteral("a"), TypedJson::decimal(h.from))
                      .add(QStringLiteral("b"), TypedJson::decimal(h.to)));
    TypedJson sr = TypedJson::array();
    for (double d : shortRange)
        sr.append(TypedJson::decimal(d));
    TypedJson o = TypedJson::object();
    o.add("w", TypedJson::decimal(widthIn))
        .add("tick", TypedJson::string(valueName(tick)))
        .add("font", TypedJson::string(valueName(font)))
        .add("fs", TypedJson::decimal(fontSizePt))
        .add("le", TypedJson::integer(labelEvery))
        .add("lz", TypedJson::boolean(labelZero))
        .add("me", TypedJson::integer(majorEvery))
        .add("ps", TypedJson::decimal(printScale))
        .add("sc", TypedJson::string(valueName(scale)))
        .add("na", TypedJson::string(valueName(numberAlign)))
        .add("fm", TypedJson::string(valueName(form)))
        .add("wd", TypedJson::decimal(wheelDiameterIn))
        .add("wt", TypedJson::decimal(wheelTurnsPerInch))
        .add("wr", TypedJson::string(valueName(wheelDirection)))
        .add("md", TypedJson::integer(mediumEvery))
        .add("lf", TypedJson::string(valueName(labelFormat)))
        .add("tr", TypedJson::string(valueName(trim)))
        .add("hl", std::move(hl))
        .add("ha", TypedJson::string(valueName(highlightAlign)))
        .add("sr", std::move(sr))
        .add("ht", TypedJson::string(headerText))
        .add("hd", TypedJson::boolean(headerDensityAltitude))
        .add("hs", TypedJson::boolean(headerSpeed))
        .add("tx", TypedJson::string(valueName(tickReach)))
        .add("tw", TypedJson::string(valueName(tickWeight)))
        .add("tl", TypedJson::string(valueName(tickLength)));
    return o.write();
}

// Fields are filled into a local style that is returned only when every key has been read, so a
// failure halfway never leaks a mixture of read and default values.
TapeStyle TapeStyle::fromJson(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return defaults();
    const std::optional<TypedJson> doc = TypedJson::parse(*text);
    if (!doc || doc->kind() != TypedJson::Kind::object)
        return defaults();
    const TypedJson &o = *doc;
    const TapeStyle &d = defaults();
    try {
        TapeStyle s;
        s.widthIn = number(o, "w", d.widthIn);
        s.tick = choice(o, "tick", tickNames, d.tick);
        s.font = choice(o, "font", fontNames, d.font);
        s.fontSizePt = number(o, "fs", d.fontSizePt);
        // The literal fallbacks here and below stand apart from the member defaults in the header;
        // changing a default there does not change what an absent key means.
        s.labelEvery = integer(o, "le", 10);
        s.labelZero = flag(o, "lz", true);
        s.majorEvery = integer(o, "me", 10);
        s.printScale = number(o, "ps", d.printScale);
        s.scale = choice(o, "sc", scaleNames, d.scale);
        s.numberAlign = choice(o, "na", alignNames, d.numberAlign);
        s.form = choice(o, "fm", formNames, d.form);
        s.wheelDiameterIn = number(o, "wd", d.wheelDiameterIn);
        s.wheelTurnsPerInch = number(o, "wt", d.wheelTurnsPerInch);
        s.wheelDirection = choice(o, "wr", directionNames, d.wheelDirection);
        // An absent key gives 0, whereas a newly built TapeStyle has 5. The text "{}" therefore
        // does not yield a style equal to defaults().
        s.mediumEvery = integer(o, "md", 0);
        s.labelFormat = choice(o, "lf", formatNames, d.labelFormat);
        s.trim = choice(o, "tr", trimNames, d.trim);
        // A wrong kind for the list itself rejects the style, but an entry that is no valid
        // highlight is merely dropped.
        if (const TypedJson *hl = list(o, "hl")) {
            for (const TypedJson &item : hl->items()) {
                if (std::optional<TapeHighlight> h = TapeHighlight::fromMap(item))
                    s.highlights.push_back(*h);
            }
        }
        s.highlightAlign = choice(o, "ha", highlightNames, d.highlightAlign);
        if (const TypedJson *sr = list(o, "sr")) {
            for (const TypedJson &item : sr->items()) {
                // Entries that are not numbers above 0 are skipped; the rest keep their order and
                // any duplicates.
                if (item.isNumber() && item.toDouble() > 0)
                    s.shortRange.push_back(item.toDouble());
            }
        }
        // Read by hand since no helper covers free text; absent or null leaves the header empty.
        if (const TypedJson *ht = o.find(QStringLiteral("ht")); ht && !ht->isNull()) {
            if (ht->kind() != TypedJson::Kind::string)
                throw Malformed();
            s.headerText = ht->toString();
        }
        s.headerDensityAltitude = flag(o, "hd", false);
        s.headerSpeed = flag(o, "hs", false);
        s.tickReach = choice(o, "tx", reachNames, d.tickReach);
        s.tickWeight = choice(o, "tw", weightNames, d.tickWeight);
        s.tickLength = choice(o, "tl", lengthNames, d.tickLength);
        return s;
    } catch (const Malformed &) {
        return defaults();
    }
}

TapeStyle TapeStyle::forRendering() const
{
    const TapeStyle &d = defaults();
    // Starting from a full copy carries over all fields without limits, such as intervals,
    // highlights and enums.
    TapeStyle s = *this;
    // The lower limit is 3.5 mm expressed in inches, about 0.138.
    s.widthIn = positiveOr(widthIn, d.widthIn, 3.5 / 25.4, 1.0);
    s.fontSizePt = positiveOr(fontSizePt, d.fontSizePt, 4.0, 10.0);
    s.printScale = positiveOr(printScale, d.printScale, 0.85, 1.15);
    s.wheelDiameterIn = positiveOr(wheelDiameterIn, d.wheelDiameterIn, 1.0, 3.5);
    s.wheelTurnsPerInch = positiveOr(wheelTurnsPerInch, d.wheelTurnsPerInch, 0.05, 20.0);
    return s;
}
