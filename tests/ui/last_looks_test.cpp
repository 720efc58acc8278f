// Looks that let the user down: amber marks and a selected row's text too faint to
// read, sheets opened too short or with black corners, menus past the window's edge,
// a tear reading that says its label twice, a "Next up" that names a stage already
// done, the bare-shaft top views' labels in the wrong places and live-share icons
// that the fonts cannot draw.

#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "features/scoring/ui/live_share/live_share_sheet.h"
#include "features/clubs/club_directory.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "features/tuning/tear_reader.h"
#include "features/tuning/tuning_path.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/ui/tuning_diagrams.h"
#include "theme/app_theme.h"
#include "ui/scoring/photo/photo_score_support.h"
#include "ui/scoring/score_fixture.h"
#include "ui/tools/calc_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/dialog_placement.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/number_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The word goes into trace messages and picture names, so the light and the dark run of a test
// write separate files instead of overwriting each other.
QString themeName(bool dark)
{
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// ---- contrast

// What the theme draws in its amber (stars, info icons, legend marks, marked days):
// 3:1 off every surface it sits on, and white text on a marked day 4.5:1.
TEST(LastThemeAmber, ReadsOnEverySurfaceInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(themeName(dark).toStdString());
        const AppTheme &theme = dark ? AppTheme::dark() : AppTheme::light();
        const ColorScheme &s = theme.scheme();
        const QColor amber = QColor::fromRgba(s.secondary);
        // Four surfaces come from the colour scheme and two from the theme itself; rgba() turns
        // those two into plain QRgb values so that one loop can measure all six.
        for (const QRgb surface : {s.surfaceContainerHigh, s.surfaceContainerHighest, s.surfaceContainer,
                                   s.secondaryContainer, theme.pageBackground().rgba(), theme.selectedRowColor().rgba()})
            EXPECT_GE(contrastRatio(amber, QColor::fromRgba(surface)), 3.0) << QColor::fromRgba(surface).name().toStdString();
        // Here the amber is the ground and not the ink. White on it is text, so the stricter 4.5:1
        // applies instead of the 3:1 asked of marks.
        EXPECT_GE(contrastRatio(QColor::fromRgba(s.onSecondary), amber), 4.5);
        // Being the same colour, amberText() needs no contrast loop of its own: the ratios
        // measured above hold for it too.
        EXPECT_EQ(theme.amberText(), amber) << "one amber for marks and text";
    }
}

// The parameter is the dark flag, and ::testing::Bool() supplies false and then true, so each test
// of the suite runs once per theme.
class LastSpineContrast : public CalcFixture, public ::testing::WithParamInterface<bool>
{
};

// The info icon and the legend's marks of the Spine selector's result, over the card.
TEST_P(LastSpineContrast, ResultIconsStandOffTheCard)
{
    const bool dark = GetParam();
    // Declared before the screen, the theme is in force while the widgets are built, and it is
    // undone only after the screen has been destroyed.
    ScopedAppTheme theme(dark);
    addArcher(QStringLiteral("advanced"));
    SpineSelectorScreen screen(services.registry, addBow(70, 29, 0));
    screen.resize(480, 1100);
    screen.show();
    screen.weightField()->lineEdit()->setText(QStringLiteral("60"));
    // A long arrow with a light point: the result carries a plausibility note.
    screen.lengthField()->lineEdit()->setText(QStringLiteral("34"));
    screen.pointField()->lineEdit()->setText(QStringLiteral("40"));
    // Gives queued updates a turn, so that the result card is looked up and measured after the
    // three new values have been entered.
    QApplication::processEvents();
    QWidget *card = screen.findChild<QWidget *>(QStringLiteral("spineResult"));
    ASSERT_TRUE(card);
    const QList<StockIconBox *> icons = card->findChildren<StockIconBox *>();
    // This is a lower bound because the card can hold further icons beside the legend's marks,
    // such as the info icon of a note.
    ASSERT_GE(icons.size(), 3) << "the legend's three marks";
    for (StockIconBox *icon : icons) {
        // findChildren() returns hidden icons as well. They count towards the total above, but
        // they have no pixels on the screen whose contrast would matter.
        if (!icon->isVisible())
            continue;
        const Probe probe = probeWidget(icon, QPoint(0, 0));
        EXPECT_GE(probe.contrast(), 3.0) << probe.ink.name().toStdString() << " on " << probe.background.name().toStdString();
    }
    // The picture is there for a person to look at; no check compares it with anything.
    screen.grab().save(testArtifactDir() + QStringLiteral("/last_spine_result_%1.png").arg(themeName(dark)));
}

// The last argument names the runs "light" and "dark" in the test report, where googletest would
// otherwise number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(Last, LastSpineContrast, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

class LastCourseRowContrast : public ScoreFixture, public ::testing::WithParamInterface<bool>
{
};

// The selected target row's own labels and its ✕ over the row's selection.
TEST_P(LastCourseRowContrast, TheSelectedRowReads)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    Course course;
    course.name = QStringLiteral("Ridge");
    for (int i = 0; i < 2; ++i) {
        CourseTarget target;
        target.label = QStringLiteral("Station %1").arg(i + 1);
        target.animal = QStringLiteral("deer");
        target.position = i;
        course.targets << target;
    }
    // The course is stored first and read back by its new id, so the editor opens on what the
    // repository returns and not on the local object. The callback supplies an empty list of
    // favourite clubs.
    CourseEditorScreen editor(registry, courses->byId(*courses->save(course)->id),
                              [] { return QList<FavoriteClub>{}; });
    editor.resize(720, 900);
    editor.show();
    settleEvents();
    auto *list = editor.findChild<QListWidget *>(QStringLiteral("targets"));
    ASSERT_TRUE(list);
    // The list takes the focus before its first row becomes current. Events then settle again, so
    // that the row is drawn as selected by the time its pixels are read.
    list->setFocus();
    list->setCurrentRow(0);
    settleEvents();
    // itemWidget() is null for a row without a widget of its own, hence the assertion before the
    // row is searched.
    QWidget *row = list->itemWidget(list->item(0));
    ASSERT_TRUE(row);
    for (QLabel *label : row->findChildren<QLabel *>()) {
        // The badge is recognised by its fixed width, which makes the minimum equal to the
        // maximum. An ordinary label keeps Qt's defaults of 0 and 16777215. Giving another label
        // of the row a fixed width would take it out of this check.
        if (label->text().isEmpty() || label->minimumWidth() == label->maximumWidth())
            continue; // the round number badge has a fill of its own
        // The point lies just inside the label's top right corner: a label 100 pixels wide gives
        // (98, 2).
        const Probe probe = probeWidget(label, QPoint(label->width() - 2, 2));
        EXPECT_GE(probe.contrast(), 4.5) << label->text().toStdString() << ": " << probe.ink.name().toStdString()
                                         << " on " << probe.background.name().toStdString();
    }
    for (QToolButton *remove : row->findChildren<QToolButton *>()) {
        // The button is found by the exact wording of its tooltip, so a change of that text in the
        // editor has to be made here as well.
        if (remove->toolTip() != QLatin1String("Remove this target"))
            continue;
        // The ink is read from the palette and not from pixels, because the smoothed edges of a
        // thin glyph blend with the ground and would give a weaker colour.
        const QColor ink = remove->palette().color(QPalette::ButtonText);
        // The pixel is taken from the whole window, since grabbing the button alone would leave
        // out the selection that the list paints behind it. mapTo() converts the button's point
        // (2, 2) to window coordinates, and the grab is a single pixel, read at (0, 0).
        const QColor behind = remove->window()->grab(QRect(remove->mapTo(remove->window(), QPoint(2, 2)), QSize(1, 1)))
                                  .toImage()
                                  .pixelColor(0, 0);
        EXPECT_GE(contrastRatio(ink, behind), 4.5) << ink.name().toStdString() << " on " << behind.name().toStdString();
    }
    editor.grab().save(testArtifactDir() + QStringLiteral("/last_course_selected_row_%1.png").arg(themeName(dark)));
}

INSTANTIATE_TEST_SUITE_P(Last, LastCourseRowContrast, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

// ---- sheets and menus

// A form of `fields` labelled fields under a paragraph that wraps.
QWidget *form(int fields)
{
    // The form is returned without a parent, so the caller must hand it to an owner. The labels
    // and fields belong to it and go when it goes.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *intro = new QLabel(QStringLiteral("Recurring jobs -- wax the string, check timing, tighten screws -- show on "
                                            "the Home calendar and notify when due. ")
                                 .repeated(3),
                             content);
    // Wrapping makes the paragraph's height depend on its width, and the layout passes that on.
    // This is why the sheet test asks for the height at the viewport's actual width and not just
    // for the size hint.
    intro->setWordWrap(true);
    column->addWidget(intro);
    for (int i = 0; i < fields; ++i) {
        column->addWidget(new QLabel(QStringLiteral("Field %1").arg(i + 1), content));
        column->addWidget(new QLineEdit(content));
    }
    return content;
}

struct SheetCase
{
    QSize window;
    bool dark;
    int fields;
    // Used both as the name of the test run and in the picture's file name. It must be unique and
    // hold only letters, digits and underscores, or googletest rejects it.
    const char *name;
};

class LastSheets : public ::testing::TestWithParam<SheetCase>
{
};

// A sheet opens as tall as its form, up to 85 % of the window, with square corners
// painted in the page colour.
TEST_P(LastSheets, OpenAtTheFormsHeightWithNoSeeThroughCorners)
{
    const SheetCase c = GetParam();
    ScopedAppTheme theme(c.dark);
    QWidget window;
    window.resize(c.window);
    window.show();
    // The QPointer becomes null if the sheet is deleted, so the wait below can test it without
    // touching a dead object.
    QPointer<AdaptiveSheet> sheet = openAdaptiveSheet([&](AdaptiveSheet &) { return form(c.fields); }, &window, {});
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    QApplication::processEvents();
    auto *scroller = sheet->findChild<QScrollArea *>(QStringLiteral("sheetScroller"));
    ASSERT_TRUE(scroller);
    const QWidget *content = scroller->widget();
    // The height is measured at the width the form really got, because the same paragraph needs
    // more lines in a narrow sheet than in a wide one.
    const int needed = content->hasHeightForWidth() ? content->heightForWidth(scroller->viewport()->width())
                                                    : content->sizeHint().height();
    // Decides which rule applies. In a window 800 high the cap is 680, so a form needing up to 620
    // must show whole and without a scroll bar. In a window 600 high the cap is 510 and the limit
    // is 450.
    if (needed <= int(c.window.height() * 0.85) - 60) {
        EXPECT_GE(scroller->viewport()->height(), needed) << "the whole form shows";
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    } else {
        // One pixel is allowed for rounding: with a window 600 high the sheet must be at least 509
        // tall.
        EXPECT_GE(sheet->height(), int(c.window.height() * 0.85) - 1) << "a long form takes the whole cap";
    }
    const QImage shot = sheet->grab().toImage();
    const QColor page = sheet->palette().color(QPalette::Window);
    // Only the two top corners are examined, each at its outermost pixel and one pixel further in.
    // An alpha below 255 would mean that the sheet left the spot partly unpainted.
    for (const QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(1, 1), QPoint(shot.width() - 2, 1)})
        EXPECT_EQ(shot.pixelColor(corner).alpha(), 255) << "nothing shows through at " << corner.x() << "," << corner.y();
    // An opaque corner could still be black, so the colour is compared too, with a tolerance of 12
    // against the page colour.
    EXPECT_TRUE(near(shot.pixelColor(2, 2), page, 12)) << shot.pixelColor(2, 2).name().toStdString();
    shot.save(testArtifactDir() + QStringLiteral("/last_sheet_%1.png").arg(QLatin1String(c.name)));
    sheet->reject();
    // A plain processEvents() does not carry out a deleteLater() requested outside a running event
    // loop. Sending these events by hand lets a sheet deleted that way go while its parent window
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Four runs put the same seven fields into a narrow and a wide window in both themes. The fifth
// doubles the fields and lowers the window to 600, to reach the rule for long forms.
INSTANTIATE_TEST_SUITE_P(Last, LastSheets,
                         ::testing::Values(SheetCase{{800, 800}, false, 7, "bottom_800_light"},
                                           SheetCase{{800, 800}, true, 7, "bottom_800_dark"},
                                           SheetCase{{1280, 800}, false, 7, "dialog_1280_light"},
                                           SheetCase{{1280, 800}, true, 7, "dialog_1280_dark"},
                                           SheetCase{{800, 600}, false, 14, "bottom_600_long_light"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A menu of a button at the window's right edge opens wholly inside the window.
TEST(LastMenus, OpenInsideTheWindow)
{
    QWidget window;
    window.setGeometry(40, 40, 420, 300);
    DialogPlacement placement(&window);
    auto *button = new QToolButton(&window);
    button->setText(QStringLiteral("⋮"));
    // The button covers x 390 to 417 of a window 420 wide, which leaves hardly any room to its
    // right.
    button->setGeometry(390, 4, 28, 28);
    auto *menu = new QMenu(button);
    menu->addAction(QStringLiteral("Every arrow (spreadsheet, CSV)"));
    menu->addAction(QStringLiteral("Everything (JSON backup)"));
    window.show();
    QApplication::processEvents();
    // The menu is asked to open at the button's lower left corner, (390, 32) in the window. Only
    // 30 pixels remain there, so a menu as wide as these texts has to be moved left to pass.
    // popup() returns at once, unlike exec(), which would block the test.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // The window's inner area in screen coordinates, without its frame, because a menu's geometry
    // is given in screen coordinates too.
    const QRect room(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(room.contains(menu->geometry())) << menu->geometry().x() << "+" << menu->geometry().width();
    menu->close();
}

// ---- texts and pictures

// The device's own description opens with the label: the reading names it once.
TEST(LastTearReading, NamesTheLabelOnce)
{
    for (const char *label : {"Bullet hole", "Nock high"}) {
        TearReading reading;
        reading.label = QString::fromLatin1(label);
        reading.lengthDia = 2;
        reading.angleDeg = 90;
        // Stands for a description from the device: it already begins with the label, and a
        // sentence about its source follows.
        const QString described = reading.describe(0.3) + QStringLiteral(" Read from the photo.");
        for (const double confidence : {0.6, 0.9}) {
            // The label and the description are passed separately, so a patch that simply joined
            // them would hold "Bullet hole" twice and fail the count below.
            const QString text = tuningsteps::photoReadPatch(reading.label, described, confidence, {}, true)
                                      .value(QStringLiteral("reading"));
            EXPECT_EQ(text.count(reading.label), 1) << text.toStdString();
            // The description must survive word for word, so the single mention cannot be reached
            // by cutting the label out of it.
            EXPECT_TRUE(text.contains(described)) << text.toStdString();
        }
    }
}

// "Next up" names a stage still to do for the bow.
TEST(LastNextStage, NamesAStageStillToDo)
{
    struct Case
    {
        const char *finished;
        QStringList done;
        // Empty when no stage is left to do.
        std::optional<QString> next;
    };
    // The search goes round to earlier stages. After "walkback", with only "paper" done besides,
    // the answer is "setup" although "bareshaft" is open as well. After "paper", with the two
    // others done, it also returns to "setup". The last case has every stage done and expects
    // none.
    const Case cases[] = {
        {"setup", {}, QStringLiteral("paper")},
        {"setup", {"paper"}, QStringLiteral("bareshaft")},
        {"paper", {"bareshaft", "walkback"}, QStringLiteral("setup")},
        {"walkback", {"paper"}, QStringLiteral("setup")},
        {"bareshaft", {"setup", "paper", "walkback"}, std::nullopt},
    };
    for (const Case &c : cases) {
        // The path follows the order of TuningPath::stages(). The finished stage is marked as done
        // even where the case does not list it, as with "setup" in the first case.
        QList<TuningPathStep> path;
        for (const TuningStage &stage : TuningPath::stages())
            path.append({stage, c.done.contains(stage.id) || stage.id == QLatin1String(c.finished)});
        const std::optional<TuningStage> next = TuningPath::stageToDoAfter(QString::fromLatin1(c.finished), path);
        EXPECT_EQ(next ? std::optional<QString>(next->id) : std::nullopt, c.next) << c.finished;
    }
}

// The bare-shaft top views: "nock" in the lower corner on the nock's side, and no
// caption over the target block along the top.
TEST(LastEntryDiagram, LabelsSitByTheNockAndClearOfTheBlock)
{
    constexpr int size = 120;
    // Pure red is used for one colour only, so the word can later be told from black and white
    // drawing by its pixels.
    const StepDiagramColors colours{Qt::black, QColor(255, 0, 0), Qt::white};
    for (const char *option : {"Nock left", "Nock right"}) {
        SCOPED_TRACE(option);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own, so that painting has ended before the image
            // is saved and read.
            QPainter p(&image);
            DiagramPainter::paint(p, StepDiagram::bareShaftEntry, QString::fromLatin1(option), size, colours);
        }
        image.save(testArtifactDir() + QStringLiteral("/last_entry_%1.png").arg(QString::fromLatin1(option).toLower().replace(' ', '_')));
        // Red pixels are counted in the lowest 14 rows, y 106 to 119, for the left third (x below
        // 40) and the right third (x from 80); the middle is ignored. A pixel half covered by red
        // ink is about (255, 128, 128) and does not count, so faint edges cannot decide the
        // result.
        int left = 0, right = 0;
        for (int y = size - 14; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() > 200 && c.green() < 120) {
                    if (x < size / 3)
                        ++left;
                    else if (x >= 2 * size / 3)
                        ++right;
                }
        const bool nockRight = QString::fromLatin1(option).contains(QStringLiteral("right"));
        EXPECT_GT(nockRight ? right : left, 0) << "the word by the nock";
        EXPECT_EQ(nockRight ? left : right, 0) << "nothing of it in the other corner";
        // The block (20 % ink over white) holds nothing darker but the faint centre
        // guide: no caption over it.
        int darker = 0;
        // At size 120 this scans y 10 to 19 and x 39 to 79, one pixel or more inside the block so
        // that its smoothed edges stay out. Columns 58 to 62 are skipped for the centre guide.
        // Black at 20 % over white has a lightness of 204, above the limit of 190, while darker
        // lettering falls below it.
        for (int y = int(0.08 * size) + 1; y < int(0.18 * size) - 1; ++y)
            for (int x = int(0.32 * size) + 1; x < int(0.68 * size) - 1; ++x)
                if (std::abs(x - size / 2) > 2)
                    darker += image.pixelColor(x, y).lightness() < 190;
        EXPECT_EQ(darker, 0);
    }
}

// Every text the live-share sheet shows is drawn by its font, and its buttons carry
// the program's drawn icons: a glyph the font lacks shows as an empty box.
class LastLiveShareGlyphs : public ScoreFixture
{
};

TEST_F(LastLiveShareGlyphs, TextsAreDrawableAndButtonsHaveIcons)
{
    // Returns the offending texts and not just a yes or no, so that a failure names them. An empty
    // list means that all is well.
    const auto undrawable = [](QWidget *root) {
        QStringList found;
        const auto check = [&](const QWidget *w, const QString &text) {
            const QFontMetrics metrics(w->font());
            // toUcs4() yields whole code points, so an icon beyond the basic plane is looked up as
            // one character and not as two surrogate halves. The first missing glyph ends the
            // check, so a text is listed once.
            for (const uint code : text.toUcs4())
                if (!metrics.inFontUcs4(code)) {
                    found << text;
                    return;
                }
        };
        // isVisibleTo() asks whether the widget would show along with its root, so labels the
        // sheet hides in its present state are left out.
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root))
                check(label, label->text());
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(root)) {
                check(button, button->text());
                // An icon is required where a button has no text to explain it, and also on
                // "create" and "share", which may carry text.
                if (button->text().isEmpty() || button->objectName() == QLatin1String("create")
                    || button->objectName() == QLatin1String("share"))
                    if (button->icon().isNull())
                        found << QStringLiteral("no icon: ") + button->objectName();
            }
        return found;
    };
    LiveShareServices live;
    live.signedIn = [] { return true; };
    live.offline = [] { return false; };
    live.syncRunning = [] { return false; };
    live.syncProblem = [] { return std::optional<QString>(); };
    ShootRound round;
    round.name = QStringLiteral("Sunday 3D");
    LiveShareSheet unshared(round, *rounds, live, QStringLiteral("https://example.invalid"));
    unshared.resize(420, 420);
    unshared.show();
    QApplication::processEvents();
    EXPECT_TRUE(undrawable(&unshared).isEmpty()) << undrawable(&unshared).join('|').toStdString();
    // The token is what makes the round a shared one. The second sheet is built after it is set,
    // so both states of the sheet are checked.
    round.options.insert(QStringLiteral("shareToken"), QStringLiteral("abc123"));
    LiveShareSheet shared(round, *rounds, live, QStringLiteral("https://example.invalid"));
    shared.resize(420, 420);
    shared.show();
    QApplication::processEvents();
    EXPECT_TRUE(undrawable(&shared).isEmpty()) << undrawable(&shared).join('|').toStdString();
    // The sheet stays open while the theme changes, and each pass lets events run so that the new
    // colours arrive before the picture is taken.
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        QApplication::processEvents();
        shared.grab().save(testArtifactDir() + QStringLiteral("/last_live_share_%1.png").arg(themeName(dark)));
    }
}

// The clubs' distance chip says what happened to the place before it offers a filter.
TEST(LastClubsPlace, TheChipSaysWhenThePlaceIsNotFound)
{
    using clubs::HomeLookup;
    const QString place = QStringLiteral("Nowhereville");
    for (const HomeLookup lookup : {HomeLookup::found, HomeLookup::lookingUp})
        EXPECT_EQ(clubs::nearChipLabel(250, place, lookup), QStringLiteral("Within 250 mi of Nowhereville"));
    // Neither outcome provides a place to measure from, so the label must not promise a radius.
    // Only notFound has its exact wording checked below.
    for (const HomeLookup lookup : {HomeLookup::notFound, HomeLookup::noAnswer})
        EXPECT_FALSE(clubs::nearChipLabel(250, place, lookup).contains(QStringLiteral("Within")));
    EXPECT_EQ(clubs::nearChipLabel(250, place, HomeLookup::notFound), QStringLiteral("Couldn't find \"Nowhereville\""));
}

} // namespace
