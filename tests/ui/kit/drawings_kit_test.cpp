/*
 * Checks the drawn parts of the kit: gear and stock icons, vanes and fletchings, bow finishes and
 * the colour wheel. Most tests call a paint function on a small transparent image and look at
 * points worked out from the geometry, where the alpha tells ink from empty space. The widgets
 * built on those functions are then laid out in a light and a dark host and saved as screenshots.
 * The finish tests also compare whole images, and the picker test reads hue, saturation and hex
 * text directly.
 */
#include "support/kit/camo_pattern.h"
#include "ui/kit/kit_test_support.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/color_wheel_picker.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/kit/finish_swatch.h"
#include "widgets/kit/fletching_widgets.h"
#include "widgets/kit/kit_colors.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Encodes the image in memory so that two pictures can be compared byte for byte, without the
// tolerance that nearArgb allows.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The order matters: the screenshot test places these in one grid row and looks for the dampener
// in column 10, the 11th entry.
const QStringList categories{"Sight",    "Scope / lens",     "Peep",    "Release",
                             "Rest",     "Front stabilizer", "Rear stabilizer / side bar",
                             "Stabilizer mount / V-bar",    "Quiver",  "String & cables",
                             "Dampeners", "Other"};

// A choice names either a stock icon or a drawing, and the other one stays empty. The match is
// exact, so "sight" in lower case gets the same general icon as an empty category. Within "Other",
// a known key picks its own icon and an unknown one falls back to the icon used without a key.
TEST(KitEquipmentIcons, CategoryChoice)
{
    struct Case
    {
        QString category;
        std::optional<QString> other;
        QString stock;
        std::optional<GearDrawing> drawing;
    };
    const Case cases[] = {
        {"Sight", {}, "center_focus_strong_outlined", {}},
        {"Front stabilizer", {}, "linear_scale", {}},
        {"Rear stabilizer / side bar", {}, "linear_scale", {}},
        {"Stabilizer", {}, "linear_scale", {}},
        {"Scope / lens", {}, "camera_outlined", {}},
        {"Peep", {}, "", GearDrawing::peep},
        {"Dampeners", {}, "", GearDrawing::dampener},
        {"Other", {}, "inventory_2_outlined", {}},
        {"Other", "nonsense", "inventory_2_outlined", {}},
        {"Other", "bag", "work_outline", {}},
        {"Other", "star", "star_outline", {}},
        {"", {}, "build_outlined", {}},
        {"sight", {}, "build_outlined", {}},
    };
    for (const Case &c : cases) {
        const GearIconChoice choice = gearCategoryIconFor(c.category, c.other);
        EXPECT_EQ(choice.stock, c.stock) << c.category.toStdString();
        EXPECT_EQ(choice.drawing, c.drawing) << c.category.toStdString();
    }
    // Each key offered must lead to an icon that exists, because an unknown name would be painted
    // as a plain circle instead of failing.
    for (const QString &key : otherGearIconKeys())
        EXPECT_TRUE(hasStockIcon(otherGearIcon(key))) << key.toStdString();
}

TEST(KitEquipmentIcons, DrawingsAndScreenshots)
{
    // The dampener is a ring: its hole shows what lies below.
    const QImage ring = kitRender(QSize(48, 48), Qt::transparent, [](QPainter &p) {
        paintGearDrawing(p, GearDrawing::dampener, QRectF(0, 0, 48, 48), Qt::black);
    });
    EXPECT_EQ(pixel(ring, 24, 24).alpha(), 0);
    // 0.3 of 48 is 14.4 px to the right of the centre, which falls on the solid band of the ring.
    EXPECT_EQ(pixel(ring, 24 + 0.3 * 48, 24).alpha(), 255);
    EXPECT_EQ(pixel(ring, 1, 1).alpha(), 0);

    for (const bool dark : {false, true}) {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        int i = 0;
        for (const QString &category : categories)
            layout->addWidget(new GearCategoryIcon(category), 0, i++);
        i = 0;
        for (const QString &key : otherGearIconKeys())
            layout->addWidget(new GearCategoryIcon(QStringLiteral("Other"), 24, key), 1, i++);
        layout->addWidget(new BowIcon(24), 2, 0);
        layout->addWidget(new ArrowIcon(24), 2, 1);
        // The large icons span three columns each, so that they do not stretch single columns of
        // the small ones above.
        layout->addWidget(new BowIcon(56), 2, 2, 1, 3);
        layout->addWidget(new ArrowIcon(56), 2, 5, 1, 3);
        auto host = kitHost(dark, grid);
        const QImage shot = kitShot(host.get(), QStringLiteral("equipment_icons"), dark);
        // The dampener (11th) over the page background: its centre shows the page.
        auto *dampener = static_cast<QWidget *>(layout->itemAtPosition(0, 10)->widget());
        // The screenshot is of the host, so the point is mapped from the icon to the host first.
        // (12, 12) is the middle of a 24 px icon.
        const QPoint centre = dampener->mapTo(host.get(), QPoint(12, 12));
        EXPECT_TRUE(nearArgb(shot.pixelColor(centre), host->palette().color(QPalette::Window), 2));
    }
}

TEST(KitEquipmentIcons, TappableCornerCallsAction)
{
    int taps = 0;
    auto *target = new TappableLeadingIcon([&] { ++taps; }, new GearCategoryIcon(QStringLiteral("Quiver")));
    auto host = kitHost(false, target);
    // The first two points are near opposite corners, outside a centred 24 px icon, so they show
    // that the whole target takes taps and not just the picture.
    for (const QPoint at : {QPoint(1, 1), QPoint(38, 38), QPoint(20, 20)}) {
        // sendEvent delivers to the target at once and takes no ownership, so events on the stack
        // are fine. It also skips the search for the widget under the pointer, so the icon inside
        // cannot take the tap.
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
    EXPECT_EQ(taps, 3);
}

TEST(KitStockIcons, EveryNameDrawsAndUnknownIsACircle)
{
    for (const QString &name : stockIconNames()) {
        // Both the plain and the outlined form must draw, though the list holds the plain names.
        for (const QString &form : {name, name + "_outlined"}) {
            const QImage image = kitRender(QSize(24, 24), Qt::transparent,
                                           [&](QPainter &p) { paintStockIcon(p, form, QRectF(0, 0, 24, 24), Qt::black); });
            // Counts pixels that are more than half opaque, so that faint smoothed edges do not
            // pass for a drawing. More than 12 of the 576 are required.
            int inked = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    inked += image.pixelColor(x, y).alpha() > 128;
            EXPECT_GT(inked, 12) << form.toStdString();
        }
    }
    EXPECT_FALSE(hasStockIcon(QStringLiteral("no_such_glyph")));
    const QImage circle = kitRender(QSize(48, 48), Qt::transparent, [](QPainter &p) {
        paintStockIcon(p, QStringLiteral("no_such_glyph"), QRectF(0, 0, 48, 48), Qt::black);
    });
    // The fallback is an outline: empty in the middle, with ink 16 px above it.
    EXPECT_EQ(pixel(circle, 24, 24).alpha(), 0);
    EXPECT_GT(pixel(circle, 24, 8).alpha(), 200);

    // The sheet of every icon, filled and outlined, for a reviewer.
    const QStringList names = stockIconNames();
    // Twelve cells of 36 px to a row. Adding 11 before dividing rounds the rows up: 7 names make
    // 14 forms, and 25 / 12 gives 2 rows.
    const QImage sheet = kitRender(QSize(36 * 12, 36 * ((names.size() * 2 + 11) / 12)), Qt::white, [&](QPainter &p) {
        int i = 0;
        for (const QString &name : names) {
            for (const QString &form : {name, name + "_outlined"}) {
                // A 24 px icon with 6 px around it fills the 36 px cell. Number 13, for example,
                // goes to column 1 of row 1 and starts at (42, 42).
                paintStockIcon(p, form, QRectF(36 * (i % 12) + 6, 36 * (i / 12) + 6, 24, 24), Qt::black);
                ++i;
            }
        }
    });
    sheet.save(kitShotName(QStringLiteral("stock_icons"), false));
}

TEST(KitVaneDrawings, StylesAndFletchings)
{
    // Includes the empty key and "helical" without a number, so that the widget is also built for
    // keys without a full style.
    const QStringList keys{"", "straight", "offset", "helical:1", "helical:2", "helical:3", "helical"};
    const QStringList profiles{"3 x 2 in low profile", "4 x 2 in low profile", "3 x 3 in vanes",
                               "4 x 3 in vanes",       "3 x 4 in vanes / feathers", "3 x 2 in + fixed broadhead"};
    for (const bool dark : {false, true}) {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        for (int i = 0; i < keys.size(); ++i)
            layout->addWidget(new VaneStyleIcon(keys.at(i), 30), 0, i);
        for (int i = 0; i < profiles.size(); ++i)
            layout->addWidget(new FletchingDiagram(profiles.at(i), 44), 1, i);
        layout->addWidget(new VaneCountPicker(3, [](int) {}), 2, 0, 1, 3);
        auto host = kitHost(dark, grid);
        kitShot(host.get(), QStringLiteral("vanes_and_fletchings"), dark);
    }

    const ColorScheme &colors = themeColors(false);
    const QColor accent = rgba(colors.primary);
    const QColor outline = rgba(colors.outlineVariant);
    auto fletching = [&](const QString &spec) {
        return kitRender(QSize(100, 100), Qt::transparent, [&](QPainter &p) {
            paintFletching(p, QRectF(0, 0, 100, 100), FletchingDiagram::parse(spec), accent, outline);
        });
    };
    // Feather vanes at 70 % opacity; the first vane points straight up from the shaft (r = 9).
    const QImage feathers = fletching(QStringLiteral("3 x 4 in vanes / feathers"));
    // This point is 20 px above the centre, beyond the shaft, which ends at 9. An alpha of 0.7 *
    // 255 is 178.5, hence the tolerance of 3.
    EXPECT_NEAR(pixel(feathers, 50, 30).alpha(), 0.7 * 255, 3);
    const QImage vanes = fletching(QStringLiteral("3 x 4 in vanes"));
    EXPECT_EQ(pixel(vanes, 50, 30).alpha(), 255);
    // The broadhead triangle above the shaft, between y = C - r - 9 and C - r - 2.
    const QImage broadhead = fletching(QStringLiteral("3 x 2 in + fixed broadhead"));
    // With C = 50 and r = 9 the triangle runs from y = 32 to y = 39, so y = 37 is inside it.
    EXPECT_TRUE(nearArgb(pixel(broadhead, 50, 50 - 9 - 4), accent, 30));
    // Vane length: factor 0.375 for the default 1.5 in reaches 9 + 15.75 px.
    const QImage plain = fletching(QStringLiteral("no pattern here"));
    // The text holds no fletching pattern, so the default is drawn. Its vane ends 24.75 px from
    // the centre: 22 px out is still inked and 28 px out is empty.
    EXPECT_GT(pixel(plain, 50, 50 - 22).alpha(), 200);
    EXPECT_EQ(pixel(plain, 50, 50 - 28).alpha(), 0);

    // An empty style key draws nothing; helical:7 draws the two-degree curve.
    auto vane = [&](const QString &key) {
        return kitRender(QSize(60, 60), Qt::transparent,
                         [&](QPainter &p) { paintVaneStyle(p, QRectF(0, 0, 60, 60), key, accent, outline); });
    };
    const QImage empty = vane(QString());
    EXPECT_EQ(empty, kitRender(QSize(60, 60), Qt::transparent, [](QPainter &) {}));
    EXPECT_EQ(vane(QStringLiteral("helical:7")), vane(QStringLiteral("helical:2")));
    // Shows that the curves do differ by degree, so the match on the line before means a real
    // fallback to two degrees.
    EXPECT_NE(vane(QStringLiteral("helical:1")), vane(QStringLiteral("helical:2")));
}

// Builds a finish with a fixed name, since these tests vary only the pattern and the colours.
BowFinish finish(FinishPattern pattern, QList<quint32> colors)
{
    BowFinish f;
    f.name = QStringLiteral("Test");
    f.pattern = pattern;
    f.colors = std::move(colors);
    return f;
}

// The same finish must give the same picture each time it is painted, so the camouflage has to be
// derived from its colours and not from chance.
TEST(KitFinishSwatch, DeterministicCamo)
{
    const QList<quint32> colors{0xFF4B5320, 0xFF8B7D6B, 0xFF2F2F2F, 0xFFC2B280};
    const BowFinish camo = finish(FinishPattern::blotch, colors);
    const QImage once = kitRender(QSize(44, 44), Qt::transparent, [&](QPainter &p) { paintFinish(p, QRectF(0, 0, 44, 44), camo, Qt::red); });
    const QImage twice = kitRender(QSize(44, 44), Qt::transparent, [&](QPainter &p) { paintFinish(p, QRectF(0, 0, 44, 44), camo, Qt::red); });
    EXPECT_EQ(pngBytes(once), pngBytes(twice));
    // One swatch sits in a light host and the other in a dark one, and they must still match byte
    // for byte: a finish does not follow the theme.
    auto first = kitHost(false, new FinishSwatch(camo, QSize(44, 44)));
    auto second = kitHost(true, new FinishSwatch(camo, QSize(44, 44)));
    EXPECT_EQ(pngBytes(first->findChild<FinishSwatch *>()->grab().toImage()),
              pngBytes(second->findChild<FinishSwatch *>()->grab().toImage()));
    // The pattern comes from the colours: a reordered list draws other patches.
    QList<quint32> reordered = colors;
    std::reverse(reordered.begin(), reordered.end());
    EXPECT_NE(CamoPattern::seedFor(colors), CamoPattern::seedFor(reordered));
    EXPECT_EQ(CamoPattern::patches(colors, 44, 44).size(), 24u);

    // One colour, solid finishes and no colours at all are plain patches.
    auto plain = [](const BowFinish &f, QColor empty) {
        // Returns the one colour of the patch, or an invalid colour as soon as a pixel differs
        // from the first. An invalid colour equals none of the expected ones, so an uneven patch
        // fails the comparison.
        const QImage image = kitRender(QSize(28, 18), Qt::transparent, [&](QPainter &p) { paintFinish(p, QRectF(0, 0, 28, 18), f, empty); });
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 28; ++x)
                if (image.pixelColor(x, y) != image.pixelColor(0, 0))
                    return QColor();
        return image.pixelColor(0, 0);
    };
    // Three ways to a plain patch: a pattern with a single colour has nothing to mix, a solid
    // finish uses the first colour and ignores the second, and an empty list shows the fallback
    // colour passed in.
    EXPECT_EQ(plain(finish(FinishPattern::cloud, {0xFF123456}), Qt::red), QColor::fromRgba(0xFF123456));
    EXPECT_EQ(plain(finish(FinishPattern::solid, {0xFF654321, 0xFFFFFFFF}), Qt::red), QColor::fromRgba(0xFF654321));
    EXPECT_EQ(plain(finish(FinishPattern::bark, {}), Qt::red), QColor(Qt::red));

    for (const bool dark : {false, true}) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        for (FinishPattern pattern : {FinishPattern::solid, FinishPattern::blotch, FinishPattern::cloud,
                                      FinishPattern::angular, FinishPattern::bark})
            layout->addWidget(new FinishSwatch(finish(pattern, colors), QSize(44, 44)));
        // The row ends with a finish without colours and with the smaller 28 by 18 size.
        layout->addWidget(new FinishSwatch(finish(FinishPattern::blotch, {}), QSize(44, 44)));
        layout->addWidget(new FinishSwatch(finish(FinishPattern::angular, colors), QSize(28, 18)));
        auto host = kitHost(dark, row);
        kitShot(host.get(), QStringLiteral("finish_swatches"), dark);
    }
}

TEST(KitColorWheel, PickerMaths)
{
    ColorWheelPicker fresh;
    EXPECT_EQ(fresh.hexText(), "#2F6B4F");
    EXPECT_EQ(fresh.color().rgba(), 0xFF2F6B4Fu);

    // Select untouched gives back the initial colour exactly, opacity included.
    const QColor initial = QColor::fromRgba(0x80123457);
    // Going through hue and saturation and back can shift a channel by rounding, so an untouched
    // picker has to hand out the colour it was given, alpha 0x80 included.
    ColorWheelPicker untouched(initial);
    QColor selected;
    QObject::connect(&untouched, &ColorWheelPicker::selected, [&](const QColor &c) { selected = c; });
    // The signal is emitted by hand, so this checks the value of color() and not a button.
    emit untouched.selected(untouched.color());
    EXPECT_EQ(selected.rgba(), initial.rgba());

    ColorWheelPicker picker(QColor(Qt::red));
    // The middle of the 220 px wheel. Saturation is 0 there, so hue has no meaning and is expected
    // as 0, and the full brightness of the initial red makes the colour white.
    picker.pickAt(QPointF(110, 110));
    EXPECT_EQ(picker.hsv().saturation, 0);
    EXPECT_EQ(picker.hsv().hue, 0);
    EXPECT_EQ(picker.hexText(), "#FFFFFF");
    picker.pickAt(QPointF(110, 400)); // far below the rim: straight down is 90 degrees
    // The point is 290 px from the centre while the radius is 110, so saturation is held at 1
    // instead of growing past it.
    EXPECT_EQ(picker.hsv().saturation, 1);
    EXPECT_DOUBLE_EQ(picker.hsv().hue, 90);
    // 55 px of the 110 px radius gives a saturation of 0.5, and straight left is 180 degrees.
    picker.pickAt(QPointF(110 - 55, 110));
    EXPECT_DOUBLE_EQ(picker.hsv().hue, 180);
    EXPECT_DOUBLE_EQ(picker.hsv().saturation, 0.5);
    picker.pickAt(QPointF(110, 0));
    EXPECT_DOUBLE_EQ(picker.hsv().hue, 270);
    picker.brightness()->setValue(0);
    EXPECT_EQ(picker.hexText(), "#000000");
    // Black has no hue of its own. The picker has to keep the 270 picked before and not work it
    // out again from the colour, or turning the brightness back up would lose the choice.
    EXPECT_EQ(picker.hsv().hue, 270);
}

TEST(KitColorWheel, WheelPixelsAndScreenshot)
{
    const QImage wheel = kitRender(QSize(220, 220), Qt::transparent, [](QPainter &p) { paintColorWheel(p, QPointF(0, 0), 220); });
    EXPECT_TRUE(nearArgb(pixel(wheel, 110, 110), Qt::white, 3));
    // Near the rim: red at the right, yellow-green below (hues grow clockwise), blue-ish above.
    const QColor right = pixel(wheel, 216, 110);
    EXPECT_GT(right.red(), 200);
    EXPECT_LT(right.blue(), 80);
    const QColor below = pixel(wheel, 110, 216);
    EXPECT_GT(below.green(), 180);
    EXPECT_LT(below.blue(), 80);
    const QColor above = pixel(wheel, 110, 4);
    EXPECT_GT(above.blue(), 150);
    // The corner lies about 153 px from the centre, outside the 110 px radius, and must stay
    // unpainted.
    EXPECT_EQ(pixel(wheel, 2, 2).alpha(), 0);

    for (const bool dark : {false, true}) {
        auto *picker = new ColorWheelPicker(QColor::fromRgba(0xFFB04A3F));
        auto host = kitHost(dark, picker);
        kitShot(host.get(), QStringLiteral("color_picker"), dark);
    }
}

} // namespace
