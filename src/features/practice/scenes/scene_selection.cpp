/*
 * Chooses the picture for a practice card by looking for phrases in its text. The entry point runs
 * an ordered rule table whose first match returns a complete scene, then sets the band, arrow, bow
 * and bale according to the routine's id. Rules tied to one routine sit among general ones, and a
 * card that its routine's rules don't catch falls through to the general rules further down. Order
 * therefore carries meaning: moving a rule, or adding a broad phrase early, can take cards away
 * from later rules. Nothing is stored between calls.
 */
#include "features/practice/scenes/scene_selection.h"

#include <initializer_list>

namespace {

using K = SceneKind;
using B = BodyRegion;

// The card text, lower-cased, with the tests the rules ask of it.
class Text
{
public:
    // The text is lower-cased once here, so phrases passed to the tests must be lower case too;
    // one with a capital letter would not match.
    explicit Text(const QString &text) : _t(text.toLower()) {}
    // This is a plain substring search without word boundaries: "end " is also found in "bend the
    // elbow". Trailing spaces and full stops in the phrases are there to narrow the match.
    bool has(const char *phrase) const { return _t.contains(QLatin1String(phrase)); }
    bool any(std::initializer_list<const char *> phrases) const
    {
        for (const char *phrase : phrases) {
            if (has(phrase))
                return true;
        }
        return false;
    }
    bool startsWith(const char *phrase) const { return _t.startsWith(QLatin1String(phrase)); }
    bool equals(const char *phrase) const { return _t == QLatin1String(phrase); }

private:
    QString _t;
};

// The spec's defaults stay in force: drawn, with arrow and bow, on level ground and with no region
// highlighted.
SceneSpec scene(K kind)
{
    SceneSpec spec;
    spec.kind = kind;
    return spec;
}

// Only the draw is taken away here; the arrow and bow flags stay true until the routine overrides
// in `sceneFor` clear them.
SceneSpec relaxed(K kind, B region = B::none)
{
    SceneSpec spec = scene(kind);
    spec.region = region;
    spec.drawn = false;
    return spec;
}

SceneSpec highlighted(K kind, B region)
{
    SceneSpec spec = scene(kind);
    spec.region = region;
    return spec;
}

// Kneeling and slope sign of "angled_shots": the nearest card at or before `index`
// that names a position.
std::pair<bool, double> angledPosition(const GuidedRoutine &routine, int index)
{
    // A bad index yields the standing, uphill default and keeps the loop from reading outside the
    // list.
    if (index < 0 || index >= routine.cards.size())
        return {false, 1.0};
    // Walking backwards lets a card that names no position inherit the last one named. If card 3
    // says "downhill position" and card 4 only "shoot when ready", index 4 gives {false, -1.0}. A
    // kneeling card returns sign 1.0, so an earlier downhill isn't carried past it.
    for (int i = index; i >= 0; --i) {
        const Text t(routine.cards[i].text);
        if (t.has("kneeling position"))
            return {true, 1.0};
        if (t.has("downhill position"))
            return {false, -1.0};
        if (t.has("uphill position"))
            return {false, 1.0};
    }
    return {false, 1.0};
}

B bowArmHoldRegion(const Text &t)
{
    // The order settles cards that name several parts: "keep your shoulder low and your elbow out"
    // highlights the shoulders, because the elbow is asked about last.
    if (t.has("shoulder"))
        return B::shoulders;
    if (t.has("bow hand"))
        return B::bowHand;
    if (t.has("back muscles") || t.has("stand tall"))
        return B::back;
    if (t.has("string fingers"))
        return B::stringHand;
    if (t.has("head level"))
        return B::jaw;
    if (t.has("elbow"))
        return B::elbow;
    return B::none;
}

K pictured(const Text &t)
{
    // Follow-through is tested before release, so "the release and follow-through" pictures the
    // follow-through. Likewise "the draw to full draw" gives the hold, since "full draw" is tested
    // before "the draw".
    if (t.has("follow-through"))
        return K::followThrough;
    if (t.any({"release", "arrow flying"}))
        return K::release;
    if (t.any({"aim settling", "sight picture"}))
        return K::aim;
    if (t.any({"full draw", "anchoring"}))
        return K::hold;
    if (t.has("the draw"))
        return K::drawCycle;
    if (t.any({"pressure", "venue", "executing", "normal pre-shot"}))
        return K::clock;
    return K::stand;
}

SceneSpec scanned(B region, bool eyesClosed, bool drawn = true)
{
    SceneSpec spec = highlighted(K::scan, region);
    spec.eyesClosed = eyesClosed;
    spec.drawn = drawn;
    return spec;
}

// The ordered rule table; the first rule that matches gives the scene.
SceneSpec ruleTable(const GuidedCard &card, const GuidedRoutine &routine, int index)
{
    const Text t(card.text);
    const QString &r = routine.id;
    const auto is = [&](const char *id) { return r == QLatin1String(id); };

    // Closing cards win over everything else, including the routine's own rules: "Well done. Pull
    // your arrows" is done, not stand.
    if (t.any({"finished", "well done", "good work", "that was the pressure"}))
        return scene(K::done); // 1
    // The exclusion lets "Pull your arrows and look at your group" pass on to rule 12, which shows
    // the target in "distance_progression".
    if (!t.has("look at your group") && t.any({"collect your arrows", "pull your arrow", "pull your arrows", "walk up"}))
        return scene(K::stand); // 2
    // From here the card's type decides, whatever its text says; only the two rules above can come
    // before it.
    if (card.isRepCard())
        return scene(K::breathe); // 3: paced in breathing repetitions
    if (t.any({"breath in", "box breathing", "slow breath"}))
        return scene(K::breathe); // 4
    // The block has no final return, so a "shot_clock" card matching neither test goes on to the
    // general rules. The other routine blocks work the same way.
    if (is("shot_clock")) {
        if (t.has("forty seconds")) {
            SceneSpec spec = scene(K::clock);
            spec.withArcher = true;
            return spec; // 5
        }
        if (t.has("time.") || t.has("lower the bow"))
            return scene(K::shakeOut); // 6
    }
    if (is("shot_rhythm")) {
        if (t.has("seven seconds")) {
            SceneSpec spec = scene(K::clock);
            spec.withArcher = true;
            return spec; // 7
        }
        if (t.has("rest."))
            return scene(K::shakeOut); // 8
    }
    if (is("practice_blocks")) {
        // Shooting is asked about before "block ", so "Block 2: shoot six arrows" shows the
        // release instead of a standing archer.
        if (t.any({"shoot six arrows", "shoot an end"}))
            return scene(K::release); // 9
        if (t.has("block "))
            return scene(K::stand); // 10
    }
    if (is("distance_progression")) {
        if (t.has("move to"))
            return scene(K::distance); // 11
        if (t.has("look at your group"))
            return scene(K::target); // 12
        if (t.has("shoot when ready"))
            return scene(K::release); // 13
    }
    if (is("blank_bale")) {
        if (t.has("focus on your stance"))
            return relaxed(K::scan, B::feet); // 14
        if (t.has("focus on your anchor"))
            return highlighted(K::scan, B::jaw); // 15
        if (t.has("focus on your release"))
            return highlighted(K::scan, B::back); // 16
        if (t.has("focus on your follow-through") || t.has("hold your follow-through"))
            return scene(K::followThrough); // 17
        if (t.has("let the shot go"))
            return scene(K::release); // 18
        if (t.has("rest your arms"))
            return scene(K::shakeOut); // 19
    }
    if (is("tournament_sim")) {
        // This test has to precede the "warm-up" one in rule 24, or "Warm-up: shoot three untimed
        // ends" would show the clock.
        if (t.has("shoot three untimed"))
            return scene(K::release); // 20
        if (t.has("if an arrow went somewhere"))
            return scene(K::think); // 21
        // "Score the end now" also contains "end ", which rule 25 turns into a clock, so the
        // scoring cards must be caught first.
        if (t.any({"score the end", "name one thing"}))
            return scene(K::stand); // 22
        // The whole text must be this one word and its full stop. A longer card that merely
        // contains it goes on to the tests below.
        if (t.equals("shoot.")) {
            SceneSpec spec = scene(K::clock);
            spec.withArcher = true;
            return spec; // 23
        }
        if (t.any({"warm-up", "time.", "two minutes", "forty seconds"}))
            return scene(K::clock); // 24
        if (t.any({"shoot-off", "mock match", "end "}))
            return scene(K::clock); // 25
    }
    if (is("wind_holdoff")) {
        if (t.has("where did it land"))
            return scene(K::target); // 26
        if (t.any({"wind", "aiming point", "aim off"})) {
            SceneSpec spec = scene(K::wind);
            // The wind comes from the left unless "right" occurs in the text. "Wind from the
            // right: draw and aim" gives windFromLeft false and drawn true.
            spec.windFromLeft = !t.has("right");
            spec.drawn = t.has("draw and aim");
            return spec; // 27
        }
    }
    if (is("angled_shots")) {
        // Position and sign come from this card or an earlier one, so the rules below can tilt and
        // kneel the archer on cards that don't mention either.
        const auto [k, s] = angledPosition(routine, index);
        if (t.has("where did it land"))
            return scene(K::target); // 28
        // Must stay ahead of rule 33, whose "slope" phrase matches this card too and would take
        // its sign from the position.
        if (t.has("find a slope")) {
            SceneSpec spec = scene(K::slope);
            spec.slope = 1.0;
            return spec; // 29
        }
        if (t.has("bend at the hips and knees")) {
            SceneSpec spec = highlighted(K::braceStance, B::back);
            spec.slope = 1.0;
            return spec; // 30
        }
        if (t.has("check your feet")) {
            SceneSpec spec = relaxed(K::scan, B::feet);
            // The sign sets the direction and the factor softens the tilt: a downhill position
            // gives -0.6 here and -0.5 in rule 32.
            spec.slope = 0.6 * s;
            spec.kneel = k;
            return spec; // 31
        }
        // The general rule 73 knows the same phrase but would draw level ground and a standing
        // archer.
        if (t.has("shoot when ready")) {
            SceneSpec spec = scene(K::release);
            spec.slope = 0.5 * s;
            spec.kneel = k;
            return spec; // 32
        }
        if (t.any({"slope", "kneel", "uphill", "downhill", "awkward", "anchor"})) {
            SceneSpec spec = scene(K::slope);
            spec.slope = s;
            // When `index` points at this card, `k` already covers the phrase; the second test
            // matters only if the two don't correspond.
            spec.kneel = k || t.has("kneeling position");
            return spec; // 33
        }
    }
    // These set-up cards come before the distance rule, so "Pick a target you have not measured
    // and judge the distance" shows the archer standing.
    if (t.any({"stand a few yards", "stand two or three yards", "start close and move back", "use a light bow",
               "pick a target you have not measured"}))
        return scene(K::stand); // 34
    if (t.has("set your sight"))
        return scene(K::stand); // 35
    // Cards with "picture" are held back for rule 69: "Picture the venue at full distance" should
    // become a bubble with the clock in it.
    if (!t.has("picture") && t.any({"judge the distance", "rangefinder", "distance"}))
        return scene(K::distance); // 36
    if (t.any({"where did it land", "where did you think"}))
        return scene(K::target); // 37
    if (t.has("arm swings"))
        return relaxed(K::armSwing); // 38
    if (t.has("arm circles"))
        return relaxed(K::armCircle); // 39
    if (t.has("neck rolls"))
        return relaxed(K::neckRoll); // 40
    if (t.has("wrist rolls"))
        return relaxed(K::wristRoll); // 41
    if (t.has("rotator cuff"))
        return relaxed(K::rotatorCuff); // 42
    // This takes the plural in every routine, so rule 67 further down is left with the singular
    // "shoulder blade".
    if (t.has("shoulder blades"))
        return relaxed(K::bladeSqueeze, B::back); // 43
    if (t.has("cross-body"))
        return relaxed(K::crossBody); // 44
    if (t.has("upper back"))
        return relaxed(K::upperBack); // 45
    if (t.has("hips and lower back"))
        return relaxed(K::reachBend); // 46
    // Limited to the cool-down; elsewhere "neck." leads to the still jaw scan of rule 65.
    if (is("cool_down") && t.has("neck."))
        return relaxed(K::neckTilt); // 47
    // In other routines "Let your shoulders drop" reaches rule 66, a scan of the shoulders without
    // the shrugging movement.
    if (is("mental_breathing") && t.any({"shoulders drop", "tension left in your shoulders"}))
        return relaxed(K::shrugDrop, B::shoulders); // 48
    if (is("wall_back_tension")) {
        if (t.any({"you need a wall", "against the wall"}))
            return relaxed(K::wallDrill, t.has("squeeze") ? B::back : B::none); // 49
        if (t.has("in the air"))
            return highlighted(K::hold, B::back); // 50
        if (t.has("with a band")) {
            SceneSpec spec = highlighted(K::drawCycle, B::back);
            spec.band = true;
            return spec; // 51
        }
    }
    if (is("band_draws")) {
        if (t.has("hold the band at your chest")) {
            SceneSpec spec = scene(K::bandSet);
            spec.band = true;
            return spec; // 52
        }
        if (t.has("draw to anchor")) {
            SceneSpec spec = highlighted(K::drawCycle, B::back);
            spec.band = true;
            return spec; // 53
        }
        // Caught here for the shoulder highlight; rule 74 has the same phrase and would give a
        // plain hold.
        if (t.has("hold for ten seconds")) {
            SceneSpec spec = highlighted(K::hold, B::shoulders);
            spec.band = true;
            return spec; // 54
        }
    }
    // Only a card that opens with "hold." gets a region from its wording. With the phrase further
    // in, rule 74 gives a hold without a highlight.
    if (is("bow_arm_hold") && t.startsWith("hold."))
        return highlighted(K::hold, bowArmHoldRegion(t)); // 55
    if (is("bow_grip")) {
        // The four rules of this block reuse ordinary scenes but add the bow-hand highlight, which
        // the general rules for the same phrases leave out.
        if (t.any({"bow hand on the grip", "look at your palm", "relax your wrist"}))
            return highlighted(K::stand, B::bowHand); // 56
        if (t.has("raise the bow"))
            return highlighted(K::drawCycle, B::bowHand); // 57
        if (t.startsWith("hold."))
            return highlighted(K::hold, B::bowHand); // 58
        if (t.startsWith("let down"))
            return highlighted(K::letDown, B::bowHand); // 59
    }
    if (is("natural_stance") && t.has("mark your front foot"))
        return relaxed(K::scan, B::feet); // 60
    const bool formScan = is("mind_eye_form_scan");
    // Feet are scanned before the draw, hence the final false. Eyes close only if the form-scan
    // card asks for it, whereas the next three rules close them for that whole routine.
    if (t.any({"feel your feet", "check your feet", "stand tall"}))
        return scanned(B::feet, formScan && t.has("close your eyes"), false); // 61
    if (t.has("your back doing the work"))
        return scanned(B::back, formScan); // 62
    // Must precede rule 65: "Relax your jaw and neck." also contains "neck." and would lose the
    // full-draw pose.
    if (t.has("jaw and neck"))
        return scanned(B::jaw, formScan); // 63
    // Tested before the shoulder rule, so "back tension between your shoulders" highlights the
    // back.
    if (t.has("feel your back") || t.has("back tension"))
        return scanned(B::back, formScan); // 64
    if (t.has("neck."))
        return relaxed(K::scan, B::jaw); // 65
    if (t.has("shoulder") && t.any({"tension", "drop"}))
        return relaxed(K::scan, B::shoulders); // 66
    if (t.has("shoulder blade"))
        return relaxed(K::scan, B::back); // 67
    if (is("mental_rehearsal") && t.has("run through that whole sequence")) {
        SceneSpec spec = scene(K::visualize);
        spec.inner = K::drawCycle;
        return spec; // 68
    }
    if (t.has("picture")) {
        SceneSpec spec = scene(K::visualize);
        spec.inner = pictured(t);
        return spec; // 69
    }
    // Reflection cards come before the action rules: "Rate that shot, then shake out" shows
    // thinking.
    if (t.any({"name one concrete", "rate that shot", "how did that feel", "notice whether", "that shot is already over",
               "nerves or adrenaline", "if another pressure"}))
        return scene(K::think); // 70
    if (t.any({"let down", "ease the bow down"}))
        return scene(K::letDown); // 71
    if (t.any({"shake the arms", "shake out"}))
        return scene(K::shakeOut); // 72
    // Shooting outranks holding and aiming, so "Draw and aim, then shoot when ready" ends in the
    // release scene.
    if (t.any({"shoot when ready", "this one is a shot", "open your eyes and shoot", "step up and shoot", "shoot."}))
        return scene(K::release); // 73
    if (t.any({"five more seconds", "hold.", "keep it steady", "hold for ten seconds"}))
        return scene(K::hold); // 74
    if (t.any({"keep aiming", "draw and aim at", "settle your aim", "draw and aim", "aim at the middle",
               "focus on the middle", "aiming left or right"}))
        return scene(K::aim); // 75
    if (t.any({"draw smoothly", "draw to anchor", "raise the bow", "close your eyes and draw"})) {
        SceneSpec spec = scene(K::drawCycle);
        spec.eyesClosed = t.has("close your eyes") || t.has("eyes closed");
        return spec; // 76
    }
    // A card no rule recognises still gets a picture, the standing archer.
    return scene(K::stand); // 77
}

bool oneOf(const QString &id, std::initializer_list<const char *> ids)
{
    for (const char *candidate : ids) {
        if (id == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

SceneSpec sceneFor(const GuidedCard &card, const GuidedRoutine &routine, int index)
{
    SceneSpec spec = ruleTable(card, routine, index);
    const QString &r = routine.id;
    // Limited to the scenes where the band is in the hands; a breathing card of the same routine
    // stays without it.
    if (r == QLatin1String("band_draws")
        && (spec.kind == K::drawCycle || spec.kind == K::hold || spec.kind == K::letDown || spec.kind == K::bandSet))
        spec = spec.copyWith({.band = true});
    // This list is longer than the next one because the bow-arm and grip drills use a bow but no
    // arrow. `copyWith` leaves the flags not named here as they were.
    if (oneOf(r, {"bow_arm_hold", "bow_grip", "warm_up", "band_draws", "wall_back_tension", "cool_down"}))
        spec = spec.copyWith({.arrow = false});
    if (oneOf(r, {"warm_up", "band_draws", "wall_back_tension", "cool_down"}))
        spec = spec.copyWith({.bow = false});
    if (oneOf(r, {"blank_bale", "mind_eye_form_scan"}))
        spec = spec.copyWith({.bale = true});
    return spec;
}
