/*
 * Exercises the pages that follow a finished round: the recap with its exports, scorecards and
 * group analysis, and the standings with their filters, files and keyboard use. The helpers
 * endRound and threeDRound store complete rounds, and the pages read them through the registry.
 * Files, texts and print jobs mostly land in the fixture's share and print recorders, where the
 * tests inspect them. Exports and page closings finish later, from the event loop, so the tests
 * wait for a result before they check it.
 */
#include "common/test_support.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "features/scoring/ui/results/shoot_recap_screen.h"
#include "features/scoring/ui/results/standings_screen.h"
#include "features/scoring/results/pdf/scorecard_pdf.h"
#include "features/scoring/results/results_export.h"
#include "ui/desk/desk_key_support.h"
#include "platform/modal_stand_in.h"
#include "ui/results/results_ui_support.h"
#include "features/scoring/ui/results/results_page_parts.h"
#include "widgets/brand_app_bar.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/segment_keys.h"
#include "widgets/keyboard/tab_order.h"
#include "widgets/navigation_stack.h"
#include "widgets/placeholder_page.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class ResultsScreens : public ResultsScreenTest
{
protected:
    // Builds a finished indoor round for two shooters, with weather. Ten ends of three arrows make
    // 300 possible. Ann drops 0, 1 and 2 points in some order in each end, so she scores 27 an end
    // and 270 in all. Bob's arrows run from 6 to 9 and add up to 225.
    ShootRound endRound()
    {
        NewRound r;
        r.format = QStringLiteral("vegas");
        // The colon, slash and spaces are there for the export test, which checks how the name is
        // turned into a file name.
        r.name = QStringLiteral("Club night: A/B");
        r.location = QStringLiteral("Hall");
        r.shooters = {{QStringLiteral("Ann Lee")}, {QStringLiteral("Bob")}};
        const ShootRound round = rounds->createRound(r);
        const qint64 ann = round.archers[0].id;
        const qint64 bob = round.archers[1].id;
        for (int e = 0; e < 10; ++e) {
            for (int a = 0; a < 3; ++a) {
                rounds->setArrow(ann, e, a, 10 - (a + e) % 3, a == 0 && e % 4 == 0);
                rounds->setArrow(bob, e, a, 9 - (a + e) % 4, false);
            }
        }
        WeatherSnapshot w;
        w.tempF = 61;
        w.feelsLikeF = 59;
        w.windMph = 8;
        w.gustMph = 15;
        w.windDirDeg = 225;
        w.humidity = 55;
        w.cloudPct = 40;
        w.code = 2;
        rounds->setWeather(round.id, w, 0, 0);
        rounds->finishRound(round.id);
        // The round returned by createRound is a copy from before the arrows, the weather and the
        // finish, so the current one is read back.
        return *rounds->byId(round.id);
    }

    // Builds a finished 3D round from a table with one inner list for each archer and one score
    // for each target. The first list sets the target count, so no other list should be longer.
    ShootRound threeDRound(const QString &name, const QList<QList<int>> &points)
    {
        NewRound r;
        r.format = QStringLiteral("3d");
        r.scoringSystem = QStringLiteral("asa");
        // value(0) gives an empty list when there are no archers, so the count becomes 0, where
        // points[0] would be out of range.
        r.targetCount = int(points.value(0).size());
        r.name = name;
        for (int i = 0; i < points.size(); ++i)
            r.shooters.append({QStringLiteral("Archer %1").arg(i + 1)});
        const ShootRound round = rounds->createRound(r);
        for (int i = 0; i < points.size(); ++i)
            for (int t = 0; t < points[i].size(); ++t)
                rounds->setScore(round.archers[i].id, t, points[i][t]);
        rounds->finishRound(round.id);
        return *rounds->byId(round.id);
    }
};

TEST_F(ResultsScreens, SummaryScreensInBothThemes)
{
    const ShootRound ends = endRound();
    // The first archer totals 71 and the second 69. Both have one zero, so a miss shows up in the
    // pictures as well.
    const ShootRound woods = threeDRound(QStringLiteral("Woods"), {{14, 12, 10, 0, 8, 5, 10, 12}, {10, 10, 8, 5, 12, 14, 0, 10}});
    for (bool dark : {false, true}) {
        theme(dark);
        for (const ShootRound &round : {ends, woods}) {
            ShootRecapScreen screen(*registry, round.id);
            fill(&screen);
            screen.resize(480, 1100);
            screen.show();
            screenshot(&screen, QStringLiteral("results_summary_%1_%2").arg(round.isThreeD() ? "3d" : "ends", dark ? "dark" : "light"));
            // Only endRound stores weather, so the weather and header checks below don't apply to
            // the 3D round.
            if (round.isThreeD())
                continue;
            const QLabel *title = screen.findChild<QLabel *>(QStringLiteral("weather-title"));
            ASSERT_NE(title, nullptr);
            // These texts come from endRound's snapshot: 61 and 59 degrees in the title, then wind
            // of 8 from 225 degrees, which reads as SW, with gusts of 15.
            EXPECT_EQ(title->text(), QStringLiteral("Partly cloudy \u00b7 61\u00b0F (feels 59\u00b0)"));
            EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("weather-subtitle"))->text(),
                      QStringLiteral("Wind 8 mph SW, gusts 15 \u00b7 55% humidity \u00b7 40% cloud"));
            EXPECT_TRUE(screen.findChild<QLabel *>(QStringLiteral("header"))->text().contains(
                QStringLiteral("Vegas 3-spot \u00b7 300 possible \u00b7 Hall")));
        }
    }
}

TEST_F(ResultsScreens, ExportItemsHandTheShareSheetTheirFiles)
{
    const ShootRound round = endRound();
    ShootRecapScreen screen(*registry, round.id);
    screen.show();
    struct Case
    {
        QString choice;
        QString name;
        QString mime;
        QByteArray bytes;
    };
    // The expected bytes come from the exporter itself, so this test checks the hand-over and the
    // names, not the contents of the formats. In the file name a run such as ": " becomes a single
    // underscore, so "Club night: A/B" turns into "Club_night_A_B".
    const QList<Case> cases{
        {"csv", "Club_night_A_B-totals.csv", "text/csv", ResultsExport::summaryCsv({round}).toUtf8()},
        {"arrows", "Club_night_A_B-arrows.csv", "text/csv", ResultsExport::arrowsCsv({round}).toUtf8()},
        {"json", "Club_night_A_B.json", "application/json", ResultsExport::json({round}).toUtf8()},
    };
    // Each save or print dialog opens once the press is over.
    for (const Case &c : cases) {
        // The recorder keeps the files of earlier cases, so the wait is for one more than before,
        // not for a fixed count.
        const qsizetype before = share.files.size();
        screen.exportAs(c.choice);
        ASSERT_TRUE(waitUntil([&] { return share.files.size() == before + 1; }));
        const SharedFile &file = share.files.last();
        EXPECT_EQ(file.fileName, c.name);
        EXPECT_EQ(file.mimeType, c.mime);
        EXPECT_EQ(file.subject, QStringLiteral("Quivora results"));
        EXPECT_EQ(file.bytes, c.bytes);
        // The file must not begin with a UTF-8 byte order mark, which these three bytes are.
        EXPECT_FALSE(file.bytes.startsWith("\xEF\xBB\xBF"));
    }
    // The PDF scorecard goes to the print service's share call, so it shows up in print.shared and
    // not among the shared files.
    screen.exportAs(QStringLiteral("share"));
    ASSERT_TRUE(waitUntil([this] { return print.shared.size() == 1; }));
    EXPECT_EQ(print.shared[0].name, QStringLiteral("Club_night_A_B-scorecard.pdf"));
    EXPECT_TRUE(print.shared[0].pdf.startsWith("%PDF"));
    screen.exportAs(QStringLiteral("print"));
    ASSERT_TRUE(waitUntil([this] { return print.printed.size() == 1; }));
    // A print job keeps the round's name as it is, because it is a title and not a file name.
    EXPECT_EQ(print.printed[0].name, round.name);

    // The recap text is handed over during the call, so no wait is needed here.
    screen.shareRecap();
    ASSERT_EQ(share.texts.size(), 1);
    EXPECT_EQ(share.texts[0].subject, QStringLiteral("Club night: A/B recap"));
    EXPECT_TRUE(share.texts[0].text.endsWith(QStringLiteral("Scored with Quivora")));

    // From here on the share recorder fails, and the page has to answer with a message. The print
    // recorder gets its own switch below because PDFs take the other route.
    share.failing = true;
    screen.exportAs(QStringLiteral("json"));
    ASSERT_TRUE(waitUntil(
        [&screen] { return messageOf(&screen) == QStringLiteral("Couldn't create the file. Try again."); }));
    print.failing = true;
    screen.exportAs(QStringLiteral("share"));
    // The message from the failed JSON export may still be up. It doesn't start with these words,
    // so the wait can't end on it by mistake.
    ASSERT_TRUE(waitUntil(
        [&screen] { return messageOf(&screen).startsWith(QStringLiteral("Couldn't create the scorecard")); }));
    EXPECT_EQ(messageOf(&screen), QStringLiteral("Couldn't create the scorecard PDF. Try again, or use the share "
                                                 "button to send the recap as text instead."));
}

TEST_F(ResultsScreens, DeletedRoundClosesItsSummary)
{
    const ShootRound round = endRound();
    // A plain page goes underneath, so that closing the summary leaves something on the stack.
    auto *root = new QWidget;
    NavigationStack stack(root);
    auto *screen = new ShootRecapScreen(*registry, round.id);
    stack.push(screen);
    stack.resize(400, 600);
    stack.show();
    ASSERT_EQ(stack.depth(), 2);
    // The screen isn't told directly: it has to notice the deletion and leave the stack. It may be
    // destroyed in doing so, so its pointer isn't used afterwards.
    rounds->deleteRound(round.id);
    EXPECT_TRUE(waitUntil([&] { return stack.depth() == 1; }));
}

// The bar's own action, found by its tooltip.
QToolButton *barAction(QWidget *page, const QString &tooltip)
{
    // The tooltip has to match exactly, and the first match is returned. The result is null when
    // no button has it.
    for (QToolButton *button : page->findChildren<QToolButton *>()) {
        if (button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

TEST_F(ResultsScreens, BarOpensEachScorecardAndTheGroupAnalysis)
{
    const ShootRound ends = endRound();
    const ShootRound woods = threeDRound(QStringLiteral("Woods"), {{14, 12}, {10, 8}});
    for (const ShootRound &round : {ends, woods}) {
        auto *recap = new ShootRecapScreen(*registry, round.id);
        NavigationStack stack(recap);
        stack.resize(480, 800);
        stack.show();
        const BrandAppBar *bar = recap->findChild<BrandAppBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->title(), round.name);
        // The recap is the bottom page of the stack here, yet the bar still has to offer Back.
        EXPECT_TRUE(bar->showsBack()) << "Back even at the root";

        QToolButton *card = barAction(recap, QStringLiteral("Open scorecard"));
        ASSERT_NE(card, nullptr);
        card->click();
        ASSERT_EQ(stack.depth(), 2);
        // Both scorecard pages can be read as a CardFrame, which gives the round id. The two casts
        // below then check the kind: the end scorecard for an end round and the other one for 3D.
        const auto *frame = qobject_cast<CardFrame *>(stack.top());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->roundId(), round.id);
        EXPECT_EQ(qobject_cast<EndScorecardScreen *>(stack.top()) != nullptr, !round.isThreeD());
        EXPECT_EQ(qobject_cast<ScorecardScreen *>(stack.top()) != nullptr, round.isThreeD());
        // Going back to the recap brings the depth down to 1, so the next click is again expected
        // to make it 2.
        stack.pop();

        // No group analysis builder has been registered by this test yet, so the click opens a
        // placeholder with that title. This part has to run before the builder is set below.
        barAction(recap, QStringLiteral("Group analysis"))->click();
        ASSERT_EQ(stack.depth(), 2);
        const auto *placeholder = qobject_cast<PlaceholderPage *>(stack.top());
        ASSERT_NE(placeholder, nullptr) << "a named page until the analysis is built";
        EXPECT_EQ(placeholder->title(), QStringLiteral("Group analysis"));
    }

    // With a builder in the table: the first shooter with a profile, and the round.
    ArcherProfile cy;
    cy.name = QStringLiteral("Cy");
    const qint64 profile = archers->save(cy).id.value();
    NewRound r;
    r.format = QStringLiteral("vegas");
    // The guest comes first but has no profile, so the id passed on must be that of Cy, the second
    // shooter.
    r.shooters = {{QStringLiteral("Guest")}, {QStringLiteral("Cy"), profile}};
    const qint64 roundId = rounds->createRound(r).id;
    std::optional<qint64> askedProfile;
    qint64 askedRound = 0;
    // The lambda writes to the test's local variables by reference, so it may only be called while
    // this test is running.
    registry->get<PageBuilders>().groupAnalysisScreen = [&](std::optional<qint64> profileId, qint64 id) {
        askedProfile = profileId;
        askedRound = id;
        return new QLabel(QStringLiteral("groups"));
    };
    auto *recap = new ShootRecapScreen(*registry, roundId);
    NavigationStack stack(recap);
    stack.show();
    barAction(recap, QStringLiteral("Group analysis"))->click();
    EXPECT_EQ(askedProfile, profile);
    EXPECT_EQ(askedRound, roundId);
    EXPECT_EQ(stack.depth(), 2);
}

TEST_F(ResultsScreens, StandingsWithTwoTablesAndEmptyExport)
{
    {
        // The screen lives in its own block, so it is gone before the first rounds are added.
        StandingsScreen empty(*registry, clock);
        empty.show();
        empty.exportResults(ResultsFile::summaryCsv);
        ASSERT_TRUE(waitUntil([&empty] { return !messageOf(&empty).isEmpty(); }));
        EXPECT_EQ(messageOf(&empty), QStringLiteral("No finished rounds to export yet."));
        // With nothing to export, the user gets a message and no empty file is handed over.
        EXPECT_TRUE(share.files.isEmpty());
    }
    endRound();
    threeDRound(QStringLiteral("Woods"), {{14, 12, 10, 8}, {10, 10, 8, 5}});
    for (bool dark : {false, true}) {
        theme(dark);
        StandingsScreen screen(*registry, clock);
        fill(&screen);
        screen.resize(480, 900);
        screen.show();
        // One end round and one 3D round give two tables, so the two kinds of score aren't ranked
        // together.
        EXPECT_EQ(screen.findChildren<QFrame *>(QStringLiteral("standings-table")).size(), 2);
        screenshot(&screen, QStringLiteral("results_standings_%1").arg(dark ? "dark" : "light"));
    }
    StandingsScreen screen(*registry, clock);
    // This screen is never shown: the export works from the stored rounds, not from what is
    // painted.
    screen.exportResults(ResultsFile::json);
    ASSERT_TRUE(waitUntil([this] { return share.files.size() == 1; }));
    EXPECT_EQ(share.files[0].fileName, QStringLiteral("quivora-results.json"));
    // With the fixture's clock, choice 1 starts at midnight on 1 January 2026 and choice 2 exactly
    // 90 days before now. Choice 0 gives an empty result, not a date.
    EXPECT_EQ(StandingsScreen::since(1, clock.now()), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(StandingsScreen::since(2, clock.now()), clock.now().addDays(-90));
    EXPECT_FALSE(StandingsScreen::since(0, clock.now()));
}

// The real print path: PDF pages drawn through QPrinter into a PDF file keep their count.
TEST_F(ResultsScreens, PrintingThroughQPrinterKeepsThePages)
{
    QList<QList<int>> points(2);
    // Sixty targets make the scorecard too long for one letter page, which is what lets the test
    // see whether later pages get lost.
    for (int t = 0; t < 60; ++t) {
        points[0].append(10);
        points[1].append(8);
    }
    const ShootRound round = threeDRound(QStringLiteral("Long"), points);
    const QByteArray pdf = buildScorecardPdf(round, std::nullopt, PageFormat::letter());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    const int pages = DesktopPrintService::printPdf(printer, pdf);
    EXPECT_GE(pages, 2);
    QProcess info;
    // The page count is read by a separate program, pdfinfo, which must be installed. If it can't
    // start, the wait returns false and the test fails at that point.
    info.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("printed.pdf"))});
    ASSERT_TRUE(info.waitForFinished(waitLimitMs));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The number after "Pages:" has to equal what printPdf returned. If the line is missing the
    // capture is empty and converts to 0, which can't match.
    EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out).captured(1).toInt(), pages);
    // Bytes that can't be read as a PDF must raise PrintError, so that the caller hears of the
    // failure instead of getting a page count.
    EXPECT_THROW(DesktopPrintService::printPdf(printer, QByteArray("not a pdf")), PrintError);
}

} // namespace

// Standings' order row by keys, with the program's key handling in the program's
// order: Tab stops at the chosen order, the arrows reach the others, and Space or
// Enter chooses one.
class SoundStandingsKeys : public ResultsScreens
{
};

TEST_F(SoundStandingsKeys, TheArrowsReachEveryOrderAndTheKeysChooseIt)
{
    endRound();
    QWidget window;
    // These three objects are never called by name: they act on key presses for as long as they
    // exist, so they have to stay alive until the test ends.
    const DesktopKeys desktopKeys;
    const TabOrder tabs;
    const SegmentKeys segmentKeys;
    auto *screen = new StandingsScreen(*registry, clock);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(screen);
    window.resize(700, 700);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Qt reports a focus widget only for the active window, so the key presses have to wait for
    // the window to become active.
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    auto *order = screen->findChild<ChoiceRow *>(QStringLiteral("order"));
    auto *period = screen->findChild<ChoiceRow *>(QStringLiteral("period"));
    ASSERT_TRUE(order && period);

    // Starting from a tool button puts the focus ahead of the order row, so that the row is
    // entered by Tab as a user would do it.
    screen->findChild<QToolButton *>()->setFocus(Qt::TabFocusReason);
    // The limit of eight presses ends the loop even if Tab never gets to the row. The assertion
    // after it then reports the failure.
    for (int presses = 0; presses < 8 && !order->isAncestorOf(QApplication::focusWidget()); ++presses)
        typeKey(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), order->button(0)) << "Tab reaches the order row at \"Total\"";
    // The arrows move the focus from button 0 to 1 and then 2. The choice is made by the key press
    // that follows.
    typeKey(&window, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), order->button(1)) << "Right from \"Total\" reaches \"Average\"";
    typeKey(&window, Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), order->button(2)) << "Right again reaches \"Best\"";
    typeKey(&window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(order->current(), 2);
    // The focus goes back to button 1 while "Best" is the chosen order, and Return then chooses
    // "Average".
    typeKey(&window, Qt::Key_Left);
    ASSERT_EQ(QApplication::focusWidget(), order->button(1));
    typeKey(&window, Qt::Key_Return);
    EXPECT_EQ(order->current(), 1);

    // The chosen order is the row's one stop from either side.
    typeKey(&window, Qt::Key_Tab);
    // Tab leaves the whole row in one step, passing over button 2, and lands on the first period.
    EXPECT_EQ(QApplication::focusWidget(), period->button(0));
    typeKey(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    // Coming back, the focus lands on button 1 because it is the chosen one. Plain tab order would
    // stop at the row's last button, 2.
    EXPECT_EQ(QApplication::focusWidget(), order->button(1));
}

// "Print scorecard" from the recap's Export menu: the print dialog opens over the window
// once the menu's action is over, not inside it, and a sync that changes the round while
// the dialog is open rebuilds the page under it without losing the print.
class FirmRecapPrint : public ResultsScreens
{
};

namespace {

// A print dialog stand-in: the round changes (a sync's pull) while it is open, and it
// runs its own event loop before it answers, as the real dialog does.
class RebuildingPrint final : public PrintService
{
public:
    // The job name is recorded last, after the change and the event loop, so an entry in printed
    // means that the dialog has already closed. whileOpen must be set before this runs, because
    // calling an empty std::function throws.
    void print(QWidget *parent, const QByteArray &, const QString &jobName) override
    {
        parents << parent;
        // The flag is copied at the moment of opening, since the test resets inAction as soon as
        // the trigger returns.
        openedInAction = inAction;
        whileOpen();
        runModalStandInLoop();
        printed << jobName;
    }
    void share(QWidget *, const QByteArray &, const QString &) override {}

    std::function<void()> whileOpen;
    bool inAction = false;
    bool openedInAction = false;
    QList<QWidget *> parents;
    QStringList printed;
};

} // namespace

TEST_F(FirmRecapPrint, ThePrintDialogOpensOnceTheActionIsOverAndOutlivesARebuild)
{
    const ShootRound round = endRound();
    ShootRecapScreen screen(*registry, round.id);
    screen.resize(480, 900);
    screen.show();
    // The menu entry is found by its text and triggered directly, so the menu itself doesn't need
    // to be opened.
    QAction *printAction = nullptr;
    for (QAction *action : screen.findChildren<QAction *>())
        if (action->text() == QLatin1String("Print scorecard"))
            printAction = action;
    ASSERT_TRUE(printAction);
    RebuildingPrint dialog;
    setAppPrintService(&dialog);
    const auto restore = qScopeGuard([this] { setAppPrintService(&print); });
    // Loading the rounds again while the dialog is open plays the part of the sync, and the page
    // has to cope with being rebuilt beneath it.
    dialog.whileOpen = [this] { rounds->load(); };

    // trigger runs the connected code before it returns, so the flag is true exactly while the
    // menu's action is running. A dialog opened from inside it would record true.
    dialog.inAction = true;
    printAction->trigger();
    dialog.inAction = false;
    ASSERT_TRUE(waitUntil([&dialog] { return dialog.printed.size() == 1; })) << "nothing printed";
    EXPECT_FALSE(dialog.openedInAction) << "the print dialog ran inside the menu's action";
    // The dialog belongs to the window and not to a part of the page, since a rebuild could delete
    // that part while the dialog is still open.
    EXPECT_EQ(dialog.parents.value(0), screen.window());
    EXPECT_EQ(dialog.printed.value(0), round.name);
    // Widgets replaced by the rebuild are deleted first, so the message is looked up on the page
    // as it now stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(messageOf(&screen).startsWith(QStringLiteral("Couldn't")));
}
