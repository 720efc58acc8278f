// The words of the mental-game exercises. Every character is spoken from a recorded
// clip named by the text's voice key, so texts change only with new clips.
#include "data/practice/mental_routines.h"

namespace {

// Makes a card timed by plain seconds. With reps at 1 and secondsPerRep at 0, isRepCard() is
// false, since it needs both to be at least 1, so hold() falls through to `seconds` and raises it
// to 2 if it is smaller. A card made with 5 holds for 5 seconds.
GuidedCard card(const char *text, int seconds)
{
    // The values follow the field order of GuidedCard: text, seconds, reps, secondsPerRep. The
    // last three are all ints, so swapping them, or reordering the struct, would still compile and
    // quietly change the timing.
    return GuidedCard{QString::fromUtf8(text), seconds, 1, 0};
}

// Fills in what these exercises share: no bow needed and no arrows shot. The five text parameters
// have one type, so arguments in the wrong order compile too; keep to id, title, icon, summary,
// why.
GuidedRoutine exercise(const char *id, const char *title, const char *icon, const char *summary, const char *why,
                       QList<GuidedCard> cards)
{
    // The list was taken by value, so it belongs to this function and can be moved into the
    // routine without copying the cards.
    return GuidedRoutine{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(icon), QString::fromUtf8(summary),
                         QString::fromUtf8(why), std::move(cards), false, 0};
}

// Builds the complete list anew on each call; mentalRoutines() calls it once and keeps the result.
// isGuidedRoutineLabel() does not search this list, but accepts a label that starts with "Mental
// game --".
QList<GuidedRoutine> buildRoutines()
{
    // The one card here that is turned into a rep card. Its 6 lands in `seconds`, which hold() no
    // longer reads once both rep fields are at least 1.
    GuidedCard boxBreathing = card("Box breathing. In for four, hold for four, out for four, hold for four. Follow the "
                                   "counter through four full rounds.",
                                   6);
    // card() left this at 0, so changing reps alone would leave a plain 6-second card. Both fields
    // have to be set.
    boxBreathing.secondsPerRep = 4;
    // Four rounds of four phases (in, hold, out, hold) make 16 reps, and 16 * 4 gives a hold of 64
    // seconds. For the whole exercise minutes() adds 68 words / 2.4, about 28.3 seconds, to holds
    // of 5 + 64 + 5 + 3 = 77, and rounds 105.3 seconds up to 2 minutes.
    boxBreathing.reps = 16;
    // boxBreathing is copied into its exercise by this statement, so its rep fields must be set
    // before it. The long holds of 40 and 25 seconds sit on cards that ask the listener to run
    // through more on their own.
    return {
        exercise("mental_rehearsal", "Pre-shot routine rehearsal", "replay_circle_filled_outlined",
                 "Mentally walk through the entire shot, start to finish, vividly and in order -- before you ever pick "
                 "up the bow.",
                 "Mental rehearsal activates much of the same motor-planning activity in the brain as actually performing "
                 "the movement, which is why it measurably sharpens execution on its own -- it's not just \"getting in "
                 "the mood,\" it's a real rep.",
                 {card("Get comfortable, with your bow set down. Close your eyes if you can. You're not shooting yet. "
                       "Just picture it, in as much detail as you can manage.",
                       5),
                  card("Picture picking up your bow: the weight of it, the grip in your hand, stepping up to the line.", 6),
                  card("Picture your stance settling in. Feet in the same place as every shot, balanced, the same way "
                       "it always is.",
                       5),
                  card("Picture the draw: one smooth pull straight back to anchor. No hesitation, no muscling it.", 5),
                  card("Picture reaching full draw and anchoring. Feel the string against your face, with the exact "
                       "same touchpoints you always use.",
                       6),
                  card("Picture your aim settling and holding steady. The sight picture is calm and nothing is rushed.", 5),
                  card("Picture the release happening as a natural continuation of the shot, not something you decide "
                       "to do.",
                       5),
                  card("Picture a clean follow-through, and the arrow flying exactly where you wanted it.", 5),
                  card("Run through that whole sequence two or three more times before you pick up your bow for real.", 40)}),
        exercise("mental_process_reset", "Process-focus reset", "refresh",
                 "For right after a shot or end that didn't go the way you wanted -- get your head back on the NEXT "
                 "shot's process, not the last shot's result.",
                 "Dwelling on a bad shot's outcome keeps attention on something you can no longer change; naming one "
                 "concrete thing to execute next keeps attention on something you actually control. That shift is most "
                 "of what \"mental toughness\" really is in practice.",
                 {card("That shot is already over. Nothing about it changes now, so there's nothing useful left to do "
                       "with it.",
                       3),
                  card("Name one concrete thing to focus on for the very next shot. Not \"shoot better,\" something "
                       "specific, like \"smooth draw\" or \"hold the follow-through for two full seconds.\"",
                       6),
                  card("Take one slow breath in, and let it out slower than it came in.", 5),
                  card("Picture just that one thing happening well. Not the whole shot, just that piece.", 5),
                  card("Step up and shoot with that single focus. Nothing else needs your attention right now.", 6)}),
        exercise("mental_pressure", "Pressure visualization", "emoji_events_outlined",
                 "Mentally rehearse a high-pressure shot -- a competition, a specific distance that gets in your head -- "
                 "so the moment feels familiar when it actually happens.",
                 "The goal was never to eliminate nerves; even elite competitors feel them. What visualization under "
                 "pressure builds is a routine automatic enough that nerves don't derail it -- you've already \"been\" "
                 "in that moment and come through it.",
                 {card("Picture the specific pressure situation: the venue, the distance, the moment. The last end of a "
                       "match, a shoot-off, whatever gets in your head.",
                       7),
                  card("Notice the nerves or adrenaline without fighting them. That's a normal response to a moment that "
                       "matters, so call it excitement, not threat.",
                       6),
                  card("Picture running your completely normal pre-shot routine anyway, the same one you'd use on a "
                       "practice arrow that means nothing.",
                       9),
                  card("Picture the shot executing cleanly, and notice the feeling of having trusted your process rather "
                       "than the result.",
                       8),
                  card("If another pressure scenario comes to mind, run through it the same way.", 25)}),
        exercise("mental_breathing", "Breathing & relaxation", "air",
                 "A short box-breathing routine to bring your heart rate and focus down before a session, or between "
                 "ends when things feel rushed.",
                 "Slow, even breathing with a held pause on both ends is a standard, well-studied way to calm the "
                 "nervous system's stress response quickly -- the same idea shows up across meditation, clinical anxiety "
                 "treatment and pre-performance routines in most precision sports.",
                 {card("Sit or stand comfortably and let your shoulders drop. Notice if you've been holding tension there.", 5),
                  boxBreathing,
                  card("Notice any tension left in your shoulders, jaw or hands, and consciously let it go.", 5),
                  card("You should feel a little slower and clearer than when you started. Ready when you are.", 3)}),
    };
}

} // namespace

const QList<GuidedRoutine> &mentalRoutines()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<GuidedRoutine> routines = buildRoutines();
    return routines;
}

// The key serves lookups only, while the clip's name comes from the text. Rewording a phrase
// therefore calls for a new clip; renaming a key leaves the clip alone but breaks lookups that use
// the old key.
const QList<GuidedPhrase> &guidedPhrases()
{
    static const QList<GuidedPhrase> phrases{
        {QStringLiteral("paused"), QStringLiteral("Paused. Say continue when you are ready.")},
        {QStringLiteral("resumed"), QStringLiteral("Continuing.")},
        {QStringLiteral("intro"), QStringLiteral("I will read each step and move on by myself. To control me, say pause, "
                                                 "continue, next, back, or repeat.")},
    };
    return phrases;
}

// Walks the short list and compares keys exactly, including case: "paused" finds its phrase,
// "Paused" does not.
QString guidedPhraseText(const QString &key)
{
    for (const GuidedPhrase &phrase : guidedPhrases()) {
        if (phrase.key == key)
            return phrase.text;
    }
    // An unknown key gives a null string, which isEmpty() also reports as empty, so a caller can
    // test for it before speaking.
    return {};
}
