/*
 * Checks how bow specs are compared, described as text and filled from a list of gear. Equality
 * and hash decide whether buildBowMesh hands back a mesh it already has, so they must cover what
 * shapes or paints the mesh and leave out colours that don't. The accessory tests follow gear from
 * its category and free text to a kind and an optional size in inches, and then into the key text.
 * A last test covers the basic vector operations.
 */
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/bow_types.h"
#include "data/models/gear_item.h"

#include <gtest/gtest.h>

namespace {

// Fills just the fields these tests vary; the rest keep their defaults.
GearItem gear(const QString &category, const QString &model = {}, const QString &notes = {})
{
    GearItem item;
    item.category = category;
    item.model = model;
    item.notes = notes;
    return item;
}

BowFinish solid(const QString &name, Argb colour)
{
    return BowFinish{name, {colour}, 0, FinishPattern::solid};
}

} // namespace

TEST(Bow3dSpec, EqualityCountsTheMeshInputsOnly)
{
    BowSpec base;
    base.make = QStringLiteral("Hoyt");
    base.finish = solid(QStringLiteral("Blackout"), 0xFF1B1B1D);
    // Held for the whole test, so the address stays in use and the pointer comparisons below can't
    // match a new mesh by chance.
    const auto mesh = buildBowMesh(base);

    BowSpec colourOnly = base;
    // These colours are left out of equality, so changing them must return the same mesh object
    // and not build another.
    colourOnly.cableColor = 0xFF112233;
    colourOnly.servingColorTop = 0xFF445566;
    colourOnly.servingColorBottom = 0xFF778899;
    colourOnly.finish->colors = {0xFF000001}; // finishes compare by name
    EXPECT_EQ(colourOnly, base);
    // Equal specs must have equal hashes, or a hashed lookup would miss the existing mesh.
    EXPECT_EQ(colourOnly.hash(), base.hash());
    EXPECT_EQ(buildBowMesh(colourOnly).get(), mesh.get());
    EXPECT_EQ(buildBowMesh(base).get(), mesh.get());

    BowSpec limbFinish = base;
    limbFinish.limbFinish = solid(QStringLiteral("Tombstone"), 0xFF6E6E6E);
    BowSpec limbColour = base;
    limbColour.limbColor = 0xFF00FF00;
    BowSpec serving = base;
    serving.servingColor = 0xFF101010;
    BowSpec speed = base;
    speed.speedFps = 340;
    // Each of these differs from the base in one field that does count. Note that servingColor
    // counts although the separate top and bottom serving colours above do not.
    for (const BowSpec *other : {&limbFinish, &limbColour, &serving, &speed}) {
        EXPECT_FALSE(*other == base);
        EXPECT_NE(buildBowMesh(*other).get(), mesh.get());
    }
    BowSpec negativeZero = base;
    // -0.0 and 0.0 compare equal but differ in their bits, so a hash over the raw bits would break
    // the match between equality and hash.
    negativeZero.peepHeightIn = -0.0;
    BowSpec zero = base;
    zero.peepHeightIn = 0.0;
    EXPECT_EQ(negativeZero, zero);
    EXPECT_EQ(negativeZero.hash(), zero.hash());
}

TEST(Bow3dSpec, AccessoryKeyTexts)
{
    BowSpec spec;
    spec.stringColors = {0xFFE8E4DA, 0xFF1B1B1D};
    spec.accessories = {{AccessoryKind::sight, std::nullopt}};
    // Three fields separated by bars: accessories, string colours and serving colour. Colours are
    // written as unsigned decimals, so 0xFFE8E4DA becomes 4293453018. A missing size leaves
    // nothing after the colon, while a missing serving colour is spelled null.
    EXPECT_EQ(spec.accKey(), QStringLiteral("sight:|4293453018,4279966493|null"));

    spec.accessories = {{AccessoryKind::frontStabilizer, 10.0}, {AccessoryKind::rearStabilizer, 8.5},
                        {AccessoryKind::quiver, 12.75}};
    spec.servingColor = 0xFF000000;
    // Whole sizes keep their decimal, 10.0 and not 10, and accessories stay in list order.
    EXPECT_EQ(spec.accKey(),
              QStringLiteral("frontStabilizer:10.0,rearStabilizer:8.5,quiver:12.75|4293453018,4279966493|4278190080"));

    BowSpec empty;
    // The bars remain even with nothing between them.
    EXPECT_EQ(empty.accKey(), QStringLiteral("||null"));
    EXPECT_EQ(partName(Part::servingTop), QStringLiteral("Part.servingTop"));
    EXPECT_EQ(accessoryKindName(AccessoryKind::rearStabilizer), QStringLiteral("AccessoryKind.rearStabilizer"));
}

TEST(Bow3dSpec, SizeIsReadFromModelAndNotes)
{
    const struct
    {
        const char *model;
        const char *notes;
        std::optional<double> size;
    } cases[] = {
        {"Pro 10 in", "", 10.0},
        {"", "8.5\"", 8.5},
        {"", "30 inch", 30.0},
        {"", "12\"", 12.0},
        {"", "12.75\"", 12.75}, // all decimals, never a match inside the number
        {"", "3in", 3.0},
        {"", "3 inches", 3.0},
        {"", "7\u201D bar", 7.0},
        {"", "10-inch", 10.0},
        {"", "6 IN", 6.0},
        {"", "in 10 mm", std::nullopt},
        {"", "254 mm", std::nullopt},
        {"", "123 in", std::nullopt},
        {"", "", std::nullopt},
    };
    // The unit must come after the number, so "in 10 mm" has no size. A three-digit number is
    // refused whole: "123 in" must not be read as 23. The curly quote is outside Latin-1, which is
    // why the texts are decoded as UTF-8.
    for (const auto &c : cases) {
        const auto spec = AccessorySpec::fromGear(gear(QStringLiteral("Stabilizer"), QString::fromUtf8(c.model),
                                                       QString::fromUtf8(c.notes)));
        ASSERT_TRUE(spec.has_value());
        // A stabilizer whose category doesn't say front or rear counts as a front one.
        EXPECT_EQ(spec->kind, AccessoryKind::frontStabilizer);
        EXPECT_EQ(spec->sizeIn, c.size) << c.model << " / " << c.notes;
    }
}

TEST(Bow3dSpec, GearCategoriesGiveOneAccessoryPerKind)
{
    const struct
    {
        const char *category;
        std::optional<AccessoryKind> kind;
    } cases[] = {
        {"Sight", AccessoryKind::sight},
        {"Scope / lens", AccessoryKind::scope},
        {"Rest", AccessoryKind::rest},
        {"Front stabilizer", AccessoryKind::frontStabilizer},
        {"Stabilizer", AccessoryKind::frontStabilizer},
        {"Rear stabilizer / side bar", AccessoryKind::rearStabilizer},
        {"Quiver", AccessoryKind::quiver},
        {"Release", std::nullopt},
        {"sight", std::nullopt}, // case-sensitive
    };
    for (const auto &c : cases) {
        const auto spec = AccessorySpec::fromGear(gear(QString::fromLatin1(c.category)));
        // Comparing optionals lets one check cover both outcomes: the right kind, or no accessory
        // at all.
        EXPECT_EQ(spec ? std::optional(spec->kind) : std::nullopt, c.kind) << c.category;
    }
    const QList<AccessorySpec> list = AccessorySpec::fromGearList(
        {gear(QStringLiteral("Release")), gear(QStringLiteral("Sight"), QStringLiteral("A")),
         gear(QStringLiteral("Sight"), QStringLiteral("B 5 in")), gear(QStringLiteral("Quiver"))});
    // Four items give two accessories: the release has no kind, and the second sight is dropped
    // along with its 5 in size. The order of the gear is kept.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].kind, AccessoryKind::sight);
    EXPECT_EQ(list[0].sizeIn, std::nullopt); // the first sight stays
    EXPECT_EQ(list[1].kind, AccessoryKind::quiver);
}

TEST(Bow3dSpec, VectorOperations)
{
    // A zero vector has no direction; it must come back as zero and not as NaN from a division by
    // its length.
    EXPECT_EQ(Vec3().normalized(), Vec3());
    const Vec3 unit = Vec3(3, 0, 4).normalized();
    EXPECT_DOUBLE_EQ(unit.x, 0.6);
    EXPECT_DOUBLE_EQ(unit.z, 0.8);
    // x cross y gives +z, so the axes are right-handed; a flipped sign would turn computed normals
    // around.
    EXPECT_EQ(Vec3(1, 0, 0).cross(Vec3(0, 1, 0)), Vec3(0, 0, 1));
    EXPECT_DOUBLE_EQ(Vec3(1, 2, 2).length(), 3);
}
