/*
 * Checks the tuning knowledge from three sides: how a workflow judges recorded answers, how a bow
 * is matched to its maker's tuning system, and how step advice and bow notes are worded for that
 * system. Small helpers fetch a step or system by id, and the tests compare the results with exact
 * text or with the system's own fields. Advice tests pass a step through adaptStepForBow and read
 * one answer from the copy. Note tests use a fixture with a catalog, a gear list and three bows,
 * from which they build a context before calling BowTuningNotes.
 */
#include "data/catalog/catalog_data.h"
#include "features/tuning/bow_step_advice.h"
#include "features/tuning/bow_tuning_notes.h"
#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/rest_adjust.h"
#include "features/tuning/tuning_workflows.h"

#include <gtest/gtest.h>

namespace {

// Finds a step by workflow id and step id and returns a reference, so callers can chain calls on
// it. An unknown pair records a test failure that names both ids and still returns a step, which
// lets the rest of the test run instead of crashing on a null pointer.
const TuningStep &stepOf(const char *workflow, const char *step)
{
    static QList<TuningWorkflow> keep;
    for (const TuningWorkflow &candidate : TuningWorkflow::all())
        if (candidate.id == QLatin1String(workflow))
            if (const TuningStep *found = candidate.step(QString::fromLatin1(step)))
                return *found;
    ADD_FAILURE() << workflow << "/" << step;
    // Static because the function returns a reference; a local object would be gone by the time
    // the caller reads it.
    static const TuningStep none;
    return none;
}

// The id must be one that byId knows: the optional is dereferenced without a check, so a misspelt
// id is undefined behaviour here and not a readable test failure. Add new ids with care.
BowTuningSystem systemOf(const char *id)
{
    return *BowTuningSystem::byId(QString::fromLatin1(id));
}

QString adviceOf(const TuningStep &step, const char *answer)
{
    return step.adviceFor(QString::fromUtf8(answer)).value_or(QStringLiteral("<none>"));
}

// Builds a recorded step from key and value pairs. The tests use the keys "status" and "result".
// An empty list gives an entry that exists but holds nothing, which is a different input from
// std::nullopt.
StepEntry entry(std::initializer_list<std::pair<const char *, const char *>> values)
{
    StepEntry result;
    for (const auto &[key, value] : values)
        result.insert(QString::fromLatin1(key), QString::fromUtf8(value));
    return result;
}

// ---- workflow rules

TEST(TuningKnowledgeWorkflowRules, GoodPassedCleanAndFirstOpen)
{
    const TuningWorkflow setup = *TuningWorkflow::byId("setup");
    // With nothing recorded, work starts at index 0 and the workflow isn't clean, so an untouched
    // workflow can't be mistaken for a finished one.
    EXPECT_EQ(setup.firstOpenStep({}), 0);
    EXPECT_FALSE(setup.isClean({}));
    const TuningStep &nock = stepOf("setup", "nock");
    // An answer is good when the step holds no advice for it, so the two nock-high answers differ
    // only in whether their exact text is an advice key. A passed step follows from a good result
    // when no status is recorded.
    EXPECT_TRUE(nock.isGood(QStringLiteral("Nock high (1/8 in or less)")));
    EXPECT_TRUE(nock.isPassed(entry({{"result", "Nock high (1/8 in or less)"}})));
    EXPECT_FALSE(nock.isGood(QStringLiteral("Nock high (more)")));
    EXPECT_FALSE(nock.isPassed(entry({{"result", "Nock high (more)"}})));
    EXPECT_TRUE(nock.isGood(QStringLiteral("nock low"))); // letter case differs: not the advice key
    // No answer at all is neither good nor passed. Without this rule the lookup would find no
    // advice for it and call it good, as it does for an answer it doesn't recognise.
    EXPECT_FALSE(nock.isGood(std::nullopt));
    EXPECT_FALSE(nock.isPassed(std::nullopt));
    EXPECT_FALSE(nock.isPassed(entry({})));

    struct StatusRow
    {
        const char *status;
        bool passed;
    };
    // A recorded status decides before the result does. "Level" alone passes the step further
    // down, yet with the status "done" the step isn't passed, because that word isn't one of the
    // accepted statuses.
    for (const StatusRow &row : {StatusRow{"ok", true}, {"open", true}, {"skipped", true}, {"done", false}, {"", false}})
        EXPECT_EQ(nock.isPassed(entry({{"status", row.status}, {"result", "Level"}})), row.passed) << row.status;

    TuningSteps steps;
    // Fills in an "ok" for the steps the workflow itself lists, so the test doesn't have to repeat
    // their ids.
    for (const TuningStep &step : setup.steps)
        steps.insert(step.id, entry({{"status", "ok"}}));
    EXPECT_TRUE(setup.isClean(steps));
    // The value is 5 once all steps have passed, and it stays 5 below when nock becomes "open",
    // since that status counts as passed.
    EXPECT_EQ(setup.firstOpenStep(steps), 5);
    steps["nock"] = entry({{"status", "open"}});
    EXPECT_FALSE(setup.isClean(steps)); // open is passed but not clean
    EXPECT_EQ(setup.firstOpenStep(steps), 5);
    // A good result without a status is enough for a clean step, just as "ok" is.
    steps["nock"] = entry({{"result", "Level"}});
    EXPECT_TRUE(setup.isClean(steps));
    // "Too high" carries advice, so peep is no longer passed. The first open step moves back from
    // 5 to 3, which is peep's place in the workflow.
    steps["peep"] = entry({{"result", "Too high"}});
    EXPECT_FALSE(setup.isClean(steps));
    EXPECT_EQ(setup.firstOpenStep(steps), 3);
    // Skipping lets the user move on but leaves the workflow unclean, the same split between
    // passed and clean as for "open".
    steps["peep"] = entry({{"status", "skipped"}});
    EXPECT_FALSE(setup.isClean(steps));
    // A step with no entry counts as open. Timing is the first step, so the answer drops to 0 even
    // though later steps are recorded.
    steps.remove("timing");
    EXPECT_EQ(setup.firstOpenStep(steps), 0);
}

TEST(TuningKnowledgeWorkflowRules, CopyWithChangesOnlyTheCopyAndUnknownIdsGiveNone)
{
    const TuningStep &peep = stepOf("setup", "peep");
    // copyWith swaps the whole advice list for the one given and doesn't merge them. Good and bad
    // therefore trade places: "Centred" now has advice and is no longer good, while "Too high" has
    // lost its advice and becomes good.
    const TuningStep copy = peep.copyWith({{QStringLiteral("Centred"), QStringLiteral("x")}});
    EXPECT_FALSE(copy.isGood(QStringLiteral("Centred")));
    EXPECT_TRUE(copy.isGood(QStringLiteral("Too high")));
    EXPECT_EQ(copy.question, peep.question);
    // Looks the step up again, so a change that had leaked into the shared workflow table would
    // show here.
    EXPECT_TRUE(stepOf("setup", "peep").isGood(QStringLiteral("Centred")));
    EXPECT_FALSE(stepOf("setup", "peep").isGood(QStringLiteral("Too high")));
    EXPECT_FALSE(TuningWorkflow::byId(QStringLiteral("synced_elsewhere")));
    EXPECT_FALSE(TuningWorkflow::byId(QString()));
}

// ---- lookups

TEST(TuningKnowledgeSystems, ForBowAndOfBrand)
{
    // bowTuning maps a catalog bow id to a system id and is asked before brand, model and year are
    // matched. One entry points to a real system and the other to an id that doesn't exist.
    CatalogData catalog;
    catalog.bowTuning.insert(QStringLiteral("assigned_bow"), QStringLiteral("hoyt_xts"));
    catalog.bowTuning.insert(QStringLiteral("stale_bow"), QStringLiteral("no_such_system"));
    struct Row
    {
        std::optional<QString> brand, model, catalogId;
        std::optional<int> year;
        std::optional<QString> id;
    };
    // The first row shows an assignment beating the brand: a Mathews V3 gets hoyt_xts. The stale
    // and the unmapped id both fall back to matching Mathews V3 2022, which gives mathews_tophat.
    // "Lift X" without a brand, or under a brand with no systems, finds nothing, so a model name
    // alone never decides in these rows.
    const Row rows[] = {
        {QStringLiteral("Mathews"), QStringLiteral("V3"), QStringLiteral("assigned_bow"), 2022, QStringLiteral("hoyt_xts")},
        {QStringLiteral("Mathews"), QStringLiteral("V3"), QStringLiteral("stale_bow"), 2022, QStringLiteral("mathews_tophat")},
        {QStringLiteral("Mathews"), QStringLiteral("V3"), QStringLiteral("unmapped"), 2022, QStringLiteral("mathews_tophat")},
        {QStringLiteral("Hoyt Archery"), QStringLiteral("Carbon RX-4"), std::nullopt, 2019, QStringLiteral("hoyt_yoke")},
        {std::nullopt, QStringLiteral("Lift X"), std::nullopt, std::nullopt, std::nullopt},
        {QString(), QString(), std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("Acme"), QStringLiteral("Lift X"), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<BowTuningSystem> found =
            BowTuningSystem::forBow(row.brand, row.model, row.catalogId, row.year, catalog);
        // Compares optional ids, so that finding nothing is an expected value of its own and a
        // wrong match shows up as a different id.
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, row.id)
            << qPrintable(row.brand.value_or("-") + " " + row.catalogId.value_or("-"));
    }
    EXPECT_FALSE(BowTuningSystem::byId(std::nullopt));
    // Ids are matched with their letter case, unlike brands, which are looked up more loosely
    // below.
    EXPECT_FALSE(BowTuningSystem::byId(QStringLiteral("Hoyt_xts")));

    // Reduces the systems to their ids in the order returned. The lists compared below therefore
    // fix the order of the systems as well as which ones belong to a brand.
    const auto ids = [](const QList<BowTuningSystem> &systems) {
        QStringList list;
        for (const BowTuningSystem &system : systems)
            list << system.id;
        return list;
    };
    EXPECT_TRUE(BowTuningSystem::ofBrand(QString()).isEmpty());
    EXPECT_EQ(ids(BowTuningSystem::ofBrand(QStringLiteral("Hoyt"))), (QStringList{"hoyt_xts", "hoyt_hbx", "hoyt_yoke"}));
    // Brand matching ignores letter case and accepts added words, so "HOYT ARCHERY" gives the same
    // three systems as "Hoyt".
    EXPECT_EQ(ids(BowTuningSystem::ofBrand(QStringLiteral("HOYT ARCHERY"))), (QStringList{"hoyt_xts", "hoyt_hbx", "hoyt_yoke"}));
    EXPECT_EQ(ids(BowTuningSystem::ofBrand(QStringLiteral("Elite"))), (QStringList{"elite_set", "elite_legacy"}));
    // A shortened name doesn't match: the text has to hold the full brand, not just the start of
    // it.
    EXPECT_TRUE(BowTuningSystem::ofBrand(QStringLiteral("Hoy")).isEmpty());
}

TEST(TuningKnowledgeSystems, SystemForBowReadsTheCatalogBowWhenTheBowIsBlank)
{
    CatalogData catalog;
    CatalogBow listed;
    listed.brand = QStringLiteral("Hoyt");
    listed.model = QStringLiteral("Carbon RX-4");
    listed.year = 2019;
    listed.centerShotIn = 0.8125;
    catalog.bows << listed;
    // The bow has only a name and a catalog id. Make and model stay blank, so the match has to
    // come from the listed bow: Hoyt Carbon RX-4 of 2019 gives hoyt_yoke.
    BowProfile bow;
    bow.id = 4;
    bow.name = QStringLiteral("Hunter");
    bow.catalogId = listed.id();
    EXPECT_EQ(systemForBow(bow, catalog)->id, QStringLiteral("hoyt_yoke"));
    // A make typed on the bow itself goes before the catalog bow's brand, although the bow is
    // still linked to the Hoyt entry.
    bow.make = QStringLiteral("Bear");
    EXPECT_EQ(systemForBow(bow, catalog)->id, QStringLiteral("bear_timing"));
    // An assigned system for the catalog id wins over both, so the order is assignment first, then
    // the bow's own make, then the listed bow.
    catalog.bowTuning.insert(listed.id(), QStringLiteral("elite_set"));
    EXPECT_EQ(systemForBow(bow, catalog)->id, QStringLiteral("elite_set"));
    EXPECT_FALSE(systemForBow(BowProfile{}, catalog));
}

// ---- advice rewrite

TEST(TuningKnowledgeAdvice, DispatchTableChangesWhatEachRuleCovers)
{
    struct Row
    {
        const char *workflow;
        const char *step;
        const char *system; // "" for none
        bool changes;
    };
    // Most rows come in pairs for one step: a system whose rule rewrites the advice, and a system
    // or no system at all that leaves it as it was. The last three rows are steps that keep their
    // advice even for systems that rewrite other steps. Add a pair here when a step gets a rule of
    // its own.
    const Row rows[] = {
        {"setup", "timing", "hoyt_xts", true},          {"setup", "timing", "mission_shims", false},
        {"setup", "centershot", "bear_timing", true},   {"setup", "centershot", "", false},
        {"paper", "distance", "pse_classic", true},     {"paper", "distance", "", false},
        {"bareshaft", "shoot", "quest_shims", true},    {"bareshaft", "shoot", "", false},
        {"bareshaft", "entry", "elite_set", true},      {"bareshaft", "entry", "", false},
        {"walkback", "shoot", "hoyt_hbx", true},        {"walkback", "shoot", "", false},
        {"broadhead", "group", "prime_shims", true},    {"broadhead", "group", "", false},
        {"broadhead", "sight", "hoyt_yoke", true},      {"broadhead", "sight", "", false},
        {"yoke", "hasYoke", "mission_shims", true},     {"yoke", "hasYoke", "hoyt_yoke", false},
        {"yoke", "lean", "hoyt_yoke", true},            {"yoke", "lean", "", false},
        {"yoke", "retiming", "darton_perfect_tune", true}, {"yoke", "retiming", "hoyt_yoke", false},
        {"maintenance", "limbs", "hoyt_xts", true},     {"maintenance", "limbs", "mission_shims", false},
        {"setup", "nock", "hoyt_xts", false},           {"maintenance", "strings", "bowtech_deadlock", false},
        {"bareshaft", "confirm", "hoyt_xts", false},
    };
    for (const Row &row : rows) {
        const TuningStep &step = stepOf(row.workflow, row.step);
        const std::optional<BowTuningSystem> system =
            *row.system ? BowTuningSystem::byId(QString::fromLatin1(row.system)) : std::nullopt;
        const TuningStep adapted = adaptStepForBow(step, QString::fromLatin1(row.workflow), system);
        EXPECT_EQ(adapted.advice != step.advice, row.changes) << row.workflow << "/" << row.step << " " << row.system;
        // Only advice texts change, never which answers carry advice.
        ASSERT_EQ(adapted.advice.size(), step.advice.size());
        // Answers must keep their keys and their order. A key added or dropped by the rewrite
        // would change which answers count as good, because isGood looks only for a matching
        // advice key.
        for (qsizetype i = 0; i < step.advice.size(); ++i)
            EXPECT_EQ(adapted.advice[i].first, step.advice[i].first);
        // Putting the original advice back must give a step equal to the original, which proves
        // that the rewrite left the other compared fields of the step alone.
        EXPECT_EQ(adapted.copyWith(step.advice), step);
    }
}

TEST(TuningKnowledgeAdvice, CentreShotRule)
{
    // The text is assembled from up to three parts: the move that lines the arrow up, the maker's
    // starting point, and for LST a reminder to leave the rest alone afterwards. The rest moves
    // against the point, so "Point left" asks for a move to the right.
    const TuningStep lst = adaptStepForBow(stepOf("setup", "centershot"), "setup", systemOf("mathews_lst"));
    EXPECT_EQ(adviceOf(lst, "Point left"),
              QStringLiteral("Move the rest right (RH shooter) until the arrow, string and stabilizer bushing line up. "
                             "Mathews' own starting point is 13/16 in from the riser. Set it once and leave it -- Limb "
                             "Shift Technology (LST) does the tuning from here, not the rest."));
    // A system with no starting point to quote gets the first part alone, with no trailing space
    // or half sentence.
    const TuningStep legacy = adaptStepForBow(stepOf("setup", "centershot"), "setup", systemOf("bowtech_legacy"));
    EXPECT_EQ(adviceOf(legacy, "Point left"),
              QStringLiteral("Move the rest right (RH shooter) until the arrow, string and stabilizer bushing line up."));
    // The mirrored answer, with the maker's figure but without the reminder that LST adds. The
    // maker's name also takes a full "'s" here, where Mathews takes only an apostrophe.
    const TuningStep hoyt = adaptStepForBow(stepOf("setup", "centershot"), "setup", systemOf("hoyt_yoke"));
    EXPECT_EQ(adviceOf(hoyt, "Point right"),
              QStringLiteral("Move the rest left (RH shooter) until the arrow, string and stabilizer bushing line up. "
                             "Hoyt's own starting point is 7/8 in from the riser."));
    // Bear ends after the first part too, yet the dispatch table expects its text to differ from
    // the shared advice.
    const TuningStep bear = adaptStepForBow(stepOf("setup", "centershot"), "setup", systemOf("bear_timing"));
    EXPECT_TRUE(adviceOf(bear, "Point right").endsWith(QLatin1String("bushing line up.")));
}

TEST(TuningKnowledgeAdvice, TearStepsInTheTermsOfTheSystem)
{
    // A diagonal tear is put together from a vertical part, a re-shoot and then the sideways part.
    // For Top Hat the vertical part is the general 1/32 in nocking point move, and the sideways
    // part tries the rest for small tears before it turns to the spacers.
    const TuningStep tophat = adaptStepForBow(stepOf("paper", "distance"), "paper", systemOf("mathews_tophat"));
    EXPECT_EQ(adviceOf(tophat, "Nock high-left"),
              QStringLiteral("A nock-high part and a nock-left part. Fix the vertical first -- lower the nocking point "
                             "(or raise the rest) 1/32 in. Then re-shoot and deal with what is left. Nock-left tear (RH "
                             "shooter; LH mirror). For a small one, try the rest first (1/32 in toward the left); if it "
                             "takes more than a couple of moves, use the Top Hat spacers below. Move the cams LEFT: "
                             "thicker Top Hat on the right side of the cam, thinner on the left (top cam first, then "
                             "bottom)."));
    // Top Hat has nothing of its own to say about a purely vertical tear, and "Diagonal" doesn't
    // tell which way the tear goes, so both keep the shared advice.
    EXPECT_EQ(adviceOf(tophat, "Nock high"), adviceOf(stepOf("paper", "distance"), "Nock high"));
    EXPECT_EQ(adviceOf(tophat, "Diagonal"), adviceOf(stepOf("paper", "distance"), "Diagonal"));

    const BowTuningSystem xts = systemOf("hoyt_xts");
    const TuningStep xtsPaper = adaptStepForBow(stepOf("paper", "distance"), "paper", xts);
    // XTS does bring its own vertical pair, so its texts replace the shared advice word for word.
    // In a diagonal tear the same text takes the place of the nocking point move.
    EXPECT_EQ(adviceOf(xtsPaper, "Nock high"), xts.vertical->nockHigh);
    EXPECT_EQ(adviceOf(xtsPaper, "Nock low"), xts.vertical->nockLow);
    EXPECT_TRUE(adviceOf(xtsPaper, "Nock low-right")
                    .startsWith(QStringLiteral("A nock-low part and a nock-right part. Fix the vertical first -- ")
                                + xts.vertical->nockLow + QStringLiteral(" Then re-shoot")));

    // DeadLock leaves the rest at centre shot, so its text must not contain the step of trying the
    // rest first that Top Hat has.
    const TuningStep deadlock = adaptStepForBow(stepOf("paper", "distance"), "paper", systemOf("bowtech_deadlock"));
    EXPECT_EQ(adviceOf(deadlock, "Nock right"),
              QStringLiteral("Nock-right tear (RH shooter; LH mirror). Bowtech tunes this with the DeadLock cam system, "
                             "not the rest -- leave the rest at centre shot. Move both cams RIGHT: turn each tuning screw "
                             "COUNTER-CLOCKWISE a small amount, hand-tighten, re-shoot."));

    // Drift is translated into a tear on the opposite side before the system's text is chosen:
    // right drift uses nockLeft and left drift uses nockRight. Swapping the two would send the
    // archer the wrong way.
    const TuningStep walk = adaptStepForBow(stepOf("walkback", "shoot"), "walkback", systemOf("hoyt_hbx"));
    EXPECT_TRUE(adviceOf(walk, "Drift right")
                    .startsWith(QStringLiteral("Far arrows drifting right are corrected like a nock-left tear. ")));
    EXPECT_TRUE(adviceOf(walk, "Drift right").contains(systemOf("hoyt_hbx").horizontal.nockLeft));
    EXPECT_TRUE(adviceOf(walk, "Drift left").contains(systemOf("hoyt_hbx").horizontal.nockRight));

    // For Diamond the rest itself is the adjustment, so the text goes straight to a small rest
    // move and then points to the arrow's spine or point weight if the tear returns. "Left" is
    // read as nock-left, the same side.
    const TuningStep diamond = adaptStepForBow(stepOf("bareshaft", "shoot"), "bareshaft", systemOf("diamond_modules"));
    EXPECT_EQ(adviceOf(diamond, "Left"),
              QStringLiteral("Bare shafts reading left (landing or entry angle) behave like a nock-left tear (a stiff "
                             "arrow). Move the rest a hair LEFT and re-shoot. If it keeps coming back, the arrow's spine "
                             "or point weight is the real cause."));
    // Height isn't covered by the sideways rule, so "High" keeps the shared text.
    EXPECT_EQ(adviceOf(diamond, "High"), adviceOf(stepOf("bareshaft", "shoot"), "High"));
    const TuningStep entryStep = adaptStepForBow(stepOf("bareshaft", "entry"), "bareshaft", xts);
    // XTS has a vertical pair, but this step doesn't use it: "Nock up" stays as it was, and only
    // the sideways answers are put in the terms of the system.
    EXPECT_EQ(adviceOf(entryStep, "Nock up"), adviceOf(stepOf("bareshaft", "entry"), "Nock up"));
    EXPECT_TRUE(adviceOf(entryStep, "Nock right").contains(QLatin1String("(a weak arrow)")));
    // Broadheads keep their side, unlike walkback drift: landing right is read as nock-right,
    // which goes with a weak arrow and a rest move toward the right.
    const TuningStep broadhead = adaptStepForBow(stepOf("broadhead", "group"), "broadhead", systemOf("elite_set"));
    EXPECT_TRUE(adviceOf(broadhead, "Right")
                    .startsWith(QStringLiteral("Broadheads right of the field points behave like a nock-right tear (a "
                                               "weak arrow). For a small one, try the rest first (1/32 in toward the right)")));
}

TEST(TuningKnowledgeAdvice, TimingYokeFinishAndLimbRules)
{
    const BowTuningSystem prime = systemOf("prime_shims");
    const TuningStep timing = adaptStepForBow(stepOf("setup", "timing"), "setup", prime);
    // In the setup workflow the system's timing texts are used as they stand, with nothing put in
    // front of them.
    EXPECT_EQ(adviceOf(timing, "Top stops first"), prime.timing->topFirst);
    EXPECT_EQ(adviceOf(timing, "Bottom stops first"), prime.timing->bottomFirst);

    EXPECT_TRUE(adviceOf(adaptStepForBow(stepOf("yoke", "lean"), "yoke", systemOf("hoyt_yoke")), "Leans right")
                    .startsWith(QLatin1String("Hoyt: twist only the main body buss cable yoke on the TOP cam")));
    // Darton has a yoke that is easy to overlook, so the answer "No yoke" is contradicted instead
    // of accepted. Re-timing names the yoke hanger first and then reuses the same topFirst text
    // that the timing data holds.
    const BowTuningSystem darton = systemOf("darton_perfect_tune");
    EXPECT_TRUE(adviceOf(adaptStepForBow(stepOf("yoke", "hasYoke"), "yoke", darton), "No yoke")
                    .startsWith(QLatin1String("Your Darton does have one")));
    EXPECT_EQ(adviceOf(adaptStepForBow(stepOf("yoke", "retiming"), "yoke", darton), "Out of sync now"),
              QStringLiteral("Use the Perfect Timing yoke hanger: ") + darton.timing->topFirst);
    // Mission corrects lean with shims. Its three yoke answers therefore steer away from twisting
    // and are built from the system's summary and howItWorks fields, so a change to those fields
    // carries through to the expected text.
    const BowTuningSystem mission = systemOf("mission_shims");
    EXPECT_EQ(adviceOf(adaptStepForBow(stepOf("yoke", "hasYoke"), "yoke", mission), "No yoke"),
              QStringLiteral("On a Mission with the Axle shims, cam lean is corrected with that adjustment, not by "
                             "twisting a yoke -- Mission's published tuning doesn't use one. ")
                  + mission.summary + QStringLiteral(" Checking whether there is any lean is still worth doing below."));
    // Shims shouldn't disturb the timing, so the advice first looks for something turned by
    // accident and then refers to the maker's way instead of giving a procedure.
    EXPECT_EQ(adviceOf(adaptStepForBow(stepOf("yoke", "retiming"), "yoke", mission), "Out of sync now"),
              QStringLiteral("Moving a cam sideways on your bow shouldn't change its timing, so first make sure nothing "
                             "was turned that shouldn't have been. Then true the timing back up the way your bow's maker "
                             "specifies."));
    EXPECT_EQ(adviceOf(adaptStepForBow(stepOf("yoke", "lean"), "yoke", mission), "Leans left"),
              QStringLiteral("Don't twist cables or yokes for this. Correct it with the Axle shims: ") + mission.howItWorks
                  + QStringLiteral(" Mission publishes no separate cam-lean procedure beyond the tear correction, so move "
                                   "only the cam that is leaning, a small amount at a time, and re-check at full draw."));

    // The last sentence of this advice depends on whether the system has a yoke to twist:
    // hoyt_yoke ends with a yoke tune, while Mission names its own adjustment and says why a yoke
    // is no option.
    EXPECT_TRUE(adviceOf(adaptStepForBow(stepOf("broadhead", "sight"), "broadhead", systemOf("hoyt_yoke")), "Still apart")
                    .endsWith(QLatin1String("then correct it with a yoke tune.")));
    EXPECT_TRUE(adviceOf(adaptStepForBow(stepOf("broadhead", "sight"), "broadhead", mission), "Still apart")
                    .endsWith(QLatin1String("then correct it with the Axle shims (your bow has no yoke to twist).")));
    const BowTuningSystem xts = systemOf("hoyt_xts");
    // The general torque advice stays in front, and the maker's name and bolt text are added after
    // it. limbBolts is an optional that has to be set for the system used here.
    EXPECT_EQ(adviceOf(adaptStepForBow(stepOf("maintenance", "limbs"), "maintenance", xts), "Loose bolts"),
              QStringLiteral("Torque pocket and limb bolts to the maker's spec, evenly, top and bottom. Hoyt: ")
                  + *xts.limbBolts);
}

TEST(TuningKnowledgeAdvice, TipKeysInchesAndPossessive)
{
    // These are the six steps whose answers point in a direction that can be turned into a rest
    // move or a cam move. Each key is written as workflow and step and split at the slash.
    for (const char *key : {"setup/centershot", "paper/distance", "bareshaft/shoot", "bareshaft/entry", "walkback/shoot",
                            "broadhead/group"}) {
        const QStringList parts = QString::fromLatin1(key).split('/');
        EXPECT_TRUE(bowSpecificTipApplies(parts[0], parts[1])) << key;
    }
    // Timing and the broadhead sight step have their advice rewritten by some systems, yet get no
    // bow-specific tip. The two sets of steps are kept apart on purpose by these checks.
    EXPECT_FALSE(bowSpecificTipApplies("setup", "timing"));
    EXPECT_FALSE(bowSpecificTipApplies("broadhead", "sight"));
    EXPECT_FALSE(bowSpecificTipApplies("paper", "far"));

    // Values are rounded to sixteenths and the fraction is then reduced. 1.25 is 20 sixteenths, so
    // 1 and 4/16, shown as "1 1/4 in". 0.03125 is half a sixteenth and rounds up to "1/16 in", so
    // this helper can't express the 1/32 in moves used in the advice texts.
    const std::pair<double, const char *> inches[] = {
        {0.8125, "13/16 in"}, {0.875, "7/8 in"}, {1.25, "1 1/4 in"}, {2.0, "2 in"},
        {0.0, "0 in"},        {0.5, "1/2 in"},   {1.3125, "1 5/16 in"}, {0.03125, "1/16 in"},
    };
    for (const auto &[value, text] : inches)
        EXPECT_EQ(BowStepAdvice::_inches(value), QString::fromLatin1(text)) << value;
    // A name that ends in "s" takes only an apostrophe; others take "'s".
    EXPECT_EQ(BowStepAdvice::_poss(QStringLiteral("Mathews")), QStringLiteral("Mathews'"));
    EXPECT_EQ(BowStepAdvice::_poss(QStringLiteral("PSE")), QStringLiteral("PSE's"));
}

// ---- rest clicks and bow notes

TEST(TuningKnowledgeNotes, RestLookupAndClicks)
{
    struct Row
    {
        const char *brand, *model, *maker;
    };
    // Brand matching accepts lower case and added words, as "hamskea archery" shows. A brand alone
    // isn't enough once a model is given: QAD matches with Integrate MX but not with HDX. "Edge"
    // is found under Spot Hogg but not under Acme, so the model doesn't choose the maker.
    const Row rows[] = {
        {"QAD", "Integrate MX", "QAD"},     {"QAD", "HDX", ""},          {"QAD", "", "QAD"},
        {"hamskea archery", "Trinity Hunter Pro", "Hamskea"}, {"", "Trinity", ""},
        {"Vapor Trail", "Gen 8 Pro", "Vapor Trail"}, {"Spot Hogg", "Edge", "Spot Hogg"}, {"Acme", "Edge", ""},
    };
    for (const Row &row : rows) {
        const std::optional<RestAdjust> found = RestAdjust::forRest(QString::fromLatin1(row.brand), QString::fromLatin1(row.model));
        EXPECT_EQ(found ? found->maker : QString(), QString::fromLatin1(row.maker)) << row.brand << " " << row.model;
    }
    // Clicks are the distance divided by the size of one click, rounded to a whole number. 1/32 in
    // is 0.03125, so 0.0015 in a click gives 20.8, hence 21, and 0.002 gives 15.6, hence 16. The
    // checks rely on the order of all(): the finer rest first, the coarser second.
    EXPECT_EQ(RestAdjust::all().at(0).clicks(1.0 / 32), QStringLiteral("21 clicks (0.0015 in each)"));
    EXPECT_EQ(RestAdjust::all().at(1).clicks(1.0 / 32), QStringLiteral("16 clicks (0.0020 in each)"));
    // A single click has to be written in the singular.
    EXPECT_EQ(RestAdjust::all().at(0).clicks(0.0015), QStringLiteral("1 click (0.0015 in each)"));
    EXPECT_EQ(RestAdjust::all().at(1).clicks(0.001), QStringLiteral("1 click (0.0020 in each)")); // 0.5 rounds up
}

// Supplies three bows that reach their system in different ways: lst only through its catalog
// entry, xts through its own make and model, and plain not at all. The gear list starts empty in
// each test, because GoogleTest builds a new fixture every time.
class TuningKnowledgeBowNotes : public ::testing::Test
{
protected:
    TuningKnowledgeBowNotes()
    {
        CatalogBow listed;
        listed.brand = QStringLiteral("Mathews");
        listed.model = QStringLiteral("Lift X 33 Demo");
        listed.year = 2025;
        catalog.bows << listed;
        lst.id = 1;
        lst.name = QStringLiteral("Elk bow");
        lst.catalogId = listed.id();
        xts.id = 2;
        xts.name = QStringLiteral("Target");
        xts.make = QStringLiteral("Hoyt");
        xts.model = QStringLiteral("RX-10");
        plain.id = 3;
        plain.name = QStringLiteral("Old");
        plain.make = QStringLiteral("Acme");
        plain.model = QStringLiteral("One");
    }
    // Makes one piece of gear for a given bow. A weight of 0 means that none was entered, and the
    // stabilizer card shows it that way.
    GearItem item(qint64 bowId, const char *category, const char *brand, const char *model, double oz = 0,
                  const char *notes = "")
    {
        GearItem gear;
        gear.bowId = bowId;
        gear.category = QString::fromLatin1(category);
        gear.brand = QString::fromLatin1(brand);
        gear.model = QString::fromLatin1(model);
        gear.weightOz = oz;
        gear.notes = QString::fromUtf8(notes);
        return gear;
    }
    // Makes a fresh context on every call, so a tip sees the catalog and gear as the test has left
    // them at that moment.
    std::optional<TuningNote> tip(const BowProfile &bow, const char *workflow, const char *step, const char *result)
    {
        const TuningNoteContext context{catalog, gear};
        return BowTuningNotes::_specific(context, bow, QString::fromLatin1(workflow), stepOf(workflow, step),
                                         QString::fromUtf8(result));
    }

    CatalogData catalog;
    QList<GearItem> gear;
    BowProfile lst, xts, plain;
};

TEST_F(TuningKnowledgeBowNotes, SpecificTipLines)
{
    // Each bow gets a rest, and they are added out of order so that a tip which took the first
    // rest it found, instead of matching the bow id, would show the wrong one.
    gear << item(2, "Rest", "Hamskea", "Trinity Hunter Pro") << item(1, "Rest", "QAD", "Integrate MX")
         << item(3, "Rest", "Generic", "Drop");
    // Paper diagonal on a system with a vertical pair: system line and rest line, no vertical line.
    const std::optional<TuningNote> diagonal = tip(xts, "paper", "distance", "Nock high-left");
    ASSERT_TRUE(diagonal);
    EXPECT_EQ(diagonal->heading, QStringLiteral("For your Hoyt RX-10"));
    const BowTuningSystem system = systemOf("hoyt_xts");
    // Two paragraphs are expected: the system with its maker and models, then the rest as an
    // alternative. The direction LEFT comes from "Nock high-left", and 16 clicks are 0.03125 /
    // 0.002 = 15.6, rounded.
    EXPECT_EQ(diagonal->text,
              QStringLiteral("XTS (Xact Tuning System) (Hoyt, 2026 RX-10, Alpha AX-3, AX-90): ") + system.howItWorks
                  + QStringLiteral(" The full diagram and steps are in this bow's tuning guide.\n\nHamskea Trinity Hunter "
                                   "Pro: if you tune with the rest instead, Hamskea micro-tune: windage and elevation "
                                   "knobs with witness marks; loosen the lock, count clicks. A first move of 1/32 in is 16 "
                                   "clicks (0.0020 in each) LEFT."));
    // Vertical outside paper: the system's vertical line and the elevation clicks.
    const std::optional<TuningNote> high = tip(xts, "bareshaft", "shoot", "High");
    ASSERT_TRUE(high);
    // "High" is read as nock-high, so the system's nockHigh text is used and the rest goes up,
    // since raising the rest lowers the nock relative to it. The system's name stands here without
    // maker and models.
    EXPECT_EQ(high->text, QStringLiteral("XTS (Xact Tuning System): ") + system.vertical->nockHigh
                              + QStringLiteral("\n\nHamskea Trinity Hunter Pro: Hamskea micro-tune: windage and elevation "
                                               "knobs with witness marks; loosen the lock, count clicks. A 1/32 in "
                                               "elevation move is 16 clicks (0.0020 in each) UP (rest up = nock low)."));
    // A bow with an empty make takes the catalog bow's maker; LST does not tune with the rest.
    const std::optional<TuningNote> lstTip = tip(lst, "broadhead", "group", "Right");
    ASSERT_TRUE(lstTip);
    EXPECT_EQ(lstTip->heading, QStringLiteral("For your Mathews Lift X 33 Demo"));
    EXPECT_TRUE(lstTip->text.startsWith(QLatin1String("Limb Shift Technology (LST) (Mathews, 2025 Lift X, Title 34): ")));
    // The QAD Integrate MX on this bow is one of the rests with known clicks, so its absence comes
    // from the system and not from an unknown rest.
    EXPECT_FALSE(lstTip->text.contains(QLatin1String("QAD")));
    // No system, a rest without micro-adjust.
    const std::optional<TuningNote> generic = tip(plain, "walkback", "shoot", "Drift left");
    ASSERT_TRUE(generic);
    // With no system and an unlisted rest maker the tip still names the rest the archer owns, and
    // gives a distance instead of a click count.
    EXPECT_EQ(generic->text, QStringLiteral("Generic Drop: move the rest LEFT about 1/32 in and re-shoot; if it has a "
                                            "micro-adjust dial, count clicks so the move can be undone."));
    // None: good answers, steps without a tip, no direction, no bow, nothing to say.
    for (const char *good : {"Bullet hole", "Same group", "Straight", "Straight down the line", "Together"})
        for (const auto &[workflow, step] : {std::pair{"paper", "distance"}, {"bareshaft", "shoot"}, {"bareshaft", "entry"},
                                            {"walkback", "shoot"}, {"broadhead", "group"}})
            EXPECT_FALSE(tip(xts, workflow, step, good)) << good;
    EXPECT_FALSE(tip(lst, "setup", "centershot", "In line"));
    // "Diagonal" gives no side, timing isn't one of the tip steps, and a vertical answer for a bow
    // with no system and a plain rest leaves nothing to add.
    EXPECT_FALSE(tip(xts, "paper", "distance", "Diagonal"));
    EXPECT_FALSE(tip(xts, "setup", "timing", "Top stops first"));
    EXPECT_FALSE(tip(plain, "paper", "distance", "Nock high"));
    const TuningNoteContext context{catalog, gear};
    EXPECT_FALSE(BowTuningNotes::_specific(context, std::nullopt, "paper", stepOf("paper", "distance"), "Nock left"));
}

TEST_F(TuningKnowledgeBowNotes, CentreShotYokeAndStabilizerCard)
{
    const TuningNoteContext context{catalog, gear};
    // The catalog entry has no centre shot of its own yet, so the system's figure is quoted. 13/16
    // is 0.8125 and appears as 0.813 with three decimals.
    EXPECT_EQ(BowTuningNotes::_centerShot(context, lst).value_or(QString()),
              QStringLiteral("Mathews's centre shot: 0.813 in. Mathews' own FAQ: \"Mathews bows are designed to have a "
                             "13/16 center shot plus or minus 1/16.\""));
    // A figure on the catalog bow goes before the system's, and the text then uses the name the
    // owner gave the bow. The context made above is used again, so the check below holds only if
    // that context sees this change. The entry is the last one until another bow is added further
    // down.
    catalog.bows[catalog.bows.size() - 1].centerShotIn = 0.75;
    EXPECT_EQ(BowTuningNotes::_centerShot(context, lst).value_or(QString()),
              QStringLiteral("Published centre shot for your Elk bow: 0.750 in from the riser face -- use this as the real "
                             "starting point, not the generic estimate above."));
    EXPECT_FALSE(BowTuningNotes::_centerShot(context, plain));
    EXPECT_FALSE(BowTuningNotes::_centerShot(context, std::nullopt));

    // Starts from the Hoyt bow and links it to a 2017 catalog entry, because the profile as set up
    // here carries no year of its own. The system found this way is one that may have a yoke, so
    // the note tells the archer to look for it.
    BowProfile yoked = xts;
    yoked.model = QStringLiteral("Carbon RX-1");
    CatalogBow old;
    old.brand = QStringLiteral("Hoyt");
    old.model = QStringLiteral("Carbon RX-1");
    old.year = 2017;
    catalog.bows << old;
    yoked.catalogId = old.id();
    const std::optional<TuningNote> yoke = BowTuningNotes::_yokeInfo(context, yoked);
    ASSERT_TRUE(yoke);
    EXPECT_EQ(yoke->text, QStringLiteral("Yoke tuning (ZT Hyper era): this system can include a cable yoke -- check for "
                                         "yoke legs on the control cable as this step asks."));
    const std::optional<TuningNote> none = BowTuningNotes::_yokeInfo(context, lst);
    ASSERT_TRUE(none);
    // A system without a yoke still gives a note. It explains why there is nothing to find and
    // quotes howItWorks as the way to correct lean, so the archer doesn't start twisting a cable.
    EXPECT_EQ(none->text, QStringLiteral("Limb Shift Technology (LST): current Mathews bows correct cam lean with a "
                                         "screw/spacer adjustment built into the bow, not a yoke -- there's likely nothing "
                                         "to find on the cable. Still worth checking the next step for lean; if it's "
                                         "there, the fix is that adjustment (")
                              + systemOf("mathews_lst").howItWorks + QStringLiteral("), not a yoke twist."));
    // With no system there is nothing to say about a yoke, so no note is made instead of a guess.
    EXPECT_FALSE(BowTuningNotes::_yokeInfo(context, plain));

    StabilizerCard empty = BowTuningNotes::_stabilizerSetup(context, xts);
    EXPECT_EQ(empty.title, QStringLiteral("Current stabilizer setup"));
    // A bow without stabilizers still gets a card, with one line that tells the user where to add
    // them.
    EXPECT_EQ(empty.lines, QStringList{QStringLiteral("No stabilizers on this bow yet -- add them under the bow's gear "
                                                      "with their end weights, and this workflow tracks each change.")});
    // Only two of the four items belong on the card for xts: one stabilizer is on another bow and
    // the quiver is a different category. The rear bar has no weight, so the fallback wording is
    // tested as well.
    gear << item(2, "Front stabilizer", "Bee Stinger", "Pro Hunter Maxx", 8) << item(1, "Front stabilizer", "Other", "Bar", 4)
         << item(2, "Rear stabilizer / side bar", "", "", 0, "angled out") << item(2, "Quiver", "Tight Spot", "5", 12);
    // Made after the gear has been added, so the card is built from the filled list.
    const TuningNoteContext withGear{catalog, gear};
    const StabilizerCard card = BowTuningNotes::_stabilizerSetup(withGear, xts);
    // 8 oz times 28.35 is 226.8, shown as 227 g. The category "Rear stabilizer / side bar" is
    // shortened to "Rear stabilizer", a weight of 0 reads "weight not set", and notes go at the
    // end of the line.
    EXPECT_EQ(card.lines, (QStringList{QStringLiteral("Front stabilizer: Bee Stinger Pro Hunter Maxx · 8.0 oz (227 g)"),
                                       QStringLiteral("Rear stabilizer: (unnamed) · weight not set · angled out")}));
    EXPECT_EQ(card.closing,
              QStringLiteral("Edit the weights on the bow page after each change; write what moved in the session notes."));
}

} // namespace
