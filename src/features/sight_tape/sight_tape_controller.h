#pragma once

#include "ballistics/ballistics_types.h"
#include "ballistics/sight_geometry.h"
#include "ballistics/sight_scale.h"
#include "ballistics/tape_style.h"
#include "ballistics/trajectory_engine.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/custom_component.h"
#include "data/models/distance_unit.h"
#include "data/models/gear_item.h"
#include "data/models/sight_tape.h"
#include "features/sight_tape/tape_layout.h"
#include "support/timer_scheduler.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CatalogData;
class InputMemory;

// The text fields of the sight tape tool.
enum class TapeField {
    speed, densityAlt, arrowWeight, arrowDiameter, sightRadius, peepHeight, drawLength, arrowLength,
    zeroDistance, maxDistance, step, switchAt, calNear, calFar, calTravel, drNearDist, drNearSpeed, drFarDist,
    drFarSpeed, zeroMark, markPitch, markDivisions, dialRatio, inverseSlope, wheelTurns,
};
inline constexpr int tapeFieldCount = int(TapeField::wheelTurns) + 1;

// What a field is: its label, unit, memory key (empty when not remembered), default and bounds.
struct TapeFieldInfo
{
    QString label;
    QString unit; // "yd" stands for the distance unit in use
    QString memoryKey;
    QString defaultText;
    bool required;
    double min;
    double max;
};
const TapeFieldInfo &tapeFieldInfo(TapeField field);

enum class TapeCalibration { none, reference, marks, downrange };
QString calibrationText(TapeCalibration method);

// Air at the archer's position, from the weather service.
struct TapeAir
{
    double humidity = 0; // fraction 0..1
    double stationHpa = 0;
    double tempC = 0;
    bool approximate = false;
};

// Locates the device and fetches the air there; answers none when either fails.
class TapeAirSource
{
public:
    virtual ~TapeAirSource() = default;
    virtual void fetchAir(std::function<void(std::optional<TapeAir>)> done) = 0;
};

// A short message for the message bar, with an optional action.
struct TapeMessage
{
    QString text;
    int durationMs = 4000;
    QString actionLabel;
    std::function<void()> action;
};

// Everything of the sight tape tool below its widgets: the field texts and which
// were typed by hand, the fills from bow, arrow and sight, the unit switch, the
// weather and rating actions, and the tape generated 250 ms after the last change.
class SightTapeController : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        TimerScheduler &timers;
        InputMemory &memory;
        const CatalogData &catalog;
        std::function<TapeStyle()> style;
        std::function<void(const TapeStyle &)> setStyle;
        // All saved gear rows (for the sight of a bow and the sight picker).
        std::function<QList<GearItem>()> gear;
        // The active archer's own components (for the arrow's point).
        std::function<QList<CustomComponent>()> customComponents;
        TapeAirSource *air = nullptr;
        std::function<void(const TapeMessage &)> showMessage;
    };

    static constexpr int liveDelayMs = 250;

    explicit SightTapeController(Services services, QObject *parent = nullptr);
    ~SightTapeController() override;

    // Picks and fills the active bow and arrow (the lists of kept entries are not shown).
    void open(const std::optional<BowProfile> &bow, const std::optional<ArrowProfile> &arrow);
    // Cancels the pending tape; nothing happens after.
    void close();

    // ---- fields
    QString text(TapeField field) const { return _texts[std::size_t(field)]; }
    // A change of a field's text from the screen (typing).
    void setText(TapeField field, const QString &text);
    bool typedByHand(TapeField field) const { return _typed.contains(int(field)); }
    // The unit text shown after a field ("yd" or "m" for distances).
    QString unitOf(TapeField field) const;
    bool speedRequired() const;

    DistanceUnit unit() const { return _unit; }
    bool metric() const { return _unit == DistanceUnit::meters; }
    QString unitLabel() const { return metric() ? QStringLiteral("m") : QStringLiteral("yd"); }
    void switchUnit(DistanceUnit unit);

    QString fletching() const { return _fletching; }
    void pickFletching(const QString &description);
    double cd() const;
    bool clickNotation() const { return _clickNotation; }
    void setClickNotation(bool on);
    SightGeometry geometry() const;
    std::optional<SightScale> sightScale() const;

    TapeCalibration calibration() const { return _calibration; }
    void setCalibration(TapeCalibration method);
    bool solveSpeed() const { return _solveSpeed; }
    void setSolveSpeed(bool on);
    const std::vector<std::pair<QString, QString>> &marksRows() const { return _marksRows; }
    void setMarksRow(int index, const QString &distance, const QString &travel);
    void addMarksRow();
    void removeMarksRow(int index);

    // ---- profiles and sight
    std::optional<qint64> bowId() const { return _bow ? _bow->id : std::nullopt; }
    std::optional<qint64> arrowId() const { return _arrow ? _arrow->id : std::nullopt; }
    const std::optional<BowProfile> &bow() const { return _bow; }
    // Picks a bow (none clears the link) and tells what typed values were kept.
    void pickBow(const std::optional<BowProfile> &bow);
    void pickArrow(const std::optional<ArrowProfile> &arrow);
    QStringList applyBow(const BowProfile &bow, bool force = false);
    // A new bow holding the bow's details as the fields give them (arrow speed, sight
    // radius, peep height, draw length; those above 0), to start its form from.
    BowProfile typedBow() const;
    QStringList applyArrow(const ArrowProfile &arrow, bool force = false);
    std::optional<qint64> sightId() const { return _sightId; }
    void pickSight(const std::optional<GearItem> &sight);
    std::optional<double> tapeWidthFor(const GearItem &sight) const;
    static QString sightKey(const GearItem &sight);
    static QString rememberedSightStyle(const TapeStyle &style);
    static TapeStyle tapeStyleForSight(const TapeStyle &style, std::optional<bool> dial,
                                       const std::optional<QString> &remembered, std::optional<double> wheelDiameterIn,
                                       std::optional<double> wheelTurnsPerInch, std::optional<double> widthIn);
    // The theme settings changed the style: remember it for the sight and schedule a tape.
    void styleChanged();

    // ---- actions
    void pullWeatherDensityAltitude();
    void estimateSpeedFromRating(const std::optional<double> &ratedFps);

    // ---- the tape
    void scheduleLive();
    bool livePending() const { return _timer.has_value(); }
    void generate();
    // The inputs the tape still lacks, as the stop message names them.
    QStringList missingInputs() const;
    const std::optional<std::vector<TapeMark>> &tape() const { return _tape; }
    const std::optional<TrajectoryEngine> &engine() const { return _engine; }
    const std::optional<QString> &stopMessage() const { return _stop; }
    // The notes of the last tape (computed once per tape).
    const QStringList &notes() const { return _notes; }
    QStringList sanity() const;
    QStringList marksFitChecks(const TrajectoryEngine &engine) const;
    TapeLayout layout(const std::vector<TapeMark> &marks, const std::optional<TapeStyle> &style = {}) const;
    QStringList headerLines(const TapeStyle &style) const;
    // The marks after the sight-geometry factor (before the wheel).
    std::vector<TapeMark> geometryMarks() const;
    double wheelFactor() const;

    // ---- outputs
    QString title() const;
    QString subtitle() const;
    QString pdfFileName() const;
    // The saved row of the current tape (no id), named `name` or the default name when empty.
    std::optional<SightTape> tapeToSave(const QString &name) const;
    QString defaultTapeName() const;


signals:
    // Something shown changed: fields, tape, stop message, picks.
    void changed();

private:
    struct FillEntry
    {
        TapeField field;
        int digits;
        QString label;
        QString unit;
        double value;
    };
    QStringList fillFromProfile(const std::vector<FillEntry> &entries, bool force);
    void write(TapeField field, const QString &text, bool fill);
    void stopWith(const QString &text);
    void rememberForSight();
    void rememberMarksRows();
    void showWheelTurns();
    void onWheelTurnsTyped();
    void tellKept(const QString &what, const QStringList &kept, std::function<void()> overwrite);
    void message(const QString &text, int ms = 4000);
    double num(TapeField field, double fallback = 0) const;
    static bool isLive(TapeField field);
    static bool isWatched(TapeField field);

    Services _s;
    std::array<QString, tapeFieldCount> _texts;
    std::array<QString, tapeFieldCount> _lastSeen;
    QSet<int> _typed;
    bool _filling = false;
    DistanceUnit _unit = DistanceUnit::yards;
    QString _fletching;
    bool _fletchingByHand = false;
    bool _clickNotation = false;
    TapeCalibration _calibration = TapeCalibration::none;
    bool _solveSpeed = false;
    std::vector<std::pair<QString, QString>> _marksRows;
    std::optional<BowProfile> _bow;
    std::optional<ArrowProfile> _arrow;
    std::optional<qint64> _sightId;
    bool _applyingSight = false;
    std::optional<QString> _sightStyleAtPick;
    bool _syncingWheelTurns = false;
    std::optional<TimerScheduler::Id> _timer;
    bool _open = true;
    std::optional<TrajectoryEngine> _engine;
    std::optional<std::vector<TapeMark>> _tape;
    std::vector<SightedMark> _calPoints;
    std::optional<QString> _stop;
    QStringList _notes;
    int _weatherRequest = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
