/*
 * Holds the scripted practice programs as nested data and gives access to them by list, by id and
 * as a flat run of days. Three small helpers turn literals into days, weeks and programs, and
 * buildPrograms() nests their calls in the same shape as the finished data. practicePrograms()
 * builds that tree on first use and keeps it, and practiceProgramById() searches it. Days carry no
 * number or id of their own: a day is known by its place in allDays(), so the order of weeks and
 * days is part of the data's meaning.
 */
#include "data/practice/practice_programs.h"

namespace {

// Makes one day from a routine title and a note. Both parameters have the same type, so swapped
// arguments would compile and put the note where a routine title is expected.
ProgramDay d(const char *title, const char *note)
{
    // The literals are decoded as UTF-8, so accented letters or typographic signs in a note come
    // through only if the source file is saved in that encoding.
    return ProgramDay{QString::fromUtf8(title), QString::fromUtf8(note)};
}

// Makes one week. The title is display text with its number typed in by hand, as in "Week 2 --
// Tighten", so moving a week means renumbering the titles too.
ProgramWeek w(const char *title, QList<ProgramDay> days)
{
    // The days arrive by value and are moved on, so nesting the calls does not copy the list a
    // second time.
    return ProgramWeek{QString::fromUtf8(title), std::move(days)};
}

// Makes one program; the four texts go in as id, title, summary and audience. The id is what
// practiceProgramById() matches, so changing one makes lookups with the old id come back empty,
// while the title can be reworded without affecting them.
PracticeProgram p(const char *id, const char *title, const char *summary, const char *audience, QList<ProgramWeek> weeks)
{
    return PracticeProgram{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(summary),
                           QString::fromUtf8(audience), std::move(weeks)};
}

// These titles are used several times below, and naming them once keeps the spellings identical.
// The first seven, down to bowArm, also match the names in practiceIdeas() character for
// character, so a rename has to be made in both places. "Eyes-closed draw" and "Target panic
// eraser" have no constant and are written out where they are used.
const char *const blankBale = "Blank-bale form practice";
// This title has a slash where isGuidedRoutineLabel() looks for "Mental game --", so it does not
// pass that prefix test. Some notes below tell the archer which exercise to pick, quoting titles
// from mentalRoutines() such as "Pressure visualization"; those quotes must follow if an exercise
// is renamed.
const char *const mentalGame = "Mental game / visualization";
const char *const distance = "Distance progression session";
const char *const formVideo = "Record a form-check video";
const char *const groupCheck = "Group & tuning check";
const char *const tournament = "Tournament simulation";
const char *const bowArm = "Bow-arm hold conditioning";
// This title and the two after it are used only by the field and 3D program, and they do not
// appear in practiceIdeas().
const char *const beatClock = "Beat the clock (3D & field)";
const char *const angled = "Uphill, downhill and kneeling shots";
const char *const wind = "Wind hold-off practice";

// The summaries state the session counts in words: twelve, six, nine, nine and nine. They agree
// with the data because each week has three days, for example 4 weeks * 3 = 12, but nothing
// computes them. Adding or dropping a day or week means editing the summary, and often the
// "4-Week" style title and the id as well.
QList<PracticeProgram> buildPrograms()
{
    // Notes refer to other sessions by number, counting from 1 through the whole program. "Compare
    // against day 7" in the first program means the group check that opens week 3, after two weeks
    // of three days, which is index 6 in allDays(). Inserting, removing or moving a day can leave
    // such a note pointing at the wrong session; the same goes for notes that mention a week's
    // video or total.
    return {
        p("fundamentals-4wk", "4-Week Fundamentals",
          "Twelve sessions, three a week: build a repeatable shot before layering scoring pressure back on top of it.",
          "New archers, or anyone rebuilding their shot from the ground up",
          {
              w("Week 1 -- Foundation & form",
                {d(blankBale, "Shoot with no target to distract you -- practice a shot sequence you could repeat with "
                              "your eyes closed."),
                 d(mentalGame, "Rehearse that same sequence in your head, calm and unhurried, before a target gives you "
                               "something to rush toward."),
                 d(blankBale, "Repeat -- one blank-bale session rarely sticks. This is about the sequence becoming "
                              "automatic, not new.")}),
              w("Week 2 -- Adding the target",
                {d(distance, "Start close. Only move back when you are consistent at your current distance -- the target "
                             "comes back, but the standard does not drop."),
                 d(formVideo, "An objective read on your form now that a target's back in the picture -- worth comparing "
                              "against week 4's."),
                 d(distance, R"(Same idea as day 4 -- keep the bar at "consistent," not "far.")")}),
              w("Week 3 -- Consistency & tuning",
                {d(groupCheck, "See where your arrows actually land, not where you think they land -- this session turns "
                               "feelings into numbers."),
                 d(mentalGame, "A mid-program reset -- if the last two weeks have you thinking about mechanics, spend one "
                               "session just thinking about the shot again."),
                 d(groupCheck, "Compare against day 7 -- movement in the group by now is either equipment or a form habit "
                               "worth naming.")}),
              w("Week 4 -- Bringing it together",
                {d(distance, "One more progression pass with everything from the last three weeks folded in."),
                 d(formVideo, "Compare directly against week 2's video -- this is where the last month should actually "
                              "be visible."),
                 d(groupCheck, R"(Wrap-up check before you go back to scoring real rounds -- a baseline for what "normal" looks like now.)")}),
          }),
        p("tune-tighten-2wk", "2-Week Tune & Tighten",
          "Six sessions, three a week: diagnose why groups have opened up, then confirm whatever you changed actually "
          "closed them.",
          "Returning archers coming off a layoff, or anyone whose groups have quietly drifted",
          {
              w("Week 1 -- Diagnose",
                {d(groupCheck, "Establish where things actually stand before changing anything -- this is the number "
                               "everything else in the program gets compared against."),
                 d(formVideo, "Rule out (or confirm) a form cause before touching any equipment."),
                 d(blankBale, "Isolate form from gear -- if a blank-bale group is tight but a scored one is not, the "
                              "issue is target focus.")}),
              w("Week 2 -- Tighten",
                {d(groupCheck, "Compare directly against day 1 -- did whatever you adjusted this week actually move the "
                               "group?"),
                 d(distance, "Confirm the fix holds as distance increases, not just at the range it was diagnosed at."),
                 d(groupCheck, "Final check before your next event or scored round -- this is the number that should "
                               "have moved.")}),
          }),
        p("tournament-ready-3wk", "3-Week Tournament Ready",
          "Nine sessions, three a week: build a pre-shot routine that survives a clock, a crowd and a bad arrow, then "
          "rehearse the whole match day.",
          "Target and 3D archers with an event coming up, or anyone whose practice scores do not show up on match day",
          {
              w("Week 1 -- A routine that holds",
                {d("Eyes-closed draw", "Run the same checks in the same order every shot. Aim for the same scan time on "
                                       "arrow one as arrow thirty."),
                 d(mentalGame, R"(Pick "Pre-shot routine rehearsal". Rehearse the exact routine you will use under pressure, until it feels boring.)"),
                 d(distance, "Run your written pre-shot routine on every arrow at your match distances. Success is doing "
                             "the routine, not the score.")}),
              w("Week 2 -- Pressure and setbacks",
                {d(tournament, "A full mock match with the clock. Score honestly and write your total down: it is your "
                               "baseline."),
                 d(mentalGame, R"(Pick "Pressure visualization", then "Process-focus reset" for the bad-arrow plan you will need on match day.)"),
                 d(groupCheck, "Check that your equipment did not change under the pressure of Week 2 -- tight groups "
                               "mean the pressure is mental, not mechanical.")}),
              w("Week 3 -- Rehearse the day",
                {d(tournament, "Same mock match as Week 2, in your match-day clothes and with your match-day warm-up. "
                               "Beat your Week 2 total, or match it with a cleaner routine."),
                 d(mentalGame, R"(Pick "Breathing & relaxation" and then "Pressure visualization" the night before, or the morning of, your event.)"),
                 d(tournament, "Last mock match, two or three days before the event. Keep it light: if it goes well, "
                               "stop there.")}),
          }),
        p("back-tension-3wk", "3-Week Back Tension & Stability",
          "Nine sessions, three a week: build the bow-arm endurance and back-driven release that hold your aim steady "
          "to the last arrow.",
          "Archers whose bow arm drops late in a session, who punch or flinch at the release, or who feel their arm "
          "doing the work",
          {
              w("Week 1 -- Learn the feeling",
                {d(bowArm, "Light bow, no arrow. Learn to feel your back doing the holding while your fingers and "
                           "forearm stay soft."),
                 d("Eyes-closed draw", "Close your eyes at anchor (holding point) and feel your back tension. This is "
                                       "when you first notice what your arm is doing."),
                 d(blankBale, "No target, no score: just a release that comes from the back. Thirty arrows is plenty.")}),
              w("Week 2 -- Build and test",
                {d(bowArm, "Repeat, a little stronger than Week 1. Rest fully between rounds; quality of the hold beats "
                           "length."),
                 d(formVideo, "Film yourself at full draw from behind and from the side, and compare the bow shoulder, "
                              "elbow line and release path."),
                 d("Target panic eraser", "Draw, aim and let down with no shot on most rounds, so the release stops "
                                          "being tied to the sight picture.")}),
              w("Week 3 -- Put it on the target",
                {d(bowArm, "Last conditioning session. Notice whether your arm stays steadier through all eight rounds "
                           "than in Week 1."),
                 d(formVideo, "Compare directly against Week 2's video: the draw path and the follow-through are what "
                              "should have changed."),
                 d(groupCheck, "A baseline for your new shot: tighter groups at the end of a session are the sign the "
                               "conditioning worked.")}),
          }),
        p("field-3d-3wk", "3-Week Field & 3D Skills",
          "Nine sessions, three a week: judge distance, shoot slopes and awkward positions, and read wind -- skills for "
          "field or 3D courses, not flat ranges.",
          "Archers heading into a field, hunter or 3D season, or anyone who shoots well on the range but not on a course",
          {
              w("Week 1 -- Positions and judgment",
                {d(angled, "Keep your upper body the same and bend at your hips and knees. If arrows go high or low, you "
                           "are leaning."),
                 d(beatClock, "Judge the distance in five seconds. Check each guess with a rangefinder afterward, and "
                              "write down your error."),
                 d(distance, "Make sure your sight marks are right at every distance you will meet. Course scores start "
                             "from accurate marks.")}),
              w("Week 2 -- Wind and time",
                {d(wind, "Pick a breezy day. Read the wind, aim off, and adjust from where the arrow lands."),
                 d(beatClock, "Same drill as Week 1. Your distance error should be a little smaller. If not, slow down "
                              "your judging, not shooting."),
                 d(groupCheck, "A check that your tune holds from off-level positions and in wind. Look for the group "
                               "pulling in one direction.")}),
              w("Week 3 -- Course conditions",
                {d(angled, "Shoot from awkward positions under a time limit. A clean shot every time matters more than "
                           "a fast one."),
                 d(wind, "Repeat the wind drill. Your adjustments after a miss should be smaller and calmer than in Week "
                         "2."),
                 d(beatClock, "The final run: judge, set, shoot, and put your distance error side by side with Week "
                              "1's.")}),
          }),
    };
}

} // namespace

// Builds a new list on each call by joining the weeks in order. Indexes start at 0: in a program
// with three days a week, the second day of week 3 has index 2 * 3 + 1 = 7. Changing the order or
// number of days shifts the indexes after that point, so any index kept from before would mean
// another session.
QList<ProgramDay> PracticeProgram::allDays() const
{
    QList<ProgramDay> days;
    // A week without days adds nothing, and a program without weeks gives an empty list, so check
    // an index against the size before using it.
    for (const ProgramWeek &week : weeks)
        days.append(week.days);
    return days;
}

const QList<PracticeProgram> &practicePrograms()
{
    // The tree is built once, on the first call, and stays in place until the program ends, so
    // references into it remain valid between calls.
    static const QList<PracticeProgram> programs = buildPrograms();
    return programs;
}

// Finds a program by exact, case-sensitive id. The result is a copy, so changing it does not touch
// the shared list. If two programs had the same id, the earlier one would win, which is why a new
// program needs an id of its own.
std::optional<PracticeProgram> practiceProgramById(const QString &id)
{
    for (const PracticeProgram &program : practicePrograms()) {
        if (program.id == id)
            return program;
    }
    // An id that matches nothing, including an empty one, ends here, so callers have to test the
    // optional before reading it.
    return std::nullopt;
}
