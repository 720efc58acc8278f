/*
 * Drives the real SightTapeScreen through its fields and buttons, and TapePreview's painting
 * through pixels. The fixture replaces what lies outside the screen: printing and sharing are
 * recorded, and the name question, the offer to create a bow and the label printer sheet are
 * answered by callbacks. A test usually calls open(), types into fields and calls generate(),
 * which moves the manual clock past the live delay; saved rows, message bars and images then show
 * the outcome. InputMemory, the print and share services and the application's theme are global,
 * so fixtures and tests put them back.
 */
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/sight_tape/tape_distances.h"
#include "settings/theme_settings.h"
#include "theme/app_theme.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/sight_tape/ui/tape_preview.h"
#include "frame/manual_scheduler.h"
#include "help/help_hints.h"
#include "help/ui/controls/first_use_tip.h"
#include "help/ui/controls/help_controls.h"
#include "platform/print_service.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/number_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Holds one screen at a time over its own profile services. The fakes are installed before a
// screen exists and removed after it has gone, since the screen may reach for them during its
// whole life.
class SightTapeScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputMemory::instance().setScheduler(&memoryTimers);
        InputMemory::instance().init(services.database.get());
        setAppPrintService(&printer);
        setAppShareSheet(&sheet);
        // Answers at once instead of opening a dialog. The offered name is kept for checking, and
        // an empty nameAnswer optional acts as a cancelled question, because the callback is then
        // not run.
        neighbours.askTapeName = [this](QWidget *, const QString &def, std::function<void(const QString &)> named) {
            askedDefault = def;
            if (nameAnswer)
                named(*nameAnswer);
        };
        // Never runs the callback, which amounts to the user declining to create a bow.
        neighbours.confirmCreateBow = [](QWidget *, std::function<void()>) {};
        neighbours.showLabelPrinterSheet = [this](QWidget *, const TapeLayout &layout, const QString &title) {
            labelSheets.push_back({layout.widthIn(), title});
        };
    }
    void TearDown() override
    {
        // The screen uses the services and fakes, so it is destroyed before they are withdrawn.
        screen.reset();
        setAppPrintService(nullptr);
        setAppShareSheet(nullptr);
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setScheduler(nullptr);
    }
    SightTapeScreen &open()
    {
        // Any earlier screen is destroyed by this assignment, and references to it with it.
        // Handing in the manual scheduler keeps generation waiting until generate() advances it.
        screen = std::make_unique<SightTapeScreen>(services.registry, &scheduler, nullptr, neighbours);
        screen->resize(1000, 900);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    void type(TapeField f, const QString &text)
    {
        NumberField *field = screen->field(f);
        ASSERT_TRUE(field);
        // QLineEdit::setText() emits textChanged but not textEdited, which Qt keeps for edits by
        // the user. The signal is sent by hand so that the text counts as typed.
        field->lineEdit()->setText(text);
        emit field->lineEdit()->textEdited(text);
    }
    void generate()
    {
        screen->controller().scheduleLive(); // also when the typed texts were remembered already
        scheduler.advance(SightTapeController::liveDelayMs);
        QApplication::processEvents();
    }
    QStringList bars() const
    {
        QStringList texts;
        // Message bars are searched from the window, since they need not be children of the screen
        // itself.
        for (QLabel *bar : screen->window()->findChildren<QLabel *>(QStringLiteral("messageBar")))
            texts << bar->text();
        return texts;
    }
    // Screenshots in light and dark of a fresh screen brought to the state by `setUp`.
    void shoot(const QString &name, const std::function<void()> &setUp)
    {
        for (const bool dark : {false, true}) {
            // The old screen is destroyed before the theme changes, so each picture shows a screen
            // built in its theme.
            screen.reset();
            QApplication::processEvents();
            applyTheme(dark);
            open();
            setUp();
            QApplication::processEvents();
            screen->grab().save(testArtifactDir() + QStringLiteral("/sight_tape_") + name
                                + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
            // Without a tape there is no preview, and the second picture is skipped.
            if (screen->preview())
                screen->preview()->grab().save(testArtifactDir() + QStringLiteral("/sight_tape_preview_") + name
                                               + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        }
        // Leaves the fixture without a screen and in the light theme. A reference obtained from
        // open() is dead after shoot(), so tests take their pictures before opening a screen or at
        // the very end.
        screen.reset();
        applyTheme(false);
    }
    static void paletteOf(bool dark)
    {
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        // Changes palette and style sheet for the whole application while leaving an open screen
        // alive, which is what the theme switch test needs.
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
    }
    qint64 addBow(double speed)
    {
        BowProfile bow;
        // The apostrophe matters: the file names built from this bow treat it differently for PDF
        // and SVG.
        bow.name = QStringLiteral("Dad's bow");
        bow.arrowSpeedFps = speed;
        bow.sightRadiusIn = 32;
        bow.peepHeightIn = 4.25;
        return *services.profiles().saveBow(bow).id;
    }

    ProfileServices services;
    ManualScheduler scheduler;
    ManualScheduler memoryTimers;
    RecordingPrintService printer;
    RecordingShareSheet sheet;
    SightTapeNeighbours neighbours;
    // The default is an answered question with an empty name, for which the tape's default name is
    // stored.
    std::optional<QString> nameAnswer = QStringLiteral("");
    QString askedDefault;
    std::vector<std::pair<double, QString>> labelSheets;
    // Declared last, so it is destroyed first, even if TearDown() had not already done so.
    std::unique_ptr<SightTapeScreen> screen;
};

} // namespace

TEST_F(SightTapeScreenTest, SliderTapeWithChecksMarksAndPanel)
{
    // Taken before open(), because shoot() drops whatever screen is there.
    shoot(QStringLiteral("no_tape"), [] {});
    SightTapeScreen &s = open();
    EXPECT_FALSE(s.button(QStringLiteral("Print"))->isEnabled());

    type(TapeField::speed, QStringLiteral("300"));
    type(TapeField::sightRadius, QStringLiteral("32"));
    generate();
    ASSERT_TRUE(s.controller().tape());
    EXPECT_EQ(s.controller().tape()->size(), 13u);
    EXPECT_TRUE(s.button(QStringLiteral("Print"))->isEnabled());
    EXPECT_TRUE(s.findChild<QWidget *>(QStringLiteral("TapeTable")));
    EXPECT_TRUE(s.findChild<QWidget *>(QStringLiteral("BallisticsTools")));
    // Only speed and radius were typed, so the peep height still has its starting value, and that
    // is the single note counted in the heading.
    bool oneNote = false;
    for (QLabel *l : s.findChildren<QLabel *>())
        oneNote = oneNote || l->text() == QLatin1String("1 note");
    EXPECT_TRUE(oneNote);
    shoot(QStringLiteral("slider_tape"), [this] {
        type(TapeField::speed, QStringLiteral("300"));
        type(TapeField::sightRadius, QStringLiteral("32"));
        generate();
    });
}

TEST_F(SightTapeScreenTest, DialTapeShowsItsNote)
{
    TapeStyle dial;
    dial.form = SightForm::wheel;
    // Set before open(), so the screen is built for a wheel from the start and shows the wheel's
    // own fields.
    services.registry.get<ThemeSettings>().setTapeStyle(dial);
    SightTapeScreen &s = open();
    type(TapeField::speed, QStringLiteral("300"));
    type(TapeField::sightRadius, QStringLiteral("32"));
    generate();
    auto *note = s.findChild<QLabel *>(QStringLiteral("dialTapeNote"));
    ASSERT_TRUE(note);
    // With the default wheel of 1.75 in diameter and 0.25 turns per inch, one inch of travel moves
    // the rim by pi * 1.75 * 0.25 = 1.374 in, shown as 1.37.
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("1.37x a slider's spacing.")));
    EXPECT_TRUE(s.field(TapeField::wheelTurns));
    shoot(QStringLiteral("dial_tape"), [this] {
        type(TapeField::speed, QStringLiteral("300"));
        type(TapeField::sightRadius, QStringLiteral("32"));
        generate();
    });
}

TEST_F(SightTapeScreenTest, BowPickKeepsTypedValuesAndUseProfileOverwrites)
{
    const qint64 id = addBow(290);
    SightTapeScreen &s = open();
    type(TapeField::speed, QStringLiteral("285"));
    s.controller().pickBow(services.profiles().bowById(id));
    QApplication::processEvents();
    EXPECT_EQ(s.field(TapeField::speed)->text(), QStringLiteral("285"));
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(bars()[0], QStringLiteral("Kept the bow details you typed: speed 285 fps (profile 290 fps)."));
    // The action button sits in the message bar, outside the screen, so it is looked up from the
    // window.
    auto *use = screen->window()->findChild<QPushButton *>(QStringLiteral("messageBarAction"));
    ASSERT_TRUE(use);
    EXPECT_EQ(use->text(), QStringLiteral("Use profile"));
    use->click();
    QApplication::processEvents();
    EXPECT_EQ(s.field(TapeField::speed)->text(), QStringLiteral("290"));
}

TEST_F(SightTapeScreenTest, SaveWritesARowOfTheBow)
{
    const qint64 id = addBow(300);
    SightTapeScreen &s = open();
    s.controller().pickBow(services.profiles().bowById(id));
    // A ratio other than 1 makes stored marks differ from the drawn ones, so a forgotten factor
    // would show in the loop below.
    type(TapeField::dialRatio, QStringLiteral("1.5"));
    generate();
    ASSERT_TRUE(s.controller().tape());
    s.button(QStringLiteral("Save"))->click();
    QApplication::processEvents();
    // The question offered this name and the fake answered with an empty one, so the same text has
    // to appear in the stored row.
    EXPECT_EQ(askedDefault, QStringLiteral("300 fps tape"));
    const QList<SightTape> tapes = services.profiles().tapes();
    ASSERT_EQ(tapes.size(), 1);
    EXPECT_EQ(tapes[0].bowId, id);
    EXPECT_EQ(tapes[0].name, QStringLiteral("300 fps tape"));
    EXPECT_EQ(tapes[0].unit, DistanceUnit::yards);
    ASSERT_EQ(tapes[0].marks.size(), 13);
    for (qsizetype i = 0; i < tapes[0].marks.size(); ++i) {
        EXPECT_NEAR(tapes[0].marks[i].mark, 1.5 * (*s.controller().tape())[std::size_t(i)].markIn, 1e-9);
        // Distances rise strictly, which also rules out a distance stored twice.
        if (i > 0) {
            EXPECT_GT(tapes[0].marks[i].distance, tapes[0].marks[i - 1].distance);
        }
    }
    EXPECT_TRUE(bars().last().startsWith(QStringLiteral("Saved as \"300 fps tape\" on ")));

    // No bow and "Cancel": nothing stored, nothing said.
    s.controller().pickBow(std::nullopt);
    // Counted first, because the bar from the earlier save may still be present.
    const int shown = int(bars().size());
    s.save();
    EXPECT_EQ(services.profiles().tapes().size(), 1);
    EXPECT_EQ(int(bars().size()), shown);
}

TEST_F(SightTapeScreenTest, OutputsReachTheServicesAndFailuresSaySo)
{
    const qint64 id = addBow(300);
    SightTapeScreen &s = open();
    // The bow brings speed, radius and peep height, so a tape can be generated without typing.
    s.controller().pickBow(services.profiles().bowById(id));
    generate();
    s.button(QStringLiteral("Print"))->click();
    QApplication::processEvents();
    ASSERT_EQ(printer.printed.size(), 1);
    // The print job keeps the title as it is. The PDF name below turns spaces into underscores but
    // keeps the apostrophe, while the SVG name turns the apostrophe into an underscore as well.
    EXPECT_EQ(printer.printed[0].name, QStringLiteral("Dad's bow sight tape"));
    EXPECT_TRUE(printer.printed[0].pdf.startsWith("%PDF"));
    s.button(QStringLiteral("Share PDF"))->click();
    QApplication::processEvents();
    ASSERT_EQ(printer.shared.size(), 1);
    EXPECT_EQ(printer.shared[0].name, QStringLiteral("Dad's_bow_sight_tape.pdf"));
    s.button(QStringLiteral("Engraver file (SVG)"))->click();
    QApplication::processEvents();
    ASSERT_EQ(sheet.files.size(), 1);
    EXPECT_EQ(sheet.files[0].fileName, QStringLiteral("Dad_s_bow_sight_tape.svg"));
    EXPECT_EQ(sheet.files[0].mimeType, QStringLiteral("image/svg+xml"));
    s.button(QStringLiteral("Label printer"))->click();
    QApplication::processEvents();
    ASSERT_EQ(labelSheets.size(), 1u);

    // From here the fakes report failure. Each output has its own message, and the tape stays on
    // screen for another try.
    printer.failing = true;
    sheet.failing = true;
    s.button(QStringLiteral("Print"))->click();
    QApplication::processEvents();
    EXPECT_EQ(bars().last(), QStringLiteral("Couldn't open the print dialog on this device. Try Share PDF instead, then "
                                            "print it from there."));
    s.button(QStringLiteral("Share PDF"))->click();
    QApplication::processEvents();
    EXPECT_EQ(bars().last(), QStringLiteral("Couldn't share the PDF from here. Try Print instead, or tap Save and come "
                                            "back to it."));
    s.button(QStringLiteral("Engraver file (SVG)"))->click();
    QApplication::processEvents();
    EXPECT_EQ(bars().last(), QStringLiteral("Couldn't make the engraver file here. Try Share PDF instead."));
    // A failed output must also end the busy state; otherwise the buttons would stay disabled
    // after the first error.
    EXPECT_FALSE(s.busy());
    EXPECT_TRUE(s.button(QStringLiteral("Print"))->isEnabled());
}

TEST(SightTapePreview, AccentOnMajorInkOnMinorAndAThinBand)
{
    TapeStyle style;
    // A highlight that starts and ends at 30 covers a single distance, which is the narrow band
    // measured at the end.
    style.highlights = {{30, 30}};
    style.labelEvery = 0;
    style.numberAlign = TapeNumberAlign::left;
    const TapeLayout layout({{20, 0}, {25, 0.5}, {30, 1.0}}, QStringLiteral("yd"), style, 20, {});
    const TapePreview::Colours colours{QColor(Qt::black), QColor(Qt::white), QColor(Qt::red)};
    // Drawn at 80 px per inch, with 4 px of extra width. The sample columns below add 2 px to the
    // tick column's position to allow for it.
    QImage image(int(layout.widthIn() * 80 + 4), int(std::ceil(layout.heightIn() * 80)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        TapePreview::paint(p, layout, colours);
    }
    // Points become pixels at 80 / 72, so 6 pt is 6.67 px. The columns have to be worked out with
    // the scale used for painting, or the samples would miss the ticks.
    const TapeColumns cols = tapeColumns(layout, layout.widthIn() * 80, 6 * 80.0 / 72, 4.444444444444445);
    // Two pixels in from the right end of the tick column, away from its softened edge.
    const int xRight = int(cols.tickX + 2 + cols.tickWidth - 2);
    // yIn() turns a mark into inches down the tape, and the factor of 80 turns that into a pixel
    // row.
    auto at = [&](double markIn) { return image.pixelColor(xRight, int(std::lround(layout.yIn(markIn) * 80))); };
    // The accent is pure red, so an accent tick has high red and low green, while black ink is low
    // in both. The mark for 20 is major and the one for 25 is medium.
    EXPECT_GT(at(0).red(), 200);
    EXPECT_LT(at(0).green(), 80);  // major: accent
    EXPECT_LT(at(0.5).red(), 100); // medium: ink
    EXPECT_LT(at(0.5).green(), 100);

    // The one-distance band: 0.8 px of 16 % accent at the 30 mark, on the left half of the tick column.
    const int xBand = int(cols.tickX + 2 + cols.tickWidth / 4);
    const double y = layout.yIn(1.0) * 80;
    // A white ground makes the tint measurable: red laid over white leaves the red channel full
    // and lowers the green one.
    QImage bandOnly(image.size(), QImage::Format_ARGB32);
    bandOnly.fill(Qt::white);
    {
        // Clears the sampled column of everything but the band: none of 20, 25 and 30 is a
        // multiple of 1000, medium ticks are off, and the ticks reach from the right.
        TapeStyle bare = style;
        bare.trim = TapeTrim::none;
        bare.majorEvery = 1000;
        bare.mediumEvery = 0;
        bare.tickReach = TickReach::right;
        QPainter p(&bandOnly);
        TapePreview::paint(p, layout.copyWith(std::nullopt, bare), colours);
    }
    // Adds up the lost green over five rows around the mark. A band 0.8 px high at 16 % loses 0.8
    // * 0.16 = 0.128 in total, however antialiasing spreads it over rows, so dividing by 0.16
    // gives the height back in pixels.
    double tint = 0;
    for (int row = int(y) - 2; row <= int(y) + 2; ++row)
        tint += (255 - bandOnly.pixelColor(xBand, row).green()) / 255.0;
    EXPECT_NEAR(tint / 0.16, 0.8, 0.15);
}

TEST_F(SightTapeScreenTest, PreviewShowsTheTicks)
{
    SightTapeScreen &s = open();
    type(TapeField::speed, QStringLiteral("300"));
    type(TapeField::sightRadius, QStringLiteral("32"));
    generate();
    auto *preview = s.findChild<TapePreview *>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->layout().ticks().size(), 13u);
    const QImage shot = preview->grab().toImage();
    // A corner pixel serves as the paper colour, so the test does not depend on the theme.
    const QColor paper = shot.pixelColor(shot.width() - 4, 4);
    int inked = 0;
    // Walks down one column near the left edge. Thirteen ticks must colour at least one row each;
    // thicker ticks give more, hence a lower bound.
    for (int y = 0; y < shot.height(); ++y)
        inked += shot.pixelColor(6, y) != paper ? 1 : 0;
    EXPECT_GE(inked, 13);
}

TEST_F(SightTapeScreenTest, CloseMarksKeepOnlyDistancesInsideTheZero)
{
    open();
    type(TapeField::zeroDistance, QStringLiteral("20"));
    auto *close = screen->findChild<QLineEdit *>(QStringLiteral("closeMarks"));
    ASSERT_TRUE(close);
    struct Row
    {
        const char *text;
        std::vector<double> kept;
    };
    // The zero is 20: 30 lies beyond it and is dropped, 20 itself is not inside it, and 19.5 still
    // is. An empty text clears the list.
    const Row rows[] = {{"5, 10, 30", {5, 10}}, {"20", {}}, {"19.5", {19.5}}, {"", {}}};
    for (const Row &row : rows) {
        close->setText(QString::fromLatin1(row.text));
        // The style is checked right after the signal, without advancing the clock, so the field
        // has to store its distances at once.
        emit close->textEdited(close->text());
        EXPECT_EQ(services.registry.get<ThemeSettings>().tapeStyle().shortRange, row.kept) << row.text;
    }
}

TEST(SightTapePreview, NumbersUseFixedWidthFigures)
{
    for (const TapeFont font : {TapeFont::sans, TapeFont::serif, TapeFont::mono, TapeFont::condensed}) {
        TapeStyle style;
        style.font = font;
        const QFontMetricsF metrics(TapePreview::labelFont(style));
        // Each digit is compared with '0'. With equal widths, a number's width depends on how many
        // digits it has and not on which ones.
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('0')))
                << int(font) << digit;
    }
}

TEST(SightTapePreview, ColoursAreTheThemeOfThePalette)
{
    for (const bool dark : {false, true}) {
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        QWidget host;
        // The palette is set on the widget alone and not on the application, so the colours have
        // to come from the widget passed in.
        host.setPalette(theme.palette());
        const TapePreview::Colours c = TapePreview::coloursFor(&host);
        EXPECT_EQ(c.ink, QColor::fromRgba(theme.scheme().onSurface)) << dark;
        EXPECT_EQ(c.paper, QColor::fromRgba(theme.scheme().surfaceContainerLowest)) << dark;
        EXPECT_EQ(c.accent, QColor::fromRgba(theme.scheme().primary)) << dark;
    }
}

TEST_F(SightTapeScreenTest, HelpHintsFollowTheArchersLevel)
{
    struct Row
    {
        const char *level;
        bool hints;
    };
    for (const Row &row : {Row{"beginner", true}, Row{"intermediate", true}, Row{"advanced", false}}) {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.experience = QString::fromLatin1(row.level);
        // The source is global and set before open(), so the screen is built for this level. The
        // archer is captured by value because the source outlasts this turn of the loop.
        setHintArcherSource([archer] { return std::optional<ArcherProfile>(archer); });
        SightTapeScreen &s = open();
        int shown = 0;
        // isVisibleTo() asks whether a hint would show if the screen did, so hints hidden by their
        // own state or by a parent between them are not counted.
        for (HelpHint *hint : s.findChildren<HelpHint *>())
            shown += hint->isVisibleTo(&s) ? 1 : 0;
        if (row.hints)
            EXPECT_GE(shown, 3) << row.level;
        else
            EXPECT_EQ(shown, 0) << row.level;
        screen.reset();
    }
    // Takes the source away again so that later tests do not inherit the last archer's level.
    setHintArcherSource(nullptr);
}

namespace {
using DeskThemeSwitch = SightTapeScreenTest;

// The help controls of the running program for the life of the object, their
// first-use tips already seen (a tip shows once: a page opened later draws its
// control plain).
struct SeenHelpControls
{
    // Needs an initialised InputMemory, so an object is created inside a test body, after SetUp()
    // has run.
    SeenHelpControls()
    {
        installHelpControls();
        for (const QString &tip : {QStringLiteral("tutorial"), QStringLiteral("search")})
            InputMemory::instance().set(FirstUseTip::flagKey(tip), QStringLiteral("1"));
    }
    ~SeenHelpControls() { withdrawHelpControls(); }
    // A copy would withdraw the controls a second time, and too early, when it went out of scope.
    SeenHelpControls(const SeenHelpControls &) = delete;
    SeenHelpControls &operator=(const SeenHelpControls &) = delete;
};
// The preview's numbers are readable at every page width, and a wider page shows
// the tape larger.
class LastTapePreview : public SightTapeScreenTest
{
};

TEST_F(LastTapePreview, GrowsWithThePageAndItsNumbersStayReadable)
{
    open();
    type(TapeField::speed, QStringLiteral("300"));
    type(TapeField::sightRadius, QStringLiteral("32"));
    generate();
    const double fontPt = services.registry.get<ThemeSettings>().tapeStyle().fontSizePt;
    double narrower = 0;
    // Looked up afresh at each call, since a change of width replaces the drawing. It is null
    // while there is no tape.
    const auto shown = [&]() -> const TapePreview * {
        return screen->preview() ? screen->preview()->findChild<TapePreview *>() : nullptr;
    };
    // Each width gives another scale than the last: the preview is drawn anew for it.
    for (const int width : {520, 800, 1400}) {
        SCOPED_TRACE(width);
        // The QPointer turns null when the old preview is deleted. A new one then counts as
        // different even if it lands at the same address.
        const QPointer<const TapePreview> before = shown();
        screen->resize(width, 900);
        ASSERT_TRUE(waitUntil([&] { return screen->width() == width && shown() && shown() != before; }));
        const TapePreview *preview = shown();
        const QWidget *column = screen->preview()->parentWidget();
        EXPECT_LE(preview->width(), column->width()) << "the whole tape shows across its column";
        // Label height in pixels is the point size times pixels per inch over 72: 6 pt at 80 px
        // per inch gives 6.67 px. The 0.01 absorbs rounding.
        EXPECT_GE(fontPt * preview->pxPerIn() / 72, TapePreview::readableLabelPx - 0.01);
        // Narrow pages may share a scale, since the readable minimum can hold both up, so equality
        // is allowed here. The widest page must be strictly larger than the one before.
        EXPECT_GE(preview->pxPerIn(), narrower);
        if (width == 1400) {
            EXPECT_GT(preview->pxPerIn(), narrower) << "the preview grows with the page";
        }
        narrower = preview->pxPerIn();
    }
    shoot(QStringLiteral("last_wide"), [this] {
        // shoot() opens its screens 1000 px wide, so the width has to be set again inside the
        // callback.
        screen->resize(1400, 900);
        type(TapeField::speed, QStringLiteral("300"));
        type(TapeField::sightRadius, QStringLiteral("32"));
        generate();
    });
}

} // namespace

// An open sight tape switched to the other theme draws its page, cards, tape and
// app bar (with its help buttons) as one opened in that theme does (the same
// pixels at a grid of samples).
TEST_F(DeskThemeSwitch, AnOpenSightTapeFollowsASwitch)
{
    // Lives for the whole test, so the switched screen and the fresh one both carry the help
    // buttons.
    const SeenHelpControls help;
    const auto filledIn = [this] {
        SightTapeScreen &s = open();
        type(TapeField::speed, QStringLiteral("300"));
        type(TapeField::sightRadius, QStringLiteral("32"));
        generate();
        EXPECT_TRUE(s.preview());
        // A focus frame or text cursor in one image and not in the other would count as a
        // difference that has nothing to do with the theme.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QApplication::processEvents();
        return s.grab().toImage();
    };
    for (const bool toDark : {true, false}) {
        // Starts in the opposite theme, builds the screen, then switches while it is open. The
        // image returned by filledIn() is not needed here; the screen it leaves behind is.
        paletteOf(!toDark);
        filledIn();
        paletteOf(toDark);
        QApplication::processEvents();
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QApplication::processEvents();
        const QImage switched = screen->grab().toImage();
        screen.reset();
        // The reference: the same screen, filled the same way, built after the switch. The
        // switched one was destroyed first because the fixture holds one at a time.
        const QImage fresh = filledIn();
        // Stops on a size mismatch, since the loop reads both images with one image's coordinates.
        ASSERT_EQ(switched.size(), fresh.size());
        int differing = 0;
        QStringList where;
        // Samples every 23 px from an offset of 4; a 1000 by 900 image gives 44 by 39 points. Each
        // differing point is counted, but only the first five are described, which keeps the
        // failure text short.
        for (int y = 4; y < fresh.height(); y += 23)
            for (int x = 4; x < fresh.width(); x += 23)
                if (switched.pixel(x, y) != fresh.pixel(x, y) && ++differing <= 5)
                    where << QStringLiteral("(%1,%2) %3 vs %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(switched.pixelColor(x, y).name(), fresh.pixelColor(x, y).name());
        EXPECT_EQ(differing, 0) << (toDark ? "to dark: " : "to light: ") << where.join(", ").toStdString();
        screen.reset();
    }
    // The palette and style sheet belong to the application, so the light theme is put back for
    // later tests.
    paletteOf(false);
}

using PolishSightTape = SightTapeScreenTest;

TEST_F(PolishSightTape, SaveAndPrintWrapsItsButtonsInANarrowPane)
{
    SightTapeScreen &s = open();
    type(TapeField::speed, QStringLiteral("300"));
    type(TapeField::sightRadius, QStringLiteral("32"));
    generate();
    // Collapsed sections would hide their rows, and a row too wide for the pane could go
    // unnoticed.
    for (ExpandableSection *section : s.findChildren<ExpandableSection *>())
        section->setExpanded(true);
    s.resize(420, 900);
    QApplication::processEvents();
    // Nothing asks for more width than the pane has.
    EXPECT_LE(s.minimumSizeHint().width(), 420);
    auto *outputs = s.findChild<QWidget *>(QStringLiteral("outputButtons"));
    ASSERT_NE(outputs, nullptr);
    const QList<QPushButton *> buttons = outputs->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 5);
    for (QPushButton *button : buttons) {
        // The button's geometry is in its parent's coordinates, so it can be compared with the box
        // directly. A row that failed to wrap would run past the right edge.
        EXPECT_TRUE(outputs->rect().contains(button->geometry())) << button->text().toStdString();
        // A button squeezed below its size hint would cut off its label, so fitting the box is not
        // enough.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        // Maps the right edge into the screen, which catches a box that is itself wider than the
        // pane.
        EXPECT_LE(button->mapTo(&s, QPoint(button->width(), 0)).x(), s.width()) << button->text().toStdString();
    }
    // No row of the page (the label tape chips among them) makes it wider than its pane.
    for (QScrollArea *area : s.findChildren<QScrollArea *>()) {
        // These areas have no horizontal scroll bar, so content wider than the viewport would be
        // cut off with no bar to reach it.
        if (area->isVisible() && area->widget() && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            EXPECT_LE(area->widget()->width(), area->viewport()->width()) << area->objectName().toStdString();
        }
    }
    // Each picture comes from a new screen, so typing, expanding and resizing are repeated, and
    // the callback goes through `screen` because `s` no longer exists by then.
    shoot(QStringLiteral("narrow_outputs"), [this] {
        type(TapeField::speed, QStringLiteral("300"));
        type(TapeField::sightRadius, QStringLiteral("32"));
        generate();
        for (ExpandableSection *section : screen->findChildren<ExpandableSection *>())
            section->setExpanded(true);
        screen->resize(420, 900);
    });
}
