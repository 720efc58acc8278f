// Bow tuning in the running program, by clicks: the Tools hub's Tuning page, the
// initial setup and a paper tune with a hosted tear read, the celebrations and the
// next-stage offers, the hub afterwards, the maker guide and the broadhead check.

#include "app/app_shell.h"
#include "app/main_window.h"
#include "celebration/ui/celebration_overlay.h"
#include "common/dev_backend.h"
#include "common/tear_image_generator.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/analysis/photo_group_repository.h"
#include "data/profile_repository.h"
#include "data/tuning_repository.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"
#include "features/scoring/ui/ring_target.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tuning/ui/bow_tuning_guide_screen.h"
#include "features/tuning/ui/broadhead_check_screen.h"
#include "features/tuning/ui/tuning_screen.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "notifications/nudge_service.h"
#include "platform/ui/media_picker.h"
#include "ui/dialog_stand_in.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/expand_tile.h"
#include "widgets/expandable_section.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// Keeps an environment variable set for as long as the object lives. The destructor removes the
// variable and does not bring back an earlier value, so an outside setting of the same name is
// gone after the first run.
class EnvVar
{
public:
    EnvVar(const char *name, const QByteArray &value) : _name(name) { qputenv(name, value); }
    ~EnvVar() { qunsetenv(_name); }

private:
    // Holds the caller's pointer, not a copy of the text, because the destructor needs the name
    // again. The name must outlive the object; runRoad passes string literals, which do.
    const char *_name;
};

// Replaces the platform's media picker, so a click on a photo button leads to a known file. An
// accepted dialog yields path and a refused one yields nothing, while a video pick shows its
// dialog and yields nothing either way.
class TearPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        return runStandInDialog(parent, QStringLiteral("Choose a photo")) ? std::optional(path) : std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *parent) override
    {
        runStandInDialog(parent, QStringLiteral("Choose a video"));
        return std::nullopt;
    }
    // The file handed out by pickPhoto. It is read at the moment of the pick, so it has to be
    // filled in before the program asks for a photo.
    QString path;
};

// Sends a left press and release straight to the widget, in its own coordinates, so Qt does no hit
// testing and a widget lying on top would not catch the click. A null target is a fatal failure,
// but ASSERT leaves just this helper: the calling test goes on with its next line.
void click(QWidget *target, QPointF at = {-1, -1})
{
    ASSERT_TRUE(target);
    // The default point (-1, -1) stands for the centre. The test looks at x alone, so a caller's
    // point with a negative x is moved to the centre too.
    if (at.x() < 0)
        at = QRectF(target->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The release names the left button as its cause but reports no button as held, which is the
    // state Qt gives once the last button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    // Runs what the click has queued, such as posted events and layout requests, so that callers
    // can look at the result straight away.
    QApplication::processEvents();
}

// Polls for a widget of this object name that is really on screen, and gives null when the time
// runs out. Visibility matters because a navigation stack can keep covered pages alive whose
// children carry the same names.
template<class T = QWidget>
T *visible(QWidget *root, const QString &name, int timeoutMs = waitLimitMs)
{
    T *found = nullptr;
    waitUntil([&] {
        for (T *w : root->findChildren<T *>(name))
            if (w->isVisible())
                return (found = w) != nullptr;
        return false;
    }, timeoutMs);
    return found;
}

// Finds a button by its complete visible text, waiting for it to appear. It returns null on a
// timeout, which click() then reports, so a changed label shows up as a failed click.
QAbstractButton *button(QWidget *root, const QString &text)
{
    QAbstractButton *found = nullptr;
    waitUntil([&] {
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->text() == text)
                return (found = b) != nullptr;
        return false;
    });
    return found;
}

// Looks once, without waiting, and compares the whole label text. Callers must first wait for the
// screen to settle, and a label that merely contains the text does not count.
bool showsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

// A single look without a wait, unlike button() and visible(). The null result lets it serve as a
// waitUntil condition, as it does for the Broadhead check tile.
ToolTile *tile(QWidget *window, const QString &title)
{
    for (ToolTile *t : window->findChildren<ToolTile *>())
        if (t->title() == title && t->isVisible())
            return t;
    return nullptr;
}

// Gives the program one archer with one bow and one arrow. runRoad relies on there being one of
// each, since it takes bows().first() and arrows().first() as the active ones.
void seed(AppDatabase &db)
{
    db.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    db.setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1")); // no "Keep what you just made"
    ArcherRepository archers(db);
    archers.load();
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Compound");
    archer.experience = QStringLiteral("beginner");
    // The saved copy replaces the local one because the id needed by setActive on the next line
    // comes from saving.
    archer = archers.save(archer);
    archers.setActive(*archer.id);
    ProfileRepository profiles(db, archers);
    profiles.load();
    BowProfile bow;
    bow.name = QStringLiteral("Hoyt RX-10");
    bow.make = QStringLiteral("Hoyt");
    bow.model = QStringLiteral("RX-10");
    bow = profiles.saveBow(bow);
    // The vane count and style matter later: the expected paper reading ends with a note that
    // Fletching::fromArrow builds from this arrow.
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Target 405");
    arrow.diameterIn = 0.246;
    arrow.vaneCount = 3;
    arrow.components[QStringLiteral("vaneStyle")] = QStringLiteral("straight");
    arrow = profiles.saveArrow(arrow);
    // The active record is fetched afresh, not reused from before setActive, and then saved a
    // second time. The links can be set no earlier, as the bow and arrow get their ids from their
    // own saves.
    archer = *archers.active();
    archer.activeBowId = bow.id;
    archer.activeArrowId = arrow.id;
    archers.save(archer);
}

void dismissCelebration(QWidget *window, const QString &title, const QString &subtitle)
{
    CelebrationOverlay *overlay = shown<CelebrationOverlay>(window);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->celebration().title, title);
    EXPECT_EQ(overlay->celebration().subtitle, subtitle);
    // Jumps the celebration to its end so the test need not sit through the animation before
    // pressing the button.
    overlay->setProgress(1.0);
    // The overlay may be deleted as it closes. QPointer turns null in that case, so the wait below
    // accepts both a hidden and a deleted overlay, where a raw pointer could dangle.
    const QPointer<CelebrationOverlay> leaving(overlay);
    click(overlay->button());
    EXPECT_TRUE(waitUntil([&] { return !leaving || !leaving->isVisible(); })) << "the celebration stays";
}

// One continuous journey: each part starts from the screen and the stored sessions the part before
// it left behind, so blocks cannot be reordered or dropped alone. The backend, the variables, the
// theme and the picker are declared outside the inner block and therefore outlive the program that
// uses them.
void runRoad(bool dark)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    // The model's answer is JSON inside a JSON string, hence the escaped quotes. A confidence of
    // 0.92 is above the 0.8 from which a read is stored as the result; a lower one would merely be
    // suggested and the wait for "Bullet hole" would time out.
    backend.queueAi({{"mode", "tear-read"},
                     {"status", 200},
                     {"body", QJsonObject{{"text", "{\"label\": \"Bullet hole\", \"confidence\": 0.92, \"reasoning\": "
                                                   "\"A clean round hole.\"}"}}}});
    EnvVar url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    EnvVar key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    ScopedAppTheme theme(dark);
    const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
    TearPicker picker;
    TempDataDir photos;
    picker.path = photos.file(QStringLiteral("tear.jpg"));
    generateTearImage(randomTearSpec(11, QStringLiteral("Bullet hole"), 3, 0.0, 0.0), 11).save(picker.path, "JPEG", 90);
    MediaPicker::setCurrent(&picker);
    {
        RunningProgram program(RunningProgram::Setup{seed, {}, {}, {}});
        MainWindow &window = program.window();
        // The test runs in the program's own process and reads the repositories from its registry,
        // so what the clicks store can be checked without reopening the database.
        TuningRepository &tuning = program.registry().get<TuningRepository>();
        const qint64 bowId = program.registry().get<ProfileRepository>().bows().first().id.value();
        // Saves a picture of the window once no session screen is in the middle of a fade, which
        // would otherwise blur two pages together. Step and theme go into the file name, so the
        // light and dark runs do not overwrite each other.
        auto snap = [&](const char *step) {
            QApplication::processEvents();
            waitUntil([&] {
                for (const TuningSessionScreen *s : window.findChildren<TuningSessionScreen *>())
                    if (s->fading())
                        return false;
                return true;
            });
            window.grab().save(testArtifactDir()
                               + QStringLiteral("/tune_road_%1_%2.png").arg(QString::fromLatin1(step), themeName));
        };
        // Counts stored sessions without a finish time. It shows that finishing closes the
        // existing row and does not leave an open one beside it.
        auto openRows = [&] {
            int open = 0;
            for (const TuningSession &s : tuning.sessions())
                open += s.finishedAt ? 0 : 1;
            return open;
        };

        // The shortcut opens the section holding the Tuning tile. Events are processed before the
        // search because tile() does not wait.
        pressKey(&window, Qt::Key_4, Qt::ControlModifier);
        QApplication::processEvents();
        click(tile(&window, QStringLiteral("Tuning")));
        TuningScreen *hub = shown<TuningScreen>(&window);
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->bowId(), bowId);
        snap("1_hub");

        click(button(hub, QStringLiteral("Start initial setup")));
        TuningSessionScreen *setup = shown<TuningSessionScreen>(&window);
        ASSERT_TRUE(setup);
        EXPECT_EQ(setup->draft().workflow, "setup");
        EXPECT_TRUE(tuning.sessions().isEmpty()) << "nothing is stored before the first answer";
        // Answers the five setup steps with the first option each time. This works because those
        // options count as good answers: one that needs a change would give the button a different
        // label, and the search for "Next step" would find nothing.
        for (int step = 0; step < 5; ++step) {
            QWidget *first = nullptr;
            // Searches the current page anew on every poll and overwrites first each time, so no
            // tile of a page that has just been replaced is clicked.
            waitUntil([&] {
                const auto tiles = setup->page()->findChildren<QWidget *>(QStringLiteral("option-tile"));
                first = tiles.isEmpty() ? nullptr : tiles.first();
                return first && first->isVisible();
            });
            click(first);
            QAbstractButton *next = button(setup, step == 4 ? QStringLiteral("Review summary") : QStringLiteral("Next step"));
            ASSERT_TRUE(next) << step;
            if (step == 0)
                snap("2_setup_step");
            click(next);
        }
        ASSERT_TRUE(setup->onSummary());
        // All five answers went into one row, which stays unfinished on the summary until "Finish
        // session" is pressed.
        ASSERT_EQ(tuning.sessions().size(), 1);
        EXPECT_EQ(tuning.sessions().first().steps.size(), 5);
        EXPECT_FALSE(tuning.sessions().first().finishedAt);
        snap("3_setup_summary");
        click(button(setup, QStringLiteral("Finish session")));
        ASSERT_TRUE(tuning.sessions().first().finishedAt);
        EXPECT_EQ(openRows(), 0);
        snap("4_celebration");
        dismissCelebration(&window, QStringLiteral("Initial setup done"), QStringLiteral("Next up: Paper tuning."));

        QWidget *sheet = nullptr;
        // The offer for the next stage is a modal sheet that comes up after the celebration has
        // gone, so it is waited for and then searched as its own root.
        ASSERT_TRUE(waitUntil([&] { return (sheet = QApplication::activeModalWidget()) != nullptr; }));
        snap("5_next_sheet");
        click(button(sheet, QStringLiteral("Start paper tuning")));
        TuningSessionScreen *paper = nullptr;
        // The finished setup screen has the same type as the new one. Waiting for the workflow
        // "paper" keeps the test from going on with the old screen.
        waitUntil([&] {
            paper = shown<TuningSessionScreen>(&window);
            return paper && paper->draft().workflow == QLatin1String("paper");
        });
        ASSERT_TRUE(paper && paper->draft().workflow == QLatin1String("paper"));
        click(button(paper, QStringLiteral("Add photo")));
        // value() gives an empty entry for a missing key, so the condition is simply false until
        // the photo has been picked and the hosted read has come back.
        ASSERT_TRUE(waitUntil([&] {
            return paper->draft().steps.value("distance").value("result") == QLatin1String("Bullet hole");
        }));
        // The expected text joins the label, the reasoning, 0.92 shown as 92% and the note for the
        // seeded arrow's vanes, or nothing if there is no note.
        EXPECT_EQ(paper->draft().steps["distance"]["reading"], "Bullet hole -- A clean round hole. Confidence 92%. "
                                                              + Fletching::fromArrow(program.registry()
                                                                                         .get<ProfileRepository>()
                                                                                         .arrows()
                                                                                         .first())
                                                                    .readingNote()
                                                                    .value_or(QString()));
        EXPECT_EQ(openRows(), 1);
        snap("6_paper_read");
        // No tile is clicked for this step, because the photo read has already filled in its
        // result. The two steps after it are answered by hand.
        click(button(paper, QStringLiteral("Next step")));
        click(visible(paper->page(), QStringLiteral("option-tile")));
        click(button(paper, QStringLiteral("Next step")));
        click(visible(paper->page(), QStringLiteral("option-tile")));
        click(button(paper, QStringLiteral("Review summary")));
        ASSERT_TRUE(paper->onSummary());
        snap("7_paper_summary");
        click(button(paper, QStringLiteral("Finish session")));
        dismissCelebration(&window, QStringLiteral("Paper tuning done"), QStringLiteral("Next up: Bare-shaft tuning."));
        ASSERT_TRUE(waitUntil([&] { return (sheet = QApplication::activeModalWidget()) != nullptr; }));
        EXPECT_TRUE(showsText(sheet, QStringLiteral(
                                         "This one is a step up from the basics -- worth doing once paper tuning is clean.")));
        click(button(sheet, QStringLiteral("Not now")));
        waitUntil([] { return QApplication::activeModalWidget() == nullptr; });

        // The visible hub is looked up again, not assumed to be the one found at the start.
        hub = shown<TuningScreen>(&window);
        ASSERT_TRUE(hub);
        ASSERT_EQ(tuning.sessions().size(), 2);
        EXPECT_EQ(openRows(), 0);
        for (const TuningSession &s : tuning.sessions())
            EXPECT_TRUE(s.finishedAt);
        // Setup and paper are the two finished stages out of the four on the tuning path; the
        // history below has one row per stored session.
        EXPECT_TRUE(showsText(hub, QStringLiteral("2 of 4")));
        EXPECT_TRUE(showsText(hub, QStringLiteral("Next: Bare-shaft tuning")));
        EXPECT_TRUE(showsText(hub, QStringLiteral("Next level")));
        EXPECT_EQ(hub->findChildren<QWidget *>(QStringLiteral("history-row")).size(), 2);
        snap("8_hub_after");

        click(visible(hub, QStringLiteral("guide-card")));
        BowTuningGuideScreen *guide = shown<BowTuningGuideScreen>(&window);
        ASSERT_TRUE(guide);
        click(button(guide, QStringLiteral("Nock high")));
        waitUntil([&] { return guide->tear() == TearDir::nockHigh; });
        EXPECT_EQ(guide->tear(), TearDir::nockHigh);
        snap("9_guide");
        pressKey(&window, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(shown<TuningScreen>(&window));

        // Back to the Tools list, then the broadhead check with two plotted groups.
        pressKey(&window, Qt::Key_Escape);
        // The Broadhead check tile sits in a section that has to be opened first, so its own tile
        // is clicked and the wait covers the unfolding.
        MoreSection *more = shown<MoreSection>(&window);
        ASSERT_TRUE(more);
        click(more->tile());
        ToolTile *broadheadTile = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (broadheadTile = tile(&window, QStringLiteral("Broadhead check"))) != nullptr; }));
        click(broadheadTile);
        BroadheadCheckScreen *check = shown<BroadheadCheckScreen>(&window);
        ASSERT_TRUE(check);
        EXPECT_TRUE(visible(check, QStringLiteral("need-two")));
        PhotoGroupRepository &groups = program.registry().get<PhotoGroupRepository>();
        // Taps well apart: a tap on a mark takes it away again.
        const QList<QPointF> taps[] = {{{-30, -20}, {25, -15}, {5, 30}}, {{60, -50}, {95, -30}, {75, -85}}};
        // The first group averages about (0, -2) pixels from the centre and the second about (77,
        // -55), so the second lies clearly to the right and, as y grows downwards, higher. That
        // gap is what lets the comparison name a direction.
        for (int g = 0; g < 2; ++g) {
            click(button(check, QStringLiteral("Plot a group")));
            TapPlotScreen *plotter = shown<TapPlotScreen>(&window);
            ASSERT_TRUE(plotter);
            QWidget *face = nullptr;
            // Several face cards are on offer, told apart by the round name on them. With no match
            // face stays null and the click fails.
            for (QWidget *card : plotter->findChildren<QWidget *>(QStringLiteral("faceCard")))
                if (card->isVisible() && showsText(card, RoundFormat::byId(u"portsmouth").name()))
                    face = card;
            click(face);
            for (const QPointF &at : taps[g]) {
                // The rebuilt target, once laid out.
                RingTarget *target = nullptr;
                ASSERT_TRUE(waitUntil([&] {
                    target = shown<RingTarget>(plotter);
                    return target && target->height() >= 300;
                }));
                click(target, QRectF(target->rect()).center() + at);
            }
            // Three hits also prove that no tap landed on an earlier mark, which would have
            // removed one.
            EXPECT_EQ(plotter->hits().size(), 3);
            if (g == 0)
                snap("10_broadhead_plot");
            click(visible(plotter, QStringLiteral("done")));
            ASSERT_TRUE(waitUntil([&] { return groups.sessions().size() == g + 1; }));
            EXPECT_EQ(groups.sessions().first().hits.size(), 3);
            // The check screen must be back in view before the next "Plot a group" can be found.
            ASSERT_TRUE(waitUntil([&] { return check->isVisible(); }));
        }
        // Opens one of the two group pickers and takes a row of its sheet by index. The size is
        // asserted before indexing, so a short list fails the test and does not read past the end.
        const auto pick = [&](const char *picker, int row) {
            click(visible(check, QString::fromLatin1(picker)));
            QWidget *sheet = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (sheet = QApplication::activeModalWidget()) != nullptr; }));
            const QList<QPushButton *> rows = sheet->findChildren<QPushButton *>(QStringLiteral("optionRow"));
            ASSERT_GT(rows.size(), row);
            click(rows[row]);
            waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
        };
        // Different rows are taken so that the two pickers hold different groups; the same group
        // twice would give no offset to report.
        pick("field-picker", 1);
        pick("broadhead-picker", 2);
        QLabel *verdict = visible<QLabel>(check, QStringLiteral("result-title"));
        ASSERT_TRUE(verdict);
        // Only the opening words are compared, since the rest depends on the size at which the
        // target was laid out.
        EXPECT_TRUE(verdict->text().startsWith(QStringLiteral("Broadheads land "))) << verdict->text().toStdString();
        snap("11_broadhead_result");

        // A tapped tuning nudge opens the hub without a bow.
        NudgeService::instance().handleTap(QStringLiteral("nudge:tuning"));
        TuningScreen *nudged = nullptr;
        // The hub opened earlier may still be among the window's children, so the search wants a
        // visible one with no bow id.
        waitUntil([&] {
            for (TuningScreen *t : window.findChildren<TuningScreen *>())
                if (t->isVisible() && !t->bowId())
                    return (nudged = t) != nullptr;
            return false;
        });
        ASSERT_TRUE(nudged);
        EXPECT_TRUE(showsText(nudged, QStringLiteral("Choose your bow to start tuning")));
    }
    // The inner block has already closed the program, so nothing asks for a photo any more when
    // the pointer to the local picker is cleared.
    MediaPicker::setCurrent(nullptr);
}

} // namespace

TEST(TuneScreensRoad, TuningByClicksLight)
{
    runRoad(false);
}

TEST(TuneScreensRoad, TuningByClicksDark)
{
    runRoad(true);
}
