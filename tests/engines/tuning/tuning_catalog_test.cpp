/*
 * Pins the built-in tuning content: the workflows with their steps and advice, the bow tuning
 * systems, the rest makers, and the rules that map a bow to a system. Totals and id lists catch
 * entries that are added, lost or moved, while sample texts are compared word for word to catch
 * changed wording. Several tests lean on one another, since the catalog holds 19 distinct ids and
 * both the diagram table and the rule table have to account for all 19. A deliberate change to the
 * content therefore usually needs new figures here as well.
 */
#include "data/catalog/catalog_rules.h"
#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/rest_adjust.h"
#include "features/tuning/tuning_workflows.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(TuningKnowledgeCatalog, WorkflowContentHasTheBuiltInCounts)
{
    const QList<TuningWorkflow> &workflows = TuningWorkflow::all();
    // Gathered in catalog order and compared as a list, so moving a workflow fails just as
    // removing one does.
    QStringList ids;
    int steps = 0, options = 0, advice = 0, hints = 0;
    for (const TuningWorkflow &workflow : workflows) {
        ids << workflow.id;
        for (const TuningStep &step : workflow.steps) {
            ++steps;
            options += int(step.options.size());
            advice += int(step.advice.size());
            // Counts steps that carry a hint, which is not the same as steps with a photo: the
            // paper distance step has a photo and no hint.
            hints += step.photoHint ? 1 : 0;
            // Advice is found by the text of the chosen answer. A key that matches no option of
            // its own step, for instance after an option was reworded, could never be reached by
            // picking an answer.
            for (const auto &[key, text] : step.advice)
                EXPECT_TRUE(step.options.contains(key)) << qPrintable(workflow.id + "/" + step.id + ": " + key);
            // Has to come before first(), which must not be called on an empty list.
            ASSERT_FALSE(step.options.isEmpty());
            // Content rule: the first option of each step is a good answer. Reordering the options
            // of a step can break it even though the totals stay the same.
            EXPECT_TRUE(step.isGood(step.options.first())) << qPrintable(workflow.id + "/" + step.id);
            EXPECT_FALSE(step.question.isEmpty());
        }
    }
    EXPECT_EQ(ids, (QStringList{"setup", "paper", "bareshaft", "walkback", "yoke", "broadhead", "stabilizers",
                                "maintenance"}));
    EXPECT_EQ(steps, 27);
    // 62 advice texts for 90 options means that some answers have no advice, so adviceFor()
    // returns an optional and callers must handle the empty case.
    EXPECT_EQ(options, 90);
    EXPECT_EQ(advice, 62);
    EXPECT_EQ(hints, 5);
    QStringList advanced;
    for (const TuningWorkflow &workflow : workflows)
        if (workflow.advanced)
            advanced << workflow.id;
    // Also in catalog order. The other four workflows must leave the advanced flag unset.
    EXPECT_EQ(advanced, (QStringList{"bareshaft", "walkback", "yoke", "stabilizers"}));
}

TEST(TuningKnowledgeCatalog, OneTextPerWorkflowIsExact)
{
    // One sample text from each of the eight workflows. The step is named by its id, while the
    // answer is the option text that the user sees.
    struct Row
    {
        const char *workflow;
        const char *step;
        const char *answer; // empty: the question
        const char *text;
    };
    const Row rows[] = {
        {"setup", "centershot", "Point left",
         "Move the rest right (RH shooter) until the arrow, string, and bushing line up -- start 13/16 in from the riser face."},
        {"paper", "distance", "Nock high-right",
         "This tear has both a nock-high and a nock-right part. Fix vertical first -- nocking point down (or rest up) 1/32 "
         "in. Re-shoot, then fix right tears (rest RIGHT for weak arrows, or stiffer spine/less point weight for big "
         "moves). RH shooters; LH mirror."},
        {"bareshaft", "confirm", "Drifting",
         "Small remaining spine mismatch; fine-tune with 10-20 gr of point weight before touching the rest again."},
        {"walkback", "shoot", "",
         "Tape a vertical line on the target. Aim at the top dot with the 20-yd pin from 20, 30, 40 and 50 yd. Where do "
         "the far arrows drift?"},
        {"yoke", "hasYoke", "No yoke",
         "This bow fixes cam lean (tilted wheel) with shims or a built-in system instead of a yoke -- see the "
         "maker-specific system on \"Centre shot\" or horizontal-tear steps. Still check for lean even without a yoke to "
         "fix it."},
        {"broadhead", "spin", "Wobbles",
         "Square the insert / shaft end (a G5 ASD or similar), re-seat the head, or swap heads between shafts until each "
         "spins true. A wobbling head cannot be tuned in."},
        {"stabilizers", "float", "", "Aiming at 20 yd for a 6-count: how does the pin move?"},
        {"maintenance", "marks", "",
         "Measured and written down: brace height, axle-to-axle, peep height, nock height, cam timing marks, draw weight?"},
    };
    for (const Row &row : rows) {
        // An unknown id gives an empty optional for a workflow and a null pointer for a step, so
        // both are checked before use.
        const std::optional<TuningWorkflow> workflow = TuningWorkflow::byId(QString::fromUtf8(row.workflow));
        ASSERT_TRUE(workflow);
        const TuningStep *step = workflow->step(QString::fromUtf8(row.step));
        ASSERT_NE(step, nullptr) << row.step;
        const QString expected = QString::fromUtf8(row.text);
        // Looks at the first character: an empty answer starts with the terminating zero and
        // selects the question, as in the stabilizers row, while other rows compare the advice for
        // that answer.
        if (*row.answer)
            EXPECT_EQ(step->adviceFor(QString::fromUtf8(row.answer)).value_or(QString()), expected) << row.workflow;
        else
            EXPECT_EQ(step->question, expected) << row.workflow;
    }
    const TuningStep *form = TuningWorkflow::byId("paper")->step("form");
    // The degree sign is not ASCII, so this also shows that the text keeps its encoding on the way
    // from the source to the QString.
    EXPECT_TRUE(form->question.contains(QStringLiteral("45°")));
    EXPECT_EQ(TuningWorkflow::byId("paper")->summary,
              QStringLiteral("Shoot through paper at 6 ft, read the tear, correct, repeat at 9 and 12 ft."));
    const TuningStep *distance = TuningWorkflow::byId("paper")->step("distance");
    EXPECT_EQ(distance->diagram, StepDiagram::paperTear);
    // Three separate flags: the step takes a photo, the photo is meant as a tear photo, and there
    // is no hint text to go with it.
    EXPECT_TRUE(distance->hasPhoto && distance->tearPhoto && !distance->photoHint);
    EXPECT_EQ(TuningWorkflow::byId("setup")->step("level")->tool, StepTool::level);
    // The names carry the enum type in front of the value, so the bare value name would not match.
    EXPECT_EQ(stepDiagramName(StepDiagram::paperTear), QStringLiteral("StepDiagram.paperTear"));
    EXPECT_EQ(stepToolName(StepTool::level), QStringLiteral("StepTool.level"));
}

TEST(TuningKnowledgeCatalog, SystemCatalogHasTheBuiltInCounts)
{
    const QList<BowTuningSystem> &systems = BowTuningSystem::all();
    // The size is settled first, because the check on distinct ids further down relies on it.
    ASSERT_EQ(systems.size(), 19);
    // A set drops duplicates, so reaching 19 here as well as in the list shows that no id is used
    // twice.
    QSet<QString> ids;
    int sources = 0, fromMaker = 0, steps = 0, timing = 0;
    QStringList vertical, noRest;
    for (const BowTuningSystem &system : systems) {
        ids.insert(system.id);
        sources += int(system.sources.size());
        for (const TuningSource &source : system.sources) {
            fromMaker += source.fromMaker ? 1 : 0;
            // A source may come without a link, but a link that is present has to use https.
            EXPECT_TRUE(source.url.isEmpty() || source.url.startsWith(QLatin1String("https://")));
        }
        steps += int(system.steps.size());
        // Timing is optional: 12 of the 19 systems have it, so it must be tested before it is
        // read. The same goes for vertical, which five systems have.
        timing += system.timing ? 1 : 0;
        if (system.vertical)
            vertical << system.id;
        if (!system.usesRest)
            noRest << system.id;
        // Unlike the vertical part, the advice for left and right tears is required of every
        // system.
        EXPECT_FALSE(system.horizontal.nockLeft.isEmpty());
        EXPECT_FALSE(system.horizontal.nockRight.isEmpty());
    }
    EXPECT_EQ(ids.size(), 19);
    EXPECT_EQ(sources, 36);
    // Four of the 36 sources are therefore not marked as coming from the maker.
    EXPECT_EQ(fromMaker, 32);
    EXPECT_EQ(steps, 77);
    EXPECT_EQ(timing, 12);
    // Sorted so that only membership counts for this list. The noRest list below is compared
    // unsorted and so also depends on catalog order.
    std::sort(vertical.begin(), vertical.end());
    EXPECT_EQ(vertical, (QStringList{"bowtech_deadlock", "elite_set", "hoyt_xts", "prime_shims", "xpedition_twist"}));
    EXPECT_EQ(noRest, (QStringList{"mathews_lst", "bowtech_deadlock"}));
}

TEST(TuningKnowledgeCatalog, EachSystemDrawsItsOwnDiagram)
{
    // Groups the systems by the drawing they share. Spacers cover eight systems, cable twist five,
    // and the six other drawings one each: 8 + 5 + 6 = 19.
    const std::pair<SystemDiagram, QStringList> table[] = {
        {SystemDiagram::camSpacers,
         {"hoyt_hbx", "mathews_tophat", "mission_shims", "prime_shims", "pse_classic", "pse_ez220", "quest_shims",
          "xpedition_nexlite"}},
        {SystemDiagram::limbShift, {"mathews_lst"}},
        {SystemDiagram::deadlock, {"bowtech_deadlock"}},
        {SystemDiagram::pocketTilt, {"elite_set"}},
        {SystemDiagram::xtsBolts, {"hoyt_xts"}},
        {SystemDiagram::yokeTwist, {"hoyt_yoke"}},
        {SystemDiagram::pocketScrew, {"darton_perfect_tune"}},
        {SystemDiagram::cableTwist, {"bear_timing", "bowtech_legacy", "diamond_modules", "elite_legacy", "xpedition_twist"}},
    };
    int total = 0;
    for (const auto &[diagram, systemIds] : table) {
        for (const QString &id : systemIds) {
            const std::optional<BowTuningSystem> system = BowTuningSystem::byId(id);
            // Ends the test at the first id that is not in the catalog, since the next line reads
            // through the optional.
            ASSERT_TRUE(system) << qPrintable(id);
            EXPECT_EQ(system->diagram, diagram) << qPrintable(id + " " + systemDiagramName(diagram));
            ++total;
        }
    }
    // The lookups above only prove that listed systems are right. This total ties the table to the
    // catalog size, so a system added to the catalog and its count also needs a row here.
    EXPECT_EQ(total, 19);
}

TEST(TuningKnowledgeCatalog, OneTextPerSystemIsExact)
{
    // Returns a copy and reads the optional without a check, so it may only be called with an id
    // that is in the catalog.
    const auto system = [](const char *id) { return *BowTuningSystem::byId(QString::fromLatin1(id)); };
    EXPECT_EQ(system("mathews_lst").centreShotNote.value_or(QString()),
              QStringLiteral("Mathews' own FAQ: \"Mathews bows are designed to have a 13/16 center shot plus or minus 1/16.\""));
    // Compares the whole list, so a second caution for this system would fail as well. The checks
    // that use at() look at one entry and leave the others open.
    EXPECT_EQ(system("mathews_tophat").cautions, QStringList{"Never use a roller or portable press on a Mathews."});
    EXPECT_EQ(system("mission_shims").summary,
              QStringLiteral("Mission bows position the cam with axle shims; FastFit modules change draw length only."));
    // Index 5 is the sixth step. Inserting a step earlier in this list shifts the text and fails
    // the check, even when the wording is unchanged.
    EXPECT_EQ(system("bowtech_deadlock").steps.at(5),
              QStringLiteral("To return to zero: back the tuning screw counter-clockwise until the cam stops on the right, "
                             "then two full turns clockwise (2026 Alliance: line the axle tip up with the longest hashmark "
                             "in the indexing window)."));
    EXPECT_EQ(system("bowtech_legacy").horizontal.nockLeft,
              QStringLiteral("Move the rest a hair toward the LEFT, or have a shop adjust cam lean."));
    // Reads through the optional timing, so the system picked here has to be one of the 12 that
    // have it. The prime_shims check further down depends on the same thing.
    EXPECT_EQ(system("diamond_modules").timing->topFirst,
              QStringLiteral("Timing marks are only used in the \"A\" string-post setting (B and C have none): the cable "
                             "should sit about centred between the marks on the module side. Correcting it is a dealer job "
                             "in a press."));
    EXPECT_EQ(system("hoyt_xts").range.value_or(QString()),
              QStringLiteral("Up to 3 turns each way from the factory position; corrects up to about 1 in of tear. Bigger "
                             "tears need a spacer swap or the rest first."));
    EXPECT_EQ(system("hoyt_hbx").tool, QStringLiteral("Hoyt spacer tool, T10 driver, limb-tip press"));
    // 0.875 is 7/8 and has an exact binary form, so comparing without a tolerance is sound.
    EXPECT_EQ(system("hoyt_yoke").centreShotIn, 0.875);
    EXPECT_EQ(system("pse_ez220").unconfirmed.at(1),
              QStringLiteral("The exact spacer thickness list, and PSE's own statement of which way to move for which "
                             "tear, are unconfirmed. \"Shim toward the tear\" is community practice."));
    EXPECT_EQ(system("pse_classic").sources.at(0).title, QStringLiteral("PSE tune charts"));
    EXPECT_EQ(system("elite_set").range.value_or(QString()),
              QStringLiteral("Plus or minus 3 degrees, which is 1.5 revolutions of the screw each way from neutral "
                             "(shipped in the middle)."));
    EXPECT_EQ(system("elite_legacy").horizontal.nockRight,
              QStringLiteral("Nock RIGHT: more roller/cable tension (cam leans away from the riser); Elite's graphic also "
                             "moves the rest to the left and lowers draw weight."));
    EXPECT_EQ(system("prime_shims").timing->bottomFirst,
              QStringLiteral("Prime's Divide chart: bottom stop first -- add a twist to the bottom take-up cable, or "
                             "remove one from the top let-out cable."));
    EXPECT_EQ(system("quest_shims").limbBolts.value_or(QString()),
              QStringLiteral("Loosen the pocket lock screws (5/32 in), limb bolts are 3/16 in; each turn is 3-4 lb; never "
                             "back out more than 4 turns from maximum."));
    EXPECT_EQ(system("bear_timing").cautions.at(0),
              QStringLiteral("EKO cams must be set exactly to the specified settings or the bow can lock up -- do not "
                             "free them by hand."));
    // Works only because xpedition_twist is one of the five systems with a vertical part.
    EXPECT_EQ(system("xpedition_twist").vertical->nockLow,
              QStringLiteral("Nock LOW: rest down, nock point up, add twists at the TOP cam and take them out at the "
                             "BOTTOM cam."));
    EXPECT_EQ(system("xpedition_nexlite").models, QStringLiteral("2026 NexLite"));
    EXPECT_EQ(system("darton_perfect_tune").cautions.at(0),
              QStringLiteral("Timing marks: power cables must lie between the \"Tuning Lines\" on the top cam. BBS cams "
                             "have H (hunting) and T (target) marks -- Departure and Exodus use T, other hunting bows H."));
    // Confidence has two texts: the label is a full sentence for display, while the name below is
    // the enum type and value.
    EXPECT_EQ(tuningConfidenceLabel(TuningConfidence::community),
              QStringLiteral("Standard shop practice -- the maker publishes no procedure"));
    EXPECT_EQ(tuningConfidenceName(TuningConfidence::official), QStringLiteral("TuningConfidence.official"));
    EXPECT_EQ(systemDiagramName(SystemDiagram::xtsBolts), QStringLiteral("SystemDiagram.xtsBolts"));
}

// Every row of the tuning-rule table lands on a system of the catalog.
TEST(TuningKnowledgeCatalog, EveryRuleTargetIsInTheCatalog)
{
    // One sample bow for each system. The year is optional in the lookup, but each row here gives
    // one.
    struct Row
    {
        const char *brand;
        const char *model;
        std::optional<int> year;
        const char *id;
    };
    // Neighbouring rows show that the brand alone does not decide: a Bowtech Revolt X of 2021 goes
    // to bowtech_deadlock and a Revolt of 2018 to bowtech_legacy, while the NexLite 32 and the
    // Xlite of Xpedition part ways too.
    const Row rows[] = {
        {"Mathews", "Lift X 33", 2025, "mathews_lst"},     {"Mathews", "V3X", 2022, "mathews_tophat"},
        {"Mission", "Hammr", 2022, "mission_shims"},       {"Bowtech", "Revolt X", 2021, "bowtech_deadlock"},
        {"Bowtech", "Revolt", 2018, "bowtech_legacy"},     {"Diamond", "Edge XT", 2024, "diamond_modules"},
        {"Hoyt", "RX-10", 2026, "hoyt_xts"},               {"Hoyt", "RX-4", 2019, "hoyt_yoke"},
        {"Hoyt", "Ventum", 2022, "hoyt_hbx"},              {"PSE", "Mach 34", 2023, "pse_ez220"},
        {"PSE", "Drive", 2021, "pse_classic"},             {"Elite", "Kure", 2020, "elite_set"},
        {"Elite", "Ritual", 2018, "elite_legacy"},         {"Prime", "Inline", 2025, "prime_shims"},
        {"Quest", "Forge", 2020, "quest_shims"},           {"Bear", "Legit", 2024, "bear_timing"},
        {"Xpedition", "NexLite 32", 2026, "xpedition_nexlite"}, {"Xpedition", "Xlite", 2020, "xpedition_twist"},
        {"Darton", "Sequel", 2025, "darton_perfect_tune"},
    };
    QSet<QString> seen;
    for (const Row &row : rows) {
        const std::optional<QString> id =
            tuningSystemIdFor(QString::fromLatin1(row.brand), QString::fromLatin1(row.model), row.year);
        // Stops at a bow that no rule matches, because the id is read on the next line.
        ASSERT_TRUE(id) << row.brand << " " << row.model;
        EXPECT_EQ(*id, QString::fromLatin1(row.id));
        // A rule could return the expected text and still point nowhere. This confirms that the id
        // can be looked up in the catalog.
        EXPECT_TRUE(BowTuningSystem::byId(id)) << row.id;
        seen.insert(*id);
    }
    // 19 different ids from 19 rows, against a catalog of 19, means that every system is reached
    // by at least one bow.
    EXPECT_EQ(seen.size(), 19);
}

TEST(TuningKnowledgeCatalog, RestMakersInLookupOrder)
{
    QStringList makers;
    for (const RestAdjust &row : RestAdjust::all())
        makers << row.maker;
    // A list comparison is sensitive to order, so a maker that is moved fails here just like one
    // that is missing.
    EXPECT_EQ(makers, (QStringList{"QAD", "Hamskea", "Ripcord", "Vapor Trail", "AAE", "Spot Hogg", "Trophy Taker"}));
    // Index 3 is the fourth maker, Vapor Trail, so this check relies on the order confirmed just
    // above.
    EXPECT_EQ(RestAdjust::all().at(3).note,
              QStringLiteral("Vapor Trail Gen 7/8: micro-adjust windage and elevation with laser-etched scales."));
}

} // namespace
