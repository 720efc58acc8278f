// The help controls, the term sheet, the screens and the two diagrams, offscreen.

#include "features/coaching/ui/shot_sequence_screen.h"
#include "support/clock.h"
#include "bow3d/ui/mesh_viewer.h"
#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/input_memory.h"
#include "help/glossary.h"
#include "help/ui/controls/first_use_tip.h"
#include "help/ui/controls/help_controls.h"
#include "help/ui/diagrams/arrow_diagram.h"
#include "help/ui/diagrams/bow_anatomy_diagram.h"
#include "help/ui/screens/glossary_screen.h"
#include "help/ui/screens/guide_screens.h"
#include "help/ui/screens/help_pages.h"
#include "help/ui/screens/term_sheet.h"
#include "help_test_support.h"
#include "ui/kit/kit_test_support.h"
#include "bow3d/ui/bow_viewer.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand_app_bar.h"
#include "widgets/help_hooks.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The program's theme on the whole application while it lives.
class ScopedAppTheme
{
public:
    // The current palette and style sheet are saved in the initialiser list, before the body
    // replaces them. The change reaches every widget of the application, including sheets that are
    // windows of their own and not children of the themed host.
    explicit ScopedAppTheme(bool dark)
        : _palette(QApplication::palette())
        , _sheet(qApp->styleSheet())
    {
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
    }
    // Puts back what was saved, so a theme set inside a loop does not leak into the next round or
    // the next test.
    ~ScopedAppTheme()
    {
        qApp->setStyleSheet(_sheet);
        QApplication::setPalette(_palette);
    }

private:
    QPalette _palette;
    QString _sheet;
};

// Looks through the top-level windows, since a sheet is a window of its own. Hidden ones are left
// out, so a sheet that was closed but not yet destroyed is not counted.
QList<TermSheet *> openSheets()
{
    QList<TermSheet *> sheets;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<AdaptiveSheet *>(w); sheet && sheet->isVisible())
            sheets += sheet->findChildren<TermSheet *>();
    }
    return sheets;
}

// Rejects each visible sheet as a user would by dismissing it, then runs the event loop once so
// that work posted by the closing is done before the caller goes on.
void closeSheets()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<AdaptiveSheet *>(w); sheet && sheet->isVisible())
            sheet->reject();
    }
    QApplication::processEvents();
}

// Sends a press and a release straight to the widget, with the point in that widget's own
// coordinates. The release reports no button as held, as a real one does after the last button
// goes up. For a list view the target must be the viewport, which is where the mouse events are
// handled.
void clickAt(QWidget *w, QPoint at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// The theme is part of the file name, so the light and dark pictures of one screen do not
// overwrite each other.
QString shotName(const QString &name, bool dark)
{
    return testArtifactDir() + QStringLiteral("/help_") + name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"));
}

void shoot(QWidget *w, const QString &name, bool dark)
{
    // Lets pending layout and repaint work finish, so the picture shows the settled state.
    QApplication::processEvents();
    w->grab().save(shotName(name, dark));
}

// A page on a navigation stack in a themed window.
struct StackHost
{
    // Owns the window and, through it, the stack. The plain pointer below is valid only while this
    // object lives.
    std::unique_ptr<QWidget> host;
    NavigationStack *stack;
};

// The stack starts with an empty root page, so its depth is 1 before a test pushes anything.
StackHost stackHost(bool dark, QSize size = {420, 720})
{
    auto *root = new QWidget;
    auto *stack = new NavigationStack(root);
    return {kitHost(dark, stack, size), stack};
}

class HelpWidgets : public ::testing::Test
{
protected:
    // Runs before the test body builds a widget, so the help controls are installed by then. The
    // shown route is forgotten because it is shared state that would otherwise carry over from an
    // earlier test.
    void SetUp() override
    {
        installHelpControls();
        FirstUseTip::forgetShownRoute();
    }
    // Sheets are closed while the controls and the content are still in place. The content member
    // is destroyed after this method has returned.
    void TearDown() override
    {
        closeSheets();
        withdrawHelpControls();
    }
    // Built before SetUp runs, so the fixture content is already installed when the controls are.
    ScopedHelpContent content;
};

} // namespace

TEST_F(HelpWidgets, ControlsFollowTheLevelAndTakeNoSpaceWhenHidden)
{
    // Names seven fixture terms, two more than the widget links, so that the cut after five can be
    // seen.
    const QString seven = "Check the peep height, cam timing and peep sight of the cams, then shoot an end at 20 "
                          "with the grain count and the sight tape.";
    struct Level
    {
        std::optional<QString> experience;
        bool tip, basicTip, hint, terms, card;
    };
    const Level levels[] = {
        {std::nullopt, true, true, true, true, true},
        {QString("beginner"), true, true, true, true, true},
        {QString("intermediate"), true, false, true, true, false},
        {QString("advanced"), false, false, false, false, false},
    };
    for (const Level &l : levels) {
        const std::string name = l.experience.value_or("no archer").toStdString();
        // Set before the widgets are made, so they start out at this level.
        setHelpLevel(l.experience);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        auto *tip = new HelpTip("fletching profile");
        auto *unknown = new HelpTip("no such setting");
        auto *label = new HelpLabel("Draw weight", "draw weight");
        auto *hint = new HelpHint("Measure at full draw.");
        auto *terms = new TermsUsed(seven);
        auto *card = new TutorialCard("Sight tape");
        auto *noCard = new TutorialCard("Shot tracker");
        // The list type is spelled out because the pointers have different classes and no common
        // type could be deduced.
        for (QWidget *w : std::initializer_list<QWidget *>{tip, unknown, label, hint, terms, card, noCard})
            layout->addWidget(w);
        // The host belongs to this round of the loop; the next level starts with new widgets.
        auto host = kitHost(false, column, QSize(420, 600));
        EXPECT_EQ(tip->isVisible(), l.tip) << name;
        EXPECT_FALSE(unknown->isVisible()) << name;
        EXPECT_EQ(label->tip()->isVisible(), l.basicTip) << name;
        // Hiding the help button must not take the field's own label with it.
        EXPECT_TRUE(label->label()->isVisible()) << name;
        EXPECT_EQ(hint->isVisible(), l.hint) << name;
        EXPECT_EQ(terms->isVisible(), l.terms) << name;
        EXPECT_EQ(card->isVisible(), l.card) << name;
        EXPECT_FALSE(noCard->isVisible()) << name;
        // Tooltip and width are checked for a visible tip, as a hidden one takes no space.
        if (l.tip) {
            EXPECT_EQ(tip->toolTip(), termFor("fletching profile")->title);
            EXPECT_GE(tip->width(), 28);
        }
        if (l.terms) { // seven terms named, the first five in glossary order
            // The order is that of the glossary, not of the sentence, which names the peep height
            // first. "end" and "sight tape" are the sixth and seventh terms and are dropped.
            EXPECT_EQ(terms->linkedKeys(), QStringList({"cam", "cam timing", "peep", "peep height", "grain"})) << name;
        }
        EXPECT_EQ(noCard->sizeHint().isValid() && noCard->isVisible(), false);
    }
}

TEST_F(HelpWidgets, ALevelChangeUpdatesAnOpenScreen)
{
    QTemporaryDir dir;
    auto db = AppDatabase::openFile(dir.filePath("quivora.db"));
    // Declared after the database it uses, so it is destroyed first.
    ArcherRepository archers(*db);
    archers.load();
    // Connects the help rules to a real archer store, unlike the fixed level of the other tests,
    // so that saving an archer can reach controls that are already on screen.
    setHintArchers(&archers);
    ArcherProfile archer;
    archer.name = "Robin";
    archer.experience = "beginner";
    // Keeps the stored record that save returns, so the later saves change this archer instead of
    // starting from the unsaved one.
    archer = archers.save(archer);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *card = new TutorialCard("Sight tape");
    auto *hint = new HelpHint("Measure at full draw.");
    NumberFieldOptions options;
    options.label = "Draw weight";
    options.unit = "lb";
    options.helpTerm = "draw weight";
    auto *field = new NumberField(options);
    layout->addWidget(card);
    layout->addWidget(hint);
    layout->addWidget(field);
    auto host = kitHost(false, column, QSize(420, 400));
    // Must hold before the tip is dereferenced below.
    ASSERT_TRUE(field->helpTip());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(field->helpTip()->isVisible());
    archer.experience = "intermediate";
    archers.save(archer);
    // Gives the open controls a turn to react to the saved level. None of them is rebuilt between
    // the checks.
    QApplication::processEvents();
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(field->helpTip()->isVisible()); // a basic term
    archer.experience = "advanced";
    archers.save(archer);
    QApplication::processEvents();
    EXPECT_FALSE(hint->isVisible());
    // The store is a local object, so the rules must let go of it before it is destroyed at the
    // end of the test.
    setHintArchers(nullptr);
}

TEST_F(HelpWidgets, TermSheetPicturesChipsAndReplacement)
{
    auto *anchor = new QLabel("anchor");
    auto host = kitHost(false, anchor, QSize(900, 700));
    // A key without a term opens no sheet at all, not an empty one.
    openTermSheet(anchor, "no such setting");
    QApplication::processEvents();
    EXPECT_TRUE(openSheets().isEmpty());

    openTermSheet(anchor, "fletching profile");
    QApplication::processEvents();
    ASSERT_EQ(openSheets().size(), 1);
    TermSheet *sheet = openSheets().first();
    EXPECT_EQ(sheet->fletchingPictures(), 7);
    EXPECT_EQ(sheet->chipKeys(), QStringList({"cam", "grain"})); // the key without a term has no chip
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        // The sheet is resized through its window, so both pictures have the same size.
        sheet->window()->resize(560, 640);
        shoot(sheet->window(), "term_sheet_fletching", dark);
    }
    QPushButton *chip = sheet->findChildren<QPushButton *>("relatedChip").first();
    ASSERT_EQ(chip->text(), "Cams");
    chip->click();
    QApplication::processEvents();
    // The first round handles what the click posted; the second handles what that work posted in
    // turn, so the count below sees the final state.
    QApplication::processEvents();
    // The sheets are collected again because the old pointer may no longer be valid once the chip
    // has replaced its sheet. One result shows that the new term took the place of the old one
    // instead of stacking on it.
    const QList<TermSheet *> now = openSheets();
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.first()->termKey(), "cam");
}

TEST_F(HelpWidgets, TermsTabFiltersSortsAndKeepsItsState)
{
    // Tab 1 holds the terms and tab 0 the guides. Naming a tool makes the list start with the
    // terms of that tool.
    auto *screen = new GlossaryScreen(1, QStringLiteral("Sight tape"));
    auto host = kitHost(false, screen, QSize(420, 720));
    EXPECT_EQ(screen->currentTab(), 1);
    EXPECT_TRUE(screen->thisTool());
    // The fixture's sight-tape terms, by title in character-code order.
    EXPECT_EQ(screen->termsModel()->keys(),
              QStringList({"arrow length", "speed", "draw length", "fletching profile", "grain", "peep height",
                           "sight radius", "sight tape"}));
    screen->setThisTool(false);
    // All fixture terms: 18 from the glossary and 3 field terms.
    EXPECT_EQ(screen->termsModel()->rowCount(), 21);
    // Leaves the 3 field terms.
    screen->setCategory(QStringLiteral("Tool settings"));
    EXPECT_EQ(screen->termsModel()->keys(), QStringList({"arrow length", "handicap", "point weight"}));
    screen->setCategory(QStringLiteral("Arrows"));
    EXPECT_EQ(screen->termsModel()->keys(), QStringList({"carbon shaft", "fletching profile", "grain"}));
    // No category means no filter, so the search below runs over all terms again.
    screen->setCategory(std::nullopt);
    // The blanks and capitals are ignored when matching, but the field and the query keep the text
    // exactly as typed.
    screen->searchField()->setText("  PEEP  ");
    EXPECT_EQ(screen->query(), "  PEEP  ");
    // The sight radius matches through its title, "Sight radius (peep to pin)", although its key
    // does not contain the word.
    EXPECT_EQ(screen->termsModel()->keys(),
              QStringList({"peep height", "peep", "sight radius"}));
    // The search and the segment survive a trip to the other tab.
    screen->setCurrentTab(0);
    screen->setCurrentTab(1);
    EXPECT_EQ(screen->searchField()->text(), "  PEEP  ");
    EXPECT_FALSE(screen->thisTool());
    screen->searchField()->setText("zzz no match");
    EXPECT_EQ(screen->termsModel()->rowCount(), 0);
    // Empties the search that matched nothing, so there is a first card to click.
    screen->searchField()->clear();
    // A click on a card opens its term.
    QListView *view = screen->termsView();
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the view.
    const QRect first = view->visualRect(screen->termsModel()->index(0));
    clickAt(view->viewport(), first.center());
    ASSERT_EQ(openSheets().size(), 1);
    EXPECT_EQ(openSheets().first()->termKey(), screen->termsModel()->keys().first());
    closeSheets();

    for (const bool dark : {false, true}) {
        // A new screen per theme, so the pictures do not depend on the search and filters set
        // above.
        auto *s = new GlossaryScreen(1, QStringLiteral("Sight tape"));
        auto h = kitHost(dark, s, QSize(420, 720));
        shoot(h.get(), "terms_tab", dark);
        s->setCurrentTab(0);
        shoot(h.get(), "guides_tab", dark);
    }
}

// The plain texts of the line-spaced paragraphs under `root` drawn at `percent`.
QStringList spacedTexts(QWidget *root, int percent)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // The line spacing is carried by the HTML of a rich-text label, so plain labels have none
        // to read.
        if (label->textFormat() != Qt::RichText)
            continue;
        QTextDocument doc;
        // The text is parsed again as HTML because the label itself does not report the line
        // height of a paragraph.
        doc.setHtml(label->text());
        const QTextBlockFormat block = doc.firstBlock().blockFormat();
        // The type is checked as well as the number: under another type 150 would mean a height in
        // pixels, not one and a half lines.
        if (block.lineHeightType() == QTextBlockFormat::ProportionalHeight && int(block.lineHeight()) == percent)
            texts.append(doc.toPlainText());
    }
    return texts;
}

TEST(HelpParagraphs, ContentStaysPlainText)
{
    // The three texts cover markup that must stay visible as typed, a line break inside one
    // paragraph, and a double space with an entity that must not be decoded.
    for (const QString &text : {QStringLiteral("<b>not bold</b> & \"quoted\" <a href=\"x\">no link</a>"),
                                QStringLiteral("first line\nsecond line, same paragraph"),
                                QStringLiteral("two  spaces &amp; an entity kept as written")}) {
        QTextDocument doc;
        doc.setHtml(spacedParagraphHtml(text, 150));
        // One block means the line break stayed inside the paragraph. A second block would not be
        // covered by the spacing check, which reads the first one.
        EXPECT_EQ(doc.blockCount(), 1) << text.toStdString();
        EXPECT_EQ(doc.toPlainText(), text);
        EXPECT_EQ(doc.firstBlock().blockFormat().lineHeight(), 150);
        EXPECT_FALSE(doc.toHtml().contains("<a ")) << text.toStdString();
        // Looks at the format of the first piece of text, where bold or a link would show if the
        // markup had been taken as HTML.
        QTextCharFormat format = doc.firstBlock().begin().fragment().charFormat();
        EXPECT_FALSE(format.isAnchor());
        EXPECT_NE(format.fontWeight(), QFont::Bold);
    }
}

TEST_F(HelpWidgets, GuidesListTutorialsAndPages)
{
    StackHost page = stackHost(false);
    auto *screen = new GlossaryScreen(0);
    page.stack->push(screen);
    EXPECT_EQ(screen->guidesList()->findChildren<QPushButton *>("guideCard").size(), 5);
    const QList<QPushButton *> tutorialCards = screen->guidesList()->findChildren<QPushButton *>("tutorialEntry");
    ASSERT_EQ(tutorialCards.size(), 3);
    EXPECT_EQ(tutorialCards.first()->accessibleName(), "How to use Sight tape");
    screen->openGuide("The shot sequence"); // no page without its builder
    EXPECT_EQ(page.stack->top(), screen);
    // The help screens get this page from a builder set from outside. Until one is set, opening
    // the guide leaves the stack as it was.
    setShotSequencePage([] { return new ShotSequenceScreen(FrameTime{}); });
    screen->openGuide("The shot sequence");
    // Withdraws the builder at once so that it does not reach other tests; the page already built
    // stays on the stack.
    setShotSequencePage({});
    EXPECT_EQ(page.stack->top()->objectName(), "ShotSequenceScreen");
    page.stack->pop();
    screen->openGuide("Getting started");
    auto *detail = qobject_cast<GuideDetailScreen *>(page.stack->top());
    // The cast gives null when another kind of page is on top, so this also checks which page was
    // opened.
    ASSERT_TRUE(detail);
    detail->openSection(0);
    auto *section = qobject_cast<GuideSectionScreen *>(page.stack->top());
    ASSERT_TRUE(section);
    EXPECT_EQ(section->paragraphs(), QStringList({"Fixture: the first paragraph.", "The second paragraph."}));
    // Section bodies are drawn at 1.5 lines, the guide summary at 1.4.
    EXPECT_EQ(spacedTexts(section, 150), section->paragraphs());
    EXPECT_EQ(spacedTexts(detail, 140), QStringList({detail->guide().summary}));
    // The root page, the glossary, the guide and the section make four. The shot sequence page was
    // popped before.
    EXPECT_EQ(page.stack->depth(), 4);

    // Two calls stack two tutorial pages; an unknown key opens nothing.
    const int depth = page.stack->depth();
    // The stack is not passed in: openTutorial gets a widget that is on it. The second call starts
    // from the new top page, and the same tutorial is stacked again rather than reused.
    openTutorial(section, "Sight tape");
    openTutorial(page.stack->top(), "Sight tape");
    EXPECT_EQ(page.stack->depth(), depth + 2);
    EXPECT_TRUE(qobject_cast<TutorialScreen *>(page.stack->top()));
    openTutorial(page.stack->top(), "Shot clock & counter");
    EXPECT_EQ(page.stack->depth(), depth + 2);

    for (const bool dark : {false, true}) {
        // Each theme gets a stack of its own, and the pages pushed below pile up on it, with the
        // picture showing the top one.
        StackHost shots = stackHost(dark, {420, 820});
        shots.stack->push(new GuideDetailScreen(*guideTitled("Getting started")));
        shoot(shots.host.get(), "guide", dark);
        for (const char *title : {"Anatomy of a compound bow", "Anatomy of an arrow", "Tuning walkthrough"}) {
            const Guide *g = guideTitled(title);
            shots.stack->push(new GuideSectionScreen(g->title, g->sections[0]));
            // The title becomes part of the file name, for example "section_anatomy_of_an_arrow".
            shoot(shots.host.get(), QStringLiteral("section_") + QString(title).toLower().replace(' ', '_'), dark);
        }
        shots.stack->push(new TutorialScreen("Sight tape", *tutorialFor(QStringLiteral("Sight tape"))));
        shoot(shots.host.get(), "tutorial", dark);
    }
}

TEST_F(HelpWidgets, AppBarButtonsByLevel)
{
    struct Level
    {
        std::optional<QString> experience;
        bool terms;
    };
    // At the beginner level the bar carries the tutorial button alone; at the intermediate level
    // the search button for the tool's terms joins it.
    for (const Level &l : {Level{QString("beginner"), false}, Level{QString("intermediate"), true}}) {
        setHelpLevel(l.experience);
        StackHost page = stackHost(false, {420, 200});
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        BrandAppBar::Options options;
        options.title = "Sight tape";
        // The key decides what the bar offers: the tutorial of that name and the terms of that
        // tool.
        options.helpKey = QStringLiteral("Sight tape");
        auto *bar = new BrandAppBar(options, screen);
        layout->addWidget(bar);
        layout->addWidget(new TutorialCard("Sight tape"));
        layout->addStretch();
        page.stack->push(screen);
        QApplication::processEvents();
        EXPECT_EQ(bar->findChildren<TutorialButton *>().size(), 1);
        const QList<ToolHelpButton *> search = bar->findChildren<ToolHelpButton *>();
        EXPECT_EQ(search.size(), l.terms ? 1 : 0);
        if (l.terms) {
            search.first()->tip()->control()->findChild<QToolButton *>();
            QToolButton *button = qobject_cast<QToolButton *>(search.first()->tip()->control());
            ASSERT_TRUE(button);
            button->click();
            // The click pushes the glossary on the stack that holds the bar. It must open on the
            // terms tab with the tool already chosen.
            auto *glossary = qobject_cast<GlossaryScreen *>(page.stack->top());
            ASSERT_TRUE(glossary);
            EXPECT_EQ(glossary->tool(), QStringLiteral("Sight tape"));
            EXPECT_EQ(glossary->currentTab(), 1);
        }
    }
}

TEST_F(HelpWidgets, FirstUseTipsOncePerInstallationAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quivora.db");
    // At this level the bar shows both the tutorial and the search button, so the two tips can
    // compete.
    setHelpLevel(QString("intermediate"));
    // Pushes a page whose app bar has the given help key and runs the event loop, so the tips have
    // had a turn to decide before the caller looks at them.
    const auto barPage = [](NavigationStack *stack, std::optional<QString> helpKey) {
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        BrandAppBar::Options options;
        options.title = "Screen";
        options.helpKey = helpKey;
        auto *bar = new BrandAppBar(options, screen);
        layout->addWidget(bar);
        layout->addStretch();
        stack->push(screen);
        QApplication::processEvents();
        return bar;
    };
    {
        // The block stands for the first run of the program: the database is closed at its end and
        // opened again from the same file further down.
        auto db = AppDatabase::openFile(path);
        InputMemory::instance().init(db.get());
        StackHost page = stackHost(false, {420, 200});
        // A screen without a tutorial: "search" waits for "tutorial".
        BrandAppBar *handicap = barPage(page.stack, QStringLiteral("Handicap"));
        ASSERT_EQ(handicap->findChildren<ToolHelpButton *>().size(), 1);
        // The value is optional, so false says that the tip has decided not to show, which differs
        // from not having decided yet.
        EXPECT_EQ(handicap->findChildren<ToolHelpButton *>().first()->tip()->decided(), std::optional<bool>(false));
        // The first screen with a tutorial highlights its tutorial button, not the search on the same page.
        BrandAppBar *tape = barPage(page.stack, QStringLiteral("Sight tape"));
        FirstUseTip *tutorialTip = tape->findChildren<TutorialButton *>().first()->tip();
        FirstUseTip *searchTip = tape->findChildren<ToolHelpButton *>().first()->tip();
        EXPECT_TRUE(tutorialTip->highlighted());
        EXPECT_FALSE(searchTip->highlighted());
        // The highlight is there first; its tooltip opens in a later round of the event loop.
        QApplication::processEvents();
        EXPECT_TRUE(tutorialTip->tooltipOpened());
        for (const bool dark : {false, true}) {
            ScopedAppTheme theme(dark);
            shoot(tape, "app_bar_tip_highlighted", dark);
        }
        // The next screen with a terms button shows the search tip.
        BrandAppBar *chrono = barPage(page.stack, QStringLiteral("Chrono"));
        // The tutorial tip has been shown by now, so the search tip no longer has to wait.
        EXPECT_TRUE(chrono->findChildren<ToolHelpButton *>().first()->tip()->highlighted());
        // Writes the remembered values to the database and then detaches it. Both must happen
        // before the block ends, because the database is destroyed there and the memory is a
        // shared instance that lives on.
        InputMemory::instance().flush();
        InputMemory::instance().init(nullptr);
    }
    // Both flags are stored as settings rows "input:tip.…" = "1".
    {
        auto db = AppDatabase::openFile(path);
        EXPECT_EQ(db->getSetting("input:tip.tutorial"), std::optional<QString>("1"));
        EXPECT_EQ(db->getSetting("input:tip.search"), std::optional<QString>("1"));
        // After a restart neither tip shows again.
        FirstUseTip::forgetShownRoute();
        // The shown route was forgotten just before, so the stored flags alone can hold back the
        // tips, as after a real restart.
        InputMemory::instance().init(db.get());
        StackHost page = stackHost(false, {420, 200});
        BrandAppBar *tape = barPage(page.stack, QStringLiteral("Sight tape"));
        EXPECT_FALSE(tape->findChildren<TutorialButton *>().first()->tip()->highlighted());
        EXPECT_FALSE(tape->findChildren<ToolHelpButton *>().first()->tip()->highlighted());
        // Detaches the shared instance before the database of this block goes away.
        InputMemory::instance().init(nullptr);
    }
    // The same rows as the sqlite3 command line shows them.
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed (Debian package sqlite3); its check of the stored tips was skipped";
    QProcess query;
    // The arguments go to the program without a shell, so the quotes and the percent sign arrive
    // unchanged.
    query.start(sqlite, {path, QStringLiteral("select key,value from settings where key like 'input:tip.%'")});
    ASSERT_TRUE(query.waitForFinished(waitLimitMs));
    ASSERT_EQ(query.exitCode(), 0) << query.readAllStandardError().toStdString();
    // Skipping empty parts drops the piece after the last line break.
    QStringList rows = QString::fromUtf8(query.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The query asks for no order, so the rows are sorted before they are compared.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"input:tip.search|1", "input:tip.tutorial|1"}));
}

TEST_F(HelpWidgets, ArrowDiagramPartsInTheirColours)
{
    // Two widths show that the horizontal positions scale with the box while the vertical ones
    // stay fixed.
    for (const int width : {400, 1200}) {
        for (const bool dark : {false, true}) {
            auto *diagram = new ArrowDiagram;
            // The window is 24 wider than the box wanted; the width check below confirms that this
            // leaves the intended size.
            auto host = kitHost(dark, diagram, QSize(width + 24, 220));
            QImage image = diagram->box()->grab().toImage();
            image.save(shotName(QStringLiteral("arrow_diagram_%1").arg(width), dark));
            // The picture is measured in device pixels, so the ratio is divided out to get the
            // width used in the layout.
            const double w = image.width() / image.devicePixelRatio();
            ASSERT_NEAR(w, width, 1);
            // The middle line of the arrow and the unit for heights above and below it: -1.4 * t
            // is about 18 above the line.
            const double y = 65, t = 13;
            // Turns a fraction along the arrow into a pixel. The arrow starts at 6% of the width
            // and spans 90% of it: at width 400 the fraction 0.40 gives 24 + 144 = 168. A fraction
            // of 1.02 gives 391, past the nock but still inside the box.
            const auto at = [&](double f, double dy) {
                return image.pixelColor(int((0.06 * w + f * 0.90 * w) * image.devicePixelRatio()),
                                        int((y + dy) * image.devicePixelRatio()));
            };
            const QList<ArrowPart> &parts = arrowParts();
            EXPECT_EQ(at(0.06, 0), parts[0].color) << width;               // point
            EXPECT_EQ(at(0.13, 0.5 * t), parts[1].color) << width;         // insert, below the shaft
            EXPECT_EQ(at(0.40, 0), parts[2].color) << width;               // shaft
            EXPECT_EQ(at(0.77, -1.4 * t), parts[3].color) << width;        // upper vane
            EXPECT_EQ(at(0.77, 1.4 * t), parts[3].color) << width;         // lower vane
            EXPECT_EQ(at(0.88, -0.4 * t), parts[4].color) << width;        // nock
            const QColor box = rgba(themeColors(dark).surfaceContainerHighest);
            EXPECT_EQ(at(1.02, 0), box) << width;                          // the box beyond the nock
            EXPECT_EQ(at(0.40, -3 * t), box) << width;
        }
    }
}

// A pixel of the viewer where a `wanted` part is the nearest thing drawn at its current
// view: the centre of one of that part's triangles that the viewer's own picking confirms.
std::optional<QPoint> pixelOfPart(const MeshViewer *viewer, const std::function<bool(Part)> &wanted)
{
    // Takes the viewer's current scale and angles, so the pixel found is good only until the view
    // is turned or zoomed.
    const MeshPainter view = viewer->painter();
    const QSizeF size(viewer->size());
    for (const Tri &tri : *view.tris) {
        if (!wanted(tri.part))
            continue;
        // The centre lies inside the triangle, whereas a corner is shared with its neighbours and
        // may belong to another part after rounding.
        const Vec3 centre = (tri.a + tri.b + tri.c) * (1.0 / 3.0);
        const QPoint at = projectPoint(centre, size, view.scale, view.pitch, view.yaw, view.zoom).point.toPoint();
        // A triangle may be hidden behind another part or lie outside the widget. Picking at the
        // rounded point accepts it only if the click would really hit the same part.
        if (viewer->rect().contains(at)
            && pickPart(size, QPointF(at), *view.tris, view.scale, view.pitch, view.yaw, view.zoom) == tri.part)
            return at;
    }
    return std::nullopt;
}

TEST_F(HelpWidgets, BowAnatomyChipsModelTapsAndFullScreen)
{
    StackHost page = stackHost(false, {480, 820});
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    // Asks for a model height of 260 and for the full-screen button, which is used further down.
    auto *diagram = new BowAnatomyDiagram(260, true);
    layout->addWidget(diagram);
    layout->addStretch();
    page.stack->push(holder);
    QApplication::processEvents();
    ASSERT_EQ(diagram->chips().size(), 6);
    // The chips are taken by position, so their order is part of what is tested: index 2 is the
    // cam and index 4 the cable.
    QAbstractButton *cams = diagram->chips()[2];
    QAbstractButton *cables = diagram->chips()[4];
    cams->click();
    EXPECT_EQ(diagram->highlighted(), std::optional<Part>(Part::cam));
    EXPECT_TRUE(cams->isChecked());
    // Choosing a second part replaces the first, so at most one chip is checked.
    cables->click();
    EXPECT_EQ(diagram->highlighted(), std::optional<Part>(Part::cable));
    EXPECT_FALSE(cams->isChecked());
    cables->click();
    EXPECT_FALSE(diagram->highlighted());
    EXPECT_FALSE(cables->isChecked());
    // A click on the model where a part is drawn toggles it and its chip; a part
    // without a chip highlights on the model only; a second click clears it.
    MeshViewer *model = diagram->viewer()->meshViewer();
    const std::optional<QPoint> camPixel = pixelOfPart(model, [](Part p) { return p == Part::cam; });
    ASSERT_TRUE(camPixel);
    clickAt(model, *camPixel);
    EXPECT_EQ(diagram->highlighted(), std::optional<Part>(Part::cam));
    EXPECT_TRUE(cams->isChecked());
    // The same pixel still hits the cam because highlighting changes the colours, not the view.
    clickAt(model, *camPixel);
    EXPECT_FALSE(diagram->highlighted());
    EXPECT_FALSE(cams->isChecked());
    // True for a part that has no entry in the chip table, such as one drawn on the model but not
    // listed beside it.
    const auto withoutChip = [](Part p) {
        return std::ranges::none_of(bowAnatomyParts(), [p](const BowAnatomyPart &entry) { return entry.part == p; });
    };
    const std::optional<QPoint> otherPixel = pixelOfPart(model, withoutChip);
    ASSERT_TRUE(otherPixel);
    clickAt(model, *otherPixel);
    // Must hold before the value is read in the next line.
    ASSERT_TRUE(diagram->highlighted());
    EXPECT_TRUE(withoutChip(*diagram->highlighted()));
    for (QAbstractButton *chip : diagram->chips())
        EXPECT_FALSE(chip->isChecked());
    clickAt(model, *otherPixel);
    EXPECT_FALSE(diagram->highlighted());
    // A click on empty space of the model changes nothing.
    clickAt(model, QPoint(6, model->height() - 6));
    EXPECT_FALSE(diagram->highlighted());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shoot(holder, "bow_anatomy", dark);
    }
    // Full screen: a page of its own, no second button, the model 80 less than the body.
    ASSERT_TRUE(diagram->fullscreenButton());
    EXPECT_EQ(diagram->fullscreenButton()->toolTip(), "Full screen");
    diagram->fullscreenButton()->click();
    QApplication::processEvents();
    auto *full = qobject_cast<BowAnatomyPage *>(page.stack->top());
    ASSERT_TRUE(full);
    QApplication::processEvents();
    EXPECT_FALSE(full->diagram()->fullscreenButton());
    // Both margins and the room below the model come off the body: a body 700 high leaves 588 for
    // the model.
    EXPECT_EQ(full->diagram()->modelHeight(), full->body()->height() - 32 - 80);
    // The page has a diagram of its own, which starts without a highlight.
    EXPECT_FALSE(full->diagram()->highlighted());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shoot(full, "bow_anatomy_fullscreen", dark);
    }
    page.stack->pop();
    EXPECT_FALSE(diagram->highlighted());
}

TEST_F(HelpWidgets, EveryControlScreenshot)
{
    // With no archer every kind of help is visible, so all the controls appear in the picture.
    setHelpLevel(std::nullopt);
    for (const bool dark : {false, true}) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(new HelpLabel("Fletching", "fletching profile"));
        layout->addWidget(new HelpHint("Measure the distance with a tape, not by pacing it off."));
        layout->addWidget(new TermsUsed("Check the peep height, the cam timing and shoot an end."));
        layout->addWidget(new TutorialCard("Sight tape"));
        NumberFieldOptions options;
        options.label = "Sight radius";
        options.unit = "in";
        options.helpTerm = "sight radius";
        layout->addWidget(new NumberField(options));
        auto host = kitHost(dark, column, QSize(420, 420));
        shoot(host.get(), "controls", dark);
    }
}

TEST(HelpRealTerms, TermsTabOverTheProgramsContent)
{
    const auto library = HelpLibrary::load(HelpLibrary::builtInDir());
    // Checked before installing, so a skipped run leaves the global content untouched.
    for (const QString &file : HelpLibrary::termFiles()) {
        if (!library->hasFile(file))
            GTEST_SKIP() << file.toStdString() << " is not written yet";
    }
    HelpLibrary::install(library);
    {
        // Lives in an inner block so that the screen is destroyed before the content it shows is
        // taken out.
        auto *screen = new GlossaryScreen(1, QStringLiteral("Sight tape"));
        auto host = kitHost(false, screen, QSize(420, 720));
        const QStringList keys = screen->termsModel()->keys();
        EXPECT_EQ(keys.size(), 47);
        // Compares neighbours, starting with the second key. Equal titles are allowed, because the
        // content has terms that share one.
        for (int i = 1; i < keys.size(); ++i)
            EXPECT_LE(termFor(keys[i - 1])->title, termFor(keys[i])->title);
        screen->setThisTool(false);
        EXPECT_EQ(screen->termsModel()->rowCount(), 565);
        screen->setCategory(QStringLiteral("Tool settings"));
        // The number of records in the file of field terms.
        EXPECT_EQ(screen->termsModel()->rowCount(), 53);
        screen->setCategory(QStringLiteral("Arrows"));
        EXPECT_EQ(screen->termsModel()->rowCount(), 50);
        screen->setCategory(std::nullopt);
        screen->searchField()->setText("  PEEP  ");
        for (const QString &key : screen->termsModel()->keys()) {
            const Term *t = termFor(key);
            // A hit may come from the title or from the body, so either is enough.
            EXPECT_TRUE(t->title.toLower().contains("peep") || t->body.toLower().contains("peep")) << key.toStdString();
        }
        // Without this an empty result would pass the loop above unnoticed.
        EXPECT_GT(screen->termsModel()->rowCount(), 5);
        screen->searchField()->setText("qqqq no such word");
        EXPECT_EQ(screen->termsModel()->rowCount(), 0);
    }
    HelpLibrary::install(nullptr);
}
