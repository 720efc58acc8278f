/*
 * Checks how the brand marks are painted and how the application bar chooses what stands at its
 * two ends. The marks are painted into images and judged by the colour or opacity of chosen
 * points. The bar tests go through a fixture that builds a navigation stack with a bar on its top
 * page. What the bar shows depends on its options, its place in the stack, the archer behind the
 * hints and the text scale. The last two are shared by the whole process, so the fixture resets
 * them after each test.
 */
#include "help/help_hints.h"
#include "platform/accessibility_settings.h"
#include "ui/kit/kit_test_support.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/brand_app_bar.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Green-ish, cream-ish and gold-ish by channel shape.
bool isGreen(const QColor &c)
{
    // Greys fail because green must lead red by more than 20. Blue merely has to stay below green,
    // so bluish greens pass too.
    return c.green() > c.red() + 20 && c.green() > c.blue();
}
bool isCream(const QColor &c)
{
    // White passes as well: this tells cream from green, not from white.
    return c.red() > 200 && c.green() > 200 && c.blue() > 180;
}
bool isGold(const QColor &c)
{
    // The low limit on blue keeps cream out, which needs blue above 180.
    return c.red() > 190 && c.green() > 120 && c.blue() < 110;
}

// A design-square point of the glyph on a canvas of `side`.
QPointF glyphPoint(double x, double y, double side)
{
    // The design square starts at (153, 52) and is 760 wide. With a side of 200, the point (512,
    // 512) lands at about (94.5, 121.1).
    return QPointF((x - 153) * side / 760, (y - 52) * side / 760);
}

TEST(KitBrandMarks, GlyphVanesByTheme)
{
    const double side = 200;
    // A point inside the upright vane, and the same point turned 120 degrees about the centre.
    const QPointF top = glyphPoint(520, 300, side);
    // The centre is (512, 512) in design units. The upright point lies (8, -212) from it, and a
    // clockwise turn of 120 degrees makes that (179.6, 112.9), which gives (691.6, 624.9).
    const QPointF sideVane = glyphPoint(691.6, 624.9, side);
    const QPointF bar = glyphPoint(512, 512, side);
    const QPointF nock = glyphPoint(570, 512, side);
    for (const bool dark : {false, true}) {
        const QImage image = kitRender(QSize(200, 200), Qt::transparent,
                                       [&](QPainter &p) { paintBrandGlyph(p, QRectF(0, 0, side, side), dark); });
        image.save(kitShotName(QStringLiteral("brand_glyph"), dark));
        // The upright vane is gold in both themes. The side vane is the part that switches, green
        // on light and cream on dark, while the bar and the nock keep their colours.
        EXPECT_TRUE(isGold(pixel(image, top.x(), top.y()))) << dark;
        const QColor sideColor = pixel(image, sideVane.x(), sideVane.y());
        EXPECT_TRUE(dark ? isCream(sideColor) : isGreen(sideColor)) << dark << sideColor.name().toStdString();
        EXPECT_TRUE(nearArgb(pixel(image, bar.x(), bar.y()), QColor(0xF4, 0xEF, 0xE2)));
        EXPECT_TRUE(nearArgb(pixel(image, nock.x(), nock.y()), QColor(0x12, 0x20, 0x1A)));
        // The glyph brings no backdrop of its own, so the corner stays transparent.
        EXPECT_EQ(pixel(image, 2, 2).alpha(), 0);
    }
}

TEST(KitBrandMarks, MarksAndLetterG)
{
    for (const bool dark : {false, true}) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        auto *mark = new BrandMark(72);
        layout->addWidget(mark);
        layout->addWidget(new BrandGlyph(36));
        auto *g = new GoogleIcon(18, Qt::white);
        layout->addWidget(g);
        auto host = kitHost(dark, row);
        const QImage image = kitShot(host.get(), QStringLiteral("brand_marks"), dark);
        EXPECT_EQ(BrandMark::imageFor(dark), dark ? ":/assets/brand/splash_dark.png" : ":/assets/brand/splash_light.png");
        // A path missing from the resources would load as a null pixmap without any error, so the
        // image itself is checked as well as its name.
        EXPECT_FALSE(QPixmap(BrandMark::imageFor(dark)).isNull());
    }
    // The letter G: the stroke at the left of the ring, the gap at the upper right, the bar to the right.
    const QImage g = kitRender(QSize(100, 100), Qt::transparent,
                               [](QPainter &p) { paintGoogleIcon(p, QRectF(0, 0, 100, 100), Qt::black); });
    g.save(kitShotName(QStringLiteral("letter_g"), false));
    EXPECT_GT(pixel(g, 10, 50).alpha(), 200);
    EXPECT_EQ(pixel(g, 85, 30).alpha(), 0);
    EXPECT_GT(pixel(g, 70, 50).alpha(), 200);
    // This point is on the middle column just below the top stroke, inside the hollow of the ring.
    EXPECT_EQ(pixel(g, 50, 20).alpha() > 0, false);
}

// Shared set-up for the bar tests. build() makes the widgets and hands them back as Pages, and
// TearDown undoes the process-wide settings, even when an ASSERT has ended a test early.
class KitBrandAppBar : public ::testing::Test
{
protected:
    void TearDown() override
    {
        AccessibilitySettings::instance().setTextScale(1.0);
        // Drops a source that may still refer to local variables of the finished test.
        setHintArcherSource(nullptr);
    }

    // A stack with a root page and, when `pushed`, a second page; the bar sits on the top page.
    struct Pages
    {
        // Keeps the widgets below alive: the two plain pointers are valid only as long as this
        // host is.
        std::unique_ptr<QWidget> host;
        NavigationStack *stack;
        BrandAppBar *bar;
    };
    Pages build(BrandAppBar::Options options, bool pushed, bool dark = false, bool paneRoot = false)
    {
        auto *root = new QWidget;
        auto *stack = new NavigationStack(root);
        QWidget *page = root;
        if (paneRoot)
            PaneRoot::mark(root);
        if (pushed) {
            page = new QWidget;
            stack->push(page);
        }
        auto *layout = new QVBoxLayout(page);
        // Without margins the bar sits right at the page's edges, which the pixel search in the
        // screenshot test counts on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new BrandAppBar(std::move(options), page);
        layout->addWidget(bar);
        layout->addStretch();
        auto host = kitHost(dark, stack, QSize(420, 140));
        // Runs last, when the stack is already in its host, so that the bar picks its parts from
        // the finished widget tree.
        bar->rebuild();
        return {std::move(host), stack, bar};
    }
};

// The back button shows on a pushed page, or at the root when asked for, unless the root is marked
// as a pane root. The kicker is its exact opposite. The help button needs a help key and an archer
// who is neither beginner nor youth; having no archer counts as wanting hints. The faded glyph
// fills the trailing end when there is a back button and no help button.
TEST_F(KitBrandAppBar, LeadingAndTrailingCases)
{
    struct Case
    {
        const char *name;
        bool pushed;
        bool showBackAtRoot;
        bool paneRoot;
        std::optional<QString> helpKey;
        std::optional<QString> experience; // none: no archer
        bool back, kicker, faded, help;
    };
    const Case cases[] = {
        {"first page", false, false, false, {}, {}, false, true, false, false},
        {"first page, back at root", false, true, false, {}, {}, true, false, true, false},
        {"pane root keeps the glyph", false, true, true, {}, {}, false, true, false, false},
        {"pushed, no help", true, false, false, {}, {}, true, false, true, false},
        {"pushed, help, hints off", true, false, false, "sight_tape", "advanced", true, false, false, true},
        {"pushed, help, beginner", true, false, false, "sight_tape", "beginner", true, false, true, false},
        {"pushed, help, youth", true, false, false, "sight_tape", "youth", true, false, true, false},
        {"pushed, help, no archer", true, false, false, "sight_tape", {}, true, false, true, false},
        {"first page with help, hints off", false, false, false, "sight_tape", "intermediate", false, true, false, true},
    };
    for (const Case &c : cases) {
        // Set before build() because the bar looks at the archer while it is put together. The
        // lambda refers to the current row of the table, which outlives the bar made in this pass.
        setHintArcherSource([&c]() -> std::optional<ArcherProfile> {
            if (!c.experience)
                return std::nullopt;
            ArcherProfile archer;
            archer.experience = *c.experience;
            return archer;
        });
        BrandAppBar::Options options;
        options.title = QStringLiteral("Sight tape");
        options.showBackAtRoot = c.showBackAtRoot;
        options.helpKey = c.helpKey;
        auto pages = build(options, c.pushed, false, c.paneRoot);
        EXPECT_EQ(pages.bar->showsBack(), c.back) << c.name;
        EXPECT_EQ(pages.bar->showsKicker(), c.kicker) << c.name;
        EXPECT_EQ(pages.bar->showsFadedGlyph(), c.faded) << c.name;
        EXPECT_EQ(pages.bar->showsHelpButton(), c.help) << c.name;
    }
    // The key has no tutorial, yet the help button appeared for it above, so the button depends on
    // the key and the archer and not on a tutorial being there.
    EXPECT_FALSE(tutorialFor(QStringLiteral("sight_tape")));
}

TEST_F(KitBrandAppBar, BackClosesThePushedPage)
{
    BrandAppBar::Options options;
    options.title = QStringLiteral("Details");
    auto pages = build(options, true);
    ASSERT_EQ(pages.stack->depth(), 2);
    auto buttons = pages.bar->findChildren<QToolButton *>();
    // The button is found by its tooltip, so changing that text breaks this test. The ASSERT below
    // stops the test before an end iterator could be dereferenced.
    auto back = std::find_if(buttons.begin(), buttons.end(), [](QToolButton *b) { return b->toolTip() == "Back"; });
    ASSERT_NE(back, buttons.end());
    (*back)->click();
    // The bar belongs to the page that was just closed, so the stack alone is read after the
    // click.
    EXPECT_EQ(pages.stack->depth(), 1);
}

TEST_F(KitBrandAppBar, IconWidgetTabsAndTextScale)
{
    BrandAppBar::Options options;
    options.title = QStringLiteral("Arrows");
    // Both an icon name and an icon widget are given on purpose: the widget must win the slot, as
    // the iconSlot check shows.
    options.icon = QStringLiteral("star");
    auto *arrow = new ArrowIcon(24);
    options.iconWidget = arrow;
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("One"));
    tabs->addTab(QStringLiteral("Two"));
    options.bottom = tabs;
    auto pages = build(options, false);
    EXPECT_EQ(pages.bar->iconSlot(), arrow);
    // The bar itself is 56 high, and a bottom widget adds its own height below that.
    EXPECT_EQ(pages.bar->sizeHint().height(), 56 + tabs->sizeHint().height());

    BrandAppBar::Options plain;
    plain.title = QStringLiteral("Plain");
    // The temporary Pages lives until the end of this statement, so its bar can still be measured
    // here.
    EXPECT_EQ(build(plain, false).bar->sizeHint().height(), 56);

    // No rebuild is called here: the open bar has to follow the scale by itself. The kicker is
    // gone at 1.4 and back at 1.3, so the limit lies between the two.
    AccessibilitySettings::instance().setTextScale(1.4);
    EXPECT_FALSE(pages.bar->showsKicker());
    AccessibilitySettings::instance().setTextScale(1.3);
    EXPECT_TRUE(pages.bar->showsKicker());
}

TEST_F(KitBrandAppBar, Screenshots)
{
    for (const bool dark : {false, true}) {
        BrandAppBar::Options first;
        first.title = QStringLiteral("Sight tape");
        first.icon = QStringLiteral("center_focus_strong");
        auto firstPage = build(first, false, dark);
        const QImage shot = kitShot(firstPage.host.get(), QStringLiteral("bar_first_page"), dark);
        // The glyph's gold vane sits in the leading slot, 12 px in.
        bool gold = false;
        // Searches y from 12 to 67, the 56 px height of the bar, and x from 24 to 59, and stops at
        // the first gold pixel.
        for (int y = 12; y < 12 + 56 && !gold; ++y) {
            for (int x = 12 + 12; x < 12 + 48 && !gold; ++x)
                gold = isGold(shot.pixelColor(x, y));
        }
        EXPECT_TRUE(gold);

        BrandAppBar::Options pushed;
        pushed.title = QStringLiteral("Arrow details");
        pushed.iconWidget = new BowIcon(24);
        auto pushedPage = build(pushed, true, dark);
        kitShot(pushedPage.host.get(), QStringLiteral("bar_pushed_page"), dark);

        // Raised before the bar is built and put back at the end of the pass, because the first
        // two pictures of the next theme need the normal scale.
        AccessibilitySettings::instance().setTextScale(1.4);
        BrandAppBar::Options scaled;
        scaled.title = QStringLiteral("A long title that has to shrink to fit the bar");
        auto scaledPage = build(scaled, false, dark);
        kitShot(scaledPage.host.get(), QStringLiteral("bar_text_scale"), dark);
        EXPECT_FALSE(scaledPage.bar->showsKicker());
        auto *title = scaledPage.bar->findChild<FitText *>();
        ASSERT_NE(title, nullptr);
        // A scale below 1 proves that the long title was shrunk to fit.
        EXPECT_LT(title->fitScale(), 1.0);
        AccessibilitySettings::instance().setTextScale(1.0);
    }
}

} // namespace

// Switching the theme restyles every widget of the application while the bar rebuilds
// itself: the old row must outlive that walk, and only the new one may remain after it.
TEST_F(KitBrandAppBar, SurvivesAThemeSwitchWithOneRow)
{
    BrandAppBar::Options options;
    options.title = QStringLiteral("Sight tape");
    auto pages = build(options, true);
    pages.host->show();
    const qsizetype buttons = pages.bar->findChildren<QToolButton *>().size();
    // With no buttons at all, the final comparison would hold without proving anything.
    ASSERT_GT(buttons, 0);

    // The palette and style sheet belong to the whole application, so both are saved here and
    // restored at the end for the tests that follow.
    const QPalette before = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    // Whichever theme was set before, three steps in this order give at least two real switches.
    for (const AppTheme &theme : {AppTheme::dark(), AppTheme::light(), AppTheme::dark()}) {
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
        // Objects released with deleteLater are not reliably freed by processEvents when no event
        // loop is running, so their deletion is asked for by name. The call after the loop catches
        // what the last pass left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An old row left behind would raise this count, and a lost new row would lower it.
    EXPECT_EQ(pages.bar->findChildren<QToolButton *>().size(), buttons);
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(before);
}
