#include "features/sight_tape/tape_layout.h"
#include "features/tools/calculators/label_png.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/calculators/equipment_cost_screen.h"
#include "features/tools/ui/calculators/handicap_screen.h"
#include "features/tools/ui/calculators/wind_weather_screen.h"
#include "features/tools/ui/printing/label_printer_sheet.h"
#include "features/tools/ui/printing/printable_sheets_screen.h"
#include "features/tools/ui/tool_pages.h"
#include "ui/desk/desk_key_support.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/location_field.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPdfDocument>
#include <QBuffer>
#include <QToolButton>

namespace {

// QLineEdit::setText does not send textEdited, which only a user's typing does, so both edit
// signals are sent by hand for the screen to react as it would to typing.
void type(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
    emit field->edited(text);
}

// Gives the page count, or -1 when the bytes can't be read as a PDF, so a broken file fails both
// the "at least 1" and the "exactly 1" checks.
int pdfPages(const QByteArray &pdf)
{
    // QBuffer needs an array it may write to, so the const bytes are copied first.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : -1;
}

} // namespace

// ---- handicap

using CalcHandicapScreen = CalcFixture;

// Goes through what can be typed in the score field. Blank, letters and a fraction ask for a
// score, 601 is over the round's limit, spaces around 590 are ignored, and 0 is a real score with
// handicap 150.
TEST_F(CalcHandicapScreen, ResultTextsAndTable)
{
    HandicapScreen screen;
    screen.resize(480, 900);
    screen.show();
    struct Case
    {
        QString typed;
        QString result;
    };
    for (const Case &c : std::vector<Case>{{"", "Enter a score to see its handicap."},
                                           {"abc", "Enter a score to see its handicap."},
                                           {"12.5", "Enter a score to see its handicap."},
                                           {"601", "That is more than the round allows."},
                                           {" 590 ", "Handicap 13"},
                                           {"0", "Handicap 150"}}) {
        type(screen.scoreField(), c.typed);
        EXPECT_EQ(screen.result(), c.result) << c.typed.toStdString();
    }
    // The table runs from handicap 10 to 80 whatever was typed last, here 0. A higher handicap
    // goes with a lower score: 594 at the top, 202 at the bottom.
    EXPECT_EQ(screen.table().first(), (std::pair<QString, QString>{"Handicap 10", "594"}));
    EXPECT_EQ(screen.table().last(), (std::pair<QString, QString>{"Handicap 80", "202"}));

    // Portsmouth from the picker: the score stays and reads anew.
    type(screen.scoreField(), "590");
    // Picks by position, so the id check that follows makes sure entry 4 really is Portsmouth. The
    // same 590 that gave handicap 13 on the first round gives 23 here.
    pickOption(named<QWidget>(&screen, "round"), 4);
    EXPECT_EQ(screen.format().id(), "portsmouth");
    EXPECT_EQ(screen.result(), "Handicap 23");
    EXPECT_EQ(screen.scoreField()->lineEdit()->placeholderText(), "out of 600");
}

// ---- equipment costs

using CalcCostScreen = CalcFixture;

TEST_F(CalcCostScreen, NothingCostedThenFilters)
{
    const ArcherProfile archer = addArcher(QStringLiteral("advanced"));
    {
        // The year is passed in, so the "so far" total does not depend on the day the test runs.
        EquipmentCostScreen screen(services.registry, 2026);
        EXPECT_EQ(named(&screen, "total")->text(), "$0");
        EXPECT_EQ(named(&screen, "yearTotal")->text(), "$0");
        EXPECT_TRUE(named(&screen, "empty")->text().startsWith("Nothing costed yet"));
        // isHidden tells whether the button itself was hidden; isVisible would be false for it in
        // any case, as this screen is never shown.
        EXPECT_TRUE(screen.filterButton()->isHidden());
    }
    BowProfile bow = addBow();
    bow.costUsd = 899.99;
    bow.purchasedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    services.profiles().saveBow(bow);
    GearItem sight;
    sight.archerId = *archer.id;
    sight.category = QStringLiteral("Sight");
    sight.brand = QStringLiteral("Spot");
    sight.costUsd = 334.51;
    sight.purchasedAt = QDateTime(QDate(2023, 6, 1), QTime(12, 0));
    services.archers().saveGear(sight);

    // A new screen, built after the bow and sight are stored. 899.99 and 334.51 add up to
    // 1,234.50, and only the bow falls in 2026.
    EquipmentCostScreen screen(services.registry, 2026);
    screen.resize(480, 900);
    screen.show();
    EXPECT_FALSE(screen.filterButton()->isHidden());
    EXPECT_EQ(named(&screen, "total")->text(), "$1,234.50");
    EXPECT_EQ(named(&screen, "yearTotal")->text(), "$899.99");
    screen.filterButton()->click();
    ASSERT_TRUE(screen.filterPanelShown());
    QPushButton *year2023 = nullptr;
    // The chips share one object name, so the right one is found by its text.
    for (QPushButton *chip : screen.findChildren<QPushButton *>(QStringLiteral("filterChip")))
        if (chip->text() == "2023")
            year2023 = chip;
    ASSERT_NE(year2023, nullptr);
    year2023->click();
    EXPECT_EQ(named(&screen, "total")->text(), "$334.51");
    EXPECT_EQ(named(&screen, "yearLabel")->text(), "2026 so far (filtered)");
    // The filter and the year both apply: the sight is from 2023 and the bow is filtered out, so
    // nothing is left for 2026.
    EXPECT_EQ(named(&screen, "yearTotal")->text(), "$0");
    named<QPushButton>(&screen, "clearFilters")->click();
    EXPECT_FALSE(screen.filter().active());

    // Pictured with the filter panel open.
    screenshots(QStringLiteral("equipment_costs"), [this] {
        auto *page = new EquipmentCostScreen(services.registry, 2026);
        page->toggleFilterPanel();
        return page;
    });
}

// ---- wind and weather

namespace {

// Locations and forecasts answered by hand, in any order.
struct ScriptedWeather
{
    // Waiting location handlers in the order they were asked for. Answered ones are not removed,
    // so an index keeps meaning the same request and the size counts the lookups made.
    std::vector<std::function<void(std::optional<WeatherService::Location>)>> locates;
    // Has its own numbering: an entry is added only when the screen asks for weather, so a lookup
    // that fails or is out of date leaves no entry here.
    std::vector<std::function<void(std::optional<WeatherSnapshot>)>> fetches;
    QStringList places;

    // The functions keep a pointer to this object, so it has to outlive the screen; the tests
    // declare it first for that reason.
    WindWeatherSource source()
    {
        return {[this](const QObject *, const QString &place, WeatherService::LocationHandler done) {
                    places << place;
                    locates.push_back(std::move(done));
                },
                [this](const QObject *, double, double, WeatherService::SnapshotHandler done) {
                    fetches.push_back(std::move(done));
                }};
    }
};

// A snapshot with the given wind, gust and temperature. The rest is fixed, the capture time too,
// so that the page shows the same text on each run.
WeatherSnapshot weatherOf(double wind, double gust, double temp)
{
    WeatherSnapshot w;
    w.windMph = wind;
    w.gustMph = gust;
    w.tempF = temp;
    w.feelsLikeF = temp;
    w.humidity = 40;
    w.pressureHpa = 1013;
    w.capturedAt = QDateTime(QDate(2026, 5, 1), QTime(9, 30));
    return w;
}

} // namespace

using CalcWindScreen = CalcFixture;

// The weather's Refresh and Go, pressed twice by Enter and twice by Space with the
// program's key handler while the lookup is held: the keys stay on the button pressed,
// one lookup runs, and they are still there once the weather came.
using FirmWeatherKeys = CalcFixture;

TEST_F(FirmWeatherKeys, RefreshAndGoKeepTheKeysAndLookUpOnce)
{
    DesktopKeys keys;
    // Remembered before the screen is built, so the screen looks this place up at once; that is
    // the one lookup asserted below.
    InputMemory::instance().set(QStringLiteral("wind.place"), QStringLiteral("Tacoma"));
    ScriptedWeather weather;
    WindWeatherScreen screen(weather.source(), services.places.get());
    // The location has to be answered first: its handler makes the screen ask for the weather, and
    // that request is the one fetches.back() then finds.
    const auto answer = [&weather] {
        weather.locates.back()(WeatherService::Location{true, 47.2, -122.4});
        weather.fetches.back()(weatherOf(12, 18, 61));
    };
    ASSERT_EQ(weather.locates.size(), 1u);
    answer();
    screen.resize(480, 900);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // A widget gets the keyboard focus only in the active window, so the focus checks below need
    // this wait.
    ASSERT_TRUE(waitUntil([&] { return screen.isActiveWindow(); }));
    for (const char *name : {"refresh", "go"}) {
        // Two buttons with two keys each make four rounds. Each round presses twice but may add
        // just one lookup.
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            SCOPED_TRACE(std::string(name) + (key == Qt::Key_Space ? " by Space" : " by Enter"));
            auto *button = screen.findChild<QAbstractButton *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            const std::size_t before = weather.locates.size();
            for (int press = 0; press < 2; ++press) {
                // Space carries its character as text, Enter is sent without any.
                typeKey(&screen, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
                QApplication::processEvents();
                // Qt takes the focus away from a button that is disabled, so this would fail if
                // the screen showed its loading state by disabling the pressed button.
                EXPECT_EQ(QApplication::focusWidget(), button) << "press " << press;
                EXPECT_TRUE(screen.loading()) << "press " << press;
                EXPECT_EQ(button->accessibleName(), QStringLiteral("Working"));
            }
            EXPECT_EQ(weather.locates.size(), before + 1) << "a press while it looked up looked up again";
            // Only now is the held lookup answered, so both presses above fell within the same
            // loading time.
            answer();
            EXPECT_FALSE(screen.loading());
            EXPECT_EQ(QApplication::focusWidget(), button);
            EXPECT_TRUE(button->isEnabled());
            EXPECT_NE(button->accessibleName(), QStringLiteral("Working"));
        }
    }
}

// Starts refreshes that overlap and answers them out of order. An answer counts only if it belongs
// to the newest refresh.
TEST_F(CalcWindScreen, OnlyTheNewestRefreshFillsThePage)
{
    InputMemory::instance().set(QStringLiteral("wind.place"), QStringLiteral("Tacoma"));
    ScriptedWeather weather;
    WindWeatherScreen screen(weather.source(), services.places.get());
    ASSERT_EQ(weather.locates.size(), 1u);
    EXPECT_EQ(weather.places.first(), "Tacoma");
    EXPECT_TRUE(screen.loading());
    // Go keeps its place while the weather loads; a press then asks nothing.
    EXPECT_EQ(screen.goButton()->accessibleName(), QStringLiteral("Working"));
    screen.goButton()->click();
    ASSERT_EQ(weather.locates.size(), 1u);

    // A place picked while the first refresh runs: the first answer arrives last.
    screen.refresh();
    // Index 1 is the second refresh. It is answered first, so the weather it asks for is the first
    // entry in fetches.
    weather.locates[1](WeatherService::Location{false, 1, 1});
    weather.fetches[0](weatherOf(16, 0, 68));
    EXPECT_FALSE(screen.loading());
    EXPECT_EQ(screen.weather()->windMph, 16);
    weather.locates[0](WeatherService::Location{true, 2, 2});
    EXPECT_EQ(weather.fetches.size(), 1u) << "the stale location asks for no weather";
    // The late location came with true and the newest with false, so false shows that the late one
    // changed nothing.
    EXPECT_FALSE(screen.approximate());
    EXPECT_EQ(named(&screen, "windAdvice")->text().left(50), "Strong wind (16 mph). Drift will be significant an");
    // 68°F less 32 is 36, and five ninths of that is 20°C.
    EXPECT_EQ(named(&screen, "temperature")->text(), "68°F (20°C)");

    // No location: the message, and the weather stays.
    screen.refresh();
    // A failed location asks for no weather, so the next request for weather will be fetches[1].
    weather.locates[2](std::nullopt);
    EXPECT_EQ(screen.error(), "Couldn't determine a location -- allow location access or type a place below.");
    // This must stop the test on failure, since the next step means something only if there is
    // weather to clear.
    ASSERT_TRUE(screen.weather());
    // Located but no weather: cleared, with its own message.
    screen.refresh();
    weather.locates[3](WeatherService::Location{true, 3, 3});
    // Unlike a missing location, a failed forecast clears the old weather: the page has a new
    // place by then, and the old figures belong to another.
    weather.fetches[1](std::nullopt);
    EXPECT_FALSE(screen.weather());
    EXPECT_EQ(screen.error(), "Couldn't get the weather right now. Check your connection and tap Refresh, or try "
                              "again in a moment.");
}

TEST_F(CalcWindScreen, Screenshots)
{
    InputMemory::instance().set(QStringLiteral("wind.place"), QStringLiteral("Tacoma"));
    ScriptedWeather weather;
    screenshots(QStringLiteral("wind_weather"),
                [&] { return new WindWeatherScreen(weather.source(), services.places.get()); }, {480, 900},
                [&](QWidget *) {
                    // Each page built for a picture adds its own lookup to the same script, so the
                    // last entry belongs to the page now on view.
                    weather.locates.back()(WeatherService::Location{true, 1, 1});
                    weather.fetches.back()(weatherOf(12.4, 19, 85.1));
                });
}

// ---- printable sheets

using CalcPrintScreen = CalcFixture;

TEST_F(CalcPrintScreen, ChoicesNamesAndSharing)
{
    // The region comes from a function, so the paper size does not follow the machine's own
    // settings: this one gives a page that is not Letter, and US in the next test gives Letter.
    PrintableSheetsScreen screen([] { return std::optional<QString>(QStringLiteral("DD")); });
    EXPECT_FALSE(screen.page().isLetter());
    screen.setSheet(SheetKind::scorecard);
    screen.setFormat(RoundFormat::byId(u"3d"));
    EXPECT_EQ(screen.documentName(), "3D scorecard");
    // More steps than the range needs, so the count stops at the lower limit of 5 and the button
    // for fewer goes off.
    for (int i = 0; i < 30; ++i)
        screen.stepTargets(-1);
    EXPECT_EQ(screen.targets(), 5);
    EXPECT_FALSE(named<QPushButton>(&screen, "fewerTargets")->isEnabled());
    // Fifty steps from 5 would reach 55, but the count stops at 40.
    for (int i = 0; i < 50; ++i)
        screen.stepTargets(1);
    EXPECT_EQ(screen.targets(), 40);
    named<QPushButton>(&screen, "sharePdf")->click();
    // The click only starts the work; the screen stays busy until the PDF is made and handed over.
    EXPECT_TRUE(screen.busy());
    // Share PDF shows it at work and keeps its place; no tap starts another.
    EXPECT_EQ(named<QPushButton>(&screen, "sharePdf")->accessibleName(), QStringLiteral("Working"));
    // Only the button that was pressed shows the work; the other keeps its empty accessible name.
    EXPECT_EQ(named<QPushButton>(&screen, "print")->accessibleName(), QString());
    named<QPushButton>(&screen, "sharePdf")->click();
    named<QPushButton>(&screen, "print")->click();
    screen.run(true); // a second tap starts nothing
    ASSERT_TRUE(waitUntil([&] { return !screen.busy(); }));
    // One file in spite of the three further tries made while the screen was busy.
    ASSERT_EQ(sheet.files.size(), 1);
    EXPECT_EQ(sheet.files[0].fileName, "3D_scorecard.pdf");
    EXPECT_EQ(sheet.files[0].mimeType, "application/pdf");
    EXPECT_GE(pdfPages(sheet.files[0].bytes), 1);

    screen.setSheet(SheetKind::target);
    // A change of sheet also changes the round: the 3D course chosen for the scorecard gives way
    // to the WA 18 m face.
    EXPECT_EQ(screen.format().id(), "wa18");
    // 40 cm divided by 2.54 is 15.7 in. Only the start is compared, because the text goes on with
    // the size after shrinking.
    EXPECT_TRUE(named(&screen, "sizeNote")->text().startsWith("The real face is 15.7 in across, so it is shrunk to "));
    named<QPushButton>(&screen, "print")->click();
    ASSERT_TRUE(waitUntil([&] { return !screen.busy(); }));
    ASSERT_EQ(printer.printed.size(), 1);
    EXPECT_EQ(printer.printed[0].name, "WA 18 m (40 cm) target");
    EXPECT_EQ(pdfPages(printer.printed[0].pdf), 1);
}

// Fails the two stages in turn, first making the PDF and then sharing it. Either way the screen
// must stop being busy and show the same single line.
TEST_F(CalcPrintScreen, FailuresShowOneLine)
{
    // The second argument takes the place of the PDF maker. Its exception has to end as a message
    // on the page and not leave the screen busy.
    PrintableSheetsScreen screen([] { return std::optional<QString>(QStringLiteral("US")); },
                                 [](const SheetRequest &) -> QByteArray { throw std::runtime_error("no"); });
    EXPECT_TRUE(screen.page().isLetter());
    screen.run(true);
    ASSERT_TRUE(waitUntil([&] { return !screen.busy(); }));
    EXPECT_EQ(screen.error(), "Couldn't make the PDF. Try again.");
    EXPECT_EQ(named(&screen, "error")->text(), "Couldn't make the PDF. Try again.");

    // This screen makes its PDF in the normal way, so the failure can come only from the share
    // sheet.
    PrintableSheetsScreen working;
    sheet.failing = true;
    working.run(true);
    ASSERT_TRUE(waitUntil([&] { return !working.busy(); }));
    EXPECT_EQ(working.error(), "Couldn't make the PDF. Try again.");
    sheet.failing = false;

    screenshots(QStringLiteral("printable_targets"), [] { return new PrintableSheetsScreen; });
    screenshots(QStringLiteral("printable_scorecard_3d"), [] {
        auto *page = new PrintableSheetsScreen;
        page->setSheet(SheetKind::scorecard);
        page->setFormat(RoundFormat::byId(u"3d"));
        return page;
    });
}

// ---- label printer sheet

using CalcLabelSheet = CalcFixture;

// Checks the two ways out of the sheet, the image and the system print, each once with success and
// once with failure. The user's scale applies to the print but not to the image.
TEST_F(CalcLabelSheet, SharesThePngAndPrintsAtTheUsersScale)
{
    TapeStyle style;
    style.widthIn = 1.0;
    style.printScale = 0.9;
    const TapeLayout layout({{20, 0}, {40, 1.2}, {60, 2.6}}, QStringLiteral("yd"), style, 20, {});
    LabelPrinterSheet content(layout, QStringLiteral("Hunting bow sight tape"));
    EXPECT_TRUE(named(&content, "tapeSize")->text().startsWith("Tape: 25.4 mm wide, "));
    // Each dialog opens once the press is over.
    named<QPushButton>(&content, "sendImage")->click();
    ASSERT_TRUE(waitUntil([this] { return sheet.files.size() == 1; }));
    EXPECT_EQ(sheet.files[0].fileName, "Hunting_bow_sight_tape.png");
    EXPECT_EQ(sheet.files[0].mimeType, "image/png");
    EXPECT_EQ(sheet.files[0].subject, "Hunting bow sight tape");
    // A tape 1 inch wide gives 300 pixels, so the image has 300 pixels per inch and the 0.9 scale
    // is left out of it.
    EXPECT_EQ(QImage::fromData(sheet.files[0].bytes, "PNG").width(), 300);
    named<QPushButton>(&content, "systemPrint")->click();
    ASSERT_TRUE(waitUntil([this] { return printer.printed.size() == 1; }));
    EXPECT_EQ(printer.printed[0].name, "Hunting bow sight tape");
    // The print does use the scale: 300 times 0.9 is 270. The PDF is turned back into pixels to
    // measure it, so a small rounding difference is allowed.
    EXPECT_NEAR(QImage::fromData(labelPngOfPdf(printer.printed[0].pdf), "PNG").width(), 270, 1.5);
    EXPECT_FALSE(content.message());

    sheet.failing = true;
    printer.failing = true;
    named<QPushButton>(&content, "sendImage")->click();
    ASSERT_TRUE(waitUntil([&content] { return content.message().has_value(); }));
    EXPECT_EQ(content.message(), "Couldn't prepare the label image. Try \"System print dialog\" below instead.");
    named<QPushButton>(&content, "systemPrint")->click();
    // The message from the failed image is still there, so waiting for any message would end at
    // once. The wait is for a text other than this one.
    const QString imageFailure = content.message().value_or(QString());
    ASSERT_TRUE(waitUntil([&content, imageFailure] { return content.message() != imageFailure; }));
    EXPECT_EQ(content.message(),
              "Couldn't open the print dialog on this device. Try \"Send image to a label app\" instead.");
    EXPECT_EQ(named(&content, "message")->text(), content.message());
    sheet.failing = printer.failing = false;

    // The layout is captured by value, so the builder does not depend on the local one.
    screenshots(QStringLiteral("label_sheet"), [layout] { return new LabelPrinterSheet(layout, QStringLiteral("Sight tape")); },
                {560, 360});
}

// ---- arrow builder

using CalcBuilderScreen = CalcFixture;

TEST_F(CalcBuilderScreen, FromTheHubWithAStartArrowSaved)
{
    addArcher(QStringLiteral("advanced"));
    const BowProfile bow = addBow();
    const ArrowProfile arrow = addArrow();
    // With a bow and arrow active, the builder has a measured speed to base its estimate on.
    makeActive(bow.id, arrow.id);
    // No start arrow, no given parts and not in return mode: the way the hub opens it. There are
    // no results until an arrow is chosen.
    ArrowBuildScreen screen(services.registry, std::nullopt, std::nullopt, false);
    screen.resize(480, 900);
    screen.show();
    EXPECT_TRUE(screen.showsStartFrom());
    EXPECT_EQ(screen.resultLines(), QStringList());
    EXPECT_TRUE(named<QWidget>(&screen, "fillIn"));

    screen.chooseStartArrow(arrow.id);
    EXPECT_EQ(screen.resultLines().first(), "405 gr finished");
    // With 405 grains at 300 fps, 405 × 300² / 450,240 gives 81.0 ft-lb, and 405 × 300 / 225,400
    // gives 0.54 lb-s.
    EXPECT_EQ(screen.resultLines().last(),
              "About 300 fps, 81.0 ft-lb, 0.54 lb-s from your bow (estimated from 300 fps with Target 405).");
    EXPECT_EQ(screen.pointTable().size(), 8);
    type(screen.field(ArrowBuildScreen::point), "125");
    type(screen.field(ArrowBuildScreen::insert), "");
    ASSERT_TRUE(screen.updateButton());
    EXPECT_EQ(screen.updateButton()->text(), "Update Target 405");
    screen.updateButton()->click();
    // Read back from the repository by id, to check what was stored and not what the screen shows.
    const ArrowProfile saved = *services.profiles().arrowById(arrow.id);
    EXPECT_EQ(saved.pointGrains, 125.0);
    EXPECT_EQ(saved.insertGrains, std::nullopt) << "a blank insert counts at its typical weight and stays blank";
    // The total includes a weight for the insert although the field itself is saved as blank.
    EXPECT_EQ(saved.totalWeightGrains, 434.0);
    EXPECT_EQ(saved.uuid, arrow.uuid);
    EXPECT_TRUE(barTexts(&screen).contains("Updated Target 405."));

    // This arrow is the copy from before the update, so the picture starts from the original
    // build.
    screenshots(QStringLiteral("arrow_builder"), [&] {
        return new ArrowBuildScreen(services.registry, arrow, std::nullopt, false);
    });
}

// In return mode the builder saves no arrow: it passes the parts to a callback and leaves the
// stack.
TEST_F(CalcBuilderScreen, ReturnModeHandsTheBuildBack)
{
    ArrowParts start;
    start.lengthIn = 29;
    start.gpi = 9;
    // Six vanes match neither the 3 nor the 4 button. Both stay unchecked and the count has to
    // come through to the end unchanged.
    start.weights.vaneCount = 6;
    NavigationStack stack(new QWidget);
    auto *screen = new ArrowBuildScreen(services.registry, std::nullopt, start, true);
    std::optional<ArrowParts> handed;
    screen->setOnUse([&](const ArrowParts &p) { handed = p; });
    stack.push(screen);
    EXPECT_FALSE(screen->showsStartFrom());
    EXPECT_EQ(screen->vaneCount(), 6);
    EXPECT_FALSE(screen->findChild<QPushButton *>("vanes3")->isChecked());
    EXPECT_FALSE(screen->findChild<QPushButton *>("vanes4")->isChecked());
    ASSERT_TRUE(screen->useButton());
    // A blank shaft weight blocks the build, whereas a blank point is filled with a typical
    // weight, as the step below shows.
    type(screen->field(ArrowBuildScreen::gpi), "");
    EXPECT_FALSE(screen->useButton()->isEnabled()) << "no shaft weight";
    type(screen->field(ArrowBuildScreen::gpi), "9");
    // A blank point counts at its typical weight: the build is complete.
    ASSERT_TRUE(screen->useButton()->isEnabled());
    type(screen->field(ArrowBuildScreen::point), "125");
    screen->useButton()->click();
    // The callback copied the parts into this local, so they can be read after the screen has left
    // the stack.
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->pointGrains, 125);
    EXPECT_EQ(handed->weights.vaneCount, 6);
    // Only the root is left: pressing the use button also closed the builder.
    EXPECT_EQ(stack.depth(), 1);
}

// ---- gear list entry

TEST_F(CalcBuilderScreen, PageTableOpensTheBuilderFromAnArrow)
{
    // Has to run before the page table is asked for a builder, as it puts the tool pages into the
    // registry.
    registerToolPages(services.registry);
    const ArrowProfile arrow = addArrow();
    // The page has no parent here, so the unique_ptr is what deletes it.
    std::unique_ptr<QWidget> page(PageBuilders::of(services.registry).makeArrowBuild(arrow));
    auto *builder = qobject_cast<ArrowBuildScreen *>(page.get());
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->startArrowId(), arrow.id);
    EXPECT_EQ(builder->field(ArrowBuildScreen::length)->text(), "29");
    // The two fields format differently: length shows 29 without decimals, grains per inch shows
    // 9.0 with one.
    EXPECT_EQ(builder->field(ArrowBuildScreen::gpi)->text(), "9.0");
}
