/*
 * Checks that the face, ring and zone target widgets paint the expected colours, fit their drawing
 * to the box they get, and turn a left press into a hit point and a score. Painting tests draw a
 * widget into an image through render(), then use the widget's own fit() to map face units to the
 * pixels they probe, so fit() is only meaningful after that resize. Tap tests resize the widget,
 * send a press and compare what the callback received. Hit points are in face units with y
 * pointing up, while widget pixels have y pointing down.
 */
#include "features/scoring/face_painter.h"
#include "features/scoring/ui/face_target.h"
#include "features/scoring/ui/ring_target.h"
#include "features/scoring/ui/zone_target.h"
#include "common/test_support.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb surface = 0xFFEDE7DF;
constexpr QRgb onSurface = 0xFF1D1B20;
constexpr QRgb primary = 0xFF00897B;
// The fill every mark is expected to have. It comes from the theme constant and not from the
// palette, so a mark drawn with the palette's Highlight fails the colour counts.
constexpr QRgb secondary = AppTheme::secondaryColor;

// Pins the palette roles on the widget itself, so the expected colours do not depend on the
// platform's palette. Probes outside a face or animal expect the AlternateBase value set here.
void useTestTheme(QWidget &w)
{
    QPalette p = w.palette();
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(surface));
    p.setColor(QPalette::WindowText, QColor::fromRgba(onSurface));
    p.setColor(QPalette::Highlight, QColor::fromRgba(primary)); // marks must not take it
    w.setPalette(p);
}

// Renders the widget at `size` on a transparent image and keeps it as a review artefact.
QImage render(QWidget &w, QSize size, const QString &name)
{
    useTestTheme(w);
    w.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background. Pixels the widget does not paint itself
    // therefore stay transparent, which the rounded corner check relies on.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(testArtifactDir() + "/" + name + ".png"));
    return image;
}

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 6)
{
    // Each channel, alpha included, may differ by up to the tolerance, so a transparent pixel
    // never matches an opaque colour even when red, green and blue agree.
    const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(qRed(actual), qRed(expected)) && close(qGreen(actual), qGreen(expected))
        && close(qBlue(actual), qBlue(expected)) && close(qAlpha(actual), qAlpha(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QString::number(actual, 16).toStdString() << " is not "
                                         << QString::number(expected, 16).toStdString();
}

QRgb pixelAt(const QImage &image, QPointF p)
{
    // Takes the pixel that contains the point: x = 57.5 reads column 57. Flooring sends -0.5 to
    // column -1, where a plain cast would round it to column 0.
    return image.pixel(int(std::floor(p.x())), int(std::floor(p.y())));
}

// How many pixels between `inner` and `outer` pixels from `centre` have `colour`.
int countBetween(const QImage &image, QPointF centre, double inner, double outer, QRgb colour,
                 int tolerance = 6)
{
    int count = 0;
    for (int y = int(centre.y() - outer); y <= int(centre.y() + outer); ++y) {
        for (int x = int(centre.x() - outer); x <= int(centre.x() + outer); ++x) {
            // Distance is measured from the middle of the pixel, hence the 0.5. The loop covers
            // the square around the circle, and image.valid() drops the part that lies beyond the
            // image, so a mark near an edge can be counted.
            const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            if (d >= inner && d <= outer && image.valid(x, y) && near(image.pixel(x, y), colour, tolerance))
                ++count;
        }
    }
    return count;
}

// A mark: a disc of `innerRadius` pixels in `fill` (its number may cover part of
// it) inside a white rim reaching `outerRadius`.
void expectMark(const QImage &image, QPointF at, double innerRadius, double outerRadius, QRgb fill)
{
    const double discArea = M_PI * innerRadius * innerRadius;
    const double rimArea = M_PI * (outerRadius * outerRadius - innerRadius * innerRadius);
    // A third of the ideal area is enough, which leaves room for the number and for smoothed
    // edges. With radii 6 and 8 the disc covers about 113 pixels and needs 37; the rim covers
    // about 88 and needs 29.
    EXPECT_GE(countBetween(image, at, 0, innerRadius, fill), int(discArea / 3)) << "mark disc";
    // The rim is only two pixels wide or less, so many of its pixels are blended with their
    // surroundings. The wide tolerance of 48 and the extra pixel of radius let those count as
    // white.
    EXPECT_GE(countBetween(image, at, innerRadius, outerRadius + 1, 0xFFFFFFFF, 48), int(rimArea / 3))
        << "white rim";
}

void press(QWidget &w, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
    // sendEvent delivers synchronously, so a callback has already run when press() returns and the
    // tests can check its result on the next line.
    QCoreApplication::sendEvent(&w, &event);
}

void expectPoint(QPointF actual, double x, double y)
{
    EXPECT_NEAR(actual.x(), x, 1e-9);
    EXPECT_NEAR(actual.y(), y, 1e-9);
}

// Probes each ring on the upward axis in the middle of its band, away from the
// values written on the horizontal axis.
struct RingColour
{
    int value;
    QRgb colour;
};

// Finds the band of a ring from the radius of the ring listed just before it and its own radius,
// then reads the pixel halfway between. This needs rings() ordered from the centre outwards. With
// radii 0.1, 0.2 and 0.3 for 10, 9 and 8, the probe for 8 sits at 0.25.
QRgb bandProbe(const QImage &image, const FaceFit &fit, const RoundFormat &format, int value)
{
    double inner = 0.0;
    double outer = 0.0;
    for (const Ring &ring : format.rings()) {
        if (ring.value == value)
            outer = ring.radius;
        else if (outer == 0.0)
            inner = ring.radius;
    }
    // An inner radius still at zero means the innermost ring was asked for. Starting from the X
    // radius keeps the probe in the band outside the X and off its line.
    if (format.hasX() && inner == 0.0)
        inner = format.xRadius();
    return pixelAt(image, fit.toScreen(0.0, (inner + outer) / 2.0));
}

TEST(FaceTarget, PaintsPrintedRingColours)
{
    // Colours are listed from the highest value down, because the centre check below compares with
    // the first entry. A face may list only some of its rings; the others are not probed.
    const std::vector<std::pair<const char *, std::vector<RingColour>>> faces{
        {"wa18", {{10, 0xFFF2C21B}, {9, 0xFFF2C21B}, {8, 0xFFD9342B}, {7, 0xFFD9342B}, {6, 0xFF2E6FCB},
                  {5, 0xFF2E6FCB}, {4, 0xFF232323}, {3, 0xFF232323}, {2, 0xFFFFFFFF}, {1, 0xFFFFFFFF}}},
        {"nfaa5", {{5, 0xFFFFFFFF}, {4, 0xFF2F5FA8}}},
        {"field", {{5, 0xFF222222}, {4, 0xFFFFFFFF}, {3, 0xFF222222}}},
        {"ifaa_field", {{5, 0xFF2E6FCB}, {4, 0xFF232323}, {3, 0xFF232323}}},
        {"worcester", {{5, 0xFFFFFFFF}, {4, 0xFF222222}, {3, 0xFFFFFFFF}, {2, 0xFF222222}, {1, 0xFFFFFFFF}}},
        {"york", {{9, 0xFFF2C21B}, {7, 0xFFD9342B}, {5, 0xFF2E6FCB}, {3, 0xFF232323}, {1, 0xFFFFFFFF}}},
        {"vegas", {{10, 0xFFF2C21B}, {9, 0xFFF2C21B}, {8, 0xFFD9342B}, {7, 0xFFD9342B}, {6, 0xFF2E6FCB}}},
    };
    for (const auto &[id, colours] : faces) {
        SCOPED_TRACE(id);
        const RoundFormat &format = RoundFormat::byId(QString::fromLatin1(id));
        FaceTarget target(format, {});
        const QImage image = render(target, QSize(500, 500), QStringLiteral("face_target_%1").arg(id));
        const FaceFit fit = target.fit();
        // 230 is 46% of the 500 pixel side. The tap test uses the same share: 92 pixels in a box
        // 200 high.
        EXPECT_DOUBLE_EQ(fit.radius, 230.0);
        for (const RingColour &ring : colours) {
            // The colour function must match exactly, while the painted pixel is compared within a
            // tolerance.
            EXPECT_EQ(faceRingColor(format, ring.value), ring.colour) << ring.value;
            EXPECT_TRUE(near(bandProbe(image, fit, format, ring.value), ring.colour)) << ring.value;
        }
        EXPECT_TRUE(near(pixelAt(image, fit.centre), colours.front().colour)) << "centre";
        // 1.05 radii below the centre is 241.5 pixels, so the probe lands at y = 491.5: past the
        // face but still inside the 500 pixel image.
        EXPECT_TRUE(near(pixelAt(image, fit.toScreen(0.0, -1.05)), surface)) << "outside the face";
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner clipped";
    }
}

TEST(FaceTarget, TapReportsPointsXAndHit)
{
    struct Tap
    {
        const char *id;
        QPointF at; // widget pixels in a 400 x 200 box: centre (200, 100), 92 px per face radius
        int points;
        bool x;
        QPointF hit;
    };
    const std::vector<Tap> taps{
        {"wa18", {200, 100}, 10, true, {0, 0}},
        {"portsmouth", {200, 100}, 10, false, {0, 0}},
        {"wa18", {200 + 46, 100}, 6, false, {0.5, 0}},
        {"wa18", {200, 100 - 46}, 6, false, {0, 0.5}},        // up the screen is up the face
        {"wa18", {200 - 92 * 0.95, 100}, 1, false, {-0.95, 0}},
        {"wa18", {200, 100 + 92 * 1.05}, 0, false, {0, -1.05}}, // below the face: a miss
        {"wa18", {5, 5}, 0, false, {-195.0 / 92, 95.0 / 92}},
        {"field", {200 + 9.2, 100}, 5, true, {0.1, 0}},
    };
    for (const Tap &t : taps) {
        SCOPED_TRACE(std::string(t.id) + " " + std::to_string(t.at.x()) + "," + std::to_string(t.at.y()));
        // Stays empty until the callback runs, which separates a reported miss worth 0 points from
        // a tap that was not reported at all.
        std::optional<std::tuple<QPointF, int, bool>> got;
        FaceTarget target(RoundFormat::byId(QString::fromLatin1(t.id)), {},
                          [&](QPointF hit, int points, bool x) { got = {hit, points, x}; });
        target.resize(400, 200);
        press(target, t.at);
        // A fatal check, since reading the empty optional below would be undefined. It ends the
        // whole test, so later taps in the table are not tried.
        ASSERT_TRUE(got.has_value());
        expectPoint(std::get<0>(*got), t.hit.x(), t.hit.y());
        EXPECT_EQ(std::get<1>(*got), t.points);
        EXPECT_EQ(std::get<2>(*got), t.x);
    }
}

TEST(FaceTarget, ReadOnlyFaceIgnoresTapsAndStillShowsMarks)
{
    // Hits off the face must still be drawn: at 92 pixels per unit the second mark sits at x =
    // 301.2, inside the 400 pixel box.
    const QList<QPointF> marks{{0.5, 0.5}, {1.1, 0.0}}; // the second one missed the face
    // No callback is passed, and that is what makes the target read-only.
    FaceTarget target(RoundFormat::byId(u"wa18"), marks);
    EXPECT_TRUE(target.readOnly());
    const QImage image = render(target, QSize(400, 200), QStringLiteral("face_target_read_only_marks"));
    press(target, QPointF(200, 100)); // nothing to call
    EXPECT_TRUE(target.readOnly());
    EXPECT_EQ(render(target, QSize(400, 200), QStringLiteral("face_target_read_only_after_press")), image)
        << "a press changed the drawing";
    for (const QPointF &mark : marks) {
        expectMark(image, target.fit().toScreen(mark), 4.5, 6.0, secondary);
    }
}

TEST(RingTarget, PaintsFiveColourRings)
{
    const RoundFormat &wa18 = RoundFormat::byId(u"wa18");
    RingTarget target(wa18, {}, [](QPointF, int) {});
    const QImage image = render(target, QSize(500, 500), QStringLiteral("ring_target_wa18"));
    const FaceFit fit = target.fit();
    // 47% of the 500 pixel side. The narrow box test gives the same share of its width: 94 of 200.
    EXPECT_DOUBLE_EQ(fit.radius, 235.0);
    const std::vector<RingColour> rings{{10, 0xFFE8C34A}, {9, 0xFFE8C34A}, {8, 0xFFCF3B2E}, {7, 0xFFCF3B2E},
                                        {6, 0xFF5A8FCF},  {5, 0xFF5A8FCF}, {4, 0xFF2A2119}, {3, 0xFF2A2119},
                                        {2, 0xFFF4F1EA},  {1, 0xFFF4F1EA}};
    for (const RingColour &ring : rings)
        EXPECT_TRUE(near(bandProbe(image, fit, wa18, ring.value), ring.colour)) << ring.value;
    EXPECT_TRUE(near(pixelAt(image, fit.centre), 0xFFE8C34A));

    const QList<QPointF> marks{{0.2, 0.3}, {-0.6, -0.1}};
    // The first target is the parent and deletes this one. It is created only after the parent has
    // been rendered, so it cannot show up in that image.
    auto *marked = new RingTarget(RoundFormat::byId(u"nfaa5"), marks, {}, 320, &target);
    const QImage withMarks = render(*marked, QSize(320, 320), QStringLiteral("ring_target_nfaa5_marks"));
    for (const QPointF &mark : marks)
        expectMark(withMarks, marked->fit().toScreen(mark), 6.0, 8.0, secondary);
}

TEST(RingTarget, NarrowBoxShrinksTheFaceAndTapsReportPoints)
{
    std::vector<std::pair<QPointF, int>> got;
    RingTarget target(RoundFormat::byId(u"wa18"), {}, [&](QPointF hit, int points) { got.emplace_back(hit, points); });
    target.resize(200, 320);
    EXPECT_DOUBLE_EQ(target.fit().radius, 94.0);
    EXPECT_EQ(target.fit().centre, QPointF(100, 160));

    press(target, QPointF(100, 160));               // centre: 10 (the X is not reported)
    // 28.2 pixels over a radius of 94 is 0.3. A hit exactly on a line counts for the ring inside
    // it, so 8 is expected and not 7.
    press(target, QPointF(100 + 0.3 * 94, 160));    // on the 8 line
    press(target, QPointF(100, 160 + 0.95 * 94));   // in the 1
    press(target, QPointF(100, 160 - 1.2 * 94));    // outside every ring
    press(target, QPointF(100, 160), Qt::RightButton); // not a tap
    target.resize(0, 0);
    press(target, QPointF(0, 0)); // no face to hit
    // Six presses but four reports: the right button and the press on the empty box must not reach
    // the callback. Being fatal, the check also guards the indexing below.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].second, 10);
    expectPoint(got[0].first, 0, 0);
    EXPECT_EQ(got[1].second, 8);
    expectPoint(got[1].first, 0.3, 0);
    EXPECT_EQ(got[2].second, 1);
    expectPoint(got[2].first, 0, -0.95);
    EXPECT_EQ(got[3].second, 0);
    expectPoint(got[3].first, 0, 1.2);
}

// In a layout with room to spare each target keeps its box height and takes the width.
TEST(TargetBox, KeepsItsHeightInALayout)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *face = new FaceTarget(RoundFormat::byId(u"wa18"), {});
    auto *ring = new RingTarget(RoundFormat::byId(u"wa18"), {}, [](QPointF, int) {});
    auto *zone = new ZoneTarget(ScoringSystem::byId(u"asa"), std::nullopt, {}, {}, true, 160);
    // Adding a widget to the layout makes the page its parent, so the page deletes all three.
    for (QWidget *w : std::initializer_list<QWidget *>{face, ring, zone})
        layout->addWidget(w);
    // The three boxes need 680 pixels plus spacing, so 1200 leaves spare height that none of them
    // may take.
    page.resize(500, 1200);
    // The page is never shown, so the layout has to be run by hand before the sizes below can be
    // read.
    layout->activate();
    const std::vector<std::pair<QWidget *, int>> heights{{face, 200}, {ring, 320}, {zone, 160}};
    for (const auto &[w, h] : heights) {
        EXPECT_EQ(w->height(), h);
        EXPECT_EQ(w->width(), 500);
    }
    EXPECT_EQ(face->fit().centre, QPointF(250, 100));
}

TEST(ZoneTarget, FitsTheAnimalIntoItsBox)
{
    ZoneTarget target(ScoringSystem::byId(u"asa"), std::nullopt, {}, {}, true, 160);
    target.resize(400, 160);
    // The unit is the smaller of width / 3.9 and height / 2.6. Here height decides: 160 / 2.6 =
    // 61.538. The centre lies a quarter unit left of the middle: 200 - 15.385 = 184.615.
    EXPECT_NEAR(target.fit().unit, 61.538, 1e-3);
    EXPECT_NEAR(target.fit().centre.x(), 184.615, 1e-3);
    EXPECT_DOUBLE_EQ(target.fit().centre.y(), 80.0);
    target.resize(300, 320);
    // Now width decides: 300 / 3.9 = 76.923, and the centre is 150 - 19.231 = 130.769.
    EXPECT_NEAR(target.fit().unit, 76.923, 1e-3);
    EXPECT_NEAR(target.fit().centre.x(), 130.769, 1e-3);
    EXPECT_DOUBLE_EQ(target.fit().centre.y(), 160.0);
}

TEST(ZoneTarget, TapsScoreUnderTheSystemAndBonus)
{
    struct Tap
    {
        const char *system;
        // Decides what the upper spot is worth: under asa the hit (0, 0.42) gives 14 with it on
        // and 12 with it off.
        bool bonusOn;
        QPointF ring; // vitals-radius units; the 390 x 260 box has 100 px per unit, centre (170, 130)
        int points;
    };
    const std::vector<Tap> taps{
        {"asa", true, {0, 0}, 12},    // the lower spot covers the vitals centre
        {"asa", true, {0, 0.42}, 14},
        {"asa", false, {0, 0.42}, 12},
        {"asa", true, {0.45, 0.1}, 10},
        {"asa", true, {-0.8, 0}, 8},
        {"asa", true, {1.8, 0}, 5},    // just inside the body's right end
        {"asa", true, {2.0, 0}, 0},    // off the animal
        {"asa", true, {0.25, 1.1}, 5}, // on the body's top edge
        {"ibo", true, {0, 0.2}, 11},
        {"wa3d", true, {0.18, 0}, 10},
        {"nfaa", false, {0.56, 0}, 8},
    };
    for (const Tap &t : taps) {
        SCOPED_TRACE(std::string(t.system) + " " + std::to_string(t.ring.x()) + "," + std::to_string(t.ring.y()));
        std::optional<std::pair<QPointF, int>> got;
        ZoneTarget target(ScoringSystem::byId(QString::fromLatin1(t.system)), std::nullopt, {},
                          [&](QPointF hit, int points) { got = {hit, points}; }, t.bonusOn, 260);
        target.resize(390, 260);
        // Subtracting y turns face units into pixels that grow downwards: (0, 0.42) is pressed at
        // (170, 88).
        press(target, QPointF(170 + t.ring.x() * 100, 130 - t.ring.y() * 100));
        ASSERT_TRUE(got.has_value());
        expectPoint(got->first, t.ring.x(), t.ring.y());
        EXPECT_EQ(got->second, t.points);
    }
}

TEST(ZoneTarget, PaintsBodyZonesAndMarks)
{
    const QPointF hit(0.8, -0.3);
    const QPointF mark(-0.5, 0.6);
    // The current hit and the list of earlier marks are separate arguments, but both must come out
    // as the same kind of mark.
    ZoneTarget target(ScoringSystem::byId(u"asa"), hit, {mark}, {}, true, 260);
    const QImage image = render(target, QSize(390, 260), QStringLiteral("zone_target_asa_marks"));
    const ZoneFit fit = target.fit();
    struct Probe
    {
        QPointF ring;
        QRgb colour;
        const char *what;
    };
    const std::vector<Probe> probes{
        {{0, 0}, 0xFFCF3B2E, "lower spot at the vitals centre"},
        {{0.06, 0.42}, 0xFFCF3B2E, "upper spot"},
        {{-0.45, 0.1}, 0xFFE4A24A, "10 ring"},
        {{-0.8, -0.2}, 0xFFD9C29A, "8 ring"},
        {{1.5, -0.4}, 0xFFB08A5A, "body"},
        {{-1.5, 1.1}, surface, "outside the animal"},
    };
    for (const Probe &p : probes)
        EXPECT_TRUE(near(pixelAt(image, fit.toScreen(p.ring)), p.colour)) << p.what;
    for (const QPointF &m : {hit, mark}) {
        const QPointF at = fit.toScreen(m);
        EXPECT_TRUE(near(pixelAt(image, at), 0xFFFFFFFF)) << "white dot";
        expectMark(image, at, 6.0, 8.0, secondary);
    }

    // Read-only: a tap changes nothing and the drawing stays.
    press(target, fit.toScreen(0, 0));
    EXPECT_TRUE(target.readOnly());

    // Runs over the full list of systems, so a newly added one is checked too. The id in the image
    // name keeps each system's picture separate.
    for (const ScoringSystem &system : ScoringSystem::all()) {
        ZoneTarget plain(system, std::nullopt, {}, {}, false, 190);
        const QImage drawn = render(plain, QSize(320, 190), QStringLiteral("zone_target_%1").arg(system.id()));
        EXPECT_TRUE(near(pixelAt(drawn, plain.fit().toScreen(0.0, 0.0)), 0xFFCF3B2E)) << system.id().toStdString();
    }
}

} // namespace
