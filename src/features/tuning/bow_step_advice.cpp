/*
 * Rewrites the advice texts of a tuning step so they fit the tuning system of the bow in hand.
 * adaptStepForBow joins the workflow and step ids into a key and hands the step to one rule; the
 * rule copies the step's advice map, replaces texts in the copy and returns the result through
 * withAdvice. For arrow-flight readings, _tearStep asks _direction what an answer means as a nock
 * tear, and _horizontalAdvice words the sideways correction. No changing state is kept between
 * calls, so they can come in any order.
 */
#include "features/tuning/bow_step_advice.h"

#include <cmath>

namespace {

// Replaces the advice of an existing key; keys the step does not have are left alone.
void setAdvice(AdviceMap &advice, const QString &key, const QString &text)
{
    // The loop does not stop at the first hit, so if a key occurs twice both texts change. A
    // missing key is not added, which lets a rule name answers without checking that the step
    // offers them.
    for (auto &entry : advice)
        if (entry.first == key)
            entry.second = text;
}

// An advice map equal to the original hands back the step itself instead of going through
// copyWith, so a rule whose keys all missed, or whose texts came out the same, has no effect.
TuningStep withAdvice(const TuningStep &step, const AdviceMap &advice)
{
    return advice == step.advice ? step : step.copyWith(advice);
}

// Closes a text so another sentence can follow: "Move it up" becomes "Move it up.", while text
// already ending in a full stop, exclamation or question mark is only trimmed. Empty input comes
// back as a lone full stop.
QString withFullStop(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('!')) || trimmed.endsWith(QLatin1Char('?')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

QString sideWord(bool left)
{
    return left ? QStringLiteral("left") : QStringLiteral("right");
}

// Pairs nock-left with a stiff arrow and nock-right with a weak one, for the bare-shaft and
// broadhead sentences of _lead.
QString stiffness(bool left)
{
    return left ? QStringLiteral("stiff") : QStringLiteral("weak");
}

} // namespace

// Both ids must match exactly, case included. The keys here are also routed by adaptStepForBow, to
// _centerShot or _tearStep, and BowTuningNotes::_specific uses this test as its gate, so a step id
// renamed in the workflows has to be renamed in both functions.
bool bowSpecificTipApplies(const QString &workflowId, const QString &stepId)
{
    static const QStringList keys = {
        QStringLiteral("setup/centershot"), QStringLiteral("paper/distance"), QStringLiteral("bareshaft/shoot"),
        QStringLiteral("bareshaft/entry"),  QStringLiteral("walkback/shoot"), QStringLiteral("broadhead/group"),
    };
    return keys.contains(workflowId + QLatin1Char('/') + stepId);
}

// Workflow "paper" with step "distance" gives "paper/distance" and ends in _tearStep with
// Kind::paper. Without a system, or with a key not listed, the step comes back untouched, so a
// mistyped or renamed id falls back silently to the general advice.
TuningStep adaptStepForBow(const TuningStep &step, const QString &workflowId,
                           const std::optional<BowTuningSystem> &system)
{
    if (!system)
        return step;
    using Kind = BowStepAdvice::Kind;
    const QString key = workflowId + QLatin1Char('/') + step.id;
    if (key == QLatin1String("setup/timing"))
        return BowStepAdvice::_timing(step, *system);
    if (key == QLatin1String("setup/centershot"))
        return BowStepAdvice::_centerShot(step, *system);
    if (key == QLatin1String("paper/distance"))
        return BowStepAdvice::_tearStep(step, *system, Kind::paper);
    // Both bare-shaft steps share one kind because _lead words its sentence for landing side and
    // entry angle together.
    if (key == QLatin1String("bareshaft/shoot") || key == QLatin1String("bareshaft/entry"))
        return BowStepAdvice::_tearStep(step, *system, Kind::bareShaft);
    if (key == QLatin1String("walkback/shoot"))
        return BowStepAdvice::_tearStep(step, *system, Kind::walkBack);
    if (key == QLatin1String("broadhead/group"))
        return BowStepAdvice::_tearStep(step, *system, Kind::broadhead);
    if (key == QLatin1String("broadhead/sight"))
        return BowStepAdvice::_broadheadFinish(step, *system);
    // _yoke tells these three steps apart by step.id itself.
    if (key == QLatin1String("yoke/hasYoke") || key == QLatin1String("yoke/lean") || key == QLatin1String("yoke/retiming"))
        return BowStepAdvice::_yoke(step, *system);
    if (key == QLatin1String("maintenance/limbs"))
        return BowStepAdvice::_limbs(step, *system);
    return step;
}

// A system without timing data leaves the general timing advice standing.
TuningStep BowStepAdvice::_timing(const TuningStep &step, const BowTuningSystem &system)
{
    if (!system.timing)
        return step;
    AdviceMap advice = step.advice;
    setAdvice(advice, QStringLiteral("Top stops first"), system.timing->topFirst);
    setAdvice(advice, QStringLiteral("Bottom stops first"), system.timing->bottomFirst);
    return withAdvice(step, advice);
}

// Builds one tail from the maker's starting point and a reminder to leave the rest alone, then
// appends it to both instructions. Either part may be missing; with both missing the instructions
// stand alone.
TuningStep BowStepAdvice::_centerShot(const TuningStep &step, const BowTuningSystem &system)
{
    // A numeric centre shot wins over the note, so a system with both shows only the number here.
    // A value of 0.8125 reads as 13/16 in from the riser.
    const QString start = system.centreShotIn
                              ? _poss(system.brand) + QStringLiteral(" own starting point is ")
                                    + _inches(*system.centreShotIn) + QStringLiteral(" from the riser.")
                              : system.centreShotNote.value_or(QString());
    // Only systems that tune without the rest get this sentence. trimmed() drops its leading space
    // because the join below supplies the one between the parts.
    const QString tail = system.usesRest ? QString()
                                         : (QStringLiteral(" Set it once and leave it -- ") + system.name
                                            + QStringLiteral(" does the tuning from here, not the rest."))
                                               .trimmed();
    QStringList parts;
    for (const QString &part : {start, tail})
        if (!part.isEmpty())
            parts << part;
    const QString rest = parts.join(QLatin1Char(' '));
    AdviceMap advice = step.advice;
    // The fixed sentence ends in a space for what follows; trimmed() removes it when the tail is
    // empty.
    setAdvice(advice, QStringLiteral("Point left"),
              (QStringLiteral("Move the rest right (RH shooter) until the arrow, string and stabilizer bushing line up. ")
               + rest)
                  .trimmed());
    setAdvice(advice, QStringLiteral("Point right"),
              (QStringLiteral("Move the rest left (RH shooter) until the arrow, string and stabilizer bushing line up. ")
               + rest)
                  .trimmed());
    return withAdvice(step, advice);
}

// Turns an answer's wording into the nock tear it equals. A side counts only when exactly one of
// the two words appears; with both or neither, nockLeft stays unset and _tearStep treats the
// answer as having no sideways part.
BowStepAdvice::Direction BowStepAdvice::_direction(const QString &answer, Kind kind)
{
    const QString text = answer.toLower();
    const bool left = text.contains(QLatin1String("left"));
    const bool right = text.contains(QLatin1String("right"));
    const bool high = text.contains(QLatin1String("high")) || text.contains(QLatin1String("up"));
    const bool low = text.contains(QLatin1String("low")) || text.contains(QLatin1String("down"));
    Direction direction;
    // Walk-back answers are turned round: arrows drifting right are corrected as a nock-left tear.
    // Exactly one flag is set here, so taking right is the same as negating left.
    if (left != right)
        direction.nockLeft = kind == Kind::walkBack ? right : left;
    // For the other kinds a "high" or "low" in the answer is ignored, so _tearStep gives them no
    // vertical text.
    if (kind == Kind::paper && high != low)
        direction.nockHigh = high;
    return direction;
}

// Here left is the nock side after _direction has converted the answer, which for walk-back is the
// opposite of the side the answer names.
QString BowStepAdvice::_lead(Kind kind, bool left)
{
    const QString side = sideWord(left);
    switch (kind) {
    case Kind::paper:
        return QStringLiteral("Nock-") + side + QStringLiteral(" tear (RH shooter; LH mirror). ");
    case Kind::bareShaft:
        return QStringLiteral("Bare shafts reading ") + side + QStringLiteral(" (landing or entry angle) behave like a nock-")
               + side + QStringLiteral(" tear (a ") + stiffness(left) + QStringLiteral(" arrow). ");
    case Kind::broadhead:
        return QStringLiteral("Broadheads ") + side + QStringLiteral(" of the field points behave like a nock-") + side
               + QStringLiteral(" tear (a ") + stiffness(left) + QStringLiteral(" arrow). ");
    case Kind::walkBack:
        break;
    }
    // Undoes the walk-back flip so the sentence names what the archer saw: an answer with "right"
    // gave left = true, and this reads "Far arrows drifting right are corrected like a nock-left
    // tear."
    return QStringLiteral("Far arrows drifting ") + sideWord(!left) + QStringLiteral(" are corrected like a nock-") + side
           + QStringLiteral(" tear. ");
}

// Joins the lead that names the reading, an optional hint about the rest, and the maker's
// correction for that side, in this order. The first two bring their own trailing space, so the
// maker's text can follow directly.
QString BowStepAdvice::_horizontalAdvice(const BowTuningSystem &system, Kind kind, bool left)
{
    const QString maker = left ? system.horizontal.nockLeft : system.horizontal.nockRight;
    QString restHint;
    // A system that tunes with the rest gets a hint to try the rest first, unless the maker's text
    // already says "move the rest" and would repeat it. For other systems the hint says to leave
    // the rest where it is.
    if (system.usesRest) {
        if (!maker.toLower().contains(QLatin1String("move the rest")))
            restHint = QStringLiteral("For a small one, try the rest first (1/32 in toward the ") + sideWord(left)
                       + QStringLiteral("); if it takes more than a couple of moves, use the ") + system.name
                       + QStringLiteral(" below. ");
    } else {
        restHint = system.brand + QStringLiteral(" tunes this with the ") + system.name
                   + QStringLiteral(", not the rest -- leave the rest at centre shot. ");
    }
    QString text = _lead(kind, left) + restHint + maker;
    if (kind != Kind::paper)
        text += QStringLiteral(" If it keeps coming back, the arrow's spine or point weight is the real cause.");
    return text;
}

// Texts are replaced in place while walking the copied map; keys are only read, so the set of
// answers stays as it was. An answer that names no direction keeps its general text.
TuningStep BowStepAdvice::_tearStep(const TuningStep &step, const BowTuningSystem &system, Kind kind)
{
    AdviceMap advice = step.advice;
    for (auto &[key, text] : advice) {
        const Direction direction = _direction(key, kind);
        if (!direction.nockLeft) {
            // A purely vertical paper tear is reworded only if the system has its own vertical
            // texts.
            if (direction.nockHigh && system.vertical)
                text = *direction.nockHigh ? system.vertical->nockHigh : system.vertical->nockLow;
            continue;
        }
        const QString horizontal = _horizontalAdvice(system, kind, *direction.nockLeft);
        if (!direction.nockHigh) {
            text = horizontal;
            continue;
        }
        const bool high = *direction.nockHigh;
        // Unlike the purely vertical case, a combined tear needs some vertical fix to put first,
        // so a built-in 1/32 in instruction fills in when the system has none.
        const QString fix = system.vertical ? (high ? system.vertical->nockHigh : system.vertical->nockLow)
                            : high         ? QStringLiteral("lower the nocking point (or raise the rest) 1/32 in")
                                           : QStringLiteral("raise the nocking point (or lower the rest) 1/32 in");
        // An answer naming both high and left opens with a nock-high and a nock-left part, then
        // gives the vertical fix, then the horizontal advice. withFullStop is needed because the
        // built-in fixes lack a closing stop and another sentence follows.
        text = QStringLiteral("A ") + (high ? QStringLiteral("nock-high") : QStringLiteral("nock-low"))
               + QStringLiteral(" part and a ") + (*direction.nockLeft ? QStringLiteral("nock-left") : QStringLiteral("nock-right"))
               + QStringLiteral(" part. Fix the vertical first -- ") + withFullStop(fix)
               + QStringLiteral(" Then re-shoot and deal with what is left. ") + horizontal;
    }
    return withAdvice(step, advice);
}

// A yokeTwist system sends the archer to a yoke tune; others are sent to their named adjustment.
// Both endings share the final full stop.
TuningStep BowStepAdvice::_broadheadFinish(const TuningStep &step, const BowTuningSystem &system)
{
    AdviceMap advice = step.advice;
    setAdvice(advice, QStringLiteral("Still apart"),
              QStringLiteral("If the rest moves are getting large, the underlying problem is spine or cam position -- go "
                             "back to bare-shaft tuning, then correct it with ")
                  + (system.diagram == SystemDiagram::yokeTwist
                         ? QStringLiteral("a yoke tune")
                         : QStringLiteral("the ") + system.name + QStringLiteral(" (your bow has no yoke to twist)"))
                  + QLatin1Char('.'));
    return withAdvice(step, advice);
}

// The general torque sentence stays in front and the maker's text follows the brand name. The
// early return also guards the dereference of limbBolts.
TuningStep BowStepAdvice::_limbs(const TuningStep &step, const BowTuningSystem &system)
{
    if (!system.limbBolts)
        return step;
    AdviceMap advice = step.advice;
    setAdvice(advice, QStringLiteral("Loose bolts"),
              QStringLiteral("Torque pocket and limb bolts to the maker's spec, evenly, top and bottom. ") + system.brand
                  + QStringLiteral(": ") + *system.limbBolts);
    return withAdvice(step, advice);
}

// Wording is chosen by system first and step second: systems with a yoke to twist, one system
// whose yoke hanger only sets timing, and the remainder, which correct lean without a yoke.
TuningStep BowStepAdvice::_yoke(const TuningStep &step, const BowTuningSystem &system)
{
    AdviceMap advice = step.advice;
    const QString leanLeft = QStringLiteral("Leans left");
    const QString leanRight = QStringLiteral("Leans right");
    if (system.diagram == SystemDiagram::yokeTwist) {
        // Only the lean step is reworded for a yoke system; hasYoke and retiming keep their
        // general advice.
        if (step.id != QLatin1String("lean"))
            return step;
        const QString text = QStringLiteral(
            "Hoyt: twist only the main body buss cable yoke on the TOP cam, evenly on both legs, half a twist at a time "
            "-- never the bottom split yoke. Leaning the bottom of the top cam toward the roller mount reduces a left "
            "tear; standing it up straighter reduces a right tear. Re-check after each twist.");
        setAdvice(advice, leanLeft, text);
        setAdvice(advice, leanRight, text);
    } else if (system.id == QLatin1String("darton_perfect_tune")) {
        // This branch hangs on the exact system id, which BowTuningNotes::_yokeInfo compares too,
        // so a changed id must be changed in both places.
        if (step.id == QLatin1String("hasYoke")) {
            setAdvice(advice, QStringLiteral("No yoke"),
                      QStringLiteral("Your Darton does have one -- the Perfect Timing yoke hanger -- but it sets cam "
                                     "TIMING (it is not a leg you twist for lean). Cam lean is corrected with the Perfect "
                                     "Tune pocket screws, so answer the next step with that in mind."));
        } else if (step.id == QLatin1String("lean")) {
            const QString text = QStringLiteral(
                "Correct lean with the Perfect Tune pocket screws, not the yoke hanger: put the screw on the limb on the "
                "side you want the cam to lean toward and thread it in until it bottoms, top and bottom, two twists at "
                "most, then re-check at full draw. Darton publishes no separate cam-lean rule beyond the tear correction. "
                "The yoke hanger stays for timing.");
            setAdvice(advice, leanLeft, text);
            setAdvice(advice, leanRight, text);
        } else if (step.id == QLatin1String("retiming")) {
            setAdvice(advice, QStringLiteral("Out of sync now"),
                      QStringLiteral("Use the Perfect Timing yoke hanger: ")
                          + (system.timing ? system.timing->topFirst
                                           : QStringLiteral("loosen its set screw half a turn, twist the anchor by hand, "
                                                            "retighten and re-check.")));
        }
    } else if (step.id == QLatin1String("hasYoke")) {
        // The summary goes in as it stands, with another sentence after it, so it has to bring its
        // own closing punctuation; the same holds for howItWorks in the lean text.
        setAdvice(advice, QStringLiteral("No yoke"),
                  QStringLiteral("On a ") + system.brand + QStringLiteral(" with the ") + system.name
                      + QStringLiteral(", cam lean is corrected with that adjustment, not by twisting a yoke -- ")
                      + _poss(system.brand) + QStringLiteral(" published tuning doesn't use one. ") + system.summary
                      + QStringLiteral(" Checking whether there is any lean is still worth doing below."));
    } else if (step.id == QLatin1String("lean")) {
        const QString text = QStringLiteral("Don't twist cables or yokes for this. Correct it with the ") + system.name
                             + QStringLiteral(": ") + system.howItWorks + QLatin1Char(' ') + system.brand
                             + QStringLiteral(" publishes no separate cam-lean procedure beyond the tear correction, so "
                                              "move only the cam that is leaning, a small amount at a time, and re-check "
                                              "at full draw.");
        setAdvice(advice, leanLeft, text);
        setAdvice(advice, leanRight, text);
    } else if (step.id == QLatin1String("retiming")) {
        setAdvice(advice, QStringLiteral("Out of sync now"),
                  QStringLiteral("Moving a cam sideways on your bow shouldn't change its timing, so first make sure "
                                 "nothing was turned that shouldn't have been. ")
                      + (system.timing ? system.timing->topFirst
                                       : QStringLiteral("Then true the timing back up the way your bow's maker specifies.")));
    }
    return withAdvice(step, advice);
}

// The ending is tested in lower case so a brand written in capitals is handled too, while its own
// spelling is kept.
QString BowStepAdvice::_poss(const QString &brand)
{
    return brand + (brand.toLower().endsWith(QLatin1Char('s')) ? QStringLiteral("'") : QStringLiteral("'s"));
}

// Rounds to the nearest sixteenth first: 0.8 gives 12.8, then 13, and prints "13/16 in".
QString BowStepAdvice::_inches(double value)
{
    long count = std::lround(value * 16); // halves away from zero
    long denominator = 16;
    // Halves both parts while the count is even: 1.25 goes from 20/16 through 10/8 to 5/4. The
    // bound on the denominator ends the loop for whole numbers and for zero, which would stay even
    // forever and prints "0 in".
    while (count % 2 == 0 && denominator > 1) {
        count /= 2;
        denominator /= 2;
    }
    if (denominator == 1)
        return QString::number(count) + QStringLiteral(" in");
    const long whole = count / denominator;
    // Only the whole part carries the sign: -1.25 gives count -5, whole -1 and remainder 1, so "-1
    // 1/4 in". Below one inch the count keeps it, as in "-1/4 in".
    if (whole != 0)
        return QString::number(whole) + QLatin1Char(' ') + QString::number(std::labs(count - whole * denominator))
               + QLatin1Char('/') + QString::number(denominator) + QStringLiteral(" in");
    return QString::number(count) + QLatin1Char('/') + QString::number(denominator) + QStringLiteral(" in");
}
