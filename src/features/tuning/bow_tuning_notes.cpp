/*
 * Builds the short notes about the archer's own bow that accompany the tuning advice, from the bow
 * profile, the catalog and the gear list. The tuning system is looked up through systemForBow and
 * make and model through BowIdentity, so a note and the advice reworded by adaptStepForBow can
 * draw on the same system data. Functions returning an optional give nothing when there is no bow
 * or nothing specific to say, and the caller must check for that. The stabilizer card instead
 * always has at least one line. Nothing is stored between calls.
 */
#include "features/tuning/bow_tuning_notes.h"

#include "data/catalog/catalog_data.h"
#include "features/tuning/bow_step_advice.h"
#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/rest_adjust.h"

#include <cmath>

namespace {

// First move suggested for a rest, in inches; clicks() turns it into wording for the rest at hand.
constexpr double firstMoveIn = 1.0 / 32.0;
constexpr double gramsPerOunce = 28.3495;

} // namespace

// A missing make or model counts as empty text, and trimmed() removes the space left at the end
// when there is no model.
QString BowTuningNotes::heading(const TuningNoteContext &context, const BowProfile &bow)
{
    const BowIdentity identity = BowIdentity::of(bow, context.catalog);
    return (QStringLiteral("For your ") + identity.make.value_or(QString()) + QLatin1Char(' ')
            + identity.model.value_or(QString()))
        .trimmed();
}

// Collects up to one paragraph about the bow's system, one about its vertical correction and one
// about its rest, and joins them with blank lines. A good result, or a step outside
// bowSpecificTipApplies, gives no note.
std::optional<TuningNote> BowTuningNotes::_specific(const TuningNoteContext &context,
                                                    const std::optional<BowProfile> &bow, const QString &workflowId,
                                                    const TuningStep &step, const QString &result)
{
    if (!bow || !bowSpecificTipApplies(workflowId, step.id) || step.isGood(result))
        return std::nullopt;
    const QString lower = result.toLower();
    const bool left = lower.contains(QLatin1String("left"));
    const bool right = lower.contains(QLatin1String("right"));
    const bool up = lower.contains(QLatin1String("high")) || lower.contains(QLatin1String("up"));
    const bool down = lower.contains(QLatin1String("low")) || lower.contains(QLatin1String("down"));
    // A result that names no direction gives nothing to correct, so the lookups below are skipped.
    if (!left && !right && !up && !down)
        return std::nullopt;
    const bool sideways = left || right;

    const std::optional<BowTuningSystem> system = systemForBow(*bow, context.catalog);
    std::optional<GearItem> rest;
    // The first rest in gear-list order wins if the bow has several, so the order of that list
    // decides which one the note names.
    for (const GearItem &item : context.gear) {
        if (item.bowId == bow->id && item.category == QLatin1String("Rest")) {
            rest = item;
            break;
        }
    }
    // Stays empty both when the bow has no rest and when the rest's brand and model are not
    // recognised; the branches below tell these cases apart by testing rest again.
    const std::optional<RestAdjust> restRow = rest ? RestAdjust::forRest(rest->brand, rest->model) : std::nullopt;

    QStringList lines;
    if (system && sideways)
        lines << system->name + QStringLiteral(" (") + system->brand + QStringLiteral(", ") + system->models
                     + QStringLiteral("): ") + (system->needsPress ? QStringLiteral("Needs a press. ") : QString())
                     + system->howItWorks + QStringLiteral(" The full diagram and steps are in this bow's tuning guide.");
    // Paper is left out because _tearStep already puts the system's vertical text into the paper
    // advice. For the other workflows _direction ignores height, so this note is where that text
    // appears.
    if (system && system->vertical && (up || down) && workflowId != QLatin1String("paper"))
        lines << system->name + QStringLiteral(": ") + (up ? system->vertical->nockHigh : system->vertical->nockLow);
    if (restRow) {
        // No rest instruction for a sideways result when the system tunes without the rest, since
        // the step's advice says to leave the rest at centre shot. A purely vertical result still
        // gets the elevation line.
        if (!(system && !system->usesRest && sideways)) {
            const QString name = rest->brand + QLatin1Char(' ') + rest->model;
            if (sideways)
                lines << name + QStringLiteral(": if you tune with the rest instead, ") + restRow->note
                             + QStringLiteral(" A first move of 1/32 in is ") + restRow->clicks(firstMoveIn)
                             + QLatin1Char(' ') + (left ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"))
                             + QLatin1Char('.');
            else
                lines << name + QStringLiteral(": ") + restRow->note + QStringLiteral(" A 1/32 in elevation move is ")
                             + restRow->clicks(firstMoveIn) + QLatin1Char(' ')
                             + (up ? QStringLiteral("UP") : QStringLiteral("DOWN"))
                             + QStringLiteral(" (rest up = nock low).");
        }
    } else if (!system && rest && sideways) {
        // General wording for a rest without click data, used only when the bow has no known
        // system whose own method it could contradict.
        lines << rest->brand + QLatin1Char(' ') + rest->model + QStringLiteral(": move the rest ")
                     + (left ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"))
                     + QStringLiteral(" about 1/32 in and re-shoot; if it has a micro-adjust dial, count clicks so the "
                                      "move can be undone.");
    }
    if (lines.isEmpty())
        return std::nullopt;
    return TuningNote{heading(context, *bow), lines.join(QStringLiteral("\n\n"))};
}

// The figure published for this very bow in the catalog comes before the one for its tuning
// system, which may cover several models. With neither, there is no note.
std::optional<QString> BowTuningNotes::_centerShot(const TuningNoteContext &context, const std::optional<BowProfile> &bow)
{
    if (!bow)
        return std::nullopt;
    const std::optional<CatalogBow> entry = context.catalog.catalogById(bow->catalogId);
    // Three fixed decimals, so 0.75 prints as "0.750", unlike the fractions _inches writes in the
    // step's advice.
    if (entry && entry->centerShotIn)
        return QStringLiteral("Published centre shot for your ") + bow->displayName() + QStringLiteral(": ")
               + QString::number(*entry->centerShotIn, 'f', 3)
               + QStringLiteral(" in from the riser face -- use this as the real starting point, not the generic "
                                "estimate above.");
    const std::optional<BowTuningSystem> system = systemForBow(*bow, context.catalog);
    if (system && system->centreShotIn) {
        const BowIdentity identity = BowIdentity::of(*bow, context.catalog);
        return identity.make.value_or(QStringLiteral("This maker")) + QStringLiteral("'s centre shot: ")
               + QString::number(*system->centreShotIn, 'f', 3) + QStringLiteral(" in. ")
               + system->centreShotNote.value_or(QString());
    }
    return std::nullopt;
}

// Without a known system nothing can be said about a yoke, so there is no note.
std::optional<TuningNote> BowTuningNotes::_yokeInfo(const TuningNoteContext &context, const std::optional<BowProfile> &bow)
{
    if (!bow)
        return std::nullopt;
    const std::optional<BowTuningSystem> system = systemForBow(*bow, context.catalog);
    if (!system)
        return std::nullopt;
    // These are the same two cases that have their own branches in BowStepAdvice::_yoke; keep both
    // tests in step, or the note and the advice will disagree about the yoke.
    const bool canCarryYoke =
        system->diagram == SystemDiagram::yokeTwist || system->id == QLatin1String("darton_perfect_tune");
    if (canCarryYoke)
        return TuningNote{heading(context, *bow),
                          system->name
                              + QStringLiteral(": this system can include a cable yoke -- check for yoke legs on the "
                                               "control cable as this step asks.")};
    const BowIdentity identity = BowIdentity::of(*bow, context.catalog);
    return TuningNote{heading(context, *bow),
                      system->name + QStringLiteral(": current ") + identity.make.value_or(QStringLiteral("this maker"))
                          + QStringLiteral(" bows correct cam lean with ")
                          + (system->needsPress ? QStringLiteral("a pressed adjustment")
                                                : QStringLiteral("a screw/spacer adjustment"))
                          + QStringLiteral(" built into the bow, not a yoke -- there's likely nothing to find on the "
                                           "cable. Still worth checking the next step for lean; if it's there, the fix "
                                           "is that adjustment (")
                          + system->howItWorks + QStringLiteral("), not a yoke twist.")};
}

// One line per stabilizer of this bow, in gear-list order: category, label, weight and, if
// present, notes.
StabilizerCard BowTuningNotes::_stabilizerSetup(const TuningNoteContext &context, const BowProfile &bow)
{
    StabilizerCard card;
    card.title = QStringLiteral("Current stabilizer setup");
    for (const GearItem &item : context.gear) {
        if (item.bowId != bow.id || !GearItem::isStabilizer(item.category))
            continue;
        QString category = item.category;
        // Shortens the category for display only; the filter above has already used the full name.
        category.remove(QStringLiteral(" / side bar"));
        const QString label = item.label();
        QString line = category + QStringLiteral(": ") + (label.isEmpty() ? QStringLiteral("(unnamed)") : label)
                       + QStringLiteral(" · ");
        // Zero or less counts as not entered. A weight of 8.5 oz is 240.97 g and prints as "8.5 oz
        // (241 g)".
        if (item.weightOz > 0)
            line += QString::number(item.weightOz, 'f', 1) + QStringLiteral(" oz (")
                    + QString::number(std::round(item.weightOz * gramsPerOunce), 'f', 0) + QStringLiteral(" g)");
        else
            line += QStringLiteral("weight not set");
        if (!item.notes.isEmpty())
            line += QStringLiteral(" · ") + item.notes;
        card.lines << line;
    }
    // Keeps the card from being blank by telling the archer where to add stabilizers.
    if (card.lines.isEmpty())
        card.lines << QStringLiteral("No stabilizers on this bow yet -- add them under the bow's gear with their end "
                                     "weights, and this workflow tracks each change.");
    card.closing = QStringLiteral("Edit the weights on the bow page after each change; write what moved in the session notes.");
    return card;
}
