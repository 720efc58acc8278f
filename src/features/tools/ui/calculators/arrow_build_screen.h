#pragma once

#include "ballistics/arrow_build.h"
#include "data/models/arrow_profile.h"
#include "features/tools/calculators/arrow_builder_rules.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ArrowResultSlot;
class NumberField;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ServiceRegistry;

// Puts an arrow together from its parts: finished weight, balance, weight per pound
// of draw and, from the bow's recorded speed, speed, energy and momentum, also for
// other point weights. Saves the build into the starting arrow, or in return mode
// hands it back to the opener.
class ArrowBuildScreen : public QWidget
{
    Q_OBJECT
public:
    enum Field { length, gpi, point, insert, collar, nock, vane, wrap, balance, fieldCount };

    ArrowBuildScreen(ServiceRegistry &services, std::optional<ArrowProfile> initialArrow,
                     std::optional<ArrowParts> initialParts, bool returnBuild, QWidget *parent = nullptr);

    // Return mode: called with the parts when "Use these numbers" closes the page.
    void setOnUse(std::function<void(const ArrowParts &)> onUse) { _onUse = std::move(onUse); }

    NumberField *field(Field f) const { return _fields[size_t(f)]; }
    // The parts as the inputs give them, blank where an input is, with the weight the
    // arrow was weighed at while they are the parts it was handed over with.
    ArrowParts parts() const;
    // The build of those parts: a blank point, insert, nock or vane counts at its
    // typical weight, as the arrow's own estimate counts it.
    ArrowBuild build() const { return ArrowBuild::of(parts()); }
    // A complete build whose every field passes its rules: only then are results shown
    // and the build kept.
    bool usable() const;
    std::optional<qint64> startArrowId() const { return _startArrowId; }
    std::optional<qint64> bowId() const { return _bowId; }
    // The vane count the figures use: the held one, else the typical count.
    int vaneCount() const { return _vaneCount.value_or(ArrowWeightParts::typicalVaneCount); }
    bool showsStartFrom() const { return _startFrom != nullptr; }
    // The result card's lines (empty without a complete build).
    QStringList resultLines() const { return _resultLines; }
    // The point table: per row its cells and whether it is bold.
    const QList<std::pair<QStringList, bool>> &pointTable() const { return _table; }
    QPushButton *useButton() const { return _use; }
    QPushButton *updateButton() const { return _update; }

    void chooseStartArrow(std::optional<qint64> arrowId);
    void chooseBow(std::optional<qint64> bowId);
    void setVaneCount(int count);
    void save();
    void useNumbers();

private:
    // The line that names the typical weights counted for blank parts; empty when none is blank.
    QString assumedText() const;
    void applyArrow(const ArrowProfile &arrow);
    void applyParts(const ArrowParts &parts);
    void rebuild();
    BuildReference reference() const;
    QWidget *pointSection(const ArrowBuild &b, const BuildReference &ref);
    QWidget *actions();

    ServiceRegistry &_services;
    bool _returnBuild;
    std::optional<qint64> _startArrowId;
    std::optional<qint64> _bowId;
    // Blank while a starting arrow stores none and the user has not chosen one.
    std::optional<int> _vaneCount;
    // The parts the page was given (by the starting arrow or the opener), with the
    // weight that arrow was weighed at.
    std::optional<ArrowParts> _handed;
    std::array<NumberField *, fieldCount> _fields{};
    QWidget *_startFrom = nullptr;
    QScrollArea *_scroll;
    QVBoxLayout *_pickers;
    ArrowResultSlot *_result;
    QVBoxLayout *_after;
    QLabel *_assumed;
    QWidget *_vaneSegments;
    QStringList _resultLines;
    QList<std::pair<QStringList, bool>> _table;
    QPushButton *_use = nullptr;
    QPushButton *_update = nullptr;
    std::function<void(const ArrowParts &)> _onUse;
};
