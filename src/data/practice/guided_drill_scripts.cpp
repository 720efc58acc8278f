// The words of the eighteen built-in drills. Every character is spoken from a
// recorded clip named by the text's voice key, so texts change only with new clips.
#include "data/practice/guided_drills.h"

namespace guided_detail {
namespace {

using Cards = QList<GuidedCard>;

// Every card in these drills passes through this overload, because the const char version forwards
// to it. Text assembled from fragments arrives here directly. The duration belongs to the card and
// not to its words, so one text can appear with different times: "Shoot." is given 120 seconds in
// a timed end and 40 in the shoot-off of the same drill.
GuidedCard c(const QString &text, int seconds)
{
    // The fields are filled by position, so a change to the order of GuidedCard's members has to
    // be matched here. The last two values are fixed at 0 and 1 for all the built-in drills; no
    // script can set them through this helper.
    return GuidedCard{text, seconds, 0, 1};
}
// A plain literal matches this overload exactly, so it is decoded as UTF-8 explicitly instead of
// relying on an implicit conversion to QString.
GuidedCard c(const char *text, int seconds)
{
    return c(QString::fromUtf8(text), seconds);
}
// Fragments that are joined with + need this wrapper, since C++ cannot add two raw string
// literals. At least one side of each join must already be a QString, as in s("Hold. ") + s(cues[i
// - 1]).
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A nonzero arrows value equals the number of shots the cards call for, for example 15 for five
// ends of three. Zero must not be read as "nothing is shot": the tournament and the three-block
// session both pass 0 although their cards ask for arrows. Changing the loop counts of a drill
// with a nonzero value means changing this argument too.
GuidedRoutine routine(const char *id, const char *title, const char *icon, bool needsBow, int arrows,
                      const char *summary, const char *why, Cards cards)
{
    // The member order differs from the parameter order: summary, why and cards come before
    // needsBow and arrows. The cards parameter is this function's own copy, so it can be moved
    // out; a caller's list is left intact, and QList's implicit sharing keeps that copy cheap.
    return GuidedRoutine{s(id), s(title), s(icon), s(summary), s(why), std::move(cards), needsBow, arrows};
}

// Builds two opening cards, four cards for each of eight rounds and one closing card, 35 in all.
// Only the round number and the posture cue vary between rounds. Each round adds 3 + 2 + 3 + 7 =
// 15 seconds, so the eight rounds come to 120.
GuidedRoutine bowArmHold()
{
    // One cue per round, read as cues[i - 1]. The array must keep at least as many entries as the
    // loop has rounds, because nothing checks the index.
    static const char *const cues[] = {"Shoulder low, away from your ear.", "Bow hand in its shooting position.",
                                       "Back muscles doing the work.",      "String fingers keep their hook.",
                                       "Stand tall, do not slump.",         "Front shoulder down and forward.",
                                       "Head level, jaw relaxed.",          "Elbow around, anchor steady."};
    Cards cards{c("Use a light bow with no arrow, or a resistance band. Face a safe direction and never release a "
                  "drawn bow. If you feel pain, or anything sharp, stop.",
                  4),
                c("Stand tall with your feet shoulder width apart. We will do eight rounds of draw, hold and let down.", 3)};
    // The count starts at 1 because the number is spoken. The eight here is repeated as a word in
    // the round text, the opening card and the summary, so all of them have to change together.
    for (int i = 1; i <= 8; ++i) {
        // Each pass makes a different sentence from the same fragments, so editing one fragment
        // here alters the text of all eight rounds. The hold is split over two cards, with the cue
        // in the first, and the longest time, 7 seconds, goes to the let-down and rest.
        cards << c(s("Round ") + ordinalWord(i) + s(" of eight. Raise the bow and draw smoothly to anchor."), 3)
              << c(s("Hold. ") + s(cues[i - 1]), 2) << c("Five more seconds. Keep it steady.", 3)
              << c("Let down slowly and smoothly. Shake the arms out and breathe.", 7);
    }
    cards << c("Well done. Ease the bow down. A little tired in the shoulder and back is normal; sharp pain is not.", 3);
    return routine("bow_arm_hold", "Bow-arm hold conditioning", "fitness_center", true, 0,
                   "Eight draw-and-hold rounds with no arrow, building the shoulder and back endurance that keeps the "
                   "bow arm from dropping.",
                   "Bow-arm drop and a shaky hold at the end of a long session are usually endurance problems. Short "
                   "held draws with full rests build that endurance without the fatigue habits that creep in when you "
                   "shoot tired.",
                   cards);
}

// The lambda returns a different number of cards depending on the round. Rounds one, two, four and
// five have three cards ending in a let-down, round three has a shot plus a reload, and round six
// has a shot only. The two real shots are therefore fixed in position, not random.
GuidedRoutine targetPanicEraser()
{
    // The arrow nocked here stays on the string through the let-downs of rounds one and two and is
    // shot in round three, which is why those rounds never ask for another.
    Cards cards{c("Stand a few yards from a large target face, or a big painted dot, and aim at the exact middle. Nock "
                  "an arrow. On most rounds you will not shoot, but you will always draw and aim.",
                  4),
                c("Take a breath. We start with six rounds, two of them real shots.", 3)};
    // The callback receives the round number and the total as words, ready to be joined into a
    // sentence. It captures nothing, so whatever varies between rounds has to be worked out from
    // those two strings.
    cards << rounds(6, [](const QString &n, const QString &total) {
        Cards round{c(s("Round ") + n + s(" of ") + total + s(". Draw to anchor and aim at the middle."), 2)};
        // The round is recognized by its spoken word, so these literals must match the wording
        // that rounds passes in. They also depend on the count of six: with only five rounds the
        // second shot would never come up, while the opening card would still promise two.
        if (n == QLatin1String("three") || n == QLatin1String("six")) {
            round << c("This one is a shot. Focus on the middle, keep pulling steadily, and let the release come from "
                       "your back, as a surprise.",
                       3);
            // Only the first shot needs a reload, because rounds four to six follow it. After
            // round six the closing card asks for the arrows to be collected, so a reload there
            // would leave an arrow nocked at the end.
            if (n == QLatin1String("three"))
                round << c("Pull your arrow and nock another.", 15);
        } else {
            // These two cards keep the aim and the let-down apart: 3 seconds to hold on the
            // middle, then 4 to come down and rest. Together with the draw card a round without a
            // shot adds 2 + 3 + 4 = 9 seconds.
            round << c("Focus on the middle with soft eyes, and let the pin move. There is no shot here. Notice you do "
                       "not need to release.",
                       3)
                  << c("Now let down slowly and smoothly. Rest.", 4);
        }
        return round;
    });
    cards << c("Good work. Collect your arrows, and notice whether holding at the target felt calmer than usual. Repeat "
               "this routine daily for a few days, and only move back when it feels easy.",
               3);
    return routine("target_panic_eraser", "Target panic eraser", "psychology_outlined", true, 0,
                   "Draw and aim at close range, but let down without shooting on most rounds, so holding at the "
                   "target stops predicting the release.",
                   "Target panic builds when aiming and releasing get tied together, so the mind rushes or freezes at "
                   "the target. Drawing, aiming and letting down again, with a real shot only now and then, teaches the "
                   "shot to come from back tension rather than from the sight picture.",
                   cards);
}

// Six identical rounds in which only the spoken number changes. The order of the cards carries the
// exercise: the guess is spoken before the sight is set, the hit is called before anyone walks up,
// and the rangefinder comes last so that it cannot influence either.
GuidedRoutine beatTheClock()
{
    Cards cards{c("Pick a target you have not measured, somewhere you do not usually shoot. To judge, find the halfway "
                  "point and double it. You will say each guess out loud. Stand ready with your bow and an arrow nocked.",
                  3)};
    cards << rounds(6, [](const QString &n, const QString &total) {
        // The times add up to 5 + 3 + 2 + 7 + 3 + 15 = 35 seconds a round. The judging card gets
        // the full five seconds it announces, while the shooting card announces ten and is given
        // 7. The largest share goes to checking the distance and moving to another target.
        return Cards{
            c(s("Round ") + n + s(" of ") + total + s(". Look at the target. You have five seconds to judge the distance."),
              5),
            c("Time. Say your guess out loud, then set your sight, or pick your hold.", 3),
            c("Draw and aim.", 2),
            c("Shoot when ready. You have ten seconds.", 7),
            c("Call it. Where did you think the arrow hit?", 3),
            c("Check the distance with your rangefinder, then move to another target.", 15),
        };
    });
    cards << c("Finished. See how close your guesses were, and which distances you misjudged most.", 3);
    return routine("beat_the_clock_3d", "Beat the clock (3D & field)", "timer_outlined", true, 0,
                   "Six rounds of judging the distance, setting your sight and shooting inside a time limit, as in 3D "
                   "and field rounds.",
                   "On a 3D or field course you have to judge the yardage and set up under the clock, with no time to "
                   "second-guess. Practicing the whole sequence against a limit makes the judgment quick and the set-up "
                   "routine automatic.",
                   cards);
}

// The eyes close on the first card of a round and open only on the fourth, after stance, shoulder,
// head, jaw and back have been checked by feel. Moving the "Open your eyes and shoot" card earlier
// would undo the scan, and the shot must never come before it.
GuidedRoutine mindEyeFormScan()
{
    Cards cards{c("Stand a few yards from a blank bale, with nothing and no one beyond it. Nock an arrow. Each round is "
                  "one scan and one shot.",
                  3)};
    cards << rounds(6, [](const QString &n, const QString &total) {
        // Nocking is chained from round to round: the opening card covers round one, and the last
        // card of rounds one to five prepares the next. Round six gets wording without "next
        // round" or a new arrow, as nothing follows it. The test relies on "six" being the last
        // number word, so it has to follow any change to the count.
        return Cards{
            c(s("Round ") + n + s(" of ") + total
                  + s(". Stand tall, close your eyes and feel your feet. Weight even, knees soft, head still."),
              3),
            c("Keep your eyes closed and draw to anchor, front shoulder down.", 2),
            c("Feel your head level, jaw loose, and your back doing the work.", 3),
            c("Open your eyes and shoot, then follow through.", 3),
            n == QLatin1String("six") ? c("How did that feel? Hold that feeling, and remember it.", 4)
                                      : c("How did that feel? Hold that feeling for the next round, and nock another "
                                          "arrow.",
                                          4),
        };
    });
    cards << c("Finished. Take a breath and think about which check was hardest to feel. That is the one to practice "
               "next.",
               3);
    return routine("mind_eye_form_scan", "Eyes-closed draw", "accessibility_new", true, 0,
                   "Six rounds at a blank bale. Close your eyes, check your feet, shoulder, head and jaw as you draw, "
                   "then open them and shoot. It trains you to feel your draw without watching it.",
                   "Your eyes give you constant feedback, so it is easy to lean on them. With them closed, you learn "
                   "where your body is by feel alone. Checking the same few things in the same order each round makes "
                   "that automatic, so your draw stays the same when you are nervous or tired.",
                   cards);
}

// Warm-up, ends and shoot-off are joined in match order. The three warm-up arrows are untimed for
// the archer, but their card still carries 75 seconds for shooting and collecting. The cards call
// for 3 + 5 × 3 + 1 = 19 arrows.
GuidedRoutine tournamentSim()
{
    Cards cards{c("You will shoot a mock match: warm-up, five ends of three arrows, two minutes each, then a one-arrow "
                  "shoot-off. Score every end honestly, and if you can, tell someone you will report your score to them.",
                  4),
                c("Warm-up. Shoot three untimed arrows, then collect them.", 75)};
    // The five is also spoken in the opening card and in the summary, and it is compared as a word
    // inside the lambda, so the number of ends cannot be changed in this call alone.
    cards << rounds(5, [](const QString &n, const QString &total) {
        // The announcement and the shooting time are separate cards, so the 120 seconds of
        // "Shoot." match the two minutes exactly and the walk to the line does not eat into them.
        // An end adds 4 + 120 + 50 = 174 seconds before any reset card.
        Cards end{
            c(s("End ") + n + s(" of ") + total
                  + s(". Three arrows, two minutes. Step to the line. Your time starts on the signal."),
              4),
            c("Shoot.", 120),
            c("Time. Lower the bow. Walk up, score the end, collect your arrows and return.", 50),
        };
        // The reset talks about the next end, so the fifth end leaves it out and runs straight
        // into the shoot-off. Ends one to four come to 179 seconds with it, the last to 174.
        if (n != QLatin1String("five"))
            end << c("If an arrow went somewhere you did not want, name one thing for the next end, take a breath, and "
                     "let the last end go.",
                     5);
        return end;
    });
    // The shoot-off follows the same pattern as an end: a call to the line, a bare "Shoot."
    // holding exactly the announced time, here 40 seconds, and then the stop.
    cards << c("Shoot-off. One arrow, forty seconds, and it decides the match. Use the same routine you used on every "
               "other arrow. Step up.",
               4)
          << c("Shoot.", 40)
          << c("Time. That was the pressure of a real match. Add up your score, and compare it with your normal "
               "practice.",
               3);
    return routine("tournament_sim", "Tournament simulation", "emoji_events_outlined", true, 0,
                   "Warm-up, five timed ends and a shoot-off, with the clock and the pressure of a real match, "
                   "hands-free.",
                   "A match differs from practice in three ways: a clock, a score that matters and no do-overs. "
                   "Rehearsing all three, in order, makes the real thing feel familiar.",
                   cards);
}

// Each shot feeds the next one. The aiming point chosen on the second card is corrected on the
// fifth, and that corrected point is meant to carry over into the following round.
GuidedRoutine windHoldoff()
{
    Cards cards{c("Shoot at a target between twenty and forty yards, in a steady breeze. If there is no wind, come back "
                  "another day.",
                  3)};
    cards << rounds(6, [](const QString &n, const QString &total) {
        // Correcting by half the miss keeps one gusty shot from swinging the aim too far: an arrow
        // that lands ten inches off moves the aiming point five. The let-down instruction sits on
        // the card before the shot, so it is heard while there is still time to stop.
        return Cards{
            c(s("Shot ") + n + s(" of ") + total
                  + s(". Check the flag by the target, the flag in the field, and the wind on your face. Which way is "
                      "it blowing, and is it gusting or steady?"),
              4),
            c("Choose your aiming point. Into the wind, aim off toward the side it comes from.", 4),
            c("Pick a lull or a steady moment, then draw and aim at that point. If the wind changes, let down and start "
              "again.",
              3),
            c("Shoot when ready, and follow through.", 4),
            c("Where did it land? Move your aiming point half as far as the miss, and use that aim point for the next "
              "shot.",
              5),
        };
    });
    cards << c("Finished. Notice which wind signs you trusted most, and keep using those.", 3);
    return routine("wind_holdoff", "Wind hold-off practice", "air", true, 0,
                   "Six shots in real wind: read it, choose where to aim off, shoot and adjust from where the arrow "
                   "lands.",
                   "Wind is judged by looking at flags, grass and your own face, then choosing an aiming point beside "
                   "the target. Doing that on purpose, shot after shot, turns a vague worry into a repeatable decision.",
                   cards);
}

// A plain loop is used here in place of rounds because each shot needs an entry from a table, and
// the rounds callback is handed words, not an index.
GuidedRoutine angledShots()
{
    // The article is part of each entry, since "an uphill" and "a downhill" differ and the
    // sentence around them is fixed. The three positions are written out twice to cover six shots,
    // so i = 4 reads positions[3] and returns to uphill.
    static const char *const positions[] = {"an uphill", "a downhill", "a kneeling", "an uphill", "a downhill", "a kneeling"};
    Cards cards{c("Find a slope, or a spot where you can kneel, with a safe backstop behind the target.", 4),
                c("Keep your upper body the same as on flat ground. Bend at the hips and knees, and keep your back "
                  "straight.",
                  4),
                c("Set your sight for the flat distance to the target, not the distance along the slope.", 4)};
    // The bound must not go past the six entries above, and the "of six" in the text is a literal
    // that does not follow it. One pass adds 5 + 4 + 4 + 6 + 4 = 23 seconds.
    for (int i = 1; i <= 6; ++i) {
        cards << c(s("Shot ") + ordinalWord(i) + s(" of six. Take ") + s(positions[i - 1]) + s(" position."), 5)
              << c("Check your feet. Weight even, knees soft, and your spine tall.", 4)
              << c("Draw to the same anchor as always. Do not tilt the bow or tuck your chin.", 4)
              << c("Shoot when ready, and follow through.", 6)
              << c("Where did it land? High or low often means you leaned, so reset your posture.", 4);
    }
    cards << c("Finished. Notice which position was hardest, and practice it more.", 3);
    return routine("angled_shots", "Uphill, downhill and kneeling shots", "terrain", true, 0,
                   "Six shots from awkward positions, uphill, downhill and kneeling, keeping the same form as on flat "
                   "ground.",
                   "Field and 3D courses throw slopes and obstacles at you. The fix is to bend at the hips and knees, "
                   "not to lean or drop the bow arm. Practice makes that the habit rather than the exception.",
                   cards);
}

// The 15 passed at the end is five ends times three arrows. Each arrow has its own card, so one
// arrow's time cannot be saved up for the next.
GuidedRoutine shotClock()
{
    Cards cards{c("Stand at your usual distance with your bow and arrows ready. You will shoot five ends of three "
                  "arrows, with forty seconds for each arrow.",
                  4)};
    cards << rounds(5, [](const QString &n, const QString &total) {
        // The announcement and the forty seconds share one card here, and the value given is 38,
        // two below the spoken figure. An end comes to 4 + 3 × 38 + 45 = 163 seconds.
        return Cards{
            c(s("End ") + n + s(" of ") + total + s(". Step to the line and settle."), 4),
            c("Arrow one. Forty seconds, starting now.", 38),
            c("Arrow two. Forty seconds, starting now.", 38),
            c("Arrow three. Forty seconds, starting now.", 38),
            c("Time. Lower the bow. Walk up, collect your arrows and return to the line.", 45),
        };
    });
    cards << c("Finished. Notice whether you felt rushed or had time to spare. Aim to finish each arrow with a few "
               "seconds left.",
               4);
    return routine("shot_clock", "Shot clock", "timer_outlined", true, 15,
                   "Five ends of three arrows against a forty second clock for each arrow, to build a steady shooting "
                   "rhythm.",
                   "Rushing and over-holding both cost accuracy. Shooting every arrow inside the same time teaches a "
                   "steady rhythm, so the clock stops feeling like pressure.",
                   cards);
}

// Only the opening and closing cards are written here; the eight arrows come from blankBaleRounds.
// The two halves depend on each other: the opening has the first arrow nocked, which the first
// round takes for granted, and the closing card collects the arrows of the second half. The 8
// passed as arrows must match the loop in that function.
GuidedRoutine blankBale()
{
    Cards cards{c("Stand two or three yards from a blank bale, with no target face. Pick a spot to look at, nock an "
                  "arrow, and think about your form, not where the arrow goes.",
                  4)};
    cards << blankBaleRounds();
    cards << c("Finished. Collect your arrows. Which part of the shot felt least steady? Practice that again next time, "
               "then shoot a few arrows at a target with the same feeling.",
               4);
    return routine("blank_bale", "Blank-bale form practice", "crop_free", true, 8,
                   "Eight arrows at a close blank bale with no score. Each arrow gets one job: stance, anchor, release "
                   "or follow-through.",
                   "With nothing to aim at, you can feel the shot instead of chasing the result. Giving each arrow one "
                   "job makes the habit stick, and this is the drill that covers your release and follow-through.",
                   cards);
}

// Each of the four distances gives four cards: the move, two ends, and the walk to collect. The 24
// passed as arrows is 4 distances × 2 ends × 3 arrows.
GuidedRoutine distanceProgression()
{
    static const char *const distances[] = {"ten", "twenty", "thirty", "forty"};
    // Six arrows are the minimum because both ends at a distance are shot before the walk to
    // collect them.
    Cards cards{c("Start close and move back only when your form holds. You need at least six arrows. You will shoot two "
                  "ends of three arrows at ten, twenty, thirty and forty. Use yards or meters, whichever you shoot.",
                  4)};
    // The index starts at 0 here, unlike the loops that speak their counter, because it is used
    // only to pick a distance and a walking time.
    for (int i = 0; i < 4; ++i) {
        // The first stop has its own sentence, since there is no earlier distance whose form could
        // be kept. The collecting card allows 35 seconds at ten and twenty and 50 at thirty and
        // forty, where the walk is longer. The threshold is an index, so it has to be looked at
        // again if a distance is added or reordered.
        cards << (i == 0 ? c("Move to ten. Settle, and set up with your normal form.", 15)
                         : c(s("Move to ") + s(distances[i])
                                 + s(". Settle and keep the same form you had at the last distance."),
                             15))
              << c("First end. Three arrows. Shoot when ready.", 50)
              << c("Second end. Three more arrows. Shoot when ready.", 50)
              << c("Walk up, collect your arrows, and look at your group. If it is loose, note this distance, and keep "
                   "the same form at the next one.",
                   i < 2 ? 35 : 50);
    }
    cards << c("Finished. Note the distance where your groups started to open up. That is where to practice next.", 4);
    return routine("distance_progression", "Distance progression session", "stairs_outlined", true, 24,
                   "Two ends of three arrows at each of four distances, starting close and moving back, keeping your "
                   "form the same at every one.",
                   "Form that holds up at ten yards often falls apart at forty. Moving back step by step shows exactly "
                   "where it starts to slip, and gives you the right place to practice.",
                   cards);
}

// Shared by the warm-up and the cool-down so that both speak exactly the same words. An edit here
// changes both drills. Two arms at fifteen seconds each make 30, and both drills give the card 35,
// which leaves time to change sides.
const char *const crossBodyStretch =
    "Cross-body stretch. Bring one arm across your chest and hold it for fifteen seconds, then change arms.";

// A fixed list without rounds, as each exercise occurs once. The slow draws with a bow appear only
// as an optional closing hint, so needsBow stays false.
GuidedRoutine warmUp()
{
    // The times add up to 182 seconds, which agrees with the "about three minutes" in the first
    // card and the summary; both texts need another look if a time changes much. Times follow the
    // repetitions: eight shoulder-blade squeezes held for two seconds are 16, and the card gets
    // 18.
    Cards cards{
        c("This takes about three minutes and needs no bow. Stand tall with your feet shoulder width apart. Move gently, "
          "and stop if anything hurts.",
          3),
        c("Arm swings. Swing both arms up to shoulder height and back down, ten times.", 12),
        c("Arm circles. Slowly circle both arms, ten times forward, then ten times back.", 20),
        c("Neck rolls. Slowly roll your head in a circle, five times each way.", 20),
        c("Wrist rolls. Circle both wrists, ten times each way.", 14),
        c("Rotator cuff. Tuck your elbows at your sides, bent at ninety degrees, and rotate your hands out to the sides "
          "and back, ten times.",
          15),
        c("Shoulder blades. Squeeze them back and down, hold for two seconds, then release. Do this eight times.", 18),
        c(crossBodyStretch, 35),
        c("Upper back. Clasp your hands in front, round your upper back, then gently rotate to each side, for about ten "
          "seconds.",
          12),
        c("Hips and lower back. Reach up high, then bend forward and hang for a few seconds. Do this four times.", 30),
        c("Finished. Your shoulders and back are ready. If you have your bow, do a few slow draws with no arrow, letting "
          "down each time and never releasing.",
          3),
    };
    return routine("warm_up", "Shoulder and back warm-up", "self_improvement", false, 0,
                   "About three minutes of arm swings, rotator cuff work and stretches for the shoulders, upper back and "
                   "hips. No bow needed.",
                   "Cold shoulders and a stiff upper back are where most shooting strain starts. A short warm-up before "
                   "you pick up the bow makes the first draws steadier and lowers the chance of a niggle.",
                   cards);
}

// Each check compares the hand before and after a draw: it is placed and looked at, loaded at
// anchor, then looked at again after the let-down. No arrow is involved at any point, although a
// bow is needed.
GuidedRoutine bowGrip()
{
    Cards cards{c("No arrow for this one, and never release the string. Face a safe direction. We will check your bow "
                  "hand four times.",
                  3)};
    cards << rounds(4, [](const QString &n, const QString &total) {
        // Looking at the palm gets the most time, 6 of the 23 seconds in a check, because the
        // later cards ask whether that placement has moved.
        return Cards{
            c(s("Check ") + n + s(" of ") + total + s(". Hold the bow at your side and set your bow hand on the grip."), 3),
            c("Look at your palm. The grip should sit in the pad between your thumb and index finger, not across the "
              "lifeline.",
              6),
            c("Relax your wrist so the pressure is even and light. Less grip is more.", 4),
            c("Raise the bow and draw to anchor, keeping the same light grip.", 3),
            c("Hold. Does your bow hand still feel the same?", 3),
            c("Let down. Look at your hand again. Did it move?", 4),
        };
    });
    cards << c("Finished. Aim for the same hand placement and the same light pressure on every shot.", 3);
    return routine("bow_grip", "Bow grip check", "back_hand_outlined", true, 0,
                   "Four slow checks of your bow hand: where the grip sits in your palm, how light the pressure is, and "
                   "whether it stays the same as you draw.",
                   "The grip is the last thing to touch the arrow's flight and the first thing to change when you are "
                   "tired. A grip that sits in the same place and presses lightly and evenly stops arrows drifting up, "
                   "down, left and right.",
                   cards);
}

// The work and the rest are balanced within a repetition: draw, hold and let-down have 3 + 8 + 3 =
// 14 seconds, then 7 are left for shaking out. The hold speaks of ten seconds and is given 8.
GuidedRoutine bandDraws()
{
    Cards cards{c("You need a light resistance band, and no bow. Stand tall, face a safe direction, and keep your bow "
                  "shoulder down.",
                  4)};
    cards << rounds(6, [](const QString &n, const QString &total) {
        return Cards{
            c(s("Rep ") + n + s(" of ") + total + s(". Hold the band at your chest, bow arm out."), 3),
            c("Draw to anchor, and squeeze your back shoulder blade toward your spine.", 3),
            c("Hold for ten seconds. Shoulder down, elbow around.", 8),
            c("Let down slowly and smoothly.", 3),
            c("Rest and shake out.", 7),
        };
    });
    cards << c("Well done. Notice which rep your back felt most engaged, and aim for that feeling on every shot.", 3);
    return routine("band_draws", "Band draw-ups", "fitness_center", false, 0,
                   "Six slow draws with a light resistance band and no bow, squeezing the back shoulder blade toward the "
                   "spine, to feel your back doing the pulling.",
                   "Back tension is a movement, not a muscle you can aim at. Drawing a band lets you practice squeezing "
                   "the shoulder blade toward your spine, with no bow weight, anchor or release to think about.",
                   cards);
}

// The three sets take away support step by step, from the wall to the air to a band, so their
// order matters. Each has its own text, which is why they are listed and not looped. The sets
// share 25 seconds, with 8 of rest between them and none after the third, where the closing card
// follows.
GuidedRoutine wallBackTension()
{
    Cards cards{
        c("You need a wall and nothing else. Stand about six inches from it, with your drawing side nearest, and rest "
          "that elbow on the wall.",
          5),
        c("Set one, against the wall. Squeeze your shoulder blade toward your spine so your elbow slides back along the "
          "wall, then return. Eight slow reps.",
          25),
        c("Rest and let your arm hang.", 8),
        c("Set two, in the air. Step away from the wall and make the same squeeze, as if you were drawing a bow. Eight "
          "slow reps.",
          25),
        c("Rest and shake out.", 8),
        c("Set three, with a band. If you have one, draw it and squeeze the same way. Eight slow reps.", 25),
        c("Finished. Your shoulder blade pulls the arm, not the other way around. Think of that when you draw your bow.",
          3),
    };
    return routine("wall_back_tension", "Wall back-tension drill", "accessibility_new", false, 0,
                   "Three sets of slow shoulder-blade squeezes, against a wall, in the air, then with a band. No bow "
                   "needed.",
                   "The wall guides the movement and tells you when your back is working, because your elbow slides "
                   "along it. You then carry the same squeeze into the air and into a band, the steps between a wall "
                   "and a real draw.",
                   cards);
}

// Three blocks are appended in turn, each an introduction followed by two rounds of six arrows
// with a walk after every round. That makes 36 shots from as few as six arrows, since they are
// collected before the next round begins.
GuidedRoutine practiceBlocks()
{
    // Kept as one card because it follows all four rounds of the first two blocks; appending it
    // copies it each time. The third block does not use it, as its walk also includes scoring.
    const GuidedCard walkUp = c("Walk up, collect your arrows, and return to the line.", 40);
    Cards cards{c("This is a planned practice with three blocks, each with one purpose. You need at least six arrows and "
                  "a target.",
                  4),
                c("Block one, form. Stand close to the target, with no face on it if you can, and choose one thing to "
                  "work on, such as your release.",
                  6)};
    // Six arrows at the archer's own pace get 140 seconds here. The endurance block allows 100 for
    // the same number, which is what removes the long breaks.
    for (int i = 0; i < 2; ++i)
        cards << c("Shoot six arrows at your own pace, thinking only about your one focus.", 140) << walkUp;
    cards << c("Block two, endurance. Stay close, and shoot your arrows steadily, keeping your form the same as on your "
               "first arrow.",
               6);
    for (int i = 0; i < 2; ++i)
        cards << c("Shoot six arrows without long breaks, and keep every shot the same.", 100) << walkUp;
    cards << c("Block three, performance. Move to your normal distance, and shoot as if it counted.", 8);
    // The walk gets 50 seconds instead of 40 because the end is scored before the arrows are
    // collected.
    for (int i = 0; i < 2; ++i)
        cards << c("Shoot an end of six arrows, and keep score.", 140)
              << c("Walk up, score your end, collect your arrows, and return to the line.", 50);
    cards << c("Finished. Which block felt weakest? Make that one your first block next time.", 4);
    return routine("practice_blocks", "Three-block practice session", "timer_outlined", true, 0,
                   "A planned practice in three blocks, form, endurance and performance, each with its own purpose and "
                   "two rounds of six arrows.",
                   "Shooting arrows without a plan builds little. Splitting a session into short blocks, each with one "
                   "purpose, makes the practice time count, and ends with shooting that has something at stake.",
                   cards);
}

// The checks build on each other: the tape mark moved at the end of one check is the starting
// stance of the next. Every check ends in a let-down, so the arrow nocked at the start is never
// shot and no card asks for another.
GuidedRoutine naturalStance()
{
    Cards cards{c("You need a target and a piece of tape. Stand in your normal stance and mark your front foot. Nock an "
                  "arrow, and face the target.",
                  5)};
    cards << rounds(4, [](const QString &n, const QString &total) {
        // The eyes must open only after the draw is complete, otherwise the archer would steer
        // toward the target and the check would show nothing. The last card has the longest time,
        // 10 seconds, for moving the foot and marking the new spot.
        return Cards{
            c(s("Check ") + n + s(" of ") + total + s(". Close your eyes and draw to anchor."), 3),
            c("Open your eyes now. Are you aiming left or right of the target?", 4),
            c("Let down. If you were off to one side, move your front foot a little to correct it, and mark the new "
              "spot.",
              10),
        };
    });
    cards << c("Finished. Where you landed on target is your natural stance. Practice from there until it feels "
               "automatic, and check again once or twice a year.",
               3);
    return routine("natural_stance", "Natural stance check", "accessibility_new", true, 0,
                   "Four draws with your eyes closed, then open them to see where you are aiming, and adjust your front "
                   "foot until you land on target.",
                   "With your eyes closed, your body settles where it naturally wants to aim. If you open them off the "
                   "target, your stance is fighting you. Moving your front foot until you land on target finds the "
                   "stance your body prefers.",
                   cards);
}

// The spoken rhythm is seven seconds to shoot and fourteen to rest, and the cards carry 5 and 12,
// two less in each case. If the rhythm changes, the opening card, the arrow text, the title, the
// summary and these values all have to agree.
GuidedRoutine shotRhythm()
{
    Cards cards{c("You will shoot each arrow in seven seconds, then rest for fourteen. Two ends of six arrows. Stand at "
                  "your usual distance.",
                  4)};
    // The outer counter is never spoken: both ends use the same sentences and the arrow number
    // starts again at one. Six arrows take 6 × (5 + 12) = 102 seconds, and the walk brings an end
    // to 147. Two ends of six give the 12 passed as arrows.
    for (int end = 0; end < 2; ++end) {
        for (int j = 1; j <= 6; ++j)
            cards << c(s("Arrow ") + ordinalWord(j) + s(". Shoot in seven seconds."), 5)
                  << c("Rest. Shake out your arms.", 12);
        // This sits outside the inner loop so that the walk comes once per end and not after each
        // arrow. It follows the second end too, so the arrows are already collected when the
        // closing card plays.
        cards << c("Time. Walk up, collect your arrows, and return to the line.", 45);
    }
    cards << c("Finished. Did your last arrow have the same rhythm as the first? That is the point.", 4);
    return routine("shot_rhythm", "Seven-second shot rhythm", "timer_outlined", true, 12,
                   "Two ends of six arrows, each shot in seven seconds followed by fourteen seconds of rest, to keep the "
                   "same rhythm on the last arrow as the first.",
                   "In normal practice it is easy to shoot arrow after arrow with no time to prepare, and to get tired "
                   "and rush at the end. A fixed shot time and a fixed rest give every arrow the same preparation and "
                   "the same pace.",
                   cards);
}

// Starts by having the bow lowered, since it is meant to follow shooting, yet needsBow is false
// because none of the stretches uses one.
GuidedRoutine coolDown()
{
    // Stretches done on both sides get time for both: the neck is held for ten seconds on each
    // side and has 25 in total, which leaves a little to change over.
    Cards cards{
        c("Lower your bow and let your arms hang. Take a slow breath in, and let it out.", 6),
        c("Shake out your arms loosely, for about ten seconds.", 8),
        c(crossBodyStretch, 35),
        c("Neck. Drop your ear toward one shoulder and hold for ten seconds, then change sides.", 25),
        c("Upper back. Clasp your hands in front, round your upper back, and breathe slowly for ten seconds.", 14),
        c("Finished. Drink some water, and note anything that felt sore.", 3),
    };
    return routine("cool_down", "Shoulder cool-down", "self_improvement", false, 0,
                   "About two minutes of gentle stretches for the shoulders, neck and upper back after you finish "
                   "shooting. No bow needed.",
                   "Shooting holds the shoulders and upper back under load. A short, gentle stretch afterwards lets them "
                   "settle and helps you notice anything that feels sore.",
                   cards);
}

} // namespace

// Defined outside the unnamed namespace, so unlike the drill functions it can be called from other
// source files. It returns only the arrow cards, 8 × 6 plus one walk, 49 in all. A caller has to
// supply its own introduction, which must get the first arrow nocked, and its own ending.
QList<GuidedCard> blankBaleRounds()
{
    // Each row pairs the focus with the advice spoken after it. The first part completes "Focus on
    // ..." and gets its full stop from the code, while the second part is a sentence with its own
    // punctuation.
    static const char *const focus[][2] = {
        {"your stance and setup", "Feet steady, weight even, shoulders square to the line."},
        {"your anchor", "The same touch points every time."},
        {"your release", "Keep expanding through your back and let the release happen on its own."},
        {"your follow-through", "Hold your position for two full seconds after the shot, and keep your bow arm up."},
    };
    Cards cards;
    for (int i = 1; i <= 8; ++i) {
        // Integer division gives each row two arrows in succession: arrows 1 and 2 read row 0,
        // arrows 3 and 4 row 1, and arrows 7 and 8 row 3. For arrow 4 that is 5 / 2 = 2, minus 1.
        // A ninth arrow would give 4 and run past the four rows, so the loop and the table must
        // grow together.
        const auto &pair = focus[(i + 1) / 2 - 1];
        // The nocking reminder is left out for arrow one, which the introduction has already
        // covered; an empty QString takes its place so that the join still works. One arrow adds 4
        // + 3 + 4 + 3 + 3 + 5 = 22 seconds.
        cards << c(s("Arrow ") + ordinalWord(i) + s(" of eight. ") + (i >= 2 ? s("Nock an arrow. ") : QString())
                       + s("Focus on ") + s(pair[0]) + s(". ") + s(pair[1]),
                   4)
              << c("Draw smoothly to anchor and settle on your spot.", 3)
              << c("Keep expanding through your back, and let the shot go.", 4)
              << c("Hold your follow-through for two seconds, then lower the bow.", 3)
              << c("Rate that shot out loud, one to ten, for how well you did your focus.", 3)
              << c("Rest your arms and breathe.", 5);
        // The break falls after both anchor arrows and before the release rows, so it never splits
        // a focus pair. There is none after arrow eight, because the closing card of the drill
        // asks for the arrows to be collected.
        if (i == 4)
            cards << c("Walk up, pull your arrows, and come back to the line. If they landed up or down, check your "
                       "anchor. If left or right, check your string alignment.",
                       15);
    }
    return cards;
}

// Every call builds all the drills and their texts again and returns a fresh list that the caller
// owns, so a caller that needs them often should keep the result.
QList<GuidedRoutine> buildGuidedDrills()
{
    // The drills come back in the order written here. A new drill function has no effect until it
    // is added to this list, because the functions have internal linkage and are called from
    // nowhere else.
    return {bowArmHold(),  targetPanicEraser(),   beatTheClock(), mindEyeFormScan(), tournamentSim(), windHoldoff(),
            angledShots(), shotClock(),           blankBale(),    distanceProgression(), warmUp(),   bowGrip(),
            bandDraws(),   wallBackTension(),     practiceBlocks(), naturalStance(), shotRhythm(),   coolDown()};
}

} // namespace guided_detail
