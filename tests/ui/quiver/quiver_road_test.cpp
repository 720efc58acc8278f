// The group tools in the running program, by clicks: a numbered round plotted end by
// end, its groups, a tapped group and a logged mark, the sight-mark log's undo, the
// arrow consistency and odometer pages and the gear list, in light and in dark.

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "features/profiles/ui/gear/gear_list.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/face_target.h"
#include "features/scoring/ui/results/shoot_recap_screen.h"
#include "features/scoring/ui/ring_target.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"
#include "features/tools/ui/consistency/arrow_consistency_screen.h"
#include "features/tools/ui/groups/group_analysis_screen.h"
#include "features/tools/ui/odometer/bow_odometer_screen.h"
#include "features/tools/ui/odometer/odometer_dialogs.h"
#include "features/tools/ui/sight_marks/log_sight_mark_sheet.h"
#include "features/tools/ui/sight_marks/sight_mark_log_screen.h"
#include "ui/road_support.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/gesture_row.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace road;

// Finds a visible window of type T anywhere in the program, for dialogs that are windows of their
// own and not inside the main one. Null if none is on show.
template<class T>
T *shownTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Several pages can hold buttons of the same name, so hidden ones are passed over. Null means none
// is on show, which also lets a caller poll until one appears.
QAbstractButton *shownButton(QWidget *root, const QString &name)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>(name))
        if (b->isVisible())
            return b;
    return nullptr;
}

// Press and hold: the row's hold timer runs out before the release.
void longPress(GestureRow *row)
{
    ASSERT_NE(row, nullptr);
    const QPointF at = QRectF(row->rect()).center();
    mouse(row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Shows that the press itself started the hold timer; without this check, firing it by hand
    // would prove nothing.
    ASSERT_TRUE(row->longPressTimer()->isActive());
    // Stopped first, so the timer can't fire a second time by itself after the signal below.
    row->longPressTimer()->stop();
    // `timeout` takes Qt's private signal argument, which the empty braces fill in from outside
    // the class. Nothing has to wait for the real hold time.
    emit row->longPressTimer()->timeout({});
    // After a release no button is held any more, hence NoButton.
    mouse(row, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();
}

void settle()
{
    // Handling one event can queue others, such as a rebuild followed by a layout, so later passes
    // pick those up. Four is a fixed number of passes, not a wait until the program is idle.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Carries only ids out of `seed()`, since its database and repositories are gone when it returns
// and the program opens its own.
struct Seeded
{
    qint64 archerId = 0;
    qint64 bowId = 0;
    // In the order they were saved: the first is the active arrow and stays, the second and third
    // are deleted at the end of the road.
    QList<qint64> arrowIds;
};

// A fresh folder: an advanced archer with a bow (sight radius 32.5 in, 0.02 in a click) and three arrows.
Seeded seed()
{
    // Declared first and so closed last, after the repositories that refer to it. It is closed
    // before the program starts on the same folder.
    std::unique_ptr<AppDatabase> db = AppDatabase::open();
    db->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    db->setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1")); // no "Keep what you just made" over the road
    ArcherRepository archers(*db);
    archers.load();
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Compound");
    archer.experience = QStringLiteral("advanced");
    // `save` hands back the archer with its new id, which the next line needs.
    archer = archers.save(archer);
    // The archer is made active before the profile repository, which is built on `archers`, loads
    // and saves any gear.
    archers.setActive(*archer.id);
    ProfileRepository profiles(*db, archers);
    profiles.load();
    BowProfile bow;
    bow.name = QStringLiteral("Target bow");
    bow.drawWeightLbs = 50;
    bow.drawLengthIn = 28;
    bow.sightRadiusIn = 32.5;
    bow.clickValueIn = 0.02;
    bow = profiles.saveBow(bow);
    Seeded out;
    out.archerId = *archer.id;
    out.bowId = *bow.id;
    for (const char *name : {"Arrow one", "Arrow two", "Arrow three"}) {
        ArrowProfile arrow;
        arrow.name = QString::fromLatin1(name);
        arrow.lengthIn = 28;
        arrow.totalWeightGrains = 380;
        arrow.diameterIn = 0.246;
        out.arrowIds << *profiles.saveArrow(arrow).id;
    }
    // Starts from the repository's present archer and not from the older copy above, then adds the
    // bow and the arrow, whose ids exist only now.
    archer = *archers.active();
    archer.activeBowId = bow.id;
    archer.activeArrowId = out.arrowIds.first();
    archers.save(archer);
    return out;
}

// The archer card of the end on show.
QWidget *archerCard(EndScorecardScreen *card)
{
    // More than one end can have its card in the tree, so the visible one is taken; null if there
    // is none.
    for (QWidget *w : card->findChildren<QWidget *>(QStringLiteral("archerEnd")))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Plots one end of three numbered arrows on the card's face, a little high and right.
void plotEnd(EndScorecardScreen *card, int end)
{
    // Pixels from the middle of the face; y grows downwards, so a negative y is high.
    const QPointF offsets[] = {{14, -10}, {20, -4}, {8, -16}};
    for (int n = 1; n <= 3; ++n) {
        // The card is looked up for each arrow and again after the number is chosen, because a
        // click may have replaced its widgets.
        QWidget *archer = archerCard(card);
        ASSERT_NE(archer, nullptr);
        // The number is chosen before the face is clicked, so that the hit is stored with that
        // arrow number.
        QAbstractButton *chip = nullptr;
        for (QAbstractButton *b : archer->findChildren<QAbstractButton *>(QStringLiteral("arrowNumber")))
            if (b->text() == QString::number(n))
                chip = b;
        click(chip);
        archer = archerCard(card);
        auto *face = archer->findChild<FaceTarget *>(QStringLiteral("face"));
        ASSERT_NE(face, nullptr);
        // Each later end moves by 3 right and 2 down: the first arrow of end 1 lands at (17, -8),
        // not (14, -10). The two ends therefore don't lie on the same points.
        const QPointF offset = offsets[n - 1] + QPointF(end * 3, end * 2);
        click(face, QRectF(face->rect()).center() + offset);
    }
}

// Asks the database itself, so the checks see what was stored and not what a repository keeps in
// memory.
SqlRows rowsOf(AppDatabase &db, const QString &sql, const QVariantList &args = {})
{
    return db.db().rawQuery(sql, args);
}

// One pass through the program in one theme, on a data folder of its own. Each stage works on what
// the stages before it left, so the order can't be changed.
void runRoad(bool dark)
{
    TempDataDir data;
    // Set before `seed()`, so that the seeding and the program both open their database in the
    // temporary folder.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const Seeded seeded = seed();
    // The new round asks for the weather.
    LoopbackWeather weather(R"({"current":{"temperature_2m":61,"wind_speed_10m":4}})");

    ScopedAppTheme theme(dark);
    const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
    {
        // Declared ahead of the window and so destroyed after it; the block ends both before the
        // data folder goes.
        AppServices services;
        startServices(services);
        QuivoraAppInputs inputs = appInputsFromServices(services.registry);
        // No splash time, though the window still has to report the splash gone before the first
        // key press.
        inputs.splashMs = 0;
        MainWindow window(services.registry, std::move(inputs));
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.app()->splash()->isGone(); }));
        AppDatabase &db = *services.database;
        ShootRepository &rounds = services.registry.get<ShootRepository>();
        // Lets the page settle before the picture; the step and the theme make up the file name,
        // so the light and dark runs don't overwrite each other.
        auto snap = [&](const char *step) {
            settle();
            window.grab().save(testArtifactDir()
                               + QStringLiteral("/quiver_road_%1_%2.png").arg(QString::fromLatin1(step), themeName));
        };

        // A Portsmouth round with numbered arrows, two ends plotted arrow by arrow.
        pressKey(&window, Qt::Key_3, Qt::ControlModifier);
        auto *score = shown<ScoreScreen>(&window);
        ASSERT_NE(score, nullptr);
        // Set up before the click that opens the sheet, because the click may not return until the
        // dialog is closed.
        whenDialogOpens([](QWidget *dialog) {
            auto *sheet = dialog->findChild<NewRoundSheet *>();
            ASSERT_TRUE(chooseOption(sheet->formatField(), RoundFormat::byId(u"portsmouth").name()));
            buttonNamed(sheet, QStringLiteral("startScoring"))->click();
        });
        click(score->list()->newRoundButton());
        settleDialogs();
        // Exactly one round exists, so `first()` is surely the one just started.
        ASSERT_EQ(rounds.rounds().size(), 1);
        const qint64 roundId = rounds.rounds().first().id;
        auto *card = shown<EndScorecardScreen>(&window);
        ASSERT_NE(card, nullptr);
        click(buttonNamed(card, QStringLiteral("Number arrows")));
        ASSERT_TRUE(card->numbering());
        plotEnd(card, 0);
        // The third arrow fills the end and starts the pause before the next one. The test ends
        // the pause itself and doesn't wait for it.
        ASSERT_TRUE(card->advanceTimer()->isActive());
        card->advanceTimer()->stop();
        emit card->advanceTimer()->timeout({}); // the pause has passed
        // Ends count from 0, so this is the second end.
        ASSERT_EQ(card->currentEnd(), 1);
        plotEnd(card, 1);
        // Stopped and not fired this time, so the card stays on the second end for the picture.
        card->advanceTimer()->stop();
        {
            const ShootRound played = *rounds.byId(roundId);
            const RoundArcher &shooter = played.archers.first();
            EXPECT_EQ(shooter.profileId, seeded.archerId);
            // A hit counts only if it carries an arrow number. Two ends of three arrows give 6; a
            // hit stored without its number would make it fewer.
            int numbered = 0;
            for (const auto &[end, arrows] : shooter.ends)
                for (const auto &[index, arrow] : arrows)
                    numbered += arrow.hit && arrow.arrowNo ? 1 : 0;
            EXPECT_EQ(numbered, 6);
        }
        snap("1_plotted_round");

        // The answer is arranged before the menu action runs, as the question opens during the
        // trigger.
        answerNextDialog(QStringLiteral("End round"));
        for (QAction *a : card->menu()->actions())
            if (a->text() == QLatin1String("End round"))
                a->trigger();
        settleDialogs();
        ASSERT_TRUE(rounds.byId(roundId)->finishedAt.has_value());
        auto *recap = shown<ShootRecapScreen>(&window);
        ASSERT_NE(recap, nullptr);
        snap("2_recap");

        // The recap's groups: the round's own group, then every group.
        click(buttonNamed(recap, QStringLiteral("Groups")));
        settle();
        auto *groups = shown<GroupAnalysisScreen>(&window);
        ASSERT_NE(groups, nullptr);
        // Reached from a recap, the page starts limited to that round: one session with its six
        // hits.
        ASSERT_TRUE(groups->thisRoundOnly());
        ASSERT_EQ(groups->sessions().size(), 1);
        EXPECT_EQ(groups->sessions().first().nativePoints.size(), 6);
        // The same button switches the limit off, which brings in groups from other sources, such
        // as the taps plotted next.
        click(shownButton(groups, QStringLiteral("this-round")));
        settle();
        EXPECT_FALSE(groups->thisRoundOnly());
        snap("3_groups");

        click(shownButton(groups, QStringLiteral("tap-arrows")));
        auto *plotter = shown<TapPlotScreen>(&window);
        ASSERT_NE(plotter, nullptr);
        // The face cards share one object name, so the right one is told by its title. Only
        // visible cards are compared.
        ListCard *portsmouth = nullptr;
        for (ListCard *face : plotter->findChildren<ListCard *>(QStringLiteral("faceCard")))
            if (face->isVisible() && face->findChild<QLabel *>(QStringLiteral("cardTitle"))->text()
                                         == RoundFormat::byId(u"portsmouth").name())
                portsmouth = face;
        click(portsmouth);
        snap("4_tap_face");
        // Six points high and mostly to the right of the centre, again in pixels, so that the
        // group has a clear offset.
        const QPointF taps[] = {{12, -14}, {18, -8}, {6, -20}, {22, -16}, {10, -6}, {16, -22}};
        for (const QPointF &tap : taps) {
            // Looked up for each tap, in case the last tap put a new target in place.
            auto *target = shown<RingTarget>(plotter);
            ASSERT_NE(target, nullptr);
            click(target, QRectF(target->rect()).center() + tap);
        }
        EXPECT_EQ(plotter->hits().size(), 6);
        snap("5_six_taps");
        click(shownButton(plotter, QStringLiteral("done")));
        settle();
        // The tapped group is stored under the seeded archer and the chosen format, its six hits
        // as one JSON array. It belongs to no practice session, so that column stays null.
        const SqlRows photoRows = rowsOf(db, QStringLiteral("SELECT archer_id, format_id, hits_json, practice_session_id "
                                                            "FROM photo_group_sessions WHERE deleted_at IS NULL"));
        ASSERT_EQ(photoRows.size(), 1u);
        EXPECT_EQ(photoRows[0].value(QStringLiteral("archer_id")).toLongLong(), seeded.archerId);
        EXPECT_EQ(photoRows[0].value(QStringLiteral("format_id")).toString(), QStringLiteral("portsmouth"));
        EXPECT_EQ(QJsonDocument::fromJson(photoRows[0].value(QStringLiteral("hits_json")).toByteArray()).array().size(), 6);
        EXPECT_TRUE(photoRows[0].value(QStringLiteral("practice_session_id")).isNull());
        groups = shown<GroupAnalysisScreen>(&window);
        ASSERT_NE(groups, nullptr);
        // The finished round and the tapped group now stand side by side.
        EXPECT_EQ(groups->sessions().size(), 2);
        ASSERT_TRUE(groups->suggestion().has_value());
        snap("6_groups_with_suggestion");

        // "Log a mark here" at the group's 20 yards.
        click(shownButton(groups, QStringLiteral("log-mark-here")));
        settle();
        // The form may be in a modal sheet or inside the main window, so the search starts from
        // the modal widget if there is one.
        auto *form = shown<LogSightMarkForm>(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                                 : static_cast<QWidget *>(&window));
        ASSERT_NE(form, nullptr);
        // The distance is filled in from the group; only the mark itself has to be typed.
        EXPECT_EQ(form->distanceEdit()->text(), QStringLiteral("20"));
        typeInto(form->markEdit(), QStringLiteral("4.37"));
        snap("7_log_mark_sheet");
        click(buttonNamed(form->window(), QStringLiteral("Save")));
        settleDialogs();
        // Kept past this check: the undo below is compared with this row's id and `logged_at`.
        const SqlRows markRows = rowsOf(db, QStringLiteral("SELECT id, bow_id, distance, unit, mark_value, logged_at "
                                                           "FROM sight_marks WHERE deleted_at IS NULL"));
        ASSERT_EQ(markRows.size(), 1u);
        EXPECT_EQ(markRows[0].value(QStringLiteral("bow_id")).toLongLong(), seeded.bowId);
        EXPECT_EQ(markRows[0].value(QStringLiteral("distance")).toDouble(), 20.0);
        EXPECT_EQ(markRows[0].value(QStringLiteral("unit")).toString(), QStringLiteral("yards"));
        EXPECT_DOUBLE_EQ(markRows[0].value(QStringLiteral("mark_value")).toDouble(), 4.37);

        // Tools: the sight-mark log, a delete and its undo.
        pressKey(&window, Qt::Key_4, Qt::ControlModifier);
        settle();
        click(tileOf(&window, QStringLiteral("Sight-mark log")));
        auto *log = shown<SightMarkLogScreen>(&window);
        ASSERT_NE(log, nullptr);
        snap("8_sight_mark_log");
        click(shownButton(log, QStringLiteral("delete-mark")));
        // Found by its full text among all labels of the window, which also fixes the wording and
        // the distance in the message.
        QLabel *deleted = nullptr;
        for (QLabel *l : window.findChildren<QLabel *>())
            if (l->isVisible() && l->text() == QLatin1String("Deleted the 20 yd mark."))
                deleted = l;
        ASSERT_NE(deleted, nullptr);
        // Undo sits in the message bar, not on the log page, so the search covers the whole
        // window.
        QAbstractButton *undo = shownButton(&window, QStringLiteral("messageBarAction"));
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
        snap("9_mark_deleted");
        click(undo);
        settle();
        // Undo writes the mark as a new row: the id differs, `logged_at` is the old one, and the
        // first row stays deleted. Code that holds a mark's id can't expect it to live through
        // delete and undo.
        const qint64 oldId = markRows[0].value(QStringLiteral("id")).toLongLong();
        const SqlRows afterUndo =
            rowsOf(db, QStringLiteral("SELECT id, logged_at FROM sight_marks WHERE deleted_at IS NULL"));
        ASSERT_EQ(afterUndo.size(), 1u);
        EXPECT_NE(afterUndo[0].value(QStringLiteral("id")).toLongLong(), oldId);
        EXPECT_EQ(afterUndo[0].value(QStringLiteral("logged_at")), markRows[0].value(QStringLiteral("logged_at")));
        EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT id FROM sight_marks WHERE id = ? AND deleted_at IS NULL"), {oldId})
                      .size(),
                  0u);

        click(tileOf(&window, QStringLiteral("Arrow consistency")));
        ASSERT_NE(shown<ArrowConsistencyScreen>(&window), nullptr);
        snap("10_arrow_consistency");

        // The odometer: the total set by hand, then a job marked done.
        click(tileOf(&window, QStringLiteral("Bow odometer")));
        settle();
        auto *odometer = shown<BowOdometerScreen>(&window);
        ASSERT_NE(odometer, nullptr);
        // The jobs are created when the page opens and may show a little later, so the test waits
        // for the first Done button.
        ASSERT_TRUE(waitUntil([&] { return shownButton(odometer, QStringLiteral("done")) != nullptr; }));
        click(shownButton(odometer, QStringLiteral("set-total")));
        auto *numbers = shownTopLevel<NumberDialog>();
        ASSERT_NE(numbers, nullptr);
        typeInto(numbers->field(), QStringLiteral("1000"));
        snap("11_set_total");
        // The dialog is a window of its own and isn't part of the main window's picture, so it is
        // grabbed separately.
        numbers->grab().save(testArtifactDir() + QStringLiteral("/quiver_road_11_set_total_dialog_%1.png").arg(themeName));
        click(buttonNamed(numbers, QStringLiteral("Save")));
        settle();
        // The total is stored as a log row whose note names the new total, not the difference.
        EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT id FROM bow_arrow_log WHERE bow_id = ? AND note = ?"),
                         {seeded.bowId, QStringLiteral("Total set to 1000")})
                      .size(),
                  1u);
        // Takes the first visible Done button, so just one of the bow's jobs is marked.
        click(shownButton(odometer, QStringLiteral("done")));
        settle();
        const SqlRows serviced = rowsOf(
            db, QStringLiteral("SELECT last_done_arrows FROM bow_service_items WHERE bow_id = ? AND last_done_at IS NOT NULL"),
            {seeded.bowId});
        ASSERT_EQ(serviced.size(), 1u);
        // The job remembers the bow's total at the moment it was done, here the 1000 set above;
        // its next interval counts from there.
        EXPECT_EQ(serviced[0].value(QStringLiteral("last_done_arrows")).toInt(), 1000);
        snap("12_odometer");

        // Profile > Gear: no active bow, then two arrows deleted together.
        pressKey(&window, Qt::Key_5, Qt::ControlModifier);
        settle();
        auto *gear = shown<GearList>(&window);
        ASSERT_NE(gear, nullptr);
        snap("13_gear");
        click(gear->findChild<GestureRow *>(QStringLiteral("active-bow")));
        settle();
        QWidget *picker = QApplication::activeModalWidget();
        ASSERT_NE(picker, nullptr);
        click(buttonNamed(picker, QStringLiteral("None")));
        settleDialogs();
        // Choosing None stores a real null in the archer's row, not a 0.
        EXPECT_TRUE(rowsOf(db, QStringLiteral("SELECT active_bow_id FROM archers WHERE id = ?"), {seeded.archerId})[0]
                        .value(QStringLiteral("active_bow_id"))
                        .isNull());
        // Fetched again after each step that may have rebuilt the page, here and below.
        gear = shown<GearList>(&window);
        // The long press starts the selection with the second arrow; after that a plain click adds
        // the third and doesn't open it.
        longPress(gear->findChild<GestureRow *>(QStringLiteral("arrow-%1").arg(seeded.arrowIds[1])));
        gear = shown<GearList>(&window);
        click(gear->findChild<GestureRow *>(QStringLiteral("arrow-%1").arg(seeded.arrowIds[2])));
        gear = shown<GearList>(&window);
        EXPECT_EQ(gear->selection(GearList::Section::arrows).size(), 2);
        snap("14_two_arrows_selected");
        // Collects the texts the dialog showed, so the count in the question can be checked after
        // the dialog has closed.
        QStringList asked;
        answerNextDialog(QStringLiteral("Delete"), &asked);
        click(shownButton(gear, QStringLiteral("batch-delete")));
        settleDialogs();
        EXPECT_TRUE(asked.contains(QStringLiteral("Delete 2 arrows?")));
        // Deleted arrows keep their rows and only get a `deleted_at`, so the query still finds a
        // row to read.
        for (const qint64 id : {seeded.arrowIds[1], seeded.arrowIds[2]})
            EXPECT_FALSE(rowsOf(db, QStringLiteral("SELECT deleted_at FROM arrows WHERE id = ?"), {id})[0]
                             .value(QStringLiteral("deleted_at"))
                             .isNull());
        // The first arrow was not selected and must be left alone.
        EXPECT_TRUE(rowsOf(db, QStringLiteral("SELECT deleted_at FROM arrows WHERE id = ?"), {seeded.arrowIds[0]})[0]
                        .value(QStringLiteral("deleted_at"))
                        .isNull());
        snap("15_arrows_deleted");
    }
    // Taken back after the program has shut down, so nothing run later in this process is pointed
    // at the temporary folder.
    qunsetenv("XDG_DATA_HOME");
}

TEST(QuiverRoad, RoundToGearInTheRunningProgramLight) { runRoad(false); }
TEST(QuiverRoad, RoundToGearInTheRunningProgramDark) { runRoad(true); }

} // namespace
