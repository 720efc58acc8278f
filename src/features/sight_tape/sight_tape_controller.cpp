/*
 * Holds the input texts of the sight tape tool and turns them into a calibrated flight model, a
 * list of marks and advice about them. An edit is stored in the input memory and, when it bears on
 * the tape, restarts a short timer that ends in generate(). That method checks the inputs, builds
 * and calibrates the engine, and replaces the shown tape on success or leaves a stop text instead.
 * Bow, arrow and sight choices fill the same texts but spare what the archer typed. Marks are kept
 * in the engine's own scale, and sight geometry and wheel stretch are applied on the way out.
 */
#include "features/sight_tape/sight_tape_controller.h"

#include "ballistics/atmosphere.h"
#include "ballistics/ballistics_error.h"
#include "ballistics/fletching_drag.h"
#include "ballistics/launch_speed_estimate.h"
#include "data/catalog/catalog_data.h"
#include "data/catalog/catalog_rules.h"
#include "data/input_memory.h"
#include "features/sight_tape/dial_tape.h"
#include "features/sight_tape/tape_distances.h"
#include "features/sight_tape/tape_input.h"
#include "support/number_rules.h"
#include "support/typed_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

const QString defaultFletching = QStringLiteral("3 x 2 in low profile");
const QString yd = QStringLiteral("yd");
const QString calibrationKey = QStringLiteral("tape.calibration");
const QString marksRowsKey = QStringLiteral("tape.marksRows");

using MarksRows = std::vector<std::pair<QString, QString>>;

// These names are what the input memory holds for the method, and the constructor hands the same
// function to getEnum to read them back. Renaming one would make a remembered choice unknown, and
// the method would fall back to none.
QString calibrationName(TapeCalibration method)
{
    switch (method) {
    case TapeCalibration::none: return QStringLiteral("none");
    case TapeCalibration::reference: return QStringLiteral("reference");
    case TapeCalibration::marks: return QStringLiteral("marks");
    case TapeCalibration::downrange: return QStringLiteral("downrange");
    }
    return {};
}

// The marks rows as remembered: pairs of distance and travel texts.
QString marksRowsText(const MarksRows &rows)
{
    QJsonArray list;
    for (const auto &[distance, travel] : rows)
        list.append(QJsonArray{distance, travel});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The remembered rows, when they are 2 to 4 pairs of texts.
std::optional<MarksRows> marksRowsFrom(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // The same limits of 2 and 4 rows are kept by removeMarksRow() and addMarksRow(). Widening
    // them there alone would make the saved rows be refused at the next start.
    if (!document.isArray() || document.array().size() < 2 || document.array().size() > 4)
        return std::nullopt;
    MarksRows rows;
    for (const QJsonValue &row : document.array()) {
        const QJsonArray pair = row.toArray();
        // One malformed pair rejects the whole list, so the constructor falls back to its two
        // starting rows instead of showing a partial set.
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
            return std::nullopt;
        rows.emplace_back(pair[0].toString(), pair[1].toString());
    }
    return rows;
}

// Whole bounds print without decimals and others in their shortest exact form, so 600 reads "600"
// and 0.05 reads "0.05" in the stop text.
QString bound(double v)
{
    return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString whole(double v)
{
    return QString::number(qint64(std::round(v)));
}

} // namespace

// Rows are found by the enum's numeric value, so their order must match TapeField exactly, and a
// new field needs its row at the same place. The last two numbers are the bounds generate()
// enforces on the fields it uses. An empty memory key means the text is not remembered: wheel
// turns come from the tape style instead.
const TapeFieldInfo &tapeFieldInfo(TapeField field)
{
    static const std::array<TapeFieldInfo, tapeFieldCount> infos{{
        {"Arrow speed", "fps", "tape.speed", "", true, 50, 600},
        {"Density altitude", "ft", "tape.densityAlt", "0", true, -2000, 20000},
        {"Arrow weight", "gr", "tape.arrowWeight", "400", true, 50, 1500},
        {"Arrow diameter", "in", "tape.arrowDiameter", "0.246", true, 0.05, 0.6},
        {"Sight radius", "in", "tape.sightRadius", "", true, 5, 80},
        {"Peep height", "in", "tape.peepHeight", "4.5", true, 0.1, 15},
        {"Draw length", "in", "tape.drawLength", "", false, 10, 40},
        {"Arrow length", "in", "tape.arrowLength", "", false, 10, 40},
        {"Zero", yd, "tape.zeroDistance", "20", true, 1, 200},
        {"Farthest", yd, "tape.maxDistance", "80", true, 1, 300},
        {"Mark every", yd, "tape.step", "5", true, 1, 50},
        {"A mark every 1, from", yd, "tape.switchAt", "", false, 1, 300},
        {"Nearer distance", yd, "tape.calNear", "20", true, 1, 200},
        {"Farther distance", yd, "tape.calFar", "60", true, 1, 300},
        {"Pin travel", "in", "tape.calTravel", "", true, 0.001, 20},
        {"Nearer distance", yd, "tape.drNearDist", "1", true, 1, 200},
        {"Speed at nearer distance", "fps", "tape.drNearSpeed", "", true, 50, 600},
        {"Farther distance", yd, "tape.drFarDist", "60", true, 1, 300},
        {"Speed at farther distance", "fps", "tape.drFarSpeed", "", true, 50, 600},
        {"Sight reads at zero", "", "tape.zeroMark", "", false, -1000, 1000},
        {"Sight marks per inch", "/in", "tape.markPitch", "", false, 0.01, 1000},
        {"Steps between marks", "", "tape.markDivisions", "10", false, 1, 1000},
        {"Dial ratio", "", "tape.dialRatio", "1", false, 0.05, 50},
        {"Track slope", "", "tape.inverseSlope", "0", false, -10, 10},
        {"Wheel turns per inch", "turns / in", "", "", true, 0.05, 20},
    }};
    return infos.at(std::size_t(field));
}

// Display wording, kept apart from calibrationName() so that it can be reworded without touching
// what is stored.
QString calibrationText(TapeCalibration method)
{
    switch (method) {
    case TapeCalibration::none: return QStringLiteral("Quick start \u2014 speed only");
    case TapeCalibration::reference: return QStringLiteral("Reference mark \u2014 one measured travel");
    case TapeCalibration::marks: return QStringLiteral("Launch speed + 2\u20134 marks \u2014 fit sighted-in distances");
    case TapeCalibration::downrange: return QStringLiteral("Downrange speeds \u2014 two chronograph readings");
    }
    return {};
}

// Restores the last session's inputs. Each text is also copied to _lastSeen, and nothing restored
// is entered in _typed, so a profile applied afterwards may still replace remembered values.
SightTapeController::SightTapeController(Services services, QObject *parent) : QObject(parent), _s(std::move(services))
{
    for (int i = 0; i < tapeFieldCount; ++i) {
        const TapeFieldInfo &info = tapeFieldInfo(TapeField(i));
        _texts[std::size_t(i)] = info.memoryKey.isEmpty() ? info.defaultText
                                                          : _s.memory.initialText(info.memoryKey, info.defaultText);
        _lastSeen[std::size_t(i)] = _texts[std::size_t(i)];
    }
    _unit = _s.memory.getEnum(QStringLiteral("tape.unit"), std::vector{DistanceUnit::yards, DistanceUnit::meters},
                              distanceUnitName)
                .value_or(DistanceUnit::yards);
    _fletching = _s.memory.initialText(QStringLiteral("tape.fletching"), defaultFletching);
    _clickNotation = _s.memory.getBool(QStringLiteral("tape.clickNotation")).value_or(false);
    _solveSpeed = _s.memory.getBool(QStringLiteral("tape.solveSpeed")).value_or(false);
    // The method and its marks are remembered as the fields are: a quit drops none.
    _calibration = _s.memory
                       .getEnum(calibrationKey,
                                std::vector{TapeCalibration::none, TapeCalibration::reference, TapeCalibration::marks,
                                            TapeCalibration::downrange},
                                calibrationName)
                       .value_or(TapeCalibration::none);
    _marksRows = marksRowsFrom(_s.memory.get(marksRowsKey))
                     .value_or(MarksRows{{QStringLiteral("40"), QString()}, {QStringLiteral("60"), QString()}});
    // Runs last because it overwrites the wheel turns text, which has no memory key, with the
    // number in the current style.
    showWheelTurns();
}

// Closing cancels the pending timer. Weather replies and message buttons can't be cancelled from
// here, so those callbacks hold a weak pointer to _alive and give up once it has expired.
SightTapeController::~SightTapeController()
{
    *_alive = false;
    close();
}

// Applies the given profiles without force and then generates directly instead of waiting for the
// timer. The lists of kept values are dropped here, whereas pickBow() and pickArrow() report them.
// With inputs still missing, generate() is not called from here.
void SightTapeController::open(const std::optional<BowProfile> &bow, const std::optional<ArrowProfile> &arrow)
{
    if (bow) {
        _bow = bow;
        applyBow(*bow);
    }
    if (arrow) {
        _arrow = arrow;
        applyArrow(*arrow);
    }
    // The tape of the values kept from last time shows at once.
    if (missingInputs().isEmpty())
        generate();
    emit changed();
}

// Clearing _open also silences what is still on its way: scheduleLive() starts no timer, message()
// shows nothing, and late weather replies are ignored.
void SightTapeController::close()
{
    _open = false;
    if (_timer) {
        _s.timers.cancel(*_timer);
        _timer.reset();
    }
}

// ---- fields

bool SightTapeController::isLive(TapeField f)
{
    // generate() reads none of the five fields refused here, so editing them need not rebuild the
    // tape. A field that starts to feed the model has to leave this list.
    switch (f) {
    case TapeField::drawLength:
    case TapeField::arrowLength:
    case TapeField::zeroMark:
    case TapeField::markPitch:
    case TapeField::markDivisions:
        return false;
    default:
        return true;
    }
}

// Lists the fields that a bow, an arrow or a catalog sight can fill. For these it matters whether
// the archer typed the value, so a newly fillable field must be added here or the next profile
// would overwrite typed text.
bool SightTapeController::isWatched(TapeField f)
{
    switch (f) {
    case TapeField::speed:
    case TapeField::sightRadius:
    case TapeField::peepHeight:
    case TapeField::drawLength:
    case TapeField::arrowWeight:
    case TapeField::arrowDiameter:
    case TapeField::arrowLength:
    case TapeField::zeroMark:
    case TapeField::markPitch:
    case TapeField::markDivisions:
    case TapeField::dialRatio:
    case TapeField::inverseSlope:
        return true;
    default:
        return false;
    }
}

void SightTapeController::setText(TapeField field, const QString &text)
{
    write(field, text, false);
}

// Common path for typed and filled text. `fill` tells a value put in by a profile or the catalog
// from one the archer gave, and only the latter enters _typed. Unchanged text returns at once: it
// is not stored again, restarts no timer and does not count as typed.
void SightTapeController::write(TapeField field, const QString &text, bool fill)
{
    const std::size_t i = std::size_t(field);
    if (_texts[i] == text)
        return;
    const bool wasFilling = _filling;
    _filling = fill;
    _texts[i] = text;
    if (isWatched(field) && _lastSeen[i] != text) {
        _lastSeen[i] = text;
        if (!_filling)
            _typed.insert(int(field));
    }
    _filling = wasFilling;
    const TapeFieldInfo &info = tapeFieldInfo(field);
    if (!info.memoryKey.isEmpty())
        _s.memory.set(info.memoryKey, text);
    // Wheel turns live in the tape style, so the typed text is passed on there instead of to the
    // input memory.
    if (field == TapeField::wheelTurns)
        onWheelTurnsTyped();
    if (isLive(field))
        scheduleLive();
    emit changed();
}

// "yd" in the field table stands for the chosen distance unit, so it is swapped for the current
// label. Other units, such as inches and fps, stay the same when the archer switches to meters.
QString SightTapeController::unitOf(TapeField field) const
{
    const QString u = tapeFieldInfo(field).unit;
    return u == yd ? unitLabel() : u;
}

// With two downrange readings, or with marks and the speed solved for, calibration supplies the
// launch speed. A blank speed field then doesn't hold up the tape.
bool SightTapeController::speedRequired() const
{
    return !(_calibration == TapeCalibration::downrange || (_calibration == TapeCalibration::marks && _solveSpeed));
}

double SightTapeController::num(TapeField field, double fallback) const
{
    return parseNum(text(field), fallback);
}

// Marks the choice as made by hand, so applyArrow() reports a differing suggestion instead of
// applying it unless it is forced.
void SightTapeController::pickFletching(const QString &description)
{
    _fletching = description;
    _fletchingByHand = true;
    _s.memory.set(QStringLiteral("tape.fletching"), description);
    scheduleLive();
    emit changed();
}

// This is the drag the engine starts from, and with no calibration it is the final value. A
// description without a known coefficient counts as 2.0.
double SightTapeController::cd() const
{
    return fletchingDragCoefficient(_fletching).value_or(2.0);
}

void SightTapeController::setClickNotation(bool on)
{
    _clickNotation = on;
    _s.memory.setBool(QStringLiteral("tape.clickNotation"), on);
    emit changed();
}

// generate() divides measured travels by this geometry's factor, and the output methods multiply
// marks by it. Both sides must use the same factor for a measured mark to come back where it was
// measured.
SightGeometry SightTapeController::geometry() const
{
    return SightGeometry{num(TapeField::dialRatio, 1), num(TapeField::inverseSlope, 0)}.orDefault();
}

std::optional<SightScale> SightTapeController::sightScale() const
{
    const double pitch = num(TapeField::markPitch, 0);
    // Written as a negated test so that NaN is turned away along with zero and negative pitches.
    if (!(pitch > 0))
        return std::nullopt;
    // Divisions are rounded to a whole number of at least 1 and capped at a million before the
    // cast, so a huge entry can't overflow the int: 10.4 becomes 10, and 0 becomes 1.
    const double divisions = std::max(1.0, std::round(num(TapeField::markDivisions, 10)));
    const SightScale scale{pitch, int(std::min(divisions, 1e6)), _clickNotation};
    if (!scale.valid())
        return std::nullopt;
    return scale;
}

void SightTapeController::setCalibration(TapeCalibration method)
{
    _calibration = method;
    _s.memory.setEnum(calibrationKey, method, calibrationName);
    scheduleLive();
    emit changed();
}

// Besides choosing the fit, this decides through speedRequired() whether a blank speed stops the
// marks method.
void SightTapeController::setSolveSpeed(bool on)
{
    _solveSpeed = on;
    _s.memory.setBool(QStringLiteral("tape.solveSpeed"), on);
    scheduleLive();
    emit changed();
}

// An index outside the rows is ignored, and an unchanged row returns before anything is stored, so
// repeated notifications from an editor don't keep restarting the timer.
void SightTapeController::setMarksRow(int index, const QString &distance, const QString &travel)
{
    if (index < 0 || std::size_t(index) >= _marksRows.size())
        return;
    if (_marksRows[std::size_t(index)] == std::pair{distance, travel})
        return;
    _marksRows[std::size_t(index)] = {distance, travel};
    rememberMarksRows();
    scheduleLive();
    emit changed();
}

void SightTapeController::addMarksRow()
{
    // A fifth row would make marksRowsFrom() refuse the whole list at the next start.
    if (_marksRows.size() >= 4)
        return;
    _marksRows.emplace_back();
    rememberMarksRows();
    scheduleLive();
    emit changed();
}

void SightTapeController::removeMarksRow(int index)
{
    // Two rows always remain, the fewest marksRowsFrom() accepts. A row the archer doesn't need
    // can stay blank, since generate() skips it.
    if (_marksRows.size() <= 2 || index < 0 || std::size_t(index) >= _marksRows.size())
        return;
    _marksRows.erase(_marksRows.begin() + index);
    rememberMarksRows();
    scheduleLive();
    emit changed();
}

void SightTapeController::rememberMarksRows()
{
    _s.memory.set(marksRowsKey, marksRowsText(_marksRows));
}

// ---- unit

void SightTapeController::switchUnit(DistanceUnit unit)
{
    if (unit == _unit)
        return;
    const bool toMeters = unit == DistanceUnit::meters;
    _unit = unit;
    _s.memory.set(QStringLiteral("tape.unit"), distanceUnitName(unit));
    // Text that doesn't parse is left as it is. Numbers are rounded to whole units: 40 yd is
    // 36.576 m and becomes 37, and switching back gives 40.46 and so 40. Rounding can shift a
    // distance slightly on the way there and back.
    auto convert = [&](const QString &t) -> QString {
        const std::optional<double> v = parseDecimal(t);
        if (!v)
            return t;
        return whole(toMeters ? *v * 0.9144 : *v / 0.9144);
    };
    for (TapeField f : {TapeField::zeroDistance, TapeField::maxDistance, TapeField::calNear, TapeField::calFar,
                        TapeField::drNearDist, TapeField::drFarDist})
        write(f, convert(text(f)), false);
    // The step has its own conversion rule in convertTapeStep(), so it doesn't go through the
    // lambda.
    if (const std::optional<double> v = parseDecimal(text(TapeField::step)))
        write(TapeField::step, whole(convertTapeStep(toMeters, *v)), false);
    // Only the distance of a row is converted. The travel beside it is measured in inches,
    // whichever distance unit is chosen.
    for (auto &row : _marksRows)
        row.first = convert(row.first);
    rememberMarksRows();
    // The old tape and calibration points hold distances in the former unit and would be read
    // wrongly under the new label. They go at once, while the writes above that changed a text
    // have restarted the timer for a new tape.
    _engine.reset();
    _tape.reset();
    _calPoints.clear();
    _notes.clear();
    emit changed();
    message(QStringLiteral("Switched to %1: Zero %2, Max %3, Step %4 %5. Sight radius and peep stay in inches. "
                           "Generate the tape again.")
                .arg(toMeters ? QStringLiteral("meters") : QStringLiteral("yards"), text(TapeField::zeroDistance),
                     text(TapeField::maxDistance), text(TapeField::step), unitLabel()));
}

// ---- profiles

QStringList SightTapeController::fillFromProfile(const std::vector<FillEntry> &entries, bool force)
{
    // Fills each field the archer hasn't typed in, or every listed one when forced, and returns a
    // phrase for each typed value that differs from the profile. The caller decides whether to
    // show those phrases.
    QStringList kept;
    for (const FillEntry &e : entries) {
        // Zero or less in a profile means the value isn't known, so the field keeps its text even
        // when forced.
        if (!(e.value > 0))
            continue;
        if (force || !_typed.contains(int(e.field))) {
            write(e.field, QString::number(e.value, 'f', e.digits), true);
            // A forced fill takes the field off the typed list, so from then on it follows later
            // profiles again.
            _typed.remove(int(e.field));
            continue;
        }
        const QString typed = text(e.field).trimmed();
        const std::optional<double> v = parseDecimal(typed);
        if (!v)
            continue;
        // Differences too small to show at the field's precision are not reported. With 2 digits
        // the limit is 0.005, so a typed 4.5 against 4.504 passes silently, while 4.51 is listed.
        if (std::abs(*v - e.value) >= 0.5 / std::pow(10.0, e.digits))
            kept << QStringLiteral("%1 %2 %3 (profile %4 %3)")
                        .arg(e.label, typed, e.unit, QString::number(e.value, 'f', e.digits));
    }
    return kept;
}

// Fills the bow's four fields, then looks for the sight fitted to this bow. The sight comes along
// even when typed values were kept, because it mainly sets the tape style.
QStringList SightTapeController::applyBow(const BowProfile &bow, bool force)
{
    QStringList kept = fillFromProfile({{TapeField::speed, 0, "speed", "fps", bow.arrowSpeedFps},
                                        {TapeField::sightRadius, 2, "sight radius", "in", bow.sightRadiusIn},
                                        {TapeField::peepHeight, 2, "peep height", "in", bow.peepHeightIn},
                                        {TapeField::drawLength, 1, "draw length", "in", bow.drawLengthIn}},
                                       force);
    std::optional<GearItem> sight;
    if (_s.gear) {
        for (const GearItem &g : _s.gear()) {
            // Both ids must be present, so an unsaved bow never matches gear that belongs to no
            // bow. With several sights on one bow, the first in the list wins.
            if (g.bowId && bow.id && *g.bowId == *bow.id && g.category == QLatin1String("Sight")) {
                sight = g;
                break;
            }
        }
    }
    // Also called with no sight, which clears the previous bow's sight id. Later style changes are
    // then no longer remembered for that sight.
    pickSight(sight);
    return kept;
}

// Fills the arrow's three fields and then suggests a fletching from its components. The suggestion
// follows the same rule as the fields: a choice made by hand stays and is reported, unless the
// call is forced.
QStringList SightTapeController::applyArrow(const ArrowProfile &arrow, bool force)
{
    QStringList kept = fillFromProfile({{TapeField::arrowWeight, 0, "weight", "gr", arrow.totalWeightGrains},
                                        {TapeField::arrowDiameter, 3, "diameter", "in", arrow.diameterIn},
                                        {TapeField::arrowLength, 2, "length", "in", arrow.lengthIn}},
                                       force);
    const QList<CustomComponent> custom = _s.customComponents ? _s.customComponents() : QList<CustomComponent>();
    const std::optional<CatalogComponent> point =
        _s.catalog.componentById(arrow.components.contains(QStringLiteral("point"))
                                     ? std::optional(arrow.components.value(QStringLiteral("point")))
                                     : std::nullopt,
                                 custom);
    QString suggestion;
    // A broadhead outranks the vane count, so a four-vane arrow with a broadhead gets the
    // broadhead entry. With neither a broadhead nor at least four vanes there is no suggestion,
    // and the current fletching stays.
    if (point && point->category == QLatin1String("broadhead"))
        suggestion = QStringLiteral("3 x 2 in + fixed broadhead");
    else if (arrow.vaneCount.value_or(0) >= 4)
        suggestion = QStringLiteral("4 x 2 in low profile");
    if (suggestion.isEmpty() || suggestion == _fletching)
        return kept;
    if (force || !_fletchingByHand) {
        _fletching = suggestion;
        // A suggested fletching is not a choice by hand, so the next arrow may replace it.
        _fletchingByHand = false;
        emit changed();
    } else {
        kept << QStringLiteral("fletching %1 (profile %2)").arg(_fletching, suggestion);
    }
    return kept;
}

// Builds a nameless profile from the texts. Blank or negative entries become 0, which
// fillFromProfile() reads as not known.
BowProfile SightTapeController::typedBow() const
{
    const auto given = [this](TapeField field) { return std::max(0.0, parseNum(text(field), 0)); };
    BowProfile bow;
    bow.arrowSpeedFps = given(TapeField::speed);
    bow.sightRadiusIn = given(TapeField::sightRadius);
    bow.peepHeightIn = given(TapeField::peepHeight);
    bow.drawLengthIn = given(TapeField::drawLength);
    return bow;
}

// First applies the bow without force, then offers the overwrite in a message when typed values
// stood in the way. Choosing no bow clears the selection but leaves the texts it filled.
void SightTapeController::pickBow(const std::optional<BowProfile> &bow)
{
    _bow = bow;
    if (!bow) {
        emit changed();
        return;
    }
    const QStringList kept = applyBow(*bow);
    emit changed();
    // The action holds its own copy of the bow, because _bow may have changed by the time the
    // button is pressed.
    tellKept(QStringLiteral("bow details"), kept, [this, b = *bow] { applyBow(b, true); });
}

void SightTapeController::pickArrow(const std::optional<ArrowProfile> &arrow)
{
    _arrow = arrow;
    if (!arrow) {
        emit changed();
        return;
    }
    const QStringList kept = applyArrow(*arrow);
    emit changed();
    tellKept(QStringLiteral("arrow details"), kept, [this, a = *arrow] { applyArrow(a, true); });
}

// Shows nothing when there was no conflict, since `kept` is then empty.
void SightTapeController::tellKept(const QString &what, const QStringList &kept, std::function<void()> overwrite)
{
    if (kept.isEmpty() || !_open || !_s.showMessage)
        return;
    std::weak_ptr<bool> alive = _alive;
    _s.showMessage(TapeMessage{QStringLiteral("Kept the %1 you typed: %2.").arg(what, kept.join(QStringLiteral("; "))),
                               12000, QStringLiteral("Use profile"), [this, alive, overwrite] {
                                   // The button can be pressed long after the message was made.
                                   // The controller may be gone or closed by then, so this is
                                   // tested before any member is used by the overwrite.
                                   if (alive.expired() || !_open)
                                       return;
                                   overwrite();
                                   emit changed();
                               }});
}

void SightTapeController::message(const QString &text, int ms)
{
    if (_open && _s.showMessage)
        _s.showMessage(TapeMessage{text, ms, {}, {}});
}

// ---- sight

QString SightTapeController::sightKey(const GearItem &sight)
{
    // The key is built from brand and model in lower case, not from the gear id, so two sights of
    // the same model share one remembered style. Brand "Abc" and model "One" give
    // "tape.sight.abc|one".
    return (QStringLiteral("tape.sight.") + sight.brand + QLatin1Char('|') + sight.model).toLower();
}

// Writes just the style parts that belong to the sight itself: width, form, wheel size, turns and
// direction. rememberForSight() compares two of these texts to detect a change, and
// tapeStyleForSight() reads the same keys back, so a key must be changed in both places.
QString SightTapeController::rememberedSightStyle(const TapeStyle &style)
{
    TypedJson o = TypedJson::object();
    o.add(QStringLiteral("w"), TypedJson::decimal(style.widthIn))
        .add(QStringLiteral("dial"), TypedJson::boolean(style.form == SightForm::wheel))
        .add(QStringLiteral("wd"), TypedJson::decimal(style.wheelDiameterIn))
        .add(QStringLiteral("wt"), TypedJson::decimal(style.wheelTurnsPerInch))
        .add(QStringLiteral("wdir"), TypedJson::string(style.wheelDirection == WheelDirection::clockwise
                                                           ? QStringLiteral("cw")
                                                           : QStringLiteral("ccw")));
    return o.write();
}

// Layers three sources, each over the one before: the current style, what the catalog knows of the
// sight, and what the archer last set for it. A value that is absent in one layer shows through
// from the layer below.
TapeStyle SightTapeController::tapeStyleForSight(const TapeStyle &style, std::optional<bool> dial,
                                                 const std::optional<QString> &remembered,
                                                 std::optional<double> wheelDiameterIn,
                                                 std::optional<double> wheelTurnsPerInch,
                                                 std::optional<double> widthIn)
{
    TapeStyle fitted = style;
    if (widthIn)
        fitted.widthIn = *widthIn;
    if (dial)
        fitted.form = *dial ? SightForm::wheel : SightForm::slider;
    if (wheelDiameterIn)
        fitted.wheelDiameterIn = *wheelDiameterIn;
    if (wheelTurnsPerInch)
        fitted.wheelTurnsPerInch = *wheelTurnsPerInch;
    if (!remembered)
        return fitted;
    const std::optional<TypedJson> doc = TypedJson::parse(*remembered);
    if (!doc || doc->kind() != TypedJson::Kind::object)
        return fitted;
    // Remembered values go into a second copy so that `fitted` stays whole. A number key of the
    // wrong kind then drops everything remembered and returns the catalog's fit.
    TapeStyle result = fitted;
    for (const auto &[key, target] : {std::pair{"w", &TapeStyle::widthIn}, std::pair{"wd", &TapeStyle::wheelDiameterIn},
                                      std::pair{"wt", &TapeStyle::wheelTurnsPerInch}}) {
        const TypedJson *v = doc->find(QString::fromLatin1(key));
        // A missing or null key is not an error: the value from the catalog or the current style
        // stays.
        if (!v || v->isNull())
            continue;
        if (!v->isNumber())
            return fitted;
        result.*target = v->toDouble();
    }
    // Unlike the numbers, a form or direction of the wrong kind is just passed over, and the rest
    // of what was remembered still applies.
    if (const TypedJson *d = doc->find(QStringLiteral("dial")); d && d->kind() == TypedJson::Kind::boolean)
        result.form = d->toBool() ? SightForm::wheel : SightForm::slider;
    if (const TypedJson *w = doc->find(QStringLiteral("wdir")); w && w->kind() == TypedJson::Kind::string) {
        if (w->toString() == QLatin1String("ccw"))
            result.wheelDirection = WheelDirection::counterClockwise;
        else if (w->toString() == QLatin1String("cw"))
            result.wheelDirection = WheelDirection::clockwise;
    }
    return result;
}

// Asks the sight catalog first, then the general gear catalog, then tapeWidthForSight(). Names are
// compared without regard to case.
std::optional<double> SightTapeController::tapeWidthFor(const GearItem &sight) const
{
    const QString brand = sight.brand.toLower();
    const QString model = sight.model.toLower();
    for (const CatalogSight &c : _s.catalog.sightCatalog()) {
        if (c.brand.toLower() == brand && c.model.toLower() == model) {
            if (c.tapeWidthIn)
                return c.tapeWidthIn;
            // The first match ends the search of this list even when it has no width, and the next
            // source is asked.
            break;
        }
    }
    for (const CatalogGear &g : _s.catalog.gearIn(QStringLiteral("sight"))) {
        if (g.brand.toLower() == brand && g.model.toLower() == model) {
            if (g.tapeWidthIn)
                return g.tapeWidthIn;
            break;
        }
    }
    return tapeWidthForSight(sight.brand, sight.model);
}

// Records the sight, fills its scale and geometry fields from the catalog, and fits the tape style
// to it. With no sight chosen, the fields and the style stay as they were.
void SightTapeController::pickSight(const std::optional<GearItem> &sight)
{
    _sightId = sight ? sight->id : std::nullopt;
    if (!sight) {
        emit changed();
        return;
    }
    std::optional<CatalogSight> entry;
    for (const CatalogSight &c : _s.catalog.sightCatalog()) {
        if (c.brand.toLower() == sight->brand.toLower() && c.model.toLower() == sight->model.toLower()) {
            entry = c;
            break;
        }
    }
    if (entry) {
        // Values the archer typed are left alone, and unlike profile fields there is no report of
        // a difference. Writing with fill set keeps these fields open to the next sight's values.
        auto fill = [&](TapeField f, const std::optional<double> &v, int digits) {
            if (v && !_typed.contains(int(f)))
                write(f, QString::number(*v, 'f', digits), true);
        };
        fill(TapeField::zeroMark, entry->zeroMark, 2);
        fill(TapeField::markPitch, entry->markPitch, 3);
        fill(TapeField::markDivisions,
             entry->markDivisions ? std::optional<double>(*entry->markDivisions) : std::nullopt, 0);
        fill(TapeField::dialRatio, entry->dialRatio, 2);
        fill(TapeField::inverseSlope, entry->inverseSlope, 2);
        if (entry->clickNotation)
            _clickNotation = *entry->clickNotation;
    }
    const TapeStyle fitted = tapeStyleForSight(
        _s.style(), _s.catalog.dialForSight(sight->brand, sight->model), _s.memory.get(sightKey(*sight)),
        entry ? entry->wheelDiameterIn : std::nullopt, entry ? entry->wheelTurnsPerInch : std::nullopt,
        tapeWidthFor(*sight));
    // The flag covers setStyle() because _sightStyleAtPick still describes the previous sight at
    // this moment. If the change comes back through styleChanged(), rememberForSight() would
    // otherwise store the fitted style as the archer's own.
    _applyingSight = true;
    _s.setStyle(fitted);
    _applyingSight = false;
    // This is the baseline for rememberForSight(): a style that still equals it has not been
    // changed since the pick and is not stored.
    _sightStyleAtPick = rememberedSightStyle(fitted);
    emit changed();
}

// Handles a changed tape style. The tape is rebuilt as well, because generate() takes the sight's
// form, the wheel and the short-range setting from the style.
void SightTapeController::styleChanged()
{
    rememberForSight();
    scheduleLive();
    emit changed();
}

void SightTapeController::rememberForSight()
{
    // While a typed number is being passed to the style, the field is not rewritten, so the
    // archer's text stays as typed.
    if (!_syncingWheelTurns)
        showWheelTurns();
    if (_applyingSight || !_sightId || !_s.gear)
        return;
    const QString now = rememberedSightStyle(_s.style());
    for (const GearItem &g : _s.gear()) {
        if (g.id == _sightId) {
            // Storing only a changed style lets an untouched sight keep following the catalog's
            // values.
            if (now != _sightStyleAtPick)
                _s.memory.set(sightKey(g), now);
            return;
        }
    }
}

// Brings the wheel turns field in line with the style. It sets the text directly instead of
// through write(), which would try to pass the number back to the style and restart the timer.
void SightTapeController::showWheelTurns()
{
    const double t = _s.style().wheelTurnsPerInch;
    const std::optional<double> shown = parseDecimal(text(TapeField::wheelTurns));
    // Compares numbers, not texts, so a typed "1.50" is not replaced by "1.5" when the style
    // already holds that value.
    if (shown && std::abs(*shown - t) < 1e-9)
        return;
    _syncingWheelTurns = true;
    _texts[std::size_t(TapeField::wheelTurns)] =
        t == std::floor(t) && std::abs(t) < 1e15 ? QString::number(qint64(t))
                                                  : QString::number(t, 'g', QLocale::FloatingPointShortest);
    _syncingWheelTurns = false;
}

// Passes the typed turns to the tape style. The other direction is showWheelTurns(), and
// _syncingWheelTurns keeps the two from answering each other.
void SightTapeController::onWheelTurnsTyped()
{
    if (_syncingWheelTurns)
        return;
    const std::optional<double> v = parseDecimal(text(TapeField::wheelTurns));
    // Half-typed or out-of-range text is ignored and the style keeps its last usable number. The
    // bounds repeat those of the wheel turns row in tapeFieldInfo(), so change both together.
    if (!v || !(*v >= 0.05 && *v <= 20))
        return;
    TapeStyle style = _s.style();
    if (std::abs(*v - style.wheelTurnsPerInch) < 1e-9)
        return;
    style.wheelTurnsPerInch = *v;
    _syncingWheelTurns = true;
    _s.setStyle(style);
    _syncingWheelTurns = false;
}

// ---- actions

void SightTapeController::pullWeatherDensityAltitude()
{
    message(QStringLiteral("Getting the weather here..."), 2000);
    if (!_s.air) {
        message(QStringLiteral("Couldn't get the weather here. Check your connection and location access, or type the "
                               "density altitude."));
        return;
    }
    // Each request takes the next number, and a reply counts only if its number is still the
    // latest. After two presses, the reply to request 1 finds _weatherRequest at 2 and is dropped,
    // in whichever order the replies arrive.
    const int request = ++_weatherRequest;
    std::weak_ptr<bool> alive = _alive;
    _s.air->fetchAir([this, alive, request](std::optional<TapeAir> air) {
        if (alive.expired() || !_open || request != _weatherRequest)
            return;
        // A missing reading becomes NaN here, so `da` is defined before the test below looks at
        // it.
        const double da = air ? Atmosphere::densityAltitudeFtFromStation(air->humidity, air->stationHpa, air->tempC)
                              : std::nan("");
        // A station pressure outside 300 to 1100 hPa is treated as a failed reading, so the
        // density altitude already in the field survives.
        if (!air || !std::isfinite(da) || !(air->stationHpa >= 300 && air->stationHpa <= 1100)) {
            message(QStringLiteral("Couldn't get the weather here. Check your connection and location access, or "
                                   "type the density altitude."));
            return;
        }
        // Goes through write() like typing, so the value is remembered and the tape is rebuilt
        // shortly after.
        write(TapeField::densityAlt, whole(da), false);
        QString text = QStringLiteral("Density altitude %1 ft: %2\u00B0C (%3\u00B0F), %4% humidity, %5 hPa at the station.")
                           .arg(whole(da), whole(air->tempC), whole(air->tempC * 9 / 5 + 32),
                                whole(air->humidity * 100), whole(air->stationHpa));
        if (air->approximate)
            text += QStringLiteral(" The position is only approximate.");
        message(text);
    });
}

// Estimates a launch speed from the bow's rating and puts it in the speed field. It needs a picked
// bow, because the draw weight has no field of its own and comes from the profile.
void SightTapeController::estimateSpeedFromRating(const std::optional<double> &ratedFps)
{
    if (!_bow || !ratedFps || !(*ratedFps > 0)) {
        message(QStringLiteral("Pick a bow from the catalog (one with a rated speed) to estimate from."));
        return;
    }
    // A typed draw length wins over the one in the bow profile.
    const double draw = num(TapeField::drawLength) > 0 ? num(TapeField::drawLength) : _bow->drawLengthIn;
    const LaunchSpeedEstimate e =
        LaunchSpeedEstimate::fromRating(num(TapeField::arrowWeight), draw, _bow->drawWeightLbs, *ratedFps);
    if (e.speedFps) {
        // Written as if typed, not as a fill, so picking another bow keeps the estimate and
        // reports the difference instead of silently replacing it.
        write(TapeField::speed, QString::number(*e.speedFps, 'f', 0), false);
        message(QStringLiteral("About %1 fps, worked out from the rated %2 fps. A chronograph reading will be more "
                               "accurate.")
                    .arg(QString::number(*e.speedFps, 'f', 0), QString::number(*ratedFps, 'f', 0)));
        return;
    }
    // A result with neither a speed nor a problem is reported as missing input.
    switch (e.problem.value_or(LaunchSpeedProblem::invalidInput)) {
    case LaunchSpeedProblem::invalidInput:
        message(QStringLiteral("Needs the bow's rated speed, draw length, draw weight and the arrow's weight."));
        break;
    case LaunchSpeedProblem::tooLight:
        message(QStringLiteral("That arrow is under 4 grains per pound of draw weight -- too light to shoot safely, so "
                               "no estimate."));
        break;
    case LaunchSpeedProblem::outOfRange:
        message(QStringLiteral("That works out to a speed outside 80-1000 fps, so one of the numbers is probably "
                               "wrong."));
        break;
    }
}

// ---- generation

void SightTapeController::scheduleLive()
{
    // Each call replaces the pending timer, so a burst of keystrokes leads to one generate(),
    // liveDelayMs after the last of them.
    if (!_open)
        return;
    if (_timer)
        _s.timers.cancel(*_timer);
    std::weak_ptr<bool> alive = _alive;
    _timer = _s.timers.schedule(liveDelayMs, [this, alive] {
        if (alive.expired())
            return;
        // The timer has fired, so its handle is dropped before anything else runs. Otherwise a
        // later scheduleLive() or close() would cancel a timer that is already spent.
        _timer.reset();
        if (_open)
            generate();
    });
}

// Replaces the tape with a reason for its absence. With _tape empty, tapeToSave() returns nothing
// and geometryMarks() an empty list, so an outdated tape can't be saved or drawn from here.
void SightTapeController::stopWith(const QString &text)
{
    _tape.reset();
    _stop = text;
    _notes.clear();
    emit changed();
}

// Names the inputs without which no tape can be made, in the order the stop text lists them. The
// negated comparisons count NaN as missing too. A farthest distance equal to the zero also counts,
// since no mark would lie past the zero.
QStringList SightTapeController::missingInputs() const
{
    const bool needSpeed = speedRequired();
    QStringList missing;
    if (needSpeed && !(num(TapeField::speed) > 0))
        missing << QStringLiteral("arrow speed");
    if (!(num(TapeField::arrowWeight) > 0))
        missing << QStringLiteral("arrow weight");
    if (!(num(TapeField::arrowDiameter) > 0))
        missing << QStringLiteral("arrow diameter");
    if (!(num(TapeField::sightRadius) > 0))
        missing << QStringLiteral("sight radius");
    if (!(num(TapeField::peepHeight) > 0))
        missing << QStringLiteral("peep height");
    if (!(num(TapeField::maxDistance) > num(TapeField::zeroDistance)))
        missing << QStringLiteral("a max distance past the zero");
    if (!(num(TapeField::step) > 0))
        missing << QStringLiteral("a step size above 0");
    return missing;
}

// Works in fixed stages: missing inputs, bounds, engine, calibration, tape. Each stage may end in
// stopWith() and return. The engine, points and tape are built in locals and stored only after the
// last stage that can fail, so members never mix two runs.
void SightTapeController::generate()
{
    const bool needSpeed = speedRequired();
    const QStringList missing = missingInputs();
    if (!missing.isEmpty()) {
        stopWith(QStringLiteral("Enter %1 to see the tape.").arg(missing.join(QStringLiteral(", "))));
        return;
    }

    // Values outside their fields' bounds would make the model refuse them or the
    // tape run for ever: stop and say which.
    const bool dial = _s.style().form == SightForm::wheel;
    // Collects just the fields this run reads, so a bad number left in another method's fields
    // doesn't block the tape.
    std::vector<TapeField> used{TapeField::densityAlt, TapeField::arrowWeight, TapeField::arrowDiameter,
                                TapeField::sightRadius, TapeField::peepHeight, TapeField::zeroDistance,
                                TapeField::maxDistance, TapeField::step};
    // Speed is checked whenever something is typed, even if calibration will replace it, because
    // the engine is first built with it. It goes in front so that it is reported first.
    if (needSpeed || !text(TapeField::speed).trimmed().isEmpty())
        used.insert(used.begin(), TapeField::speed);
    if (num(TapeField::switchAt) > 0)
        used.push_back(TapeField::switchAt);
    // A travel of zero or less is left out here because the calibration step below has a clearer
    // message for it. The downrange speeds are handled the same way.
    if (_calibration == TapeCalibration::reference && num(TapeField::calTravel) > 0)
        used.insert(used.end(), {TapeField::calNear, TapeField::calFar, TapeField::calTravel});
    if (_calibration == TapeCalibration::downrange && num(TapeField::drNearSpeed) > 0 && num(TapeField::drFarSpeed) > 0)
        used.insert(used.end(), {TapeField::drNearDist, TapeField::drNearSpeed, TapeField::drFarDist,
                                 TapeField::drFarSpeed});
    for (TapeField f : used) {
        const TapeFieldInfo &info = tapeFieldInfo(f);
        const double v = num(f);
        // The negated range test also stops on NaN, which would slip through a plain "less than
        // min or greater than max".
        if (!(v >= info.min && v <= info.max)) {
            QString label = info.label;
            if (f == TapeField::calTravel && dial)
                label = QStringLiteral("Tape gap");
            stopWith(QStringLiteral("%1 must be between %2 and %3 to see the tape.")
                         .arg(label, bound(info.min), bound(info.max)));
            return;
        }
    }

    const double z = num(TapeField::zeroDistance);
    const bool m = metric();
    const TapeStyle style = _s.style().forRendering();
    const double geometryFactor = geometry().factor();
    // Turns a measured travel into the engine's scale by undoing, in reverse order, what layout()
    // applies. On a dial with 2 turns per inch and a 1 in wheel, a tape gap of 6.283 in is 1 in of
    // pin travel, which is then divided by the geometry factor.
    auto normalised = [&](double travel) {
        if (dial)
            travel /= style.wheelTurnsPerInch * std::numbers::pi * style.wheelDiameterIn;
        return travel / geometryFactor;
    };
    try {
        // 280 fps is a starting value for when the speed is blank, which gets this far only with a
        // calibration that works out the speed itself.
        TrajectoryEngine engine(num(TapeField::speed, 280) > 0 ? num(TapeField::speed, 280) : 280,
                                num(TapeField::arrowWeight), num(TapeField::arrowDiameter), num(TapeField::densityAlt),
                                cd(), num(TapeField::sightRadius), num(TapeField::peepHeight));
        // Set when the speed was taken as given and the drag alone had to absorb the measurements.
        // In those cases the resulting drag shows whether they fit together.
        bool fitCheck = false;
        std::vector<SightedMark> points;
        switch (_calibration) {
        case TapeCalibration::none:
            break;
        case TapeCalibration::reference: {
            const double travel = num(TapeField::calTravel);
            if (!(travel > 0)) {
                stopWith((dial ? QStringLiteral("Tape gap") : QStringLiteral("Pin travel"))
                         + QStringLiteral(" must be greater than 0 to calibrate."));
                return;
            }
            engine = engine.calibrateDrag(m, num(TapeField::calFar), normalised(travel), num(TapeField::calNear));
            fitCheck = true;
            break;
        }
        case TapeCalibration::marks: {
            for (const auto &[d, t] : _marksRows) {
                const double distance = parseDecimal(d).value_or(0);
                const double travel = parseDecimal(t).value_or(0);
                // Rows that can't be used are skipped without a message: blank ones, which read as
                // 0, distances at or before the zero, and values above 300 or 20 in. With a zero
                // of 20, a row for 20 drops out and one for 40 stays.
                if (distance > z && travel > 0 && distance <= 300 && travel <= 20)
                    points.push_back({distance, normalised(travel)});
            }
            if (points.empty()) {
                stopWith(QStringLiteral("Enter at least one distance and its measured pin travel to calibrate from "
                                        "marks."));
                return;
            }
            engine = engine.calibrateFromMarks(points, m, z, _solveSpeed);
            fitCheck = !_solveSpeed;
            break;
        }
        case TapeCalibration::downrange:
            if (!(num(TapeField::drNearSpeed) > 0 && num(TapeField::drFarSpeed) > 0)) {
                stopWith(QStringLiteral("Both chronograph speeds must be greater than 0 to calibrate."));
                return;
            }
            engine = engine.calibrateFromDownrangeSpeeds(m, num(TapeField::drFarDist), num(TapeField::drFarSpeed),
                                                         num(TapeField::drNearDist), num(TapeField::drNearSpeed));
            break;
        }
        // A result from checkDragFit() means the drag is not believable for one arrow, so the run
        // stops instead of showing a tape.
        if (fitCheck && checkDragFit(engine.dragCoefficient())) {
            stopWith(QStringLiteral("These measurements do not fit one arrow. Check the distances, travels and speed "
                                    "you entered."));
            return;
        }
        const double switchAt = num(TapeField::switchAt);
        // A blank or zero switch distance is passed as absent, so there is no change to marks
        // every 1.
        const std::vector<double> distances =
            TapeDistances::build(_s.style().shortRange, switchAt > 0 ? std::optional(switchAt) : std::nullopt,
                                 num(TapeField::maxDistance), z, num(TapeField::step, 5));
        std::vector<TapeMark> tape = engine.tape(distances, m, z);
        // From here the run has succeeded. The engine, points and tape must be stored before
        // sanity() is called, because it reads them from the members.
        _engine = engine;
        _calPoints = points;
        _stop.reset();
        _tape = std::move(tape);
        _notes = sanity();
        emit changed();
    } catch (const BallisticsError &) {
        // The engine reports numbers it can't work with by throwing, from its construction, a
        // calibration or the tape itself. All of these end in the same stop text.
        stopWith(QStringLiteral("These numbers don't give a flight the tape can use. Check the speed, arrow and "
                                "distances you entered."));
    }
}

// Collects advice on a finished tape without blocking it. The values come from the engine and not
// from the fields, so calibrated drag and a solved speed are what is judged.
QStringList SightTapeController::sanity() const
{
    QStringList notes;
    if (!_engine || !_tape)
        return notes;
    const TrajectoryEngine &e = *_engine;
    const double c = e.dragCoefficient();
    if (c < 1.1)
        notes << QStringLiteral("Drag came out low (drag coefficient %1; typical arrows fit 1.5\u20132.5). A low value "
                                "usually means the far mark or the speed is off -- re-check the caliper reading and "
                                "shoot the far mark again.")
                     .arg(fmt(c, 2));
    if (c > 3.2)
        notes << QStringLiteral("Drag came out high (drag coefficient %1; typical arrows fit 1.5\u20132.5). Either the "
                                "far mark was measured long, the speed is optimistic, or big vanes/broadheads are "
                                "dragging more than usual.")
                     .arg(fmt(c, 2));
    if (e.launchSpeedFps() < 200)
        notes << QStringLiteral("Speed under 200 fps: fine for a light setup, but double-check it if this is a modern "
                                "compound.");
    if (e.launchSpeedFps() > 370)
        notes << QStringLiteral("Speed over 370 fps is beyond any production compound; confirm the chronograph "
                                "reading.");
    if (e.sightRadiusIn() < 20 || e.sightRadiusIn() > 42)
        notes << QStringLiteral("Sight radius %1 in looks unusual -- measure from the peep to the pin along the line "
                                "of sight.")
                     .arg(fmt(e.sightRadiusIn(), 1));
    if (e.peepHeightIn() < 3 || e.peepHeightIn() > 6)
        notes << QStringLiteral("Peep height %1 in is outside the normal 3\u20136 in; it changes the near marks a lot.")
                     .arg(fmt(e.peepHeightIn(), 1));
    const double bowPeep = _bow ? _bow->peepHeightIn : 0;
    // 4.5 in is the field's starting value, so it is questioned unless the chosen bow's profile
    // says 4.5 as well. With no bow, bowPeep is 0 and the reminder appears.
    if (std::abs(e.peepHeightIn() - 4.5) < 1e-9 && bowPeep != 4.5)
        notes << QStringLiteral("Peep height is still the 4.5 in starting value. Measure yours (peep centre straight "
                                "down to the arrow centre at full draw) -- it moves the near marks.");
    notes << marksFitChecks(e);
    const std::vector<TapeMark> &t = *_tape;
    if (t.size() > 2) {
        // Looks at the last two marks, since spacing at the far end decides how well the tape
        // reads. The gap is in the engine's scale, before geometry and wheel stretch.
        const double g = t[t.size() - 1].markIn - t[t.size() - 2].markIn;
        if (g < 0.03)
            notes << QStringLiteral("Marks are bunching at the far end (%1 in apart): at this speed and range the tape "
                                    "will be hard to read past %2 %3.")
                         .arg(fmt(g, 3), fmt(t[t.size() - 2].distance, 0), unitLabel());
    }
    // Must stay last: the reassuring line appears only when no other check added a note.
    if (notes.isEmpty())
        notes << QStringLiteral("Numbers look plausible. Confirm at your longest distance before trusting the tape "
                                "past it.");
    return notes;
}

// Judges how well the sighted-in marks support the tape. Only the marks method leaves points in
// _calPoints, so after the other methods the list is empty and there are no notes.
QStringList SightTapeController::marksFitChecks(const TrajectoryEngine &engine) const
{
    QStringList notes;
    if (_calPoints.empty())
        return notes;
    const double z = num(TapeField::zeroDistance);
    const double far = num(TapeField::maxDistance);
    double f = _calPoints.front().distance;
    for (const SightedMark &p : _calPoints)
        f = std::max(f, p.distance);
    // 18 m is about 20 yd, so the check means the same in both units. With a zero of 20 yd and a
    // farthest mark at 35, the 15 yd between them is too little, and the note advises 40 or more.
    const double L = metric() ? 18 : 20;
    const QString u = unitLabel();
    if (f - z < L)
        notes << QStringLiteral("Your far mark is only %1 %2 past the zero. Marks that close together can't separate "
                                "drag from speed -- shoot the far mark at %3 %2 or more.")
                     .arg(fmt(f - z, 0), u, fmt(2 * L, 0));
    // Warns when the tape runs more than half as far again as the farthest mark: with that mark at
    // 50, a tape to 75 passes and one to 80 gets the note.
    if (far > 1.5 * f && far > f)
        notes << QStringLiteral("The tape runs to %1 %2 but your farthest mark is %3. Everything past %3 is "
                                "extrapolated -- confirm one mark out there and re-fit.")
                     .arg(fmt(far, 0), u, fmt(f, 0));
    // The remaining note is about a speed taken on trust, which doesn't apply when the marks were
    // used to solve for it.
    if (_solveSpeed)
        return notes;
    const double v = engine.launchSpeedFps();
    try {
        // Fits the drag to the same marks again at another speed and returns the mark at the
        // farthest distance. Refitting matters: the new drag makes up for part of the speed
        // change, and what is left is the real uncertainty.
        auto markAt = [&](double speed) {
            const TrajectoryEngine shifted =
                engine.copyWith({.launchSpeedFps = speed}).calibrateFromMarks(_calPoints, metric(), z, false);
            return shifted.tape({far}, metric(), z).front().markIn;
        };
        // The two speeds lie 10 fps apart, so half the difference is the effect of being 5 fps
        // off: marks 0.060 in apart are reported as 0.030. If a refit throws, the tape stands and
        // just this note is left out.
        const double d = std::abs(markAt(v - 5) - markAt(v + 5));
        notes << QStringLiteral("Speed is the one input the marks can't check. If %1 fps is off by 5, the %2 %3 mark "
                                "moves about %4 in. If your longest shot lands high or low, nudge the speed 2\u20133 "
                                "fps and regenerate.")
                     .arg(fmt(v, 0), fmt(far, 0), u, fmt(d / 2, 3));
    } catch (const BallisticsError &) {
    }
    return notes;
}

// Returns a copy with the sight geometry applied but no wheel stretch. _tape itself stays in the
// engine's scale. The result must not be passed to layout(), which would apply the geometry a
// second time.
std::vector<TapeMark> SightTapeController::geometryMarks() const
{
    std::vector<TapeMark> marks = _tape.value_or(std::vector<TapeMark>());
    const double k = geometry().factor();
    if (k != 1) {
        for (TapeMark &mk : marks)
            mk.markIn *= k;
    }
    return marks;
}

// Returns 1 for a slider, so callers can multiply by it without asking which form the sight has.
double SightTapeController::wheelFactor() const
{
    const TapeStyle style = _s.style().forRendering();
    return style.form == SightForm::wheel ? DialTape::wheelFactor(style) : 1.0;
}

// Expects marks in the engine's scale and applies geometry first, then the wheel. This is the
// reverse of `normalised` in generate(), so a measured gap is drawn at the length it was measured.
// A given style replaces the current one for this layout only.
TapeLayout SightTapeController::layout(const std::vector<TapeMark> &marks, const std::optional<TapeStyle> &given) const
{
    const TapeStyle style = given.value_or(_s.style());
    std::vector<TapeMark> scaled = marks;
    const double k = geometry().factor();
    if (k != 1) {
        for (TapeMark &mk : scaled)
            mk.markIn *= k;
    }
    if (style.form == SightForm::wheel)
        scaled = DialTape::scaleMarks(scaled, style.forRendering());
    return TapeLayout(std::move(scaled), unitLabel(), style, num(TapeField::zeroDistance), headerLines(style));
}

// Density altitude and speed come from the engine, so the header states what the tape was computed
// with, even while a field is being edited. Before the first successful run those two lines are
// left out.
QStringList SightTapeController::headerLines(const TapeStyle &style) const
{
    QStringList lines;
    if (!style.headerText.trimmed().isEmpty())
        lines << style.headerText.trimmed();
    if (style.headerDensityAltitude && _engine)
        lines << QStringLiteral("DA %1 ft").arg(fmt(_engine->densityAltitudeFt(), 0));
    if (style.headerSpeed && _engine)
        lines << QStringLiteral("%1 fps").arg(fmt(_engine->launchSpeedFps(), 0));
    return lines;
}

// ---- outputs

QString SightTapeController::title() const
{
    return _bow ? _bow->name + QStringLiteral(" sight tape") : QStringLiteral("Sight tape");
}

QString SightTapeController::subtitle() const
{
    // There is nothing to describe before a first successful run. Afterwards the figures are the
    // engine's, including calibrated drag and speed.
    if (!_engine)
        return {};
    const TrajectoryEngine &e = *_engine;
    return QStringLiteral("%1 fps \u00B7 drag %2 (index %3) \u00B7 density altitude %4 ft \u00B7 sight radius %5 in "
                          "\u00B7 peep %6 in")
        .arg(fmt(e.launchSpeedFps(), 0), fmt(e.dragCoefficient(), 2), fmt(e.dragIndex(), 0),
             fmt(e.densityAltitudeFt(), 0), fmt(e.sightRadiusIn(), 1), fmt(e.peepHeightIn(), 1));
}

QString SightTapeController::pdfFileName() const
{
    // Covers the characters Windows refuses in file names, control characters included. A bow
    // called "A/B" gives "A_B_sight_tape.pdf".
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1F]"));
    QString name = title();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(forbidden, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

QString SightTapeController::defaultTapeName() const
{
    return _engine ? fmt(_engine->launchSpeedFps(), 0) + QStringLiteral(" fps tape") : QString();
}

// Needs a finished tape and a bow that has an id, since the saved tape refers to its bow by that
// id. An arrow is optional. A blank name is replaced by the default one, such as "280 fps tape".
std::optional<SightTape> SightTapeController::tapeToSave(const QString &name) const
{
    if (!_engine || !_tape || !_bow || !_bow->id)
        return std::nullopt;
    SightTape t;
    t.bowId = *_bow->id;
    t.arrowId = _arrow ? _arrow->id : std::nullopt;
    t.name = name.trimmed().isEmpty() ? defaultTapeName() : name.trimmed();
    t.densityAltitudeFt = _engine->densityAltitudeFt();
    t.arrowSpeedFps = _engine->launchSpeedFps();
    t.dragCoefficient = _engine->dragCoefficient();
    t.unit = _unit;
    // Saved marks include the sight geometry but not the wheel stretch, the same scale as
    // geometryMarks().
    const double k = geometry().factor();
    for (const TapeMark &m : *_tape)
        t.marks.append(SightMark{m.distance, m.markIn * k});
    return t;
}
