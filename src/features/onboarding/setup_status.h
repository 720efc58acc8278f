#pragma once

#include "data/models/archer_profile.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"

#include <QList>
#include <QString>

#include <optional>

// The four steps of the gear setup, in the order they are offered.
enum class SetupAction { profile, addBow, addArrow, selectGear };

// "SetupAction." followed by the value's name.
QString toString(SetupAction action);

// One step of the setup checklist.
struct SetupItem
{
    SetupAction action;
    QString title;
    QString text;
    bool done = false;
    // A note shown under a done step (only the arrows step has one).
    std::optional<QString> hint;

    bool operator==(const SetupItem &) const = default;
};

// How far the active archer's gear setup has come.
class SetupStatus
{
public:
    // `arrows` and `bows` are the visible ones of the active archer, who may be none.
    static SetupStatus from(const QList<ArrowProfile> &arrows, const QList<BowProfile> &bows,
                            const std::optional<ArcherProfile> &archer);

    const QList<SetupItem> &items() const { return _items; }
    double fraction() const;
    int doneCount() const;
    std::optional<SetupItem> next() const;
    bool complete() const { return !next().has_value(); }

    // The arrow the vane hint and "Set vane details" are about: the active arrow when
    // it is visible, else the first visible one.
    static std::optional<ArrowProfile> referenceArrow(const QList<ArrowProfile> &arrows,
                                                      const std::optional<ArcherProfile> &archer);

private:
    explicit SetupStatus(QList<SetupItem> items) : _items(std::move(items)) {}

    QList<SetupItem> _items;
};
