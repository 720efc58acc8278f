/*
 * Paints the tuning diagrams into images and compares chosen pixels with the colours of the theme.
 * The image helpers paint with the colours of a light or dark scheme, at() picks a pixel and
 * closeTo() compares it with some tolerance. The probe points repeat the painters' own geometry,
 * so a change of layout there needs the same change here. Other tests check the direction read
 * from an option's text, the fraction labels and the sizes of the views. The last one saves sheets
 * of the diagrams as pictures to look at.
 */
#include "common/test_support.h"
#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/tuning_workflows.h"
#include "features/tuning/ui/system_diagrams.h"
#include "features/tuning/ui/tuning_diagrams.h"
#include "theme/app_theme.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <cmath>

namespace {

// Both schemes are built once, on first use, and live until the program ends, so the returned
// reference stays valid and the many calls cost nothing more.
const ColorScheme &schemeOf(bool dark)
{
    static const ColorScheme light = AppTheme::light().scheme();
    static const ColorScheme darkScheme = AppTheme::dark().scheme();
    return dark ? darkScheme : light;
}

// Paints straight through the painter class, without a widget. The ground starts transparent, so
// any background a probe finds was painted by the diagram itself.
QImage stepImage(StepDiagram diagram, const QString &option, int size, bool highlighted, bool dark = false)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DiagramPainter::paint(painter, diagram, option, size, StepDiagramColors::from(schemeOf(dark), highlighted));
    return image;
}

// The ground is filled with the theme's surface colour before painting. That lets a probe for
// "nothing drawn here" compare with the surface.
QImage systemImage(SystemDiagram diagram, TearDir tear, int width = 360, bool dark = false)
{
    QImage image(width, SystemDiagramView::defaultHeight, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(AppTheme::light().scheme().surface));
    if (dark)
        image.fill(QColor::fromRgba(AppTheme::dark().scheme().surface));
    QPainter painter(&image);
    SystemPainter(painter, SystemDiagramColors::from(schemeOf(dark)), width, SystemDiagramView::defaultHeight)
        .paint(diagram, tear);
    return image;
}

// Each of red, green and blue may differ by the tolerance, which absorbs smoothed edges: at 24,
// 200 against 224 matches and 200 against 225 doesn't. Alpha is ignored.
bool closeTo(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Rounds down to the pixel that contains the point, so (40, 18.9) reads column 40, row 18. The
// point has to lie inside the image.
QColor at(const QImage &image, QPointF point)
{
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

TEST(TuningKnowledgeDiagrams, DirectionsOfOptionTexts)
{
    struct Row
    {
        const char *text;
        std::optional<QPointF> dir;
    };
    // The sine of 45 degrees. Diagonal directions are unit vectors like the straight ones, so a
    // tear is equally long whichever way it points.
    const double h = 0.7071067811865476;
    // Y grows downwards, so "high" and "up" are -1. Opposite words cancel each other, as in "High
    // and low", and leave no direction at all rather than a zero vector.
    const Row rows[] = {
        {"Nock high-left", QPointF(-h, -h)}, {"Nock high", QPointF(0, -1)}, {"Diagonal", QPointF(h, -h)},
        {"Bullet hole", std::nullopt},       {"High and low", std::nullopt}, {"left or right", std::nullopt},
        {"Same group", std::nullopt},        {"Nock up", QPointF(0, -1)},   {"Straight down the line", QPointF(0, 1)},
        {"Drift right", QPointF(1, 0)},      {"Nock low-right", QPointF(h, h)}, {"Together", std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<QPointF> dir = DiagramPainter::_dir(QString::fromLatin1(row.text));
        // Stops the test when only one side has a direction, because the lines below read both
        // values.
        ASSERT_EQ(dir.has_value(), row.dir.has_value()) << row.text;
        if (dir) {
            EXPECT_NEAR(dir->x(), row.dir->x(), 1e-4) << row.text;
            EXPECT_NEAR(dir->y(), row.dir->y(), 1e-4) << row.text;
        }
    }
    // Words match whole: the hyphen separates "high" from "left", while the "up" at the end of
    // "group" must not make a group point upwards.
    EXPECT_TRUE(DiagramPainter::_hasWord("high-left", "left"));
    EXPECT_FALSE(DiagramPainter::_hasWord("group", "up"));
}

TEST(TuningKnowledgeDiagrams, TearProbes)
{
    const StepDiagramColors colors = StepDiagramColors::from(schemeOf(false), true);
    const int W = 80;
    const QPointF c(W / 2.0, W / 2.0);
    // Tear tip and hole in ink.
    for (const char *option : {"Nock high", "Nock low-left", "Diagonal"}) {
        const QImage image = stepImage(StepDiagram::paperTear, QString::fromLatin1(option), W, true);
        // Read without a check, so each option in this loop must name a direction; "Bullet hole"
        // would not do here.
        const QPointF d = *DiagramPainter::_dir(QString::fromLatin1(option));
        EXPECT_TRUE(closeTo(at(image, c), colors.ink)) << option;
        // The tip lies 0.32 * 80 = 25.6 pixels from the centre, and the probe steps back 4.5 to
        // land inside it. For "Nock high" that is 21.1 up, at (40, 18.9).
        EXPECT_TRUE(closeTo(at(image, c + 0.32 * W * d - 4.5 * d), colors.ink)) << option;
        EXPECT_TRUE(closeTo(at(image, c + 0.22 * W * d), colors.ink)) << option; // along the tear
    }
    // The clean hole's three cuts (up, lower right, lower left), nothing straight down.
    const QImage clean = stepImage(StepDiagram::paperTear, QStringLiteral("Bullet hole"), W, false);
    // The hole's radius is 8.8 pixels. The probes sit at 1.5 times that, 13.2 from the centre,
    // outside the hole but still on the cuts.
    const double r = 0.11 * W;
    // With y downwards, -90 degrees points up, 30 to the lower right and 150 to the lower left.
    // The first probe is therefore at (40, 26.8).
    for (const double degrees : {-90.0, 30.0, 150.0}) {
        const double a = degrees * M_PI / 180;
        // The cuts are thin and their edges blend into the background, hence the wider tolerance.
        EXPECT_TRUE(closeTo(at(clean, c + 1.5 * r * QPointF(std::cos(a), std::sin(a))), colors.ink, 60)) << degrees;
    }
    EXPECT_TRUE(closeTo(at(clean, c + 1.5 * r * QPointF(0, 1)), colors.background));
    // "nock" stays 2 inside the square even when its centre would fall outside.
    const QImage high = stepImage(StepDiagram::paperTear, QStringLiteral("Nock high"), W, true);
    const QColor accent = colors.accent;
    // Counts the pixels of the word by their accent colour. Rows 0 and 1 must have none, which is
    // the margin of 2, and rows 2 to 15 must have more than 5, which shows that the word was drawn
    // at all.
    int accentRowsTop = 0, accentInside = 0;
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x)
            if (closeTo(high.pixelColor(x, y), accent, 40)) {
                if (y < 2)
                    ++accentRowsTop;
                else if (y < 16)
                    ++accentInside;
            }
    EXPECT_EQ(accentRowsTop, 0);
    EXPECT_GT(accentInside, 5);
    // The rectangle is moved, not cropped. This one sticks out at the top left and shifts to (2,
    // 2); the next ends at (90, 87) and shifts by 12 and 9 to end at (78, 78), 2 short of the
    // edge.
    const QRectF kept = DiagramPainter::_keepInside(QRectF(-10, -6, 20, 12), 80, 80);
    EXPECT_EQ(kept.topLeft(), QPointF(2, 2));
    EXPECT_EQ(DiagramPainter::_keepInside(QRectF(70, 75, 20, 12), 80, 80).bottomRight(), QPointF(78, 78));
}

TEST(TuningKnowledgeDiagrams, GroupsEntryAndWalkBackProbes)
{
    const StepDiagramColors colors = StepDiagramColors::from(schemeOf(false), true);
    const int W = 80;
    const QPointF c(40, 40);
    // "High": the compared rings 0.28 W above the centre; "Together" over the reference dots.
    const QImage high = stepImage(StepDiagram::bareShaftLanding, QStringLiteral("High"), W, true);
    // 0.28 * 80 = 22.4 pixels above the centre, so the compared group is centred on (40, 17.6).
    const QPointF o = c + QPointF(0, -0.28 * W);
    // One ring of the group sits at (-2, 3) from the group's centre. Its middle isn't the place to
    // probe, so the point moves 3.2 to the right, onto the outline.
    EXPECT_TRUE(closeTo(at(high, o + QPointF(-2, 3) + QPointF(3.2, 0)), colors.accent, 60));
    const QImage together = stepImage(StepDiagram::broadheadGroup, QStringLiteral("Together"), W, true);
    EXPECT_TRUE(closeTo(at(together, c + QPointF(-2, 3) + QPointF(3.2, 0)), colors.accent, 60));
    // "Nock up": side view, nock end above the entry point; "Straight": shaft straight down.
    const QImage up = stepImage(StepDiagram::bareShaftEntry, QStringLiteral("Nock up"), W, true);
    // The point of entry at (55.6, 40); the shaft runs from here to the left.
    const QPointF entry(0.62 * W + 6, W / 2.0);
    // The nock end is 40 pixels away at a tilt of 0.35 radians: about 37.6 to the left and 13.7
    // up, near (18, 26.3).
    const QPointF nockUp = entry + QPointF(-0.5 * W * std::cos(0.35), -0.5 * W * std::sin(0.35));
    EXPECT_TRUE(closeTo(at(up, nockUp), colors.accent, 40));
    const QImage straight = stepImage(StepDiagram::bareShaftEntry, QStringLiteral("Straight"), W, true);
    // "Straight" is drawn upright: the shaft starts at 14.4 + 4 = 18.4 from the top and is 40
    // long, so its other end is at y = 58.4.
    EXPECT_TRUE(closeTo(at(straight, QPointF(W / 2.0, 0.18 * W + 4 + 0.5 * W)), colors.accent, 40));
    EXPECT_TRUE(closeTo(at(straight, QPointF(W / 2.0, 0.95 * W)), colors.background)); // no guide line
    // Walk-back: "Straight down the line" keeps its hits on the line, "Drift right" steps right.
    const QImage line = stepImage(StepDiagram::walkBack, QStringLiteral("Straight down the line"), W, false);
    EXPECT_TRUE(closeTo(at(line, QPointF(40, 0.84 * W)), colors.ink));
    const QImage drift = stepImage(StepDiagram::walkBack, QStringLiteral("Drift right"), W, false);
    // The third step of the drift, each 0.09 * 80 = 7.2 pixels wide, puts this hit 21.6 to the
    // right of the line, at x = 61.6.
    EXPECT_TRUE(closeTo(at(drift, QPointF(40 + 3 * 0.09 * W, 0.84 * W)), colors.ink));
    // The same height on the line itself must be free of ink, or a hit drawn in both places would
    // pass.
    EXPECT_FALSE(closeTo(at(drift, QPointF(40, 0.84 * W)), colors.ink));
}

TEST(TuningKnowledgeDiagrams, ViewRepaintsAndSizes)
{
    StepDiagramView view(StepDiagram::paperTear, QStringLiteral("Nock left"), 80, false);
    EXPECT_EQ(view.size(), QSize(80, 80));
    view.setHighlighted(true);
    EXPECT_TRUE(view.highlighted());
    // Without a mechanism to show, the view takes no room: its size and its size hint are both
    // zero, so a layout leaves no gap for it.
    SystemDiagramView none(SystemDiagram::none, TearDir::nockLeft);
    EXPECT_EQ(none.size(), QSize(0, 0));
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
    SystemDiagramView spacers(SystemDiagram::camSpacers, TearDir::nockLeft);
    EXPECT_EQ(spacers.height(), 168);
    EXPECT_TRUE(spacers.accessibleName().endsWith(QLatin1String("nock left tear")));
    // The name read out by a screen reader includes the tear, since the drawing shows a different
    // correction for each direction.
    EXPECT_EQ(spacers.accessibleName(),
              QStringLiteral("Diagram of the tuning mechanism, showing the correction for a nock left tear"));
}

TEST(TuningKnowledgeDiagrams, SystemDiagramProbes)
{
    const SystemDiagramColors colors = SystemDiagramColors::from(schemeOf(false));
    const QColor surface = QColor::fromRgba(AppTheme::light().scheme().surface);
    // The middle of the default width of 360, and the height that the view uses by default. All
    // probes below are measured from these.
    const double cx = 180, H = 168;
    // camSpacers, nockLeft: the cam 16 left of centre, spacers 8 (left) and 40 (right) wide.
    {
        const QImage image = systemImage(SystemDiagram::camSpacers, TearDir::nockLeft);
        // The right spacer, 40 wide and ending at cx + 37, starts at cx - 3. The cam centred on cx
        // - 16 then reaches from cx - 29 to cx - 3, and the left spacer from cx - 37 to cx - 29,
        // so cx - 33 is its middle.
        const double yc = H / 2 + 6, y = yc - 8;
        const QColor spacer = at(image, QPointF(cx - 33, y));
        EXPECT_FALSE(closeTo(spacer, surface, 8));
        // Compared with the left spacer's pixel instead of a named colour: the two only have to
        // match each other and differ from the surface.
        EXPECT_TRUE(closeTo(at(image, QPointF(cx + 35, y)), spacer, 4)); // right spacer to cx + 37
        // Three pixels beyond the outer ends of the spacers, on both sides, nothing may be drawn.
        // The total width stays the same while the cam moves between them.
        EXPECT_TRUE(closeTo(at(image, QPointF(cx - 40, y)), surface, 4));
        EXPECT_TRUE(closeTo(at(image, QPointF(cx + 40, y)), surface, 4));
        EXPECT_TRUE(closeTo(at(image, QPointF(cx - 16, yc - 24)), colors.fill, 4)); // cam body
    }
    // deadlock, nockRight: the cam 18 right of centre.
    {
        const QImage image = systemImage(SystemDiagram::deadlock, TearDir::nockRight);
        const double yc = H / 2 + 4, y = yc - 30;
        EXPECT_FALSE(closeTo(at(image, QPointF(cx + 18, y)), surface, 8));
        // Still on the cam, 9 left of its centre, while the probes 15 to either side of the centre
        // are bare. Together they pin the cam's place from both sides.
        EXPECT_FALSE(closeTo(at(image, QPointF(cx + 9, y)), surface, 8));
        EXPECT_TRUE(closeTo(at(image, QPointF(cx + 3, y)), surface, 4));
        EXPECT_TRUE(closeTo(at(image, QPointF(cx + 33, y)), surface, 4));
        // The counter-clockwise arrow around the tuning screw: its head points right.
        const QPointF end = SystemPainter::_rotationEnd(QPointF(cx + 66, yc), false, 20);
        // The head trails behind its tip, so an arrow pointing right has ink to the left of the
        // end point and below it. The mirrored point must be empty, which is what tells the two
        // turning directions apart.
        EXPECT_TRUE(closeTo(at(image, end + QPointF(-4.5, 3)), colors.accent, 40));
        EXPECT_FALSE(closeTo(at(image, end + QPointF(4.5, 3)), colors.accent, 40));
    }
    // xtsBolts, nockHigh: the bottom bolts clockwise, the top ones counter-clockwise.
    {
        const QImage image = systemImage(SystemDiagram::xtsBolts, TearDir::nockHigh);
        // The two columns of bolts, at x = 138 and x = 222. Both must turn alike, so a correction
        // that tips only one side fails.
        for (const double x : {cx - 42, cx + 42}) {
            // Here the head points left, so the inked side is the right one, the mirror image of
            // the counter-clockwise case.
            const QPointF bottom = SystemPainter::_rotationEnd(QPointF(x, H / 2 + 34), true, 19);
            EXPECT_TRUE(closeTo(at(image, bottom + QPointF(4.5, 3)), colors.accent, 40)) << x;
            EXPECT_FALSE(closeTo(at(image, bottom + QPointF(-4.5, 3)), colors.accent, 40)) << x;
            const QPointF top = SystemPainter::_rotationEnd(QPointF(x, H / 2 - 22), false, 19);
            EXPECT_TRUE(closeTo(at(image, top + QPointF(-4.5, 3)), colors.accent, 40)) << x;
            EXPECT_FALSE(closeTo(at(image, top + QPointF(4.5, 3)), colors.accent, 40)) << x;
        }
    }
    // limbShift, high or low: the limb straight, no arrow.
    {
        const QImage image = systemImage(SystemDiagram::limbShift, TearDir::nockLow);
        EXPECT_FALSE(closeTo(at(image, QPointF(cx, 80)), surface, 4)); // the straight limb
        EXPECT_TRUE(closeTo(at(image, QPointF(cx - 40, 30)), surface, 4)); // no arrow
        EXPECT_TRUE(closeTo(at(image, QPointF(cx, 30)), surface, 4));
    }
}

TEST(TuningKnowledgeDiagrams, Fractions)
{
    // Values round to the nearest sixteenth and the fraction is reduced. 0.03 * 16 = 0.48 rounds
    // to "0" and 0.04 * 16 = 0.64 to "1/16"; 1.3125 is 21 sixteenths, written "1 5/16". A whole
    // number has no fraction part.
    const std::pair<double, const char *> rows[] = {
        {0.8125, "13/16"}, {0.75, "3/4"}, {0.5, "1/2"}, {1.3125, "1 5/16"}, {1.0, "1"},
        {0.03, "0"},       {0.04, "1/16"}, {0.875, "7/8"}, {0.0, "0"},
    };
    for (const auto &[inches, text] : rows)
        EXPECT_EQ(SystemPainter::_fraction(inches), QString::fromLatin1(text)) << inches;
}

// Every option of every diagram step, every system drawing with each tear and the
// centre-shot drawing, in light and dark, as a reviewer would see them.
TEST(TuningKnowledgeDiagrams, WritesScreenshots)
{
    const QString dir = QDir(testArtifactDir()).filePath(QStringLiteral("tuning_diagrams"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // Lasts for one pass of the loop, so the views are drawn under the same theme as the
        // scheme and page colours picked here.
        ScopedAppTheme theme(dark);
        const QString suffix = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
        const QColor page = (dark ? AppTheme::dark() : AppTheme::light()).pageBackground();
        for (const TuningWorkflow &workflow : TuningWorkflow::all()) {
            for (const TuningStep &step : workflow.steps) {
                if (step.diagram == StepDiagram::none)
                    continue;
                const int tile = 80, gap = 6;
                // Each tile takes 86 pixels with its gap, plus one gap at the start: five options
                // give 436 by 178.
                QImage sheet(int(step.options.size()) * (tile + gap) + gap, 2 * (tile + gap) + gap,
                             QImage::Format_ARGB32);
                sheet.fill(page);
                QPainter painter(&sheet);
                for (int row = 0; row < 2; ++row) {
                    for (int i = 0; i < step.options.size(); ++i) {
                        // The upper row shows the options plain and the lower row the same options
                        // highlighted.
                        StepDiagramView view(step.diagram, step.options[i], tile, row == 1);
                        view.setPalette(themePalette(dark));
                        painter.drawImage(gap + i * (tile + gap), gap + row * (tile + gap), view.grab().toImage());
                    }
                }
                // Painting has to end before the image is saved, while the painter is still in
                // scope.
                painter.end();
                ASSERT_TRUE(sheet.save(QDir(dir).filePath(workflow.id + QLatin1Char('_') + step.id + suffix)));
            }
        }
        // Listed by hand, so a new mechanism gets a picture only when it is added here.
        const SystemDiagram diagrams[] = {SystemDiagram::camSpacers, SystemDiagram::limbShift,
                                          SystemDiagram::deadlock,   SystemDiagram::pocketTilt,
                                          SystemDiagram::xtsBolts,   SystemDiagram::yokeTwist,
                                          SystemDiagram::pocketScrew, SystemDiagram::cableTwist};
        for (const SystemDiagram diagram : diagrams) {
            QImage sheet(2 * 360 + 12, 2 * 168 + 12, QImage::Format_ARGB32);
            sheet.fill(page);
            QPainter painter(&sheet);
            int i = 0;
            for (const TearDir tear : {TearDir::nockLeft, TearDir::nockRight, TearDir::nockHigh, TearDir::nockLow}) {
                SystemDiagramView view(diagram, tear);
                view.setPalette(themePalette(dark));
                view.resize(360, 168);
                // Two columns and two rows in the order of the loop: left and right tears on top,
                // high and low below. The second column starts at 368 and ends at 728, leaving the
                // same margin of 4 as on the left.
                painter.drawImage(4 + (i % 2) * 364, 4 + (i / 2) * 172, view.grab().toImage());
                ++i;
            }
            painter.end();
            // Cuts the first 14 characters off the diagram's name. What is left has to differ
            // between the diagrams, or one sheet would overwrite another.
            ASSERT_TRUE(sheet.save(QDir(dir).filePath(systemDiagramName(diagram).mid(14) + suffix)));
        }
        QImage shots(360, 2 * 110 + 4, QImage::Format_ARGB32);
        shots.fill(page);
        QPainter painter(&shots);
        int row = 0;
        for (const double inches : {0.8125, 0.875}) {
            CenterShotDiagram view(inches);
            view.setPalette(themePalette(dark));
            view.resize(360, 110);
            // The second drawing starts at 114, below the first one's 110 pixels and a gap of 4.
            painter.drawImage(0, row++ * 114, view.grab().toImage());
        }
        painter.end();
        ASSERT_TRUE(shots.save(QDir(dir).filePath(QStringLiteral("centre_shot") + suffix)));
    }
}

} // namespace
