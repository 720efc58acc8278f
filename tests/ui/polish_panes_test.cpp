// Panes that stay put: the arrow builder's result card keeps its place while the
// user types, rebuilt lists open no stray windows and keep their scroll position
// and open sections, and a detail page with typed input survives the narrow layout.

#include "app/app_shell.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "settings/theme_settings.h"
#include "ui/first_contact/running_program.h"
#include "ui/road_support.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Qt gives the keyboard focus to widgets of the active window, so the wait for activation must
// come before a test types or compares focusWidget().
void showActive(QWidget *window, QSize size)
{
    window->resize(size);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    QApplication::processEvents();
}

// Counts the windows that show (other than the ones it was told of) while it lives.
class WindowShowCounter : public QObject
{
public:
    // The known windows are compared by address and never dereferenced. Unlike PlainWindowWatch,
    // this one also records dialogs, menus and tips.
    explicit WindowShowCounter(QList<const QWidget *> known) : _known(std::move(known))
    {
        // Installed on the application, the filter sees the events of widgets that did not exist
        // when the counter was made.
        qApp->installEventFilter(this);
    }
    ~WindowShowCounter() override { qApp->removeEventFilter(this); }
    const QStringList &shown() const { return _shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // isWidgetType() must come before the cast, because the application filter also receives
        // events of objects that are not widgets.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && !_known.contains(widget))
                _shown << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                              + widget->objectName();
        }
        return false;
    }

private:
    QList<const QWidget *> _known;
    QStringList _shown;
};

} // namespace

// ---- the arrow builder's result card

using PolishPanesBuilder = CalcFixture;

// Measures two fields on the empty form, then types step by step and expects the same positions
// after each step. The three widths let the fields be arranged differently, and each starts with a
// new screen.
TEST_F(PolishPanesBuilder, FieldsStayPutWhileTheResultCardComesAndGrows)
{
    addArcher(QStringLiteral("advanced"));
    const BowProfile bow = addBow(70);
    const ArrowProfile arrow = addArrow();
    makeActive(bow.id, arrow.id);
    for (const int width : {480, 360, 900}) {
        ArrowBuildScreen screen(services.registry, std::nullopt, std::nullopt, false);
        showActive(&screen, {width, 900});
        // Pending events run first, so a layout change queued by the last keystroke is done before
        // the position is read. The result is in the screen's own coordinates, so any shift caused
        // by content above the field shows up.
        const auto top = [&](ArrowBuildScreen::Field f) {
            QApplication::processEvents();
            return screen.field(f)->mapTo(&screen, QPoint(0, 0)).y();
        };
        // Taken before anything is typed, while there is no result yet; the later comparisons all
        // refer to these two values.
        const int length = top(ArrowBuildScreen::length);
        const int balance = top(ArrowBuildScreen::balance);
        // Each step: the field typed into and the text. The card appears with the
        // point, grows a line with the balance point and changes its note with it.
        const std::vector<std::pair<ArrowBuildScreen::Field, QString>> steps{
            {ArrowBuildScreen::length, "29"}, {ArrowBuildScreen::gpi, "9.5"}, {ArrowBuildScreen::point, "100"},
            {ArrowBuildScreen::insert, "16"}, {ArrowBuildScreen::balance, "19"}, {ArrowBuildScreen::balance, "25"},
            {ArrowBuildScreen::point, "75"},  {ArrowBuildScreen::point, ""},
        };
        // Balance and point are typed twice to change a result already showing, and the last step
        // empties the point, so the fields must not jump back up when a value goes away either.
        for (const auto &[field, text] : steps) {
            road::typeInto(screen.field(field)->lineEdit(), text);
            EXPECT_EQ(top(ArrowBuildScreen::length), length) << width << " " << text.toStdString();
            EXPECT_EQ(top(ArrowBuildScreen::balance), balance) << width << " " << text.toStdString();
        }
        // The last step left the point empty, so it is filled again before the card is inspected.
        // The form now holds length 29, gpi 9.5, point 100, insert 16 and balance 25.
        road::typeInto(screen.field(ArrowBuildScreen::point)->lineEdit(), "100");
        auto *card = screen.findChild<QWidget *>(QStringLiteral("result"));
        ASSERT_TRUE(card && card->isVisible()) << width;
        EXPECT_EQ(screen.resultLines().size(), 7) << width;
        // The whole card shows above the fields.
        EXPECT_LE(card->mapTo(&screen, QPoint(0, card->height())).y(), length) << width;
        // Point keeps a line for its message; Insert beside it still lines up with it.
        const auto editTop = [&](ArrowBuildScreen::Field f) {
            return screen.field(f)->lineEdit()->mapTo(&screen, QPoint(0, 0)).y();
        };
        // Holds only where the two fields share a row; at a width that stacks them there is
        // nothing to line up. The edit boxes are compared because equal field tops do not prove
        // that the boxes inside are level.
        if (top(ArrowBuildScreen::point) == top(ArrowBuildScreen::insert)) {
            EXPECT_EQ(editTop(ArrowBuildScreen::insert), editTop(ArrowBuildScreen::point)) << width;
        }
    }
    // The picture shows a half-filled form: length and gpi are set, the point is not.
    screenshots(QStringLiteral("polish_builder_typing"), [this] {
        auto *screen = new ArrowBuildScreen(services.registry, std::nullopt, std::nullopt, false);
        screen->field(ArrowBuildScreen::length)->setText(QStringLiteral("29"));
        screen->field(ArrowBuildScreen::gpi)->setText(QStringLiteral("9.5"));
        return screen;
    });
}

// ---- the tools list across a data change

using PolishPanesTools = CalcFixture;

// Puts the list in a state worth losing (section open, scrolled, a tile focused), changes the data
// under it, then checks that each part of that state is still there.
TEST_F(PolishPanesTools, RebuildKeepsScrollMoreToolsAndFocus)
{
    ToolsList list(services.registry); // a new install: hints, "Start here" and "More tools"
    showActive(&list, {420, 600});
    ASSERT_TRUE(list.showsMoreTools());
    auto *more = list.findChild<MoreSection *>();
    more->setExpanded(true);
    QApplication::processEvents();
    auto *scroller = list.findChild<QScrollArea *>(QStringLiteral("toolsSections"));
    QScrollBar *bar = scroller->verticalScrollBar();
    // The range must be long enough that 150 above the end is a true middle position: a maximum of
    // 500 gives 350, which neither a jump to the top nor one to the end would match.
    ASSERT_GT(bar->maximum(), 400);
    bar->setValue(bar->maximum() - 150);
    const int scrolled = bar->value();
    list.tile(QStringLiteral("Handicap"))->setFocus();
    // The tile is looked up at each try and not held in a pointer, as is done again after the
    // rebuild.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list.tile(QStringLiteral("Handicap")); }));
    const int tiles = int(list.tiles().size());

    // Made after the list is on screen, so what is recorded comes from the change below.
    WindowShowCounter windows({&list});
    addBow(); // the tiles' notes change
    QApplication::processEvents();
    // Looked up again because a rebuild may replace the section; the earlier pointer must not be
    // used from here on.
    ASSERT_NE(list.findChild<MoreSection *>(), nullptr);
    EXPECT_TRUE(list.findChild<MoreSection *>()->isVisible());
    EXPECT_TRUE(list.tile(QStringLiteral("Handicap"))->isVisible()) << "More tools folded";
    // This is the scroll bar fetched before the change, so the check also needs the scroll area
    // itself to outlive the rebuild.
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(int(list.tiles().size()), tiles);
    // The focus must be on the tile that now carries this name, even if it is a new widget.
    EXPECT_EQ(QApplication::focusWidget(), list.tile(QStringLiteral("Handicap")));
    EXPECT_EQ(list.tile(QStringLiteral("Tuning"))->need(), QStringLiteral("Uses your active bow (Profile > Gear)"));
    EXPECT_TRUE(windows.shown().isEmpty()) << windows.shown().join(", ").toStdString();

    screenshots(QStringLiteral("polish_tools_more_open"), [this] {
        auto *shown = new ToolsList(services.registry);
        shown->findChild<MoreSection *>()->setExpanded(true);
        return shown;
    }, {420, 1400});
}

// ---- stray windows while the side lists rebuild

TEST(PolishPanesWindows, RebuildingTheSideListsShowsNoWindow)
{
    RunningProgram program({.seed = seedGuestArcher});
    showActive(&program.window(), {1300, 850});
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);
    // Every section built once, as a user who looked around.
    for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5}) {
        pressKey(shell, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    ServiceRegistry &registry = program.registry();
    // The names serve as labels in failure messages. The lambdas hold the registry by reference,
    // so the program must outlive this table.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"groups", [&] { registry.get<PhotoGroupRepository>().load(); }},
        {"drills", [&] { registry.get<PracticeSessionRepository>().load(); }},
        {"tuning", [&] { registry.get<TuningRepository>().load(); }},
        {"rounds", [&] { registry.get<ShootRepository>().load(); }},
        {"gear", [&] { registry.get<ProfileRepository>().load(); }},
        {"archer", [&] { registry.get<ArcherRepository>().load(); }},
        {"coaching log", [&] { registry.get<CoachingLogRepository>().load(); }},
        {"form checks", [&] { registry.get<FormCheckRepository>().load(); }},
        {"draw cycles", [&] { registry.get<DrawCycleRepository>().load(); }},
        {"display settings", [&] { registry.get<ThemeSettings>().setStartHereHidden(); }},
    };
    // The whole table runs once in each layout, 20 changes in all. The resize is settled before
    // the first counter exists, so windows shown by the new layout itself are not charged to a
    // change.
    for (const bool wide : {true, false}) {
        program.window().resize(wide ? QSize(1300, 850) : QSize(700, 850));
        QApplication::processEvents();
        for (const auto &[name, change] : changes) {
            // A new counter for each change ties a stray window to the change that opened it, and
            // it stays alive while the queued events run.
            WindowShowCounter windows({&program.window()});
            change();
            QApplication::processEvents();
            EXPECT_TRUE(windows.shown().isEmpty()) << name << (wide ? " wide: " : " narrow: ")
                                                   << windows.shown().join(", ").toStdString();
        }
    }
}

// ---- a detail page with typed input when the layout turns narrow

TEST(PolishPanesDetail, TypedInputSurvivesTheNarrowLayout)
{
    struct Case
    {
        const char *label;
        std::function<void(QWidget *page)> fill; // what the user does on the page
        // True if the page must move onto the outer stack when the layout turns narrow, false if
        // it must be dropped.
        bool kept;
    };
    const auto lineEdit = [](QWidget *page) { return page->findChild<QLineEdit *>(); };
    // The second case matters most: setText() fills the same line edit that the third case types
    // into, but it is not user input. A page counted as edited on any text change would be kept
    // here and fail.
    const std::vector<Case> cases{
        {"nothing typed", [](QWidget *) {}, false},
        {"filled by the program", [&](QWidget *page) { lineEdit(page)->setText(QStringLiteral("from the store")); },
         false},
        {"typed into a line", [&](QWidget *page) { road::typeInto(lineEdit(page), QStringLiteral("Red 12")); }, true},
        {"typed into a note",
         [](QWidget *page) {
             auto *note = page->findChild<QPlainTextEdit *>();
             note->setFocus();
             // The key code is 0 because the note inserts the event's text, not its code.
             // sendEvent() delivers it before returning.
             QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("x"));
             QApplication::sendEvent(note, &press);
         },
         true},
    };
    for (const Case &c : cases) {
        auto *master = new QLabel(QStringLiteral("groups"));
        auto *md = new MasterDetail(master, [] { return new QLabel(QStringLiteral("pick a group")); });
        NavigationStack outer(md);
        showActive(&outer, {1200, 700});
        // The page has to open beside the list first; without a wide start the resize below would
        // test no change of layout.
        ASSERT_TRUE(md->isWide()) << c.label;

        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(new QLineEdit);
        column->addWidget(new QPlainTextEdit);
        ASSERT_TRUE(openDetail(master, page));
        QApplication::processEvents();
        c.fill(page);
        // Noted before the resize, to be compared once the page has moved.
        QWidget *focused = QApplication::focusWidget();

        outer.resize(900, 700);
        QApplication::processEvents();
        ASSERT_FALSE(md->isWide()) << c.label;
        if (!c.kept) {
            // Depth 1 leaves just the list and detail pair. The page may be gone by now, so this
            // branch does not touch it.
            EXPECT_EQ(outer.depth(), 1) << c.label;
            continue;
        }
        ASSERT_EQ(outer.depth(), 2) << c.label;
        // The same pointer is expected, so the page itself must move; a rebuilt copy would have
        // lost the input.
        EXPECT_EQ(outer.top(), page) << c.label;
        EXPECT_TRUE(page->isVisible()) << c.label;
        EXPECT_EQ(QApplication::focusWidget(), focused) << c.label;
        // Two null pointers would satisfy the comparison above, so this also asks for a real
        // widget inside the page.
        EXPECT_TRUE(focused && page->isAncestorOf(focused)) << c.label;
        // Back leaves it and shows the list.
        EXPECT_TRUE(outer.requestPop());
        EXPECT_TRUE(master->isVisible()) << c.label;
    }
}
