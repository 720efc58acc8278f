/*
 * Drives the kinetic energy screen and the spine selector through their fields and setters, and
 * checks the numbers, texts and stored inputs that follow. Text goes into a field's inner line
 * edit and a click is sent straight to the chart, so results are read without waiting for the
 * event loop. Two objects outlive a single test: InputMemory, which keeps typed values and
 * choices, and CatalogData, whose arrow list one test replaces. The spine fixture therefore saves
 * that list before a test and puts it back afterwards.
 */
#include "data/catalog/catalog_data.h"
#include "features/tools/ui/calculators/arrow_energy_screen.h"
#include "features/tools/ui/calculators/downrange_chart.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/number_field.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

namespace {

// setText sends textChanged but not textEdited, so what follows from it cannot depend on the
// signal that only real typing sends.
void setFieldText(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
}

// Presses the left button at a given x; the height is fixed at 100, as the tests vary only the x.
// sendEvent handles the event before it returns, which is why the event can live on the stack.
void press(QWidget *widget, double x)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, 100), widget->mapToGlobal(QPointF(x, 100)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// ---- kinetic energy

using CalcEnergyScreen = CalcFixture;

TEST_F(CalcEnergyScreen, FirstOpeningAndTheActiveBow)
{
    {
        // This screen is gone before any bow exists. Without a speed there is nothing to work out:
        // the table is empty, the setup stays open and the hint to fill it in shows.
        ArrowEnergyScreen screen(services.registry);
        EXPECT_EQ(screen.speedField()->text(), "");
        EXPECT_EQ(screen.weightField()->text(), "400");
        EXPECT_EQ(screen.diameterField()->text(), "0.246");
        EXPECT_EQ(screen.fletching(), "3 x 3 in vanes");
        EXPECT_TRUE(screen.mainRows()->empty());
        EXPECT_TRUE(screen.setupOpen());
        EXPECT_TRUE(named(&screen, "fillIn")->isVisibleTo(&screen));
    }
    addArcher(QStringLiteral("advanced"));
    // The speed field shows a whole number: 288.4 becomes "288". With the speed known, the table
    // has its ten rows at once and the setup starts closed.
    const BowProfile bow = addBow(62, 29, 288.4);
    makeActive(bow.id, std::nullopt);
    ArrowEnergyScreen screen(services.registry);
    EXPECT_EQ(screen.speedField()->text(), "288");
    EXPECT_EQ(screen.mainRows()->size(), 10u);
    EXPECT_FALSE(screen.setupOpen());
}

TEST_F(CalcEnergyScreen, ComparisonSummaryUnitsAndTheSameTable)
{
    InputMemory::instance().set(QStringLiteral("tape.peepHeight"), QStringLiteral("0.5"));
    ArrowEnergyScreen screen(services.registry);
    screen.resize(480, 1200);
    screen.show();
    setFieldText(screen.speedField(), "280");
    setFieldText(screen.weightField(), "450");
    // By the usual formulas for grains and feet per second: 450 × 280² / 450240 is about 78.4, and
    // 450 × 280 / 225400 about 0.559.
    EXPECT_TRUE(screen.summary().startsWith("Leaves the bow with 78.4 ft-lb of energy and 0.559 lb-s of momentum."));
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("energy.speed")), "280");

    // The comparison starts 50 above the typed 450. Its estimated speed is only a placeholder, so
    // the field stays empty until the user types; a typed 250 then takes the estimate's place and
    // hides the note.
    screen.setCompare(ArrowEnergyScreen::Compare::weight);
    EXPECT_EQ(screen.compareWeight(), 500);
    EXPECT_EQ(screen.compareSpeedField()->placeholderText(), "268");
    EXPECT_TRUE(named(&screen, "estimateNote")->isVisibleTo(&screen));
    screen.compareSpeedField()->setText("250");
    EXPECT_FALSE(named(&screen, "estimateNote")->isVisibleTo(&screen));
    EXPECT_EQ(screen.compareSetup()->speedFps, 250);
    // The slider's position is not the weight itself: 60 stands for 400. Moving it clears the
    // typed 250, which was entered for the arrow of 500.
    named<QSlider>(&screen, "compareWeightSlider")->setValue(60);
    EXPECT_EQ(screen.compareWeight(), 400);
    EXPECT_EQ(screen.compareSpeedField()->text(), "");

    // Unchanged inputs hand back the same tables, so the chart does not repaint.
    const PerformanceRows main = screen.mainRows();
    const PerformanceRows compare = screen.compareRows();
    const int repaints = screen.chart()->repaintRequests();
    screen.refresh();
    EXPECT_EQ(screen.mainRows(), main);
    EXPECT_EQ(screen.compareRows(), compare);
    EXPECT_EQ(screen.chart()->repaintRequests(), repaints);
    // Picking a row changes the drawing and not the numbers: exactly one more repaint request, and
    // the main table stays the same.
    screen.select(7);
    EXPECT_EQ(screen.chart()->repaintRequests(), repaints + 1);
    EXPECT_EQ(screen.mainRows(), main);

    // The sight distance: 3 → 5, 150 → 100, blank → 20; metres keep the number.
    setFieldText(screen.zeroField(), "");
    screen.setTableView(true);
    EXPECT_TRUE(screen.tableNote().contains("sight set for 20.0 yd"));
    setFieldText(screen.zeroField(), "30");
    // The number is kept and not converted: 30 yd becomes 30 m, not 27.4 m. The rows are in metres
    // too, starting at 10.
    screen.setMetric(true);
    EXPECT_TRUE(screen.tableNote().contains("sight set for 30.0 m"));
    EXPECT_EQ(screen.mainRows()->front().distance, 10);
    EXPECT_TRUE(screen.summary().contains("At 100 m it keeps"));
}

TEST_F(CalcEnergyScreen, ChartPicksAndSkipsRepaints)
{
    ArrowEnergyScreen screen(services.registry);
    screen.resize(480, 1200);
    screen.show();
    setFieldText(screen.speedField(), "300");
    // Lets the layout settle first, since the presses below are placed by the chart's width.
    QApplication::processEvents();
    DownrangeChart *chart = screen.chart();
    ASSERT_GT(chart->width(), 100);
    // Presses near the edges pick the nearest end: index 0 at the left, and 9, the last of ten
    // rows, at the right.
    press(chart, 2);
    EXPECT_EQ(screen.selected(), 0);
    press(chart, chart->width() - 1);
    EXPECT_EQ(screen.selected(), 9);
    const int repaints = chart->repaintRequests();
    press(chart, chart->width() - 3); // the same row: nothing to redraw
    EXPECT_EQ(chart->repaintRequests(), repaints);
    EXPECT_TRUE(chart->accessibleName().startsWith("Kinetic energy from 10 to 100 yd. At 100 yd: "));

    // A chart too narrow for a plot picks the first row.
    DownrangeChart narrow;
    narrow.resize(50, 240);
    DownrangeChartInputs in = chart->inputs();
    // Starts from a row other than the first, so that picking 0 is a real change. The -1 below
    // tells a pick of row 0 from no signal at all.
    in.selected = 4;
    narrow.setInputs(in);
    int picked = -1;
    QObject::connect(&narrow, &DownrangeChart::picked, [&](int i) { picked = i; });
    press(&narrow, 30);
    EXPECT_EQ(picked, 0);
    narrow.grab(); // paints without a series

    screenshots(QStringLiteral("kinetic_energy_graph"), [this] {
        auto *page = new ArrowEnergyScreen(services.registry);
        page->setCompare(ArrowEnergyScreen::Compare::weight);
        return page;
    }, {480, 1300});
    screenshots(QStringLiteral("kinetic_energy_table"), [this] {
        auto *page = new ArrowEnergyScreen(services.registry);
        page->setTableView(true);
        page->setStat(ArrowStat::aim);
        return page;
    }, {480, 1300});
}

// ---- spine selector

class CalcSpineScreen : public CalcFixture
{
protected:
    // The catalog is one shared object, so a list changed by a test would reach the tests after
    // it. TearDown also runs when an ASSERT ends the test early, and undoes the steps in reverse
    // order.
    void SetUp() override
    {
        CalcFixture::SetUp();
        saved = CatalogData::instance().arrows;
    }
    void TearDown() override
    {
        CatalogData::instance().arrows = saved;
        CalcFixture::TearDown();
    }
    QList<CatalogArrow> saved;
};

TEST_F(CalcSpineScreen, FromABowToAnAddedShaft)
{
    addArcher(QStringLiteral("advanced"));
    // A bow speed of 0 counts as unknown, so the speed field stays blank. The length of 28.0 is a
    // proposal, one below the bow's 29, and its note goes away once a length is typed.
    const BowProfile bow = addBow(70, 29, 0);
    // A catalog without 3D shafts: that chip then ranks nothing.
    QList<CatalogArrow> no3d;
    for (const CatalogArrow &a : saved)
        if (a.category != QStringLiteral("3D"))
            no3d << a;
    CatalogData::instance().arrows = no3d;
    SpineSelectorScreen screen(services.registry, bow);
    screen.resize(480, 1000);
    screen.show();
    EXPECT_EQ(screen.weightField()->text(), "70");
    EXPECT_EQ(screen.lengthField()->text(), "28.0");
    EXPECT_EQ(screen.knownSpeedField()->text(), "");
    EXPECT_TRUE(screen.lengthNoteShown());
    EXPECT_TRUE(named(&screen, "nothingToRank")->isVisibleTo(&screen));
    setFieldText(screen.lengthField(), "29");
    EXPECT_FALSE(screen.lengthNoteShown());

    setFieldText(screen.weightField(), "60");
    setFieldText(screen.pointField(), "125");
    // Length 29 and point 125 raise the typed 60 to 68. The spine comes from the solver and not
    // from a fixed number, so this checks that the title agrees with it.
    EXPECT_EQ(screen.resultTitle(), QStringLiteral("Effective weight 68 lb → spine %1")
                                        .arg(QString::number(SpineSolver::recommendedSpine(68), 'f', 0)));
    ASSERT_GT(screen.shafts()->rowCount(), 0);
    screen.setCategory(QStringLiteral("3D"));
    EXPECT_EQ(screen.shafts()->rowCount(), 0);
    // Lifts the filter again, so that there is a first row to add below.
    screen.setCategory(std::nullopt);

    const int before = services.profiles().arrows().size();
    screen.addToArrows(0);
    // The second call meets the arrow just added: the count grows by one only, and the bar says
    // that it is already there.
    screen.addToArrows(0);
    const QList<ArrowProfile> arrows = services.profiles().arrows();
    ASSERT_EQ(arrows.size(), before + 1);
    const RankedShaft &first = screen.shafts()->shaft(0);
    EXPECT_EQ(arrows.last().catalogId, first.arrow.id());
    EXPECT_EQ(arrows.last().spine, first.match.spine);
    EXPECT_TRUE(barTexts(&screen).last().endsWith(" at this length and point weight is already in your arrows."));
    // Length and point weight count in telling arrows apart, so at 126 the first row can be added:
    // two more than before in all.
    setFieldText(screen.pointField(), "126");
    screen.addToArrows(0);
    EXPECT_EQ(services.profiles().arrows().size(), before + 2);
}

TEST_F(CalcSpineScreen, BowSpeedCountsOnlyFromThePicker)
{
    addArcher(QStringLiteral("advanced"));
    const BowProfile fast = addBow(60, 29, 340);
    SpineSelectorScreen screen(services.registry, fast);
    setFieldText(screen.lengthField(), "29");
    setFieldText(screen.pointField(), "125");
    // The same 60, 29 and 125 give 68 without a bow, so this bow's speed of 340 adds 3. Taking the
    // bow out of the picker drops that share but keeps the weight in the field.
    EXPECT_EQ(spine_advice::effectiveWeight(screen.inputs()), 71);
    screen.chooseBow(std::nullopt);
    EXPECT_EQ(spine_advice::effectiveWeight(screen.inputs()), 68);
    screen.setCam(CamType::hard);
    screen.setFingers(true);
    // Hard cam and fingers together add 10 to the 68. Both choices are remembered as text, the
    // second as "1".
    EXPECT_EQ(spine_advice::effectiveWeight(screen.inputs()), 78);
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("spine.cam")), "hard");
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("spine.fingers")), "1");
}

TEST_F(CalcSpineScreen, Screenshots)
{
    addArcher(QStringLiteral("advanced"));
    const BowProfile bow = addBow(60, 29, 300);
    // Stored before the pages are built, because the function below makes a new screen on which
    // nothing is typed.
    InputMemory::instance().set(QStringLiteral("spine.point"), QStringLiteral("125"));
    screenshots(QStringLiteral("spine_selector"), [&] { return new SpineSelectorScreen(services.registry, bow); },
                {480, 1400});
}
