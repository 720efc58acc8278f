// The rules under the bow-tuning screens: photo-read patches, step notes, the step
// bar and summary, the tuning path, the broadhead comparison, yoke counts and the
// parsing of hosted photo reads.

#include "coaching/broadhead_check.h"
#include "common/test_support.h"
#include "data/app_database.h"
#include "features/tuning/tear_vision_service.h"
#include "features/tuning/tuning_path.h"
#include "features/tuning/tuning_photo_vision_service.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/yoke_twists.h"
#include "support/shortest_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tuningsteps;

namespace {

// Both lookups are dereferenced without a check, so the ids passed in must exist in the workflow
// catalogue.
TuningStep stepOf(const QString &workflow, const QString &step)
{
    return *TuningWorkflow::byId(workflow)->step(step);
}

// Builds the stored "attempts" text by running the real newAttemptEntry once per answer, so the
// tests do not depend on a hand-written format. An empty list gives an empty string. Two answers
// give two archived attempts, which makes the next answer attempt 3.
QString attemptsJson(const QList<StepEntry> &attempts)
{
    std::optional<StepEntry> entry;
    for (const StepEntry &a : attempts) {
        // After the first round the entry holds the archive under "attempts". The new answer is
        // laid over it, so that the archive grows and is not started again.
        StepEntry current = entry.value_or(StepEntry{});
        for (auto it = a.begin(); it != a.end(); ++it)
            current[it.key()] = it.value();
        // Every answer needs a "result": without one newAttemptEntry returns nothing, and the
        // attempts collected so far would be lost in the next round.
        entry = newAttemptEntry(current, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    }
    return entry ? entry->value(QStringLiteral("attempts")) : QString();
}

// Makes a session with fixed times, so no test depends on the day it runs. A finished one ends ten
// minutes after its start; otherwise finishedAt stays empty, which is how the program marks a
// session as still open.
TuningSession session(qint64 bowId, const QString &workflow, bool finished, const TuningSteps &steps = {},
                      int startedHour = 10)
{
    TuningSession s;
    s.bowId = bowId;
    s.workflow = workflow;
    s.startedAt = QDateTime(QDate(2026, 12, 1), QTime(startedHour, 0));
    if (finished)
        s.finishedAt = s.startedAt.addSecs(600);
    s.steps = steps;
    return s;
}

// Every step of a workflow answered "ok".
TuningSteps allOk(const QString &workflow)
{
    TuningSteps steps;
    const TuningWorkflow flow = *TuningWorkflow::byId(workflow);
    // The status alone is set, with no result. That is enough for the path rules to count the step
    // as cleanly done.
    for (const TuningStep &step : flow.steps)
        steps[step.id] = {{QStringLiteral("status"), QStringLiteral("ok")}};
    return steps;
}

} // namespace

// Pins the bound at which a read is trusted: 0.8 is stored under "result", while 0.79 goes under
// "suggest" with a request to check it. The wording of the reading changes with it.
TEST(TuneScreensRules, PhotoReadPatchStoresConfidentReadsAndSuggestsTheRest)
{
    struct Case
    {
        double confidence;
        QString reasoning;
        QString extra;
        // Chooses the on-device form of the reading, in which the extra text is left out.
        bool plain;
        // Empty means that the patch must have no "result" key at all, which is a stricter demand
        // than an empty value.
        std::optional<QString> result;
        QString reading;
        QString suggest;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases = {
        {0.8, "Round hole.", " Vanes allowed for.", false, QString("Bullet hole"),
         "Bullet hole -- Round hole. Confidence 80%. Vanes allowed for.", ""},
        {0.79, "Round hole.", "", false, std::nullopt,
         "Best guess: Bullet hole -- Round hole. Only 79% sure, so check it below.", "Bullet hole"},
        // No reasoning: the dash runs straight into " Confidence".
        {0.92, "", "", false, QString("Bullet hole"), "Bullet hole -- Confidence 92%.", ""},
        // Halves round away from zero; the on-device description drops the extra.
        {0.125, "Read on the device.", " dropped", true, std::nullopt,
         "Best guess: Bullet hole -- Read on the device. Only 13% sure, so check it below.", "Bullet hole"},
        // A confidence that is not a number counts as 0.
        {nan, "", "", false, std::nullopt, "Best guess: Bullet hole -- Only 0% sure, so check it below.", "Bullet hole"},
    };
    for (const Case &c : cases) {
        const StepEntry patch = photoReadPatch(QStringLiteral("Bullet hole"), c.reasoning, c.confidence, c.extra, c.plain);
        SCOPED_TRACE(c.reading.toStdString());
        // contains() is asked first because value() would return the same empty string for a
        // missing key and for an empty one.
        EXPECT_EQ(patch.contains("result") ? std::optional<QString>(patch.value("result")) : std::nullopt, c.result);
        EXPECT_EQ(patch.value("reading"), c.reading);
        EXPECT_EQ(patch.value("suggest"), c.suggest);
    }
    // A suggestion merged over a stored result keeps the result.
    const TuningSteps before{{"distance", {{"result", "Nock left"}}}};
    // The confidence of 0.5 is below the bound, so the patch has no "result" key and the merge
    // leaves the archer's own answer untouched. A patch with an empty result would have wiped it.
    const TuningSteps after = withPatch(before, "distance", photoReadPatch("Bullet hole", "", 0.5));
    EXPECT_EQ(after["distance"]["result"], "Nock left");
    EXPECT_EQ(after["distance"]["suggest"], "Bullet hole");
}

// The note weighs the current answer against the latest archived one. Each case with history has
// one archived attempt, hence "Attempt 2" throughout.
TEST(TuneScreensRules, TrendNoteComparesWithTheLastAttempt)
{
    const TuningStep tear = stepOf("paper", "distance");
    // The length is stored as "1.60" but expected as 1.6 in the note, so the number is parsed and
    // printed again, not copied.
    const QString earlier = attemptsJson({{{"result", "Nock left"}, {"lengthDia", "1.60"}}});
    const QString noLength = attemptsJson({{{"result", "Nock left"}}});
    struct Case
    {
        QString attempts;
        QString result;
        std::optional<QString> length;
        std::optional<QString> note;
    };
    // From 1.6, a move of 0.2 either way counts as shrinking or growing, while 0.1 counts as about
    // the same. A bullet hole wins over the length: 2.50 is larger than before and still reads as
    // clean. Without an earlier length the labels alone are compared, and without earlier attempts
    // there is no note.
    const QList<Case> cases = {
        {earlier, "Nock left", "1.40",
         "Attempt 2: tear shrank from 1.6 to 1.4 arrow widths -- that adjustment is working, keep going the same way."},
        {earlier, "Nock left", "1.50",
         "Attempt 2: about the same tear size as last time (1.6 -> 1.5 arrow widths) -- try a somewhat bigger move."},
        {earlier, "Nock left", "1.80",
         "Attempt 2: tear grew from 1.6 to 1.8 arrow widths -- that likely moved the wrong way; reverse the last "
         "adjustment."},
        {earlier, "Bullet hole", "2.50",
         "Attempt 2: clean bullet hole -- dialed in for this distance. Move on to the next step."},
        {noLength, "Bullet hole", std::nullopt, "Attempt 2: reads clean now -- dialed in for this step."},
        {noLength, "Nock left", std::nullopt,
         "Attempt 2: still \"Nock left\" after that adjustment -- try a bigger move in the same direction, or double "
         "check it actually happened."},
        {noLength, "Nock high", std::nullopt,
         "Attempt 2: changed from \"Nock left\" to \"Nock high\" after that adjustment -- if that's not the direction "
         "you expected, you may have overcorrected."},
        {QString(), "Nock left", "1.4", std::nullopt},
    };
    for (const Case &c : cases) {
        StepEntry entry{{"result", c.result}};
        // The key is left out, not stored empty, so the last case looks like a first answer.
        if (!c.attempts.isEmpty())
            entry["attempts"] = c.attempts;
        if (c.length)
            entry["lengthDia"] = *c.length;
        EXPECT_EQ(_trendNote(tear, entry), c.note) << c.result.toStdString();
    }
    // History without a current result gives no note, as there is nothing yet to compare.
    EXPECT_EQ(_trendNote(tear, StepEntry{{"attempts", earlier}}), std::nullopt);
}

// Starting a new attempt moves the current answer into the archive and returns an entry holding
// nothing but that archive, so the step page begins unanswered again.
TEST(TuneScreensRules, NewAttemptKeepsTheAnswerAndClearsTheEntry)
{
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 30));
    // A reading without a result is not an answer, so there is no attempt to archive and nothing
    // is returned.
    EXPECT_EQ(newAttemptEntry(StepEntry{{"reading", "x"}}, at), std::nullopt);
    const auto first = newAttemptEntry(StepEntry{{"result", "Nock left"}, {"status", "open"}, {"photo", ""},
                                                 {"suggest", "Nock high"}, {"lengthDia", "1.20"}},
                                       at);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->keys(), QStringList{"attempts"});
    // Plays the second try on top of the returned entry, this time with a photo path, to show that
    // a filled photo is archived where the empty one was dropped.
    StepEntry next = *first;
    next["result"] = "Nock high";
    next["photo"] = "/p.jpg";
    const QList<StepEntry> attempts = attemptsOf(newAttemptEntry(next, at.addSecs(60)));
    ASSERT_EQ(attempts.size(), 2);
    // The whole map is compared, which proves that the status, the empty photo and the suggestion
    // were not archived. Attempts are kept oldest first, and each is stamped with the time passed
    // in.
    EXPECT_EQ(attempts[0], (StepEntry{{"result", "Nock left"}, {"lengthDia", "1.20"}, {"at", at.toString(Qt::ISODateWithMs)}}));
    EXPECT_EQ(attempts[1].value("photo"), "/p.jpg");
    EXPECT_EQ(attempts[1].value("result"), "Nock high");
}

TEST(TuneScreensRules, StepPageWordingRules)
{
    EXPECT_TRUE(stepMentionsSides(stepOf("setup", "centershot")));
    EXPECT_FALSE(stepMentionsSides(stepOf("setup", "timing")));
    EXPECT_TRUE(stepMentionsSides(stepOf("paper", "distance")));
    // The question for this step is reworded: the phone is no longer mentioned and a bubble level
    // takes its place. The timing question below comes back unchanged, so the rewording is limited
    // to texts that need it.
    const QString level = _forThisDevice(stepOf("setup", "level").question);
    EXPECT_TRUE(level.endsWith(" Use a bubble level as the reference.")) << level.toStdString();
    EXPECT_FALSE(level.contains("phone"));
    EXPECT_EQ(_forThisDevice(stepOf("setup", "timing").question), stepOf("setup", "timing").question);
}

// Checks the two places that judge the same entry: the buttons under a step and its line in the
// summary.
TEST(TuneScreensRules, StepBarAndSummaryRowFollowTheEntry)
{
    const TuningStep timing = stepOf("setup", "timing");
    const TuningStep tear = stepOf("paper", "distance");
    struct Case
    {
        // Points at timing or tear above, which live until the end of the test.
        const TuningStep *step;
        std::optional<StepEntry> entry;
        bool last;
        StepBarKind kind;
        QString main;
        QString side;
    };
    // No answer offers a skip, a bad answer offers a repeat or moving on, and a good one offers
    // just the way forward. The last flag changes the main label of a good answer from "Next step"
    // to "Review summary". The repeat says "shoot again" for the paper tear and "check again" for
    // the cam timing.
    const QList<Case> cases = {
        {&timing, std::nullopt, false, StepBarKind::noResult, "Choose what you saw", "Skip this step"},
        {&timing, StepEntry{{"result", "Top stops first"}}, false, StepBarKind::needsChange,
         "I made the change -- check again", "Move on anyway"},
        {&tear, StepEntry{{"result", "Nock left"}}, false, StepBarKind::needsChange, "I made the change -- shoot again",
         "Move on anyway"},
        {&timing, StepEntry{{"result", "Together"}}, false, StepBarKind::good, "Next step", ""},
        {&timing, StepEntry{{"result", "Together"}}, true, StepBarKind::good, "Review summary", ""},
    };
    for (const Case &c : cases) {
        const StepBarChoice choice = stepBar(*c.step, c.entry, c.last);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.mainLabel, c.main);
        EXPECT_EQ(choice.sideLabel, c.side);
    }
    struct Row
    {
        std::optional<StepEntry> entry;
        QString subtitle;
    };
    const QString twoEarlier = attemptsJson({{{"result", "Top stops first"}}, {{"result", "Bottom stops first"}}});
    // An explicit status wins over the result, so a skipped step with a good answer still reads
    // "Skipped". Without a status the result decides between "Dialed in" and "Not done". The count
    // adds the current answer to the archive, so two archived attempts give 3 with a result and 2
    // without.
    const QList<Row> rows = {
        {std::nullopt, "Not done"},
        {StepEntry{{"status", "skipped"}, {"result", "Together"}}, "Skipped · Together"},
        {StepEntry{{"status", "open"}, {"result", "Top stops first"}}, "Left open · Top stops first"},
        {StepEntry{{"result", "Together"}}, "Dialed in · Together"},
        {StepEntry{{"result", "Top stops first"}}, "Not done · Top stops first"},
        {StepEntry{{"attempts", twoEarlier}, {"result", "Together"}}, "Dialed in · Together · 3 attempts"},
        {StepEntry{{"attempts", twoEarlier}}, "Not done · 2 attempts"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(summaryRow(timing, 0, r.entry).subtitle, r.subtitle);
    // The index counts from 0 and the title from 1.
    EXPECT_EQ(summaryRow(timing, 0, std::nullopt).title, "1. Cam timing / sync");
}

// The path is worked out from the sessions alone. A stage is done once this bow has a finished
// session for it, and it has a gap when none of those finished sessions is clean.
TEST(TuneScreensRules, TuningPathFromSessions)
{
    TuningSteps uncleanPaper = allOk("paper");
    uncleanPaper["far"] = {{"status", "skipped"}};
    struct Case
    {
        QString name;
        QList<TuningSession> sessions;
        QList<bool> done;
        QList<bool> gap;
        std::optional<QString> current;
    };
    // The current stage is the first one not done, so finishing paper alone still points to setup.
    // One clean paper session clears the gap even with an unclean one beside it, and sessions of
    // bow 2 have no effect on bow 1.
    const QList<Case> cases = {
        {"none", {}, {false, false, false, false}, {false, false, false, false}, "setup"},
        {"unfinished setup", {session(1, "setup", false)}, {false, false, false, false}, {false, false, false, false},
         "setup"},
        {"paper without setup", {session(1, "paper", true, allOk("paper"))}, {false, true, false, false},
         {false, false, false, false}, "setup"},
        {"one clean of two", {session(1, "paper", true, allOk("paper")), session(1, "paper", true, uncleanPaper)},
         {false, true, false, false}, {false, false, false, false}, "setup"},
        {"only unclean", {session(1, "paper", true, uncleanPaper)}, {false, true, false, false},
         {false, true, false, false}, "setup"},
        {"other bows do not count", {session(2, "setup", true, allOk("setup"))}, {false, false, false, false},
         {false, false, false, false}, "setup"},
        {"setup and paper done",
         {session(1, "setup", true, allOk("setup")), session(1, "paper", true, allOk("paper"))},
         {true, true, false, false}, {false, false, false, false}, "bareshaft"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QList<TuningPathStep> path = TuningPath::forBow(1, c.sessions);
        ASSERT_EQ(path.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(path[i].done, c.done[i]) << i;
            EXPECT_EQ(path[i].gap, c.gap[i]) << i;
        }
        // The stage is reduced to its id, with no value when the path has no current step, so both
        // situations can be compared with one expectation.
        const auto current = TuningPath::currentStep(path);
        EXPECT_EQ(current ? std::optional<QString>(current->stage.id) : std::nullopt, c.current);
    }
    QList<TuningSession> all;
    for (const QString id : {"setup", "paper", "bareshaft", "walkback"})
        all.append(session(1, id, true, allOk(id)));
    // A newly started walk-back session must not undo the finished one, so the path stays complete
    // and the count stays at 4.
    all.append(session(1, "walkback", false));
    // Index 1 is the paper session. Its skipped step leaves the path complete but makes it report
    // a gap.
    all[1].steps = uncleanPaper;
    const QList<TuningPathStep> path = TuningPath::forBow(1, all);
    EXPECT_TRUE(TuningPath::isComplete(path));
    EXPECT_TRUE(TuningPath::anyGaps(path));
    EXPECT_EQ(TuningPath::doneCount(path), 4);
    EXPECT_FALSE(TuningPath::currentStep(path));
    EXPECT_EQ(TuningPath::stateWord(path[1]), "finished, with skipped steps");

    // The stage after the last one, after a workflow off the path and after an empty id is empty
    // in each case, which means there is no next stage to offer.
    EXPECT_EQ(TuningPath::stageAfter("setup")->id, "paper");
    EXPECT_EQ(TuningPath::stageAfter("paper")->title, "Bare-shaft tuning");
    EXPECT_FALSE(TuningPath::stageAfter("walkback"));
    EXPECT_FALSE(TuningPath::stageAfter("yoke"));
    EXPECT_FALSE(TuningPath::stageAfter(""));
    EXPECT_FALSE(TuningPath::isOnPath("broadhead"));
    EXPECT_TRUE(TuningPath::isOnPath("paper"));
    QStringList shortNames;
    for (const TuningStage &stage : TuningPath::stages())
        shortNames << TuningPath::shortName(stage);
    EXPECT_EQ(shortNames, (QStringList{"Setup", "Paper", "Bare-shaft", "Walk-back"}));
}

TEST(TuneScreensRules, BroadheadComparison)
{
    // Three tight shots round a centre, in standard units (k = 7.87 at 19.7 yd... here 20 yd).
    const auto group = [](QPointF centre, int n = 3) {
        QList<QPointF> shots;
        for (int i = 0; i < n; ++i)
            shots << centre;
        return shots;
    };
    // Inches per standard unit at 20 yd: 7.87 × 20 / 19.7 is about 7.99. Dividing an offset in
    // inches by it places a group at that exact distance.
    const double k20 = 7.87 * 20 / 19.7;
    const PlottedGroup field{group({0, 0}), 20};
    // Groups without scatter leave the smallest tolerance of 0.75 in. An offset of 0.7 in falls
    // inside it, and 0.8 in on the next line falls outside.
    EXPECT_EQ(BroadheadCheck::compare(field, {group({0.7 / k20, 0}), 20}).verdict, BroadheadVerdict::together);
    const BroadheadResult apart = BroadheadCheck::compare(field, {group({0.8 / k20, 0}), 20});
    EXPECT_EQ(apart.verdict, BroadheadVerdict::apart);
    EXPECT_NEAR(apart.tolerance, 0.75, 1e-9);
    // Two shots are too few for a verdict, however far apart the groups are. The advice is then a
    // single line, without the closing paragraph that the other cases end with.
    const BroadheadResult few = BroadheadCheck::compare(field, {group({1, 1}, 2), 20});
    EXPECT_EQ(few.verdict, BroadheadVerdict::notEnough);
    EXPECT_EQ(few.advice(true).size(), 1);
    // At 30 yd the scatter sets the tolerance: 0.6 × 11.98 × 0.5.
    const PlottedGroup wide{{{0.5, 0}, {-0.5, 0}, {0.5, 0}, {-0.5, 0}}, 30};
    const PlottedGroup tight{{{0.3, 0}, {-0.3, 0}, {0.3, 0}}, 30};
    // The looser group decides. Each shot of wide lies 0.5 from its centre, which gives about 3.6
    // in, and the tighter group does not bring that down.
    EXPECT_NEAR(BroadheadCheck::compare(wide, tight).tolerance, 0.6 * 7.87 * 30 / 19.7 * 0.5, 1e-9);
    // The same group twice.
    const BroadheadResult same = BroadheadCheck::compare(wide, wide);
    EXPECT_EQ(same.verdict, BroadheadVerdict::together);
    EXPECT_EQ(QString::number(same.offset(), 'f', 1), "0.0");
    // No distance: 19.7 yd.
    EXPECT_DOUBLE_EQ(BroadheadCheck::compare(field, {group({0, 0}), 0}).distanceYd, 19.7);

    // Expected as the last line of advice in every case of the table below, whichever direction
    // the groups lie in.
    const QString closing = "If rest moves get large, the real problem is spine or cam lean: go back to bare-shaft "
                            "tuning, then tune the yoke. Check the spin test and that the head is tight first.";
    struct Case
    {
        double dx, dy;
        bool rightHanded;
        QString words;
        QStringList advice;
    };
    // The same offset to the left means a stiff arrow for a right-handed shooter and a weak one
    // for a left-handed shooter, so the rest moves in opposite directions.
    const QString stiffLeft = "The broadheads are landing left of the field points: that is an arrow acting stiff. "
                              "Move the rest left 1/64 in and shoot again. If it takes more than two moves, use a "
                              "weaker spine or a heavier point.";
    const QString weakLeft = "The broadheads are landing left of the field points: that is an arrow acting weak. Move "
                             "the rest right 1/64 in and shoot again. If it stays that way, use a stiffer spine or a "
                             "lighter point.";
    const QString weakRight = "The broadheads are landing right of the field points: that is an arrow acting weak. "
                              "Move the rest right 1/64 in and shoot again. If it stays that way, use a stiffer spine "
                              "or a lighter point.";
    const QString low = "The broadheads are landing low: move the rest down a hair (or the nocking point up), then "
                        "re-check.";
    // Negative dx is left and negative dy is low. A part of 0.2 in goes unnamed while 0.3 in is
    // named. Being 0.3 in high adds words but no advice on height, whereas 0.8 in low adds a line.
    // With both parts small the words say "in the same place" and the advice is the general one.
    const QList<Case> cases = {
        {-1.0, 0.2, true, "1.0 in left", {stiffLeft, closing}},
        {-1.0, 0.2, false, "1.0 in left", {weakLeft, closing}},
        {-1.0, 0.3, true, "1.0 in left and 0.3 in high", {stiffLeft, closing}},
        {0.6, -0.8, true, "0.6 in right and 0.8 in low", {weakRight, low, closing}},
        {0.2, 0.1, true, "in the same place",
         {"They are apart but not in one clear direction. Check each broadhead spins true on its tip, then shoot more "
          "of each.",
          closing}},
    };
    for (const Case &c : cases) {
        // The result is filled in by hand, bypassing compare(), so that words and advice are
        // tested on exact offsets.
        BroadheadResult r;
        r.verdict = BroadheadVerdict::apart;
        r.dx = c.dx;
        r.dy = c.dy;
        EXPECT_EQ(r.offsetWords(), c.words);
        EXPECT_EQ(r.advice(c.rightHanded), c.advice) << c.words.toStdString();
    }
    // A 40 cm face at 18 m is the standard itself; the fallbacks stand in for 0.
    EXPECT_EQ(BroadheadCheck::toStandard({1, 0}, 7.87, 19.7), QPointF(1, 0));
    EXPECT_EQ(BroadheadCheck::toStandard({1, 0}, 0, 0), QPointF(1, 0));
}

// Follows the twist counts from an empty database through steps, a reset and a reload. Each value
// lies in the settings under "yoke.", the bow id and its own name, which keeps the bows apart.
TEST(TuneScreensRules, YokeCountsPerBowInTheSettings)
{
    TempDataDir dir;
    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(dir.file("quivora.db"));
    FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    using Cam = YokeTwists::Cam;
    using Leg = YokeTwists::Leg;
    YokeTwists yoke(*db, 7, clock);
    yoke.load();
    // What a bow starts with when nothing is stored: the top cam is tracked, the bottom one is
    // not, and mirroring is on.
    EXPECT_TRUE(yoke.tracks(Cam::top));
    EXPECT_FALSE(yoke.tracks(Cam::bottom));
    EXPECT_TRUE(yoke.mirror());
    EXPECT_EQ(YokeTwists::countText(yoke.count(Cam::top, Leg::left)), "0.0");
    EXPECT_EQ(YokeTwists::netText(yoke.net(Cam::top)), "Net (right - left): 0.0 -- centred");
    EXPECT_FALSE(yoke.resetAt());

    // With mirroring on, a half twist on one leg takes a half twist off the other. Two steps give
    // +1.0 on the left and -1.0 on the right, and right minus left is -2.0.
    yoke.step(Cam::top, Leg::left, 0.5);
    yoke.step(Cam::top, Leg::left, 0.5);
    EXPECT_EQ(YokeTwists::countText(yoke.count(Cam::top, Leg::left)), "+1.0");
    EXPECT_EQ(YokeTwists::countText(yoke.count(Cam::top, Leg::right)), "-1.0");
    EXPECT_EQ(YokeTwists::netText(yoke.net(Cam::top)), "Net (right - left): -2.0 -- pulling the cam toward the left leg");
    // There is no call to save: each step writes its counts at once, and the mirrored leg is
    // written as well.
    EXPECT_EQ(db->getSetting("yoke.7.top.left"), "1.0");
    EXPECT_EQ(db->getSetting("yoke.7.top.right"), "-1.0");

    // With mirroring off the right leg moves alone, from -1.0 to -0.5, and the left one stays at
    // 1.0.
    yoke.setMirror(false);
    yoke.step(Cam::top, Leg::right, 0.5);
    EXPECT_EQ(yoke.count(Cam::top, Leg::left), 1.0);
    EXPECT_EQ(db->getSetting("yoke.7.mirror"), "0");

    // The limit: 6.0 is fine, 6.5 either way is over.
    EXPECT_FALSE(YokeTwists::isOver(6.0));
    EXPECT_TRUE(YokeTwists::isOver(6.5));
    EXPECT_TRUE(YokeTwists::isOver(-6.5));

    yoke.setTracks(Cam::bottom, true);
    yoke.step(Cam::bottom, Leg::right, 0.5);
    // The reset writes zeros for both legs, even the left one that was never stepped here, and
    // records the time of the reset. The top cam keeps its counts.
    yoke.resetCam(Cam::bottom);
    EXPECT_EQ(db->getSetting("yoke.7.bottom.left"), "0.0");
    EXPECT_EQ(db->getSetting("yoke.7.bottom.right"), "0.0");
    // The time comes from the fake clock and is stored as milliseconds since the epoch, so it can
    // be compared exactly.
    EXPECT_EQ(db->getSetting("yoke.7.resetAt"), QString::number(clock.now().toMSecsSinceEpoch()));
    EXPECT_EQ(yoke.count(Cam::top, Leg::left), 1.0);

    // A second object for the same bow sees nothing but the settings, so this proves that the
    // counts, the tracked cams and the reset time survive a restart.
    YokeTwists again(*db, 7, clock);
    again.load();
    EXPECT_EQ(again.count(Cam::top, Leg::right), -0.5);
    EXPECT_TRUE(again.tracks(Cam::bottom));
    EXPECT_EQ(again.resetAt(), clock.now());
    // Damaged settings must not stop loading. A count that is not a number becomes 0.0, and a flag
    // with an unknown word reads as off, even though a missing flag for the top cam means on.
    db->setSetting("yoke.7.top.left", "lots");
    db->setSetting("yoke.7.hasTop", "yes");
    again.load();
    EXPECT_EQ(again.count(Cam::top, Leg::left), 0.0);
    EXPECT_FALSE(again.tracks(Cam::top));

    // Bow 8 starts from zero, although bow 7 has counts in the same database.
    YokeTwists other(*db, 8, clock);
    other.load();
    EXPECT_EQ(other.count(Cam::top, Leg::right), 0.0);
    EXPECT_EQ(shortestNumber(-0.5), "-0.5");
}

// The two parsers differ in strictness. The tear parser wants the label spelled exactly, while the
// step parser ignores case and outer spaces and returns the option in its own spelling.
TEST(TuneScreensRules, HostedReplyParsing)
{
    struct Case
    {
        QString reply;
        std::optional<QString> label;
        double confidence;
        QString reasoning;
    };
    // A code fence round the reply is accepted. A missing confidence counts as 0.5 and one out of
    // range is pulled to 0 or 1, but one of the wrong type rejects the entire reply, as do an
    // unknown label and text that is not a JSON object.
    const QList<Case> tear = {
        {"```json\n{\"label\": \"Nock left\", \"confidence\": 0.9, \"reasoning\": \"slit left\"}\n```", "Nock left", 0.9,
         "slit left"},
        {"{\"label\": \"Bullet hole\"}", "Bullet hole", 0.5, ""},
        {"{\"label\": \"Bullet hole\", \"confidence\": 1.7}", "Bullet hole", 1.0, ""},
        {"{\"label\": \"Bullet hole\", \"confidence\": -0.2}", "Bullet hole", 0.0, ""},
        {"{\"label\": \"Bullet hole\", \"confidence\": \"high\"}", std::nullopt, 0, ""},
        {"{\"label\": \"bullet hole\", \"confidence\": 0.9}", std::nullopt, 0, ""},
        {"{\"label\": 3}", std::nullopt, 0, ""},
        {"not json", std::nullopt, 0, ""},
        {"[1, 2]", std::nullopt, 0, ""},
    };
    for (const Case &c : tear) {
        const std::optional<TearVisionResult> read = TearVisionService::_parse(c.reply);
        EXPECT_EQ(read ? std::optional<QString>(read->label) : std::nullopt, c.label) << c.reply.toStdString();
        if (read) {
            EXPECT_DOUBLE_EQ(read->confidence, c.confidence);
            EXPECT_EQ(read->reasoning, c.reasoning);
        }
    }
    const QStringList options{"Holds", "Opens up"};
    const auto step = TuningPhotoVisionService::parse("```\n{\"label\": \" opens UP \", \"reasoning\": \" slit \"}\n```",
                                                      options);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->label, "Opens up");
    EXPECT_EQ(step->reasoning, "slit");
    // "Unclear" is accepted although it is not among the options, because the prompt allows it as
    // an answer. Another label outside the list, such as "Maybe", is refused.
    const auto unclear = TuningPhotoVisionService::parse("{\"label\": \"unclear\"}", options);
    ASSERT_TRUE(unclear);
    EXPECT_TRUE(unclear->isUnclear());
    EXPECT_EQ(unclear->label, "Unclear");
    EXPECT_FALSE(TuningPhotoVisionService::parse("{\"label\": \"Maybe\"}", options));

    // Without known vanes the question stands alone; with them the arrow's description follows
    // after a space.
    EXPECT_EQ(TearVisionService::prompt(Fletching{}), "What does this paper tear show?");
    Fletching three;
    three.vaneCount = 3;
    three.vaneStyle = "straight";
    EXPECT_EQ(TearVisionService::prompt(three), "What does this paper tear show? " + three.promptContext());
    const TuningStep far = stepOf("paper", "far");
    // The prompt has one item per line and the count is fixed at five, so a line added or lost
    // shows here. The false argument makes the shooter left-handed, and the options appear as a
    // compact JSON array for the model to copy from.
    const QStringList lines = TuningPhotoVisionService::buildPrompt("", *far.photoHint, false, far).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Tuning step: Confirm further back.");
    EXPECT_EQ(lines[3], "The shooter is left-handed.");
    EXPECT_EQ(lines[4], "Answer options (reply with exactly one, copied exactly, or \"Unclear\"): [\"Holds\",\"Opens up\"]");
}
