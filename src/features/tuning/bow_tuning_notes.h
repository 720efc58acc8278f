#pragma once

#include "data/models/bow_profile.h"
#include "data/models/gear_item.h"
#include "features/tuning/tuning_workflows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CatalogData;

// What the bow-specific notes read besides the bow: the catalog and the archer's gear.
struct TuningNoteContext
{
    const CatalogData &catalog;
    QList<GearItem> gear; // in the gear list's order
};

struct TuningNote
{
    QString heading;
    QString text;

    bool operator==(const TuningNote &) const = default;
};

// The "Current stabilizer setup" card: its title, one line per stabilizer (or the
// empty-state sentence) and the closing reminder.
struct StabilizerCard
{
    QString title;
    QStringList lines;
    QString closing;
};

// Short notes about the archer's own bow, shown under a tuning step's advice.
class BowTuningNotes
{
public:
    // The maker-specific tip for a result that needs a change, with the rest's clicks.
    static std::optional<TuningNote> _specific(const TuningNoteContext &context, const std::optional<BowProfile> &bow,
                                               const QString &workflowId, const TuningStep &step, const QString &result);
    // The published (or maker's) centre shot, for the centre-shot step.
    static std::optional<QString> _centerShot(const TuningNoteContext &context, const std::optional<BowProfile> &bow);
    // Whether the bow's system can carry a cable yoke, for the yoke step.
    static std::optional<TuningNote> _yokeInfo(const TuningNoteContext &context, const std::optional<BowProfile> &bow);
    // The stabilizers fitted to the bow, for every step of the stabilizer workflow.
    static StabilizerCard _stabilizerSetup(const TuningNoteContext &context, const BowProfile &bow);

    // "For your " + make + " " + model, trimmed.
    static QString heading(const TuningNoteContext &context, const BowProfile &bow);
};
