// Catalog readers and lookups: first-match order, lower-casing and exact identifiers.
#include "data/catalog/builtin_catalog.h"
#include "data/catalog/catalog_data.h"
#include "data/catalog/catalog_json.h"
#include "data/catalog/catalog_rules.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// The built-in data is constructed once, on the first call, and then shared by every test in this
// program that asks for it. It is handed out as const; a test that has to change rows takes its
// own copy, as SightsAndGearTypes does.
const CatalogData &catalog()
{
    static const CatalogData data;
    return data;
}

// Text that does not parse gives an empty object here, not an error. A typo in a literal therefore
// shows up as missing fields, and in an EXPECT_THROW case it could pass for the wrong reason.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Lets the tables tell "not given" from "given but empty": nullptr becomes nullopt, while ""
// becomes a present, empty string.
std::optional<QString> text(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

TEST(CatalogReaders, StrictAndDefaults)
{
    // An absent tier and an unknown one ("legend") both read as flagship. The budget row proves
    // the field is really read and not just defaulted.
    EXPECT_EQ(CatalogBow::fromJson(json(R"({"brand":"Hoyt","year":2026,"model":"X"})")).tier, Tier::flagship);
    EXPECT_EQ(CatalogBow::fromJson(json(R"({"brand":"Hoyt","year":2026,"model":"X","tier":"legend"})")).tier,
              Tier::flagship);
    EXPECT_EQ(CatalogBow::fromJson(json(R"({"brand":"Hoyt","year":2026,"model":"X","tier":"budget"})")).tier,
              Tier::budget);
    // Each item has a single defect, so the exception can only come from that defect. The last one
    // shows that a field which may be absent still has to have the right type when it is present.
    const char *bad[] = {
        R"({"brand":"Hoyt","model":"X"})",                        // no year
        R"({"brand":"Hoyt","year":2026.5,"model":"X"})",          // year not whole
        R"({"brand":"Hoyt","year":"2026","model":"X"})",          // year as text
        R"({"year":2026,"model":"X"})",                           // no brand
        R"({"brand":"Hoyt","year":2026,"model":"X","verified":1})", // wrong type
    };
    for (const char *item : bad)
        EXPECT_THROW(CatalogBow::fromJson(json(item)), CatalogFormatError) << item;
    // Spine keys arrive as text and must convert to whole numbers, so "x1" rejects the arrow. An
    // empty spine map is accepted.
    EXPECT_THROW(CatalogArrow::fromJson(json(R"({"brand":"A","model":"B","diameterIn":0.2,"gpiBySpine":{"x1":9}})")),
                 CatalogFormatError);
    const auto noSpines = CatalogArrow::fromJson(json(R"({"brand":"A","model":"B","diameterIn":0.2,"gpiBySpine":{}})"));
    EXPECT_TRUE(noSpines.spines().isEmpty());
    EXPECT_EQ(noSpines.category, "hunting");

    // Colours are cut to whole numbers, so 4.9 gives 4. 4294967295 is the largest quint32 and
    // would not survive a detour through a signed 32-bit integer. An unknown pattern falls back to
    // solid and an absent scale to 0.
    const auto finish = BowFinish::fromJson(json(R"({"name":"N","colors":[4.9, 4294967295],"pattern":"zigzag"})"));
    EXPECT_EQ(finish.pattern, FinishPattern::solid);
    EXPECT_EQ(finish.colors, (QList<quint32>{4, 0xFFFFFFFFu}));
    EXPECT_EQ(finish.scale, 0.0);

    // Empty notes are left out of the written object instead of being stored as an empty text, and
    // the reader has to accept the missing key.
    CatalogRangeTarget range;
    range.brand = "B";
    range.model = "M";
    const QJsonObject written = range.toJson();
    EXPECT_FALSE(written.contains("notes"));
    EXPECT_TRUE(CatalogRangeTarget::fromJson(written).notes.isEmpty());

    // Writers and readers agree on every field.
    const CatalogBow rx10 = *catalog().catalogById(QStringLiteral("hoyt_2026_carbon_rx_10"));
    // Comparing JSON with JSON finds a field that the reader loses, but not one that the writer
    // never puts out. The key counts cover that second case and must be raised when a writer gains
    // a field.
    EXPECT_EQ(CatalogBow::fromJson(rx10.toJson()).toJson(), rx10.toJson());
    EXPECT_EQ(rx10.toJson().size(), 14);
    EXPECT_EQ(catalog().sights.first().toJson().size(), 21);
    EXPECT_EQ(CatalogSight::fromJson(catalog().sights.first().toJson()).toJson(), catalog().sights.first().toJson());
}

TEST(CatalogEntries, DerivedTexts)
{
    CatalogComponent half;
    half.brand = "Easton";
    half.model = "Half-Out 5mm!";
    half.category = "insert";
    half.grains = 12.5;
    half.fits = ".204";
    // The identifier rounds 12.5 grains to 13 while the label keeps 12.5. The double underscore is
    // the replaced "!" followed by the separator before the weight.
    EXPECT_EQ(half.id(), "insert_easton_half_out_5mm__13");
    EXPECT_EQ(half.label(), "Easton Half-Out 5mm! · 12.5 gr (.204)");
    // Whole weights print without decimals, and an absent fit removes the parentheses as well as
    // the text inside them.
    half.grains = 16;
    half.fits.reset();
    EXPECT_EQ(half.label(), "Easton Half-Out 5mm! · 16 gr");

    CatalogTarget bison;
    bison.brand = "Delta McKenzie";
    bison.model = "Bison -- Pro/Series";
    // Target identifiers treat the two parts differently: the brand is only lower-cased and keeps
    // its space, while in the model the run " -- " shrinks to a single underscore.
    EXPECT_EQ(bison.id(), "delta mckenzie_bison_pro_series");

    CatalogSight sight;
    sight.pins = 3;
    // The separator is written even when the type is empty, so the text starts with it. Fields
    // left at their defaults add nothing.
    EXPECT_EQ(sight.summary(), " · 3 pins");
    sight.type = "target slider";
    sight.pins = 1;
    sight.pinSizes = "scope";
    sight.dovetail = true;
    sight.weightOz = 12.75;
    // One pin takes the singular, and the weight is rounded to one decimal: 12.75 becomes 12.8.
    EXPECT_EQ(sight.summary(), "target slider · 1 pin · scope · dovetail · 12.8 oz");

    CatalogBow bow;
    bow.brand = "Hoyt";
    bow.year = 2026;
    bow.model = "Carbon RX-10";
    // The year sits in the middle of the identifier but at the end of the label. The lookups
    // elsewhere in these tests use this same identifier, so a change to its format breaks them
    // too.
    EXPECT_EQ(bow.id(), "hoyt_2026_carbon_rx_10");
    EXPECT_EQ(bow.label(), "Hoyt Carbon RX-10 (2026)");
}

TEST(CatalogLookups, BowsTargetsAndGear)
{
    const CatalogData &d = catalog();
    EXPECT_TRUE(d.catalogById(QStringLiteral("hoyt_2026_carbon_rx_10")));
    // Identifiers are compared exactly, with no lower-casing, unlike the brand and model search
    // for gear below.
    EXPECT_FALSE(d.catalogById(QStringLiteral("HOYT_2026_CARBON_RX_10")));
    EXPECT_FALSE(d.catalogById(std::nullopt));
    EXPECT_EQ(d.targetCatalogById(QStringLiteral("morrell_target_stand"))->sizeClass, QString("Other"));
    EXPECT_FALSE(d.targetCatalogById(std::nullopt));

    // A null expectedModel means that no gear may be found.
    struct GearCase { const char *brand; const char *model; const char *expectedModel; };
    const GearCase cases[] = {
        {"bowtech", "", "CenterMass Quick Disconnect"},        // empty model: brand's first
        {"", "", nullptr},
        {"", "Meta Peep", nullptr},                             // no accessory has an empty brand
        {"G5", "META PEEP", "Meta Peep"},                       // lower-cased both ways
        {"g5", "Meta Pro Peep XL", "Meta Pro Peep"},            // typed model contains the catalog model
        {"G5", "Meta", "Meta Peep"},                            // catalog model contains the typed one: first wins
        {"Spot Hogg", "Wiseguy", "Wiseguy"},
        {"Hamskea", "Nothing Like It", nullptr},
    };
    // The brand must be equal apart from case, while for the model it is enough that one text
    // contains the other. "meta pro peep xl" contains "meta pro peep" but not "meta peep", so the
    // second peep is chosen; plain "meta" already fits the first.
    for (const GearCase &c : cases) {
        const auto found = d.catalogGearFor(c.brand, c.model);
        EXPECT_EQ(found ? std::optional<QString>(found->model) : std::nullopt, text(c.expectedModel))
            << c.brand << "/" << c.model;
    }
    EXPECT_EQ(d.gearIn("mount").size(), 1);
    // Categories are matched with their case, so callers have to pass the lower-case key.
    EXPECT_TRUE(d.gearIn("Mount").isEmpty());
    // Relies on the Bowtech item being the first row of the gear list, the same item that the
    // empty-model case above finds.
    EXPECT_EQ(d.gearImageFor("bowtech", ""), d.gear.first().image);
    // This peep is found by the lookup above but has no picture, so an empty result here does not
    // mean that the gear is unknown.
    EXPECT_FALSE(d.gearImageFor("G5", "Meta Peep"));
    EXPECT_TRUE(d.catalogImageFor(QStringLiteral("rinehart_velociraptor"))->endsWith("/images/rinehart_velociraptor.jpg"));
    EXPECT_FALSE(d.catalogImageFor(QStringLiteral("nothing")));
}

TEST(CatalogLookups, ArrowsAndComponents)
{
    const CatalogData &d = catalog();
    const auto axis = d.arrowCatalogById(QStringLiteral("easton_4mm_axis_long_range"));
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->diameterIn, 0.241);
    EXPECT_TRUE(axis->verified);
    EXPECT_EQ(axis->gpiBySpine, (std::map<int, double>{{250, 9.8}, {300, 9.3}, {340, 8.3}, {400, 7.6}}));
    // Upgraded under its base model name.
    EXPECT_EQ(d.arrowCatalogById(QStringLiteral("easton_axis_5mm"))->diameterIn, 0.256);
    // The same words in another order find nothing: there is no search by similarity, and the
    // upgraded row is not listed a second time under this identifier.
    EXPECT_FALSE(d.arrowCatalogById(QStringLiteral("easton_5mm_axis")));
    EXPECT_FALSE(d.arrowCatalogById(std::nullopt));
    EXPECT_EQ(d.arrowBrands().mid(0, 3), (QStringList{"Altra", "Bass Pro / Cabela's", "Beman"}));

    // A verified row whose identifier a base row already has, under another address, is dropped.
    CatalogArrow base{"Easton", "Vector", "hunting", 0.3, {{300, 9.0}}, false, {}, QString("a")};
    // The copy keeps brand and model, and with them the identifier. The differing diameter shows
    // which row survives: 0.3 is the base row, 0.5 the verified one.
    CatalogArrow other = base;
    other.url = QString("b");
    other.diameterIn = 0.5;
    const auto merged = BuiltinCatalog::mergeArrows({base}, {other});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first().diameterIn, 0.3);

    CatalogComponent main;
    main.brand = "Bohning";
    main.model = "Wrap";
    main.category = "wrap";
    main.grains = 14;
    CatalogComponent caseVariant = main;
    caseVariant.brand = "BOHNING";
    CatalogComponent heavier = main;
    heavier.grains = 14.5;
    // Two of the four rows remain. The upper-case brand counts as a duplicate of main, half a
    // grain is enough to make heavier a separate row, and its second copy is dropped, so the added
    // rows are also checked against each other.
    EXPECT_EQ(BuiltinCatalog::mergeComponents({main}, {caseVariant, heavier, heavier}).size(), 2);

    // A type local to this test, so componentById has to work with any row type that offers these
    // fields. The braces below fill them in order, so reordering the fields breaks the row.
    struct Custom { std::optional<qint64> id; QString brand, model, category; double grains; };
    const QList<Custom> own = {{7, "Mine", "Point", "field point", 150}};
    // Own rows are addressed as "custom_" plus their number. They come back as verified although
    // Custom has no such field.
    EXPECT_EQ(d.componentById(QStringLiteral("custom_7"), own)->label(), "Mine Point · 150 gr");
    EXPECT_TRUE(d.componentById(QStringLiteral("custom_7"), own)->verified);
    EXPECT_FALSE(d.componentById(QStringLiteral("custom_8"), own));
    EXPECT_FALSE(d.componentById(std::nullopt, own));
    // Passing own rows does not hide the built-in components.
    EXPECT_EQ(d.componentById(QStringLiteral("insert_easton_5mm_hit_insert_16"), own)->fits, QString(".204 / 5mm"));
}

TEST(CatalogLookups, Finishes)
{
    const CatalogData &d = catalog();
    auto names = [](const QList<BowFinish> &list) {
        QStringList out;
        for (const BowFinish &f : list)
            out << f.name;
        return out;
    };
    // A null model stands for a bow whose model is not known; the brand's list is then expected.
    struct Case { const char *brand; const char *model; int count; const char *first; const char *last; };
    // The Mathews rows depend on rule order: "Lift X 33" must reach the 9-finish rule before the
    // one that gives "Lift 33" its 7. "LIFT XD" shows that case is ignored.
    const Case cases[] = {
        {"Hoyt", "Carbon RX-10", 11, "Blackout", "Bone Collector Blackout"},
        {"Mathews", "Lift X 33", 9, "Black", "Optifade Subalpine"},       // row 3 before row 4
        {"Mathews", "Lift 33", 7, "Black", "Optifade Subalpine"},
        {"Mathews", "LIFT XD", 9, "Black", "Optifade Subalpine"},
        {"Elite", "Carbon AXYS", 5, "Flat Black", "Slate Grey"},
        {"Hoyt", "Carbon anything", 11, "Blackout", "Bone Collector Blackout"},
        {"Quest", "Centec NXT", 48, "Black", "Green Ambush"},
        {"Mathews", nullptr, 9, "Black", "Optifade Subalpine"},          // brand list
        {"Bowtech", "Alliance SS", 7, "Red Dirt", "Optifade Subalpine"},
    };
    for (const Case &c : cases) {
        const QStringList list = names(d.finishesFor(text(c.brand), text(c.model)));
        EXPECT_EQ(list.size(), c.count) << c.brand << " " << (c.model ? c.model : "-");
        // value() returns an empty text when the list is empty, where at() would stop the program,
        // so a failing row is reported and the remaining rows still run.
        EXPECT_EQ(list.value(0), c.first);
        EXPECT_EQ(list.value(list.size() - 1), c.last);
    }
    EXPECT_EQ(names(d.finishesFor(QString("Mathews"), QString("Lift 33"))).at(1), "Shale");
    // Hoyt has no finish called exactly "Black", and the search does not move on to other brands
    // once a brand is given.
    EXPECT_FALSE(d.finishByName(QString("Hoyt"), QString("Black")));
    EXPECT_EQ(d.finishByName(std::nullopt, QString("Black"))->colors, (QList<quint32>{0xFF1C1C1E}));
    EXPECT_FALSE(d.finishByName(std::nullopt, QString("black")));
    EXPECT_FALSE(d.finishByName(QString("Hoyt"), std::nullopt));
    // Several finishes are called "Black", so the colour tells which one was picked. A brand text
    // naming two makers gives a different result from "Bear" alone, so the order in which brands
    // are tried matters.
    EXPECT_EQ(d.finishByName(QString("Mathews Bear"), QString("Black"))->colors, (QList<quint32>{0xFF19191B}));
    EXPECT_EQ(d.finishByName(QString("Bear"), QString("Black"))->colors, (QList<quint32>{0xFF1B1B1D}));
    const auto bottomland = d.finishByName(QString("Hoyt"), QString("Mossy Oak Bottomland"));
    EXPECT_EQ(bottomland->pattern, FinishPattern::bark);
    EXPECT_EQ(bottomland->scale, 1.6);
    EXPECT_EQ(bottomland->colors.size(), 5);
}

TEST(CatalogRules, TuningSystems)
{
    // An empty year means unknown, which is not the same as an old bow: the Carbon RX-10 without a
    // year gets the 2026 system, not the 2025 one.
    struct Case { const char *brand; const char *model; std::optional<int> year; const char *expected; };
    // Pairs of neighbouring years pin the changeovers: 2025/2026 for the Carbon RX-10, 2019/2020
    // for the SR350 and 2022/2023 for the Mach 34. The year alone does not decide, since two
    // Bowtech bows of 2021 get different systems.
    const Case cases[] = {
        {"Mathews", "Lift X 33", 2025, "mathews_lst"},   {"Mathews", "Atlas", {}, "mathews_tophat"},
        {"Hoyt", "Carbon RX-10", 2026, "hoyt_xts"},      {"Hoyt", "Carbon RX-10", 2025, "hoyt_hbx"},
        {"Hoyt", "Carbon RX-10", {}, "hoyt_xts"},        {"Hoyt", "Torrex", 2020, "hoyt_yoke"},
        {"Hoyt", "Torrex", {}, "hoyt_yoke"},             {"Bowtech", "SR350", 2019, "bowtech_legacy"},
        {"Bowtech", "SR350", 2020, "bowtech_deadlock"},  {"Bowtech", "Eva Gen 3", 2021, "bowtech_deadlock"},
        {"Bowtech", "SS34", 2021, "bowtech_legacy"},     {"", "Lift X", 2025, nullptr},
        {"Garmin", "Xero", {}, nullptr},                 {"PSE", "Mach 34", 2022, "pse_classic"},
        {"PSE", "Mach 34", 2023, "pse_ez220"},           {"Xpedition", "NexLite 31", {}, "xpedition_nexlite"},
        {"Elite", "Varos", 2019, "elite_legacy"},        {"MISSION", nullptr, {}, "mission_shims"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tuningSystemIdFor(text(c.brand), text(c.model), c.year), text(c.expected))
            << c.brand << " " << (c.model ? c.model : "-");
    EXPECT_FALSE(tuningSystemIdFor(std::nullopt, QString("x"), 2020));
}

TEST(CatalogRules, SightsAndGearTypes)
{
    struct WidthCase { const char *brand; const char *model; std::optional<double> width; };
    // The width can depend on the model within a brand (0.6 against 0.55 for Axcel), or be found
    // from the brand alone, as the row with the empty model shows. An empty width means that none
    // is known.
    const WidthCase widths[] = {
        {"Axcel", "Landslyde Picatinny", 0.6}, {"Axcel", "RheoTech Fixed-Pin", 0.55},
        {"Spot Hogg", "Tommy Hogg MRT, Single Pin", 0.5}, {"Garmin", "Xero A1i", {}},
        {"BLACK GOLD", "Ascent Verdict", 0.44}, {"Custom Bow Equipment", "", 0.5},
    };
    for (const WidthCase &c : widths)
        EXPECT_EQ(tapeWidthForSight(c.brand, c.model), c.width) << c.brand << " " << c.model;

    // A copy, because a sight is appended below and the shared catalog must stay as it is for the
    // other tests.
    CatalogData d = catalog();
    EXPECT_EQ(d.dialForSight("HHA", "Optimizer Lite X"), true);
    // The answer has three states: true, false and not known. Callers must not read the last one
    // as false.
    EXPECT_EQ(d.dialForSight("HHA", "Tetra Max"), std::nullopt);
    EXPECT_EQ(d.dialForSight("Spot Hogg", "Tommy Hogg MRT, Single Pin"), true);
    CatalogSight slider;
    slider.brand = "Spot Hogg";
    slider.model = "Fast Eddie";
    slider.dial = false;
    d.sights.append(slider);
    // The appended row matches the whole name, ignoring case, and its false is returned. The
    // longer "Fast Eddie XL" is not caught by that row and gives true.
    EXPECT_EQ(d.dialForSight("spot hogg", "FAST EDDIE"), false); // the catalog's word wins
    EXPECT_EQ(d.dialForSight("Spot Hogg", "Fast Eddie XL"), true);

    EXPECT_EQ(gearCatalogCategory("Front stabilizer"), QString("stabilizer"));
    // This text also contains "stabilizer", so the mount rule has to take precedence over the
    // stabilizer rule.
    EXPECT_EQ(gearCatalogCategory("Stabilizer mount / V-bar"), QString("mount"));
    EXPECT_EQ(gearCatalogCategory("sight"), std::nullopt);
    EXPECT_EQ(gearCatalogCategory("Dampeners"), std::nullopt);
}

TEST(CatalogRules, AuxiliaryFiles)
{
    // Only "a" is kept. A system that is not text, or is absent, skips that bow silently, and the
    // extra key "x" is ignored; an entry that is not an object at all rejects the whole file.
    const auto tuning = CatalogData::parseBowTuning(
        json(R"({"bows":{"a":{"system":"hoyt_hbx","x":1},"b":{"system":3},"c":{}}})"));
    EXPECT_EQ(tuning, (QHash<QString, QString>{{"a", "hoyt_hbx"}}));
    EXPECT_TRUE(CatalogData::parseBowTuning(json(R"({})")).isEmpty());
    EXPECT_THROW(CatalogData::parseBowTuning(json(R"({"bows":{"a":"hoyt_hbx"}})")), CatalogFormatError);

    // Entries whose host is empty, absent or more than a bare host name (a path, a user part) are
    // skipped, which leaves the first and the last. A source without a name takes its host as the
    // name.
    const auto sources = CatalogData::parseEventSources(json(R"({"events":[
        {"host":"events.example.org","state":"TX"},
        {"host":"","name":"empty"},
        {"name":"no host"},
        {"host":"evil.example/path?x=1"},
        {"host":"user@host.example"},
        {"host":"club-archery.example.com","name":"Club"}]})"));
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources.at(0).name, "events.example.org");
    EXPECT_EQ(sources.at(0).state, "TX");
    EXPECT_EQ(sources.at(1).name, "Club");
    EXPECT_TRUE(CatalogData::parseEventSources(json(R"({})")).isEmpty());
    EXPECT_THROW(CatalogData::parseEventSources(json(R"({"events":["x"]})")), CatalogFormatError);
    // An absent host only skips its entry, but a host of the wrong type rejects the whole file.
    EXPECT_THROW(CatalogData::parseEventSources(json(R"({"events":[{"host":5}]})")), CatalogFormatError);
}

} // namespace
