// The program by keys, second pass: every card or row that opens something takes
// the focus and opens with Enter or Space, multi-line fields pass Tab on, and Tab
// goes down the screen in the order the user sees it.
#include "app/app_shell.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "widgets/expand_tile.h"
#include "widgets/expandable_section.h"
#include "widgets/keyboard/tab_order.h"
#include "widgets/navigation_stack.h"
#include "widgets/required_text_field.h"

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/desk/polish_key_checks.h"
#include "ui/first_contact/running_program.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using PolishKeys::stopIndex;
using PolishKeys::tabRound;

// The predicate keeps its own copy of the name, so it may outlive the argument. Names such as
// "value" can belong to several widgets; stopIndex then gives the first of them in Tab order.
std::function<bool(QWidget *)> namedStop(const QString &objectName)
{
    return [objectName](QWidget *w) { return w->objectName() == objectName; };
}

// The comparison is exact, on a button's text or on any widget's accessible name, so a button that
// shows just an icon is found by the name it gives to screen readers.
std::function<bool(QWidget *)> labelledStop(const QString &text)
{
    return [text](QWidget *w) {
        const auto *button = qobject_cast<QAbstractButton *>(w);
        return (button && button->text() == text) || w->accessibleName() == text;
    };
}

// The holder is kept as a bare pointer and must outlive the predicate. isAncestorOf is false for
// the holder itself, so a focusable holder does not count as a stop inside it.
std::function<bool(QWidget *)> insideOf(const QWidget *holder)
{
    return [holder](QWidget *w) { return holder->isAncestorOf(w); };
}

// Presses Tab until `wanted` has the focus; false after a round.
bool tabUntil(QWidget *window, const std::function<bool(QWidget *)> &wanted, int maxStops = 250)
{
    // The focus is tested before the key is pressed, so a wanted widget that already has the focus
    // is accepted without moving. The limit is a count of presses: the search gives up after
    // `maxStops`, however often Tab has come round by then.
    for (int i = 0; i < maxStops; ++i) {
        // A moment with no focus is passed over and Tab is pressed again, where tabRound would
        // record a trap.
        if (QWidget *focus = QApplication::focusWidget(); focus && wanted(focus))
            return true;
        typeKey(window, Qt::Key_Tab);
        QApplication::processEvents();
    }
    return false;
}

// Pages open in every stack of `window`, the roots not counted.
int openPages(QWidget *window)
{
    // Stacks of hidden sections are left out, so the count follows the section on screen. Visible
    // stacks of depth 1 and 3 give 0 + 2 = 2 open pages.
    int pages = 0;
    for (NavigationStack *stack : window->findChildren<NavigationStack *>())
        if (stack->isVisible())
            pages += stack->depth() - 1;
    return pages;
}

void closeOpenPages(QWidget *window)
{
    // Hidden stacks are popped too, unlike in openPages, so a page left open in one section does
    // not wait there for a later visit.
    for (NavigationStack *stack : window->findChildren<NavigationStack *>())
        stack->popToRoot();
    QApplication::processEvents();
    // processEvents alone does not run deferred deletes when no event loop is running. Without
    // this line a page released by deleteLater would still be found by findChildren.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A page with a top bar, a middle part it builds again on a change (a new round
// of values, the checklist on Home) and a Save at the bottom.
struct RebuiltPage
{
    // Declared first because the initialisers below parent their widgets to it. It also owns them:
    // the bare pointers are never deleted here, except for `middle` when it is built again.
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    QPushButton *back = new QPushButton(QStringLiteral("Back"), &window);
    QWidget *middle = nullptr;
    QPushButton *save = nullptr;

    RebuiltPage()
    {
        column->addWidget(back);
        buildMiddle();
        save = new QPushButton(QStringLiteral("Save"), &window);
        column->addWidget(save);
    }

    // Takes the old middle away at once and puts the new one in its place. The first call deletes
    // a null pointer, which does nothing.
    void buildMiddle()
    {
        delete middle;
        middle = new QWidget(&window);
        auto *row = new QHBoxLayout(middle);
        for (const char *text : {"10", "9", "8"})
            row->addWidget(new QPushButton(QString::fromLatin1(text), middle));
        // Index 1 is right below Back: the end of the column on the first build, and above Save on
        // later ones. The place on screen is therefore the same each time, while the new buttons
        // join Qt's focus chain at its end.
        column->insertWidget(1, middle);
    }

    // The stops from Back, once round.
    QList<QWidget *> round()
    {
        // The page has to be shown and active before setFocus, or Back would not get the keyboard
        // focus the round starts from.
        window.show();
        QApplication::processEvents(); // a part added to the shown page shows on the next turn
        QApplication::setActiveWindow(&window);
        back->setFocus(Qt::TabFocusReason);
        return tabRound(&window).stops;
    }

    // Back comes last because tabRound does not list its starting widget until Tab returns to it.
    // From Back the expected stops are 10, 9, 8, Save, Back.
    QList<QWidget *> screenOrder() const
    {
        QList<QWidget *> order;
        for (QPushButton *value : middle->findChildren<QPushButton *>())
            order << value;
        return order << save << back;
    }
};

TEST(PolishTabOrder, TabFollowsTheLayoutAfterAPartIsBuiltAgain)
{
    RebuiltPage page;
    // Built a second time so that the new values stand behind Save in the focus chain. Qt's own
    // round is then Save, 10, 9, 8, Back, which is what the next check relies on.
    page.buildMiddle();
    EXPECT_NE(page.round(), page.screenOrder()) << "Qt's own chain sends Tab from Back to Save";

    // Nothing is passed to it: it works by being alive, and has to last until the end of the test.
    // The first check covers a page that was rebuilt before it existed, the second a rebuild
    // during its life.
    const TabOrder keys;
    EXPECT_EQ(page.round(), page.screenOrder());
    page.buildMiddle();
    EXPECT_EQ(page.round(), page.screenOrder());
}

// Every multi-line field of the forms passes Tab on and keeps its text.
TEST(PolishTabOrder, MultiLineFieldsPassTabOn)
{
    ProfileServices services;
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    // The forms are given the archer that save returns, not the one that was filled in above.
    archer = services.archers().save(archer);
    // Functions rather than finished widgets, so that one form is built, checked and destroyed
    // before the next one exists. They capture `archer` and `services` by reference and must run
    // within this test.
    const std::vector<std::pair<const char *, std::function<QWidget *()>>> forms{
        {"archer", [&] {
             ArcherFormOptions options;
             options.archer = archer;
             return new ArcherForm(services.registry, options);
         }},
        {"gear", [&] { return new GearForm(services.registry, archer, std::nullopt, std::nullopt); }},
    };
    for (const auto &[name, make] : forms) {
        std::unique_ptr<QWidget> form(make());
        form->resize(520, 1100);
        form->show();
        QApplication::setActiveWindow(form.get());
        const QList<QPlainTextEdit *> fields = form->findChildren<QPlainTextEdit *>();
        // Without this a form with no multi-line field would pass, as the loop below would have
        // nothing to check.
        ASSERT_FALSE(fields.isEmpty()) << name;
        for (QPlainTextEdit *field : fields) {
            // A QPlainTextEdit takes Tab as text by default. The two checks below cover both
            // halves of that: the focus has to leave, and no tab character may be added to the
            // text.
            field->setPlainText(QStringLiteral("shoot a 300"));
            field->setFocus(Qt::TabFocusReason);
            typeKey(form.get(), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_NE(QApplication::focusWidget(), field) << name << ": Tab stays in the field";
            EXPECT_EQ(field->toPlainText(), QStringLiteral("shoot a 300")) << name;
        }
    }
}

// The program over a guest archer, with a round in progress, a course and a
// finished round.
class PolishKeyWalk : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The theme is set before the program is made, so its widgets are built under it. TearDown
        // goes the other way and drops the program first.
        theme = std::make_unique<ScopedAppTheme>(GetParam());
        RunningProgram::Setup setup;
        setup.seed = seedGuestArcher;
        program = std::make_unique<RunningProgram>(setup);
        window().resize(1280, 800);
        window().activateWindow();
        QApplication::setActiveWindow(&window());
        auto &rounds = program->registry().get<ShootRepository>();
        // Both dereferences need an active archer with an id, which the seed has to provide before
        // this line.
        const qint64 robin = *program->registry().get<ArcherRepository>().active()->id;
        NewRound ends;
        ends.format = QStringLiteral("wa18");
        ends.name = QStringLiteral("League night");
        ends.targetCount = 10;
        ends.shooters << NewShooter{QStringLiteral("Robin"), robin};
        // The ids are kept because the list names its widgets by them: "roundCard-" and the id for
        // this running round, "round-" and the id for the finished one.
        running = rounds.createRound(ends).id;
        NewRound field;
        field.name = QStringLiteral("Last Sunday");
        field.targetCount = 5;
        field.shooters << NewShooter{QStringLiteral("Robin"), robin};
        finished = rounds.createRound(field).id;
        rounds.finishRound(finished);
        Course ridge;
        ridge.name = QStringLiteral("Ridge");
        ridge.scoringSystem = QStringLiteral("asa");
        ridge.targets << CourseTarget{} << CourseTarget{};
        program->registry().get<CourseRepository>().save(ridge);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        program.reset();
        theme.reset();
    }

    MainWindow &window() { return program->window(); }
    QString themeName() const { return GetParam() ? QStringLiteral("dark") : QStringLiteral("light"); }

    // Pages are closed before the shortcut is typed, so the section shows its root. Qt's digit
    // keys have the value of their character, so Qt::Key_3 also gives the text "3".
    void section(int key)
    {
        closeOpenPages(&window());
        typeKey(&window(), key, Qt::ControlModifier, QString(QChar(key)));
        QApplication::processEvents();
    }

    void snap(const QString &name)
    {
        QApplication::processEvents();
        // A modal sheet is a window of its own and would not appear in a picture of the main
        // window.
        QWidget *shown = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window();
        shown->grab().save(testArtifactDir() + QStringLiteral("/polish_keys_%1_%2.png").arg(name, themeName()));
    }

    // Tab once round from the section's first stop, in screen order from the top.
    QList<QWidget *> roundFrom(const std::function<bool(QWidget *)> &first)
    {
        // Tab starts from whatever has the focus, so the list is a circle cut at a chance place.
        // It is turned here until it begins at the wanted stop, which lets callers compare plain
        // indexes.
        const PolishKeys::TabRound round = tabRound(&window());
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
        // returns a list cannot do.
        EXPECT_TRUE(round.traps.isEmpty()) << round.traps.join('\n').toStdString();
        QList<QWidget *> stops = round.stops;
        // Take stops c, d, x, y, a, b where `first` accepts a to d. The first match is c at 0;
        // walking back over b and a ends at 4, and the turned list is a, b, c, d, x, y. The `back`
        // counter ends the walk when every stop is accepted.
        int at = stopIndex(stops, first);
        // The round may start inside the run of stops `first` picks (the keys were on
        // one of them): it is turned to the run's start.
        for (qsizetype back = 0; at >= 0 && back < stops.size() && first(stops[(at + stops.size() - 1) % stops.size()]);
             ++back)
            at = int((at + stops.size() - 1) % stops.size());
        // At 0 the list already starts right. At -1 no stop matched and the list stays as it was,
        // so callers look up their stops again and check the result.
        if (at > 0)
            stops = stops.mid(at) + stops.mid(0, at);
        return stops;
    }

    std::unique_ptr<ScopedAppTheme> theme;
    std::unique_ptr<RunningProgram> program;
    qint64 running = 0;
    qint64 finished = 0;
};

TEST_P(PolishKeyWalk, TheScoreListOpensEachCardByKeysInTheOrderOnScreen)
{
    section(Qt::Key_3);
    auto *list = window().findChild<ScoreList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(PolishKeys::keylessTapTargets(list).isEmpty())
        << PolishKeys::keylessTapTargets(list).join('\n').toStdString();
    const QString roundCard = QStringLiteral("roundCard-%1").arg(running);
    const QString historyRow = QStringLiteral("round-%1").arg(finished);
    const QList<QWidget *> stops = roundFrom(insideOf(list));
    const std::vector<std::pair<const char *, std::function<bool(QWidget *)>>> order{
        {"round card", namedStop(roundCard)},      {"its delete", namedStop(QStringLiteral("trash"))},
        {"Match play", namedStop(QStringLiteral("matchPlay"))}, {"club directory", labelledStop(QStringLiteral("Club directory"))},
        {"New course", labelledStop(QStringLiteral("New course"))}, {"course", namedStop(QStringLiteral("course"))},
        {"Shoot", namedStop(QStringLiteral("shoot"))},   {"history row", namedStop(historyRow)},
    };
    // Starting at -1 makes one comparison do two jobs: a stop that was never reached also has
    // index -1, and -1 is not greater than -1.
    int previous = -1;
    for (const auto &[what, wanted] : order) {
        const int at = stopIndex(stops, wanted);
        EXPECT_GT(at, previous) << what << " is not reached by Tab after the stop before it";
        // After a failure the furthest index so far is kept. With `previous` at 4 and a stop not
        // found, the next one still has to come after 4.
        previous = std::max(previous, at);
    }
    // Cut after the last of the expected stops, so that what follows them in the window, and the
    // wrap back to the top, are not judged.
    EXPECT_TRUE(PolishKeys::stopsGoingUp(stops.mid(0, previous + 1)).isEmpty())
        << PolishKeys::stopsGoingUp(stops.mid(0, previous + 1)).join('\n').toStdString();
    snap(QStringLiteral("score_list"));

    // Each card opens its page by Enter or Space, as a click does.
    const struct
    {
        QString name;
        int key;
    } cards[] = {{roundCard, Qt::Key_Return}, {QStringLiteral("matchPlay"), Qt::Key_Space},
                 {QStringLiteral("course"), Qt::Key_Enter}, {historyRow, Qt::Key_Space}};
    for (const auto &card : cards) {
        section(Qt::Key_3);
        ASSERT_TRUE(tabUntil(&window(), namedStop(card.name))) << card.name.toStdString();
        // Counted after the section is reset and just before the key, so a card that opens two
        // pages fails as well as one that opens none.
        const int before = openPages(&window());
        // Qt::Key_Enter is the Enter of the number pad and comes with the keypad modifier, while
        // Key_Return is the main one. Space also carries its character, as a typed key does.
        typeKey(&window(), card.key, card.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier,
                card.key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::processEvents();
        EXPECT_EQ(openPages(&window()), before + 1) << card.name.toStdString() << " did not open";
        // The part before the dash is used, so "roundCard-7" becomes "roundCard" and the picture's
        // name does not depend on the id.
        snap(QStringLiteral("opened_") + card.name.section(QLatin1Char('-'), 0, 0));
    }
}

TEST_P(PolishKeyWalk, TheEndCardsBarComesBeforeItsValues)
{
    section(Qt::Key_3);
    ASSERT_TRUE(tabUntil(&window(), namedStop(QStringLiteral("roundCard-%1").arg(running))));
    typeKey(&window(), Qt::Key_Return);
    QApplication::processEvents();
    // Turned to start at Back, the list shows a More that was added to the end of the chain as a
    // stop after the values.
    const QList<QWidget *> stops = roundFrom(labelledStop(QStringLiteral("Back")));
    const int back = stopIndex(stops, labelledStop(QStringLiteral("Back")));
    const int more = stopIndex(stops, labelledStop(QStringLiteral("More")));
    const int firstValue = stopIndex(stops, namedStop(QStringLiteral("value")));
    ASSERT_GE(back, 0);
    ASSERT_GE(firstValue, 0);
    EXPECT_LT(back, firstValue);
    // Needed beside the next check: a More that Tab never reached has index -1, which would pass
    // as less than `firstValue`.
    EXPECT_GE(more, 0);
    EXPECT_LT(more, firstValue) << "More comes after the card's stops";
    snap(QStringLiteral("end_card"));
}

TEST_P(PolishKeyWalk, TheNewRoundSheetReachesTheArcherBeforeStartScoring)
{
    section(Qt::Key_3);
    ASSERT_TRUE(tabUntil(&window(), namedStop(QStringLiteral("newRound"))));
    typeKey(&window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget *sheet = QApplication::activeModalWidget();
    // Tab moves within the active window, so the sheet is made active before the round.
    QApplication::setActiveWindow(sheet);
    QApplication::processEvents();
    auto *form = sheet->findChild<NewRoundSheet *>();
    ASSERT_NE(form, nullptr);
    form->addGuest(); // a part added after the sheet was built
    QApplication::processEvents();
    // tabRound is called directly because roundFrom sends its keys to the main window, which lies
    // behind the modal sheet.
    const PolishKeys::TabRound round = tabRound(sheet);
    EXPECT_TRUE(round.traps.isEmpty()) << round.traps.join('\n').toStdString();
    QList<QWidget *> stops = round.stops;
    const int top = stopIndex(stops, insideOf(form));
    stops = stops.mid(top) + stops.mid(0, top);
    const int chip = stopIndex(stops, namedStop(QStringLiteral("archerChip")));
    const int guest = stopIndex(stops, namedStop(QStringLiteral("guestField")));
    const int start = stopIndex(stops, namedStop(QStringLiteral("startScoring")));
    // Checking the chip alone is enough. As it is 0 or more, the two comparisons below fail if the
    // guest field or Start scoring was not reached.
    ASSERT_GE(chip, 0);
    EXPECT_LT(chip, guest);
    EXPECT_LT(guest, start);
    // One step up is allowed, for the wrap from the bottom of the sheet to its top.
    EXPECT_TRUE(PolishKeys::stopsGoingUp(stops).size() <= 1) << PolishKeys::stopsGoingUp(stops).join('\n').toStdString();
    snap(QStringLiteral("new_round"));
    // The sheet is closed and waited for here, so that TearDown does not destroy the program under
    // an open modal window.
    sheet->close();
    waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
}

TEST_P(PolishKeyWalk, AppearanceAndHomeGoDownTheScreen)
{
    // Profile: the Appearance tile, then its System, Light and Dark.
    section(Qt::Key_5);
    QAbstractButton *system = nullptr;
    // The window check leaves out buttons of other top-level windows that are children of the main
    // one, since findChildren returns those too.
    for (QAbstractButton *b : window().findChildren<QAbstractButton *>())
        if (b->text() == QLatin1String("System") && b->window() == &window())
            system = b;
    ASSERT_NE(system, nullptr);
    ExpandableSection *appearance = nullptr;
    // Climbs from the button to the nearest section that holds it, so the test does not depend on
    // the section's title or place.
    for (QWidget *p = system->parentWidget(); p && !appearance; p = p->parentWidget())
        appearance = qobject_cast<ExpandableSection *>(p);
    ASSERT_NE(appearance, nullptr);
    // The segments can be reached by Tab only when the section is open.
    appearance->setExpanded(true);
    QApplication::processEvents();
    const QList<QWidget *> profileStops = roundFrom(insideOf(appearance));
    const int tile = stopIndex(profileStops, [appearance](QWidget *w) { return w == appearance->tile(); });
    const int firstSegment = stopIndex(profileStops, insideOf(appearance->body()));
    ASSERT_GE(tile, 0);
    ASSERT_GE(firstSegment, 0);
    EXPECT_EQ(firstSegment, tile + 1) << "Tab goes from Appearance straight to System";
    snap(QStringLiteral("profile_appearance"));

    // Home: the checklist's Hide at the top, before the recent scores.
    section(Qt::Key_1);
    const QList<QWidget *> homeStops = roundFrom(namedStop(QStringLiteral("streakButton")));
    const int hide = stopIndex(homeStops, namedStop(QStringLiteral("hideGettingStarted")));
    ASSERT_GE(hide, 0);
    // Measured with the page scrolled back to its top, as the user sees the order (the
    // round leaves it scrolled to wherever it ended, under the fixed header).
    homeStops[hide]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // No step up is allowed here, because the list starts at the top of the page and the wrap is
    // not one of its pairs. Positions are read during this call, not during the round, so the
    // scroll position at this moment counts.
    EXPECT_TRUE(PolishKeys::stopsGoingUp(homeStops).isEmpty())
        << PolishKeys::stopsGoingUp(homeStops).join('\n').toStdString();
    snap(QStringLiteral("home"));
}

// Each test of the fixture runs twice, and the parameter becomes the end of its name: Light for
// false, Dark for true.
INSTANTIATE_TEST_SUITE_P(PolishThemes, PolishKeyWalk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

// The first profile: "More about you" before its fields, its preset avatars by
// Tab and Enter, and Goals passing Tab on.
TEST(PolishFirstProfile, MoreAboutYouOpensDownwardsAndItsPresetsTakeKeys)
{
    RunningProgram::Setup setup;
    // The seed sets guest mode and adds no archer, so the program has no profile yet and the test
    // waits for the form that makes the first one.
    setup.seed = [](AppDatabase &database) { database.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1")); };
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.resize(1280, 800);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ArcherForm *form = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        form = shown<ArcherForm>(&window);
        return form != nullptr;
    }));
    ExpandableSection *more = form->moreSection();
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(tabUntil(&window, [more](QWidget *w) { return w == more->tile(); }));
    typeKey(&window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::processEvents();
    ASSERT_TRUE(more->isExpanded());
    typeKey(&window, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(more->body()->isAncestorOf(QApplication::focusWidget()))
        << "Tab from the header goes to " << DeskChecks::describe(QApplication::focusWidget()).toStdString();

    // A preset avatar, by Tab and Enter.
    const QString before = form->avatar();
    // "Preset " is 7 characters long, so mid(7) leaves the preset's own name. The current avatar
    // is skipped, because choosing it again would leave the value unchanged and prove nothing
    // about the key.
    ASSERT_TRUE(tabUntil(&window, [&](QWidget *w) {
        return w->accessibleName().startsWith(QStringLiteral("Preset ")) && !before.endsWith(w->accessibleName().mid(7));
    }));
    // Read before Enter is pressed, while the focus is sure to be on the chosen preset.
    const QString picked = QApplication::focusWidget()->accessibleName().mid(7);
    typeKey(&window, Qt::Key_Return);
    EXPECT_EQ(form->avatar(), QStringLiteral("preset:") + picked);

    // Goals: Tab goes on, and the whole page goes down the screen.
    auto *goals = more->body()->findChild<QPlainTextEdit *>();
    ASSERT_NE(goals, nullptr);
    ASSERT_TRUE(tabUntil(&window, [goals](QWidget *w) { return w == goals; }));
    // The round starts in Goals itself: if the field kept Tab, the first press would be recorded
    // as a trap, and a typed tab character would show in the text check below.
    const PolishKeys::TabRound round = tabRound(&window);
    EXPECT_TRUE(round.traps.isEmpty()) << round.traps.join('\n').toStdString();
    EXPECT_TRUE(goals->toPlainText().isEmpty());
    // Starting in the middle of the page, the round has to pass from the bottom to the top once,
    // which accounts for the one step up allowed.
    EXPECT_TRUE(PolishKeys::stopsGoingUp(round.stops).size() <= 1)
        << PolishKeys::stopsGoingUp(round.stops).join('\n').toStdString();
    window.grab().save(testArtifactDir() + QStringLiteral("/polish_keys_first_profile_light.png"));
}

} // namespace
