// The built-in catalogs: every count, order and telling row the program relies on.
#include "data/catalog/builtin_catalog.h"
#include "data/catalog/catalog_data.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <functional>

namespace {

// Builds the catalog on first use and shares it between the tests, which only read it.
const CatalogData &builtin()
{
    static const CatalogData data;
    return data;
}

// Counts neighbours with equal keys, so one comparison checks order, grouping and counts together.
// Hoyt, Hoyt, PSE, Hoyt gives Hoyt 2, PSE 1, Hoyt 1: a key that comes back later starts a new
// entry. An empty list gives an empty result.
template<class T, class Key>
QList<QPair<QString, int>> runs(const QList<T> &items, Key key)
{
    QList<QPair<QString, int>> out;
    for (const T &item : items) {
        const QString k = key(item);
        // The empty check has to come first, since last() needs an element.
        if (!out.isEmpty() && out.last().first == k)
            ++out.last().second;
        else
            out.append({k, 1});
    }
    return out;
}

// The cast turns the iterator difference into the int that the expected counts use.
template<class T, class Pred>
int countIf(const QList<T> &items, Pred pred)
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), pred));
}

using Runs = QList<QPair<QString, int>>;

// One row of the count table. The name is printed on a mismatch, and the count is worked out only
// when the loop calls the function.
struct CountCase
{
    const char *what;
    std::function<int()> actual;
    int expected;
};

// Pins the totals in one table. Changing catalog rows means changing the expected numbers here,
// and often more than one, because many of them add up: the tiers 125 + 25 + 25 make the 175 bows,
// and 180 3D targets with 21 range targets make the 201 of the target catalog.
TEST(BuiltinCatalog, CountsHold)
{
    const CatalogData &d = builtin();
    // The two arrow lists are counted before merging as well as after. 150 base and 43 verified
    // arrows would make 193, but the merged list has 168, so 25 entries do not come through as
    // rows of their own.
    const auto base = BuiltinCatalog::baseArrows();
    const auto verified = BuiltinCatalog::verifiedArrows();
    // The component lists, by contrast, merge without loss: 247 and 25 make the expected 272.
    const auto main = BuiltinCatalog::mainComponents();
    const auto supplement = BuiltinCatalog::supplementComponents();
    // The set gives the number of different animals, and the hash below gives the targets for
    // each. Deer, bear, turkey and boar take 71 of the 180 targets; the other 58 animals share the
    // remaining 109.
    QSet<QString> animals;
    for (const auto &t : d.targets)
        animals.insert(t.animal);
    QHash<QString, int> perAnimal;
    for (const auto &t : d.targets)
        ++perAnimal[t.animal];
    // Pictures are looked up by id. 71 for bows and 63 for targets add up to the 134 in the
    // catalog, which leaves none without an owner as long as no id is shared.
    int bowPictures = 0;
    for (const auto &bow : d.bows)
        bowPictures += d.images.contains(bow.id()) ? 1 : 0;
    int targetPictures = 0;
    for (const auto &t : d.targets)
        targetPictures += d.images.contains(t.id()) ? 1 : 0;

    // The lambdas capture the locals above by reference, which works because they are called
    // before this function returns.
    const CountCase cases[] = {
        {"bows", [&] { return int(d.bows.size()); }, 175},
        {"flagship", [&] { return countIf(d.bows, [](auto &b) { return b.tier == Tier::flagship; }); }, 125},
        {"enthusiast", [&] { return countIf(d.bows, [](auto &b) { return b.tier == Tier::enthusiast; }); }, 25},
        {"budget", [&] { return countIf(d.bows, [](auto &b) { return b.tier == Tier::budget; }); }, 25},
        {"target bows", [&] { return countIf(d.bows, [](auto &b) { return b.target; }); }, 10},
        {"verified bows", [&] { return countIf(d.bows, [](auto &b) { return b.verified; }); }, 110},
        {"bow prices", [&] { return countIf(d.bows, [](auto &b) { return b.msrpUsd.has_value(); }); }, 18},
        {"bow centre shot", [&] { return countIf(d.bows, [](auto &b) { return b.centerShotIn.has_value(); }); }, 0},
        {"bows outside 2019-2026", [&] { return countIf(d.bows, [](auto &b) { return b.year < 2019 || b.year > 2026; }); }, 0},
        {"3D targets", [&] { return int(d.targets.size()); }, 180},
        {"animals", [&] { return int(animals.size()); }, 62},
        {"deer", [&] { return perAnimal.value("deer"); }, 34},
        {"bear", [&] { return perAnimal.value("bear"); }, 19},
        {"turkey", [&] { return perAnimal.value("turkey"); }, 10},
        {"boar", [&] { return perAnimal.value("boar"); }, 8},
        {"other animals above 7", [&] { return countIf(perAnimal.keys(), [&](auto &a) {
             // Guards the four animals named above as the largest groups: a fifth with more than 7
             // targets would make this count 1.
             return perAnimal.value(a) > 7 && a != "deer" && a != "bear" && a != "turkey" && a != "boar"; }); }, 0},
        {"ASA rings", [&] { return countIf(d.targets, [](auto &t) { return t.asaRings; }); }, 148},
        {"IBO rings", [&] { return countIf(d.targets, [](auto &t) { return t.iboRings; }); }, 147},
        {"replaceable core", [&] { return countIf(d.targets, [](auto &t) { return t.replaceableCore; }); }, 160},
        {"target dimensions", [&] { return countIf(d.targets, [](auto &t) { return t.lengthIn.has_value(); }); }, 39},
        {"verified targets", [&] { return countIf(d.targets, [](auto &t) { return t.verified; }); }, 40},
        {"range targets", [&] { return int(d.rangeTargets.size()); }, 21},
        {"range dims or verified", [&] { return countIf(d.rangeTargets, [](auto &r) {
             // A dimension counts as soon as it is present, whatever its value, so the expected 0
             // means that no range target has a width or height or is marked verified.
             return r.widthIn || r.heightIn || r.verified; }); }, 0},
        {"target catalog", [&] { return int(d.targetCatalog().size()); }, 201},
        {"target animals", [&] { return int(d.targetAnimals().size()); }, 66},
        {"sights", [&] { return int(d.sights.size()); }, 94},
        {"sights with tape fields", [&] { return countIf(d.sights, [](auto &s) {
             // The expected 0 pins that no sight fills in any of these fields. The first row that
             // does has to change this number.
             return s.dial || s.tapeWidthIn || s.tapeLengthIn || s.wheelDiameterIn || s.zeroMark; }); }, 0},
        {"accessories", [&] { return int(d.gear.size()); }, 319},
        {"gear pictures", [&] { return countIf(d.gear, [](auto &g) { return !g.image.isEmpty(); }); }, 198},
        {"gear prices", [&] { return countIf(d.gear, [](auto &g) { return g.priceUsd.has_value(); }); }, 161},
        {"verified gear", [&] { return countIf(d.gear, [](auto &g) { return g.verified; }); }, 204},
        {"gear weights", [&] { return countIf(d.gear, [](auto &g) { return g.weightG.has_value(); }); }, 2},
        {"gear tape widths", [&] { return countIf(d.gear, [](auto &g) { return g.tapeWidthIn.has_value(); }); }, 0},
        {"pictures", [&] { return int(d.images.size()); }, 134},
        {"bow pictures", [&] { return bowPictures; }, 71},
        {"target pictures", [&] { return targetPictures; }, 63},
        {"base arrows", [&] { return int(base.size()); }, 150},
        {"base hunting", [&] { return countIf(base, [](auto &a) { return a.category == "hunting"; }); }, 97},
        {"base target", [&] { return countIf(base, [](auto &a) { return a.category == "target"; }); }, 44},
        {"base 3D", [&] { return countIf(base, [](auto &a) { return a.category == "3D"; }); }, 9},
        {"base verified", [&] { return countIf(base, [](auto &a) { return a.verified; }); }, 80},
        {"base addresses", [&] { return countIf(base, [](auto &a) { return a.url.has_value(); }); }, 128},
        {"base prices", [&] { return countIf(base, [](auto &a) { return a.msrpUsd.has_value(); }); }, 0},
        {"verified arrows", [&] { return int(verified.size()); }, 43},
        {"verified Easton", [&] { return countIf(verified, [](auto &a) { return a.brand == "Easton" && a.verified && a.url; }); }, 43},
        {"verified hunting", [&] { return countIf(verified, [](auto &a) { return a.category == "hunting"; }); }, 24},
        {"verified target", [&] { return countIf(verified, [](auto &a) { return a.category == "target"; }); }, 18},
        {"verified 3D", [&] { return countIf(verified, [](auto &a) { return a.category == "3D"; }); }, 1},
        {"merged arrows", [&] { return int(d.arrows.size()); }, 168},
        {"main components", [&] { return int(main.size()); }, 247},
        {"main verified", [&] { return countIf(main, [](auto &c) { return c.verified; }); }, 59},
        {"main without address", [&] { return countIf(main, [](auto &c) { return c.url.isEmpty(); }); }, 113},
        {"main without fit", [&] { return countIf(main, [](auto &c) { return !c.fits; }); }, 52},
        {"supplement", [&] { return int(supplement.size()); }, 25},
        {"supplement collars", [&] { return countIf(supplement, [](auto &c) { return c.category == "collar"; }); }, 12},
        {"supplement wraps", [&] { return countIf(supplement, [](auto &c) { return c.category == "wrap"; }); }, 13},
        {"merged components", [&] { return int(d.components.size()); }, 272},
        {"brand finish lists", [&] { return int(d.finishes.size()); }, 11},
        {"generic finishes", [&] { return int(BuiltinCatalog::genericFinishes().size()); }, 48},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports all the wrong counts by
    // name.
    for (const CountCase &c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.what;
}

// Pins the order of the lists as well as their make-up. Where equal keys stand together, runs()
// checks both; where they are scattered, a map checks the totals alone.
TEST(BuiltinCatalog, OrdersHold)
{
    const CatalogData &d = builtin();
    // Each brand appears once, so its bows stand together, and the counts add up to 175. The
    // brands are not in alphabetical order, so sorting the list would fail here.
    EXPECT_EQ(runs(d.bows, [](auto &b) { return b.brand; }),
              (Runs{{"Hoyt", 29}, {"Mathews", 19}, {"PSE", 21}, {"Bowtech", 16}, {"Elite", 19}, {"Prime", 18},
                    {"Bear", 17}, {"Darton", 15}, {"Xpedition", 9}, {"Diamond", 7}, {"Mission", 3}, {"Quest", 2}}));
    EXPECT_EQ(runs(d.targets, [](auto &t) { return t.brand; }),
              (Runs{{"BIGshot", 34}, {"Delta McKenzie", 53}, {"GlenDel", 3}, {"Morrell", 1}, {"Rinehart", 80},
                    {"SRT", 9}}));
    // The ten BIGshot rows take indexes 0 to 9, which makes index 10 the first Morrell row.
    // TellingRowsHold relies on that.
    EXPECT_EQ(runs(d.rangeTargets, [](auto &t) { return t.brand; }), (Runs{{"BIGshot", 10}, {"Morrell", 11}}));
    // Kinds may be scattered over the list, so only their totals are compared: 16 + 3 + 1 + 1 = 21
    // range targets.
    QMap<QString, int> kinds;
    for (const auto &r : d.rangeTargets)
        ++kinds[r.kind];
    EXPECT_EQ(kinds, (QMap<QString, int>{{"range", 16}, {"throwing", 3}, {"accessory", 1}, {"other", 1}}));
    EXPECT_EQ(runs(d.sights, [](auto &s) { return s.brand; }),
              (Runs{{"Axcel", 15}, {"Black Gold", 14}, {"Burris", 1}, {"CBE", 11}, {"Copper John", 2}, {"Fuse", 3},
                    {"Garmin", 2}, {"HHA", 10}, {"IQ", 1}, {"Option Archery", 6}, {"Shibuya", 2}, {"Shrewd", 2},
                    {"Spot Hogg", 13}, {"Sure-Loc", 4}, {"Trophy Ridge", 4}, {"Ultraview", 4}}));
    // Sights are grouped by brand and not by type, hence a map again. The totals add up to the 94
    // sights.
    QMap<QString, int> types;
    for (const auto &s : d.sights)
        ++types[s.type];
    EXPECT_EQ(types, (QMap<QString, int>{{"multi-pin slider", 42}, {"single-pin slider", 23},
                                         {"fixed multi-pin", 13}, {"target slider", 12}, {"rangefinding", 4}}));
    // Accessories are grouped by category in alphabetical order, and the runs add up to 319.
    EXPECT_EQ(runs(d.gear, [](auto &g) { return g.category; }),
              (Runs{{"mount", 1}, {"peep", 15}, {"quiver", 32}, {"release", 85}, {"rest", 31}, {"scope", 9},
                    {"sight", 72}, {"stabilizer", 14}, {"string", 60}}));
    // Keeps each brand at its first appearance. Brands come back under several categories, so
    // runs() would list them repeatedly. Bowtech leads because it makes the single mount, the
    // first row of the list.
    QStringList gearBrands;
    for (const auto &g : d.gear) {
        if (!gearBrands.contains(g.brand))
            gearBrands << g.brand;
    }
    EXPECT_EQ(gearBrands, (QStringList{
        "Bowtech", "G5", "Hamskea", "Nock On", "October Mountain Products", "Radical Archery Designs",
        "Specialty Archery", "Vapor Trail", "Bohning", "Easton", "Kwikee", "Spot Hogg", "TightSpot", "Trophy Ridge",
        "B3", "Carter", "Stan", "Tru-Fire", "AAE", "QAD", "Ripcord", "Saunders", "Trophy Taker", "Black Gold",
        "Viper", "Burris", "Dialed", "Garmin", "HHA", "Bee Stinger", "Conquest Archery", "Fuse",
        "Last Chance Archery", "Mathews", "Stokerized", "60X Custom Strings", "America's Best Bowstrings", "BCY",
        "Brownell", "GAS Bowstrings", "Hoyt", "Q2i", "ThreadZ"}));
    // The order before merging: Beman comes first and Altra eighth, and the runs add up to 150.
    EXPECT_EQ(runs(BuiltinCatalog::baseArrows(), [](auto &a) { return a.brand; }),
              (Runs{{"Beman", 5}, {"Black Eagle", 14}, {"Bloodsport", 7}, {"Carbon Express", 27}, {"Easton", 27},
                    {"Gold Tip", 33}, {"Victory", 20}, {"Altra", 5}, {"Fivics", 2}, {"Skylon", 4}, {"Day Six", 3},
                    {"Bass Pro / Cabela's", 3}}));
    // Grouped by category in alphabetical order; the runs add up to the 247 main components.
    EXPECT_EQ(runs(BuiltinCatalog::mainComponents(), [](auto &c) { return c.category; }),
              (Runs{{"broadhead", 80}, {"collar", 9}, {"field point", 19}, {"insert", 44}, {"nock", 36},
                    {"vane", 52}, {"wrap", 7}}));
    // Altra is eighth in the base list but first here, so the merged list does not simply keep the
    // base order.
    EXPECT_EQ(d.arrows.first().brand, "Altra");
    // The brand names follow the order of the bow list, as the first four runs above show, while
    // the animals in the next check start alphabetically.
    EXPECT_EQ(d.catalogBrands().mid(0, 4), (QStringList{"Hoyt", "Mathews", "PSE", "Bowtech"}));
    EXPECT_EQ(d.targetAnimals().mid(0, 3), (QStringList{"alligator", "antelope", "aoudad sheep"}));
    EXPECT_TRUE(d.targetAnimals().contains("range target"));
    const auto all = d.targetCatalog();
    // The 180 3D targets fill indexes 0 to 179, and the 21 range targets follow up to 200. These
    // bounds are fixed numbers, so they have to move with the counts.
    for (int i = 180; i < 201; ++i)
        EXPECT_EQ(all.at(i).animal, "range target");
}

// Checks single rows field by field, chosen to cover both filled and absent values. Lookups that
// may fail are mostly asserted first, so that a missing row stops the test before it is
// dereferenced.
TEST(BuiltinCatalog, TellingRowsHold)
{
    const CatalogData &d = builtin();
    const auto rx10 = d.catalogById(QStringLiteral("hoyt_2026_carbon_rx_10"));
    ASSERT_TRUE(rx10);
    // Comparing an optional with a plain number also fails when the field is absent, so no
    // separate check for a value is needed.
    EXPECT_EQ(rx10->ataIn, 30.5);
    EXPECT_EQ(rx10->braceIn, 6.125);
    EXPECT_EQ(rx10->speedFps, 342);
    EXPECT_EQ(rx10->massWeightOz, 65.6);
    EXPECT_TRUE(rx10->verified && rx10->tier == Tier::flagship && !rx10->note);

    const auto quest = d.catalogById(QStringLiteral("quest_2019_centec_nxt"));
    ASSERT_TRUE(quest);
    // The fields are dereferenced to build the tuples, so each of them has to be present in this
    // row. One comparison then covers the four numbers.
    EXPECT_EQ(std::make_tuple(*quest->ataIn, *quest->braceIn, *quest->speedFps, *quest->massWeightOz),
              std::make_tuple(26.0, 6.0, 270.0, 44.8));
    // The counterpart to the first bow: budget tier, not verified and with a note. The QString
    // makes the literal comparable with an optional text.
    EXPECT_TRUE(quest->tier == Tier::budget && !quest->verified && quest->note == QString("youth"));

    const auto title = d.catalogById(QStringLiteral("mathews_2022_title_36"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->target);
    const auto hammr = d.catalogById(QStringLiteral("mission_2024_hammr"));
    ASSERT_TRUE(hammr);
    EXPECT_EQ(std::make_tuple(*hammr->ataIn, *hammr->braceIn, *hammr->speedFps), std::make_tuple(28.0, 6.5, 300.0));
    // A second Mission or Quest style note, here a longer text, is compared whole and not by its
    // beginning.
    EXPECT_TRUE(hammr->tier == Tier::budget && hammr->note == QString("youth to adult"));

    const auto pronghorn = d.targetCatalogById(QStringLiteral("bigshot_real_wild_3d_pronghorn_antelope"));
    ASSERT_TRUE(pronghorn);
    EXPECT_EQ(pronghorn->animal, "antelope");
    EXPECT_EQ(pronghorn->sizeClass, QString("Real Wild full size"));
    // Only part of the 3D targets have dimensions, 39 of 180 by the count table, and this row is
    // one of them.
    EXPECT_EQ(std::make_tuple(*pronghorn->lengthIn, *pronghorn->heightIn), std::make_tuple(44.0, 43.0));
    EXPECT_TRUE(pronghorn->asaRings && pronghorn->iboRings && pronghorn->replaceableCore && pronghorn->verified);
    const auto capybara = d.targetCatalogById(QStringLiteral("srt_capybara"));
    ASSERT_TRUE(capybara);
    EXPECT_EQ(capybara->sizeClass, QString("Group 3"));
    // Shows that the two ring flags are independent: IBO without ASA. The row also stands for
    // targets that carry no dimensions.
    EXPECT_TRUE(!capybara->asaRings && capybara->iboRings && !capybara->lengthIn && !capybara->heightIn);

    // A range target, found through the same lookup as the two 3D targets above, so the call
    // covers both lists.
    const auto nasp = d.targetCatalogById(QStringLiteral("morrell_nasp_eternity_school"));
    ASSERT_TRUE(nasp);
    // Searched by model and kept as an iterator, which has to be compared with end() before use.
    // OrdersHold expects exactly one range target of the kind "accessory", and this is it.
    const auto wrapIt = std::find_if(d.rangeTargets.begin(), d.rangeTargets.end(), [](auto &r) {
        return r.model == "Yellow Jacket MOD Pro 25 Series Buck + Turkey Wrap"; });
    ASSERT_NE(wrapIt, d.rangeTargets.end());
    EXPECT_EQ(wrapIt->kind, "accessory");
    EXPECT_EQ(wrapIt->notes, "A wrap for the MOD Pro 25 target, not a target itself.");
    // Index 10 is the first row after the ten BIGshot ones. A range target added before it would
    // shift this check to another row.
    EXPECT_EQ(d.rangeTargets.at(10).notes, "Made for NASP school programs.");

    const CatalogSight &achieve = d.sights.first();
    EXPECT_EQ(achieve.model, "Achieve XP");
    // The pin sizes are a text and not a number, so a target sight can carry "scope" there.
    EXPECT_TRUE(achieve.type == "target slider" && achieve.pinSizes == QString("scope") && achieve.dovetail
                && achieve.axisAdjust && achieve.verified);
    // The sight list has one Burris entry, so the brand alone picks the row.
    const auto oracle = std::find_if(d.sights.begin(), d.sights.end(), [](auto &s) { return s.brand == "Burris"; });
    EXPECT_EQ(oracle->model, "Oracle 2 Rangefinding");
    EXPECT_EQ(oracle->weightOz, 20.0);

    const CatalogGear &mount = d.gear.first();
    EXPECT_EQ(std::make_tuple(mount.brand, mount.model, mount.category),
              std::make_tuple(QString("Bowtech"), QString("CenterMass Quick Disconnect"), QString("mount")));
    // An absent price compares unequal to 34.95, so this also checks that the price is there.
    EXPECT_TRUE(mount.priceUsd == 34.95 && mount.verified && !mount.image.isEmpty());
    // Looked up by brand and model together. The row is the reverse of the mount above: no price,
    // no picture and not verified.
    const auto meta = d.catalogGearFor("G5", "Meta Peep");
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->category == "peep" && !meta->priceUsd && meta->image.isEmpty() && !meta->verified);

    // Two bows and two 3D targets, since one lookup by id serves both kinds.
    for (const char *id : {"hoyt_2026_carbon_rx_10", "mathews_2026_arc_30", "bigshot_real_wild_3d_pronghorn_antelope",
                           "rinehart_velociraptor"})
        EXPECT_TRUE(d.catalogImageFor(QString(id))) << id;

    // Searches the merged list, so finding the arrow also shows that it came through the merge.
    const auto centershot = std::find_if(d.arrows.begin(), d.arrows.end(), [](auto &a) { return a.model == "Centershot"; });
    ASSERT_NE(centershot, d.arrows.end());
    EXPECT_EQ(centershot->diameterIn, 0.246);
    // The whole map is compared, so a missing or an extra spine fails as much as a wrong weight.
    EXPECT_EQ(centershot->gpiBySpine, (std::map<int, double>{{300, 9.8}, {340, 9.3}, {400, 8.6}, {500, 8.0}}));
    EXPECT_TRUE(!centershot->url && !centershot->verified && centershot->category == "hunting");

    // Held in a local list because both ends of the search and the iterator it returns must belong
    // to the same list, which has to outlive them.
    const auto verified = BuiltinCatalog::verifiedArrows();
    const auto x10 = std::find_if(verified.begin(), verified.end(), [](auto &a) { return a.model == "3.2mm X10 Parallel Pro"; });
    ASSERT_NE(x10, verified.end());
    EXPECT_EQ(x10->diameterIn, 0.194);
    EXPECT_EQ(x10->spines().size(), 13);
    // The map is sorted by spine, so begin() is the lowest number and rbegin() the highest. The
    // weight falls from 10.0 to 5.5 between them, at spine 1000.
    EXPECT_EQ(x10->gpiBySpine.begin()->second, 10.0);
    EXPECT_EQ(x10->gpiBySpine.rbegin()->first, 1000);
    EXPECT_EQ(x10->gpiBySpine.rbegin()->second, 5.5);

    const auto main = BuiltinCatalog::mainComponents();
    // Each point weight is a row of its own, so the 100 and 125 grain versions make 2.
    EXPECT_EQ(countIf(main, [](auto &c) {
                  return c.brand == "Day Six" && c.model == "Evo" && c.category == "broadhead" && c.fits == QString("8-32")
                         && !c.verified && (c.grains == 100 || c.grains == 125); }), 2);
    EXPECT_EQ(countIf(main, [](auto &c) {
                  return c.brand == "Easton" && c.model == "5mm HIT Insert" && c.grains == 16
                         && c.fits == QString(".204 / 5mm") && c.verified; }), 1);
    // A vane with no fit given, one of the 52 main components without one, and with a weight that
    // is not a whole number.
    EXPECT_EQ(countIf(main, [](auto &c) {
                  return c.brand == "AAE" && c.model == "Hybrid 23" && c.category == "vane" && c.grains == 5.7
                         && !c.fits && c.verified; }), 1);
    // The temporary list lives until the call returns, and countIf() hands back a plain number, so
    // nothing refers to the list afterwards.
    EXPECT_EQ(countIf(BuiltinCatalog::supplementComponents(), [](auto &c) {
                  return c.brand == "Black Eagle" && c.model == "Rampage Collar .264" && c.category == "collar"
                         && c.grains == 14 && c.fits == QString(".264"); }), 1);
}

} // namespace
