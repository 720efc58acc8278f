// Controls of the profile screens that must do what they say: the arrow form's
// "Open in arrow builder", Back on a bow page that is the first page of its stack,
// and the preferred-club rows drawn without a missing glyph.

#include "features/profiles/profile_links.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/profiles/ui/profiles_screen.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand_app_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// Runs the event loop until the work a click or push has queued is done. Widgets released with
// deleteLater() are gone when it returns, so a pointer kept across a call must be a QPointer or
// belong to a widget that is still in use.
void settle()
{
    // One handled event can post others, such as a layout pass after a show, so several passes are
    // made.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    // processEvents() does not deliver DeferredDelete when called outside a running event loop, so
    // these events are sent by hand. The last pass below handles what the deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Searches the whole subtree and compares the full text exactly, capitals included. Hidden buttons
// match too, and a missing one gives null, which the caller asserts on.
QPushButton *buttonNamed(const QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Continues with the record that save() returns, because the id passed to setActive() is read from
// it and the unsaved profile was given none.
ArcherProfile activeArcher(ProfileServices &services)
{
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer = services.archers().save(archer);
    services.archers().setActive(*archer.id);
    return archer;
}

// A window whose only content is a navigation stack, as a section of the program is.
struct StackWindow
{
    // Makes root the stack's first page, so a test can tell that everything above it was popped by
    // comparing stack->top() with root. The window is shown and settled here because the tests
    // check visibility and focus.
    explicit StackWindow(QSize size)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        root = new QWidget;
        stack = new NavigationStack(root);
        layout->addWidget(stack);
        window.resize(size);
        window.show();
        settle();
    }
    // Held by value, so the layout and the stack, which become its children, are destroyed with
    // it. The two pointers below own nothing.
    QWidget window;
    QWidget *root;
    NavigationStack *stack;
};

// Follows the form's sheet through two trips to the builder, one that hands numbers back and one
// that is abandoned. The sheet has to stay alive but hidden during both.
TEST(PolishArrowBuilderHandOff, TheFormStepsAsideForTheBuilderAndTakesItsNumbers)
{
    ProfileServices services;
    activeArcher(services);
    ArrowProfile stored;
    stored.name = QStringLiteral("Target 405");
    stored.diameterIn = 0.246;
    stored.totalWeightGrains = 400;
    stored = services.profiles().saveArrow(stored);

    // An empty optional opens the form for a new arrow and the stored one opens it for editing.
    // With the two widths this makes four runs, each with a window of its own.
    for (const std::optional<ArrowProfile> &arrow : {std::optional<ArrowProfile>(), std::optional<ArrowProfile>(stored)}) {
        for (const QSize size : {QSize(1280, 800), QSize(480, 800)}) {
            const std::string name = (arrow ? "existing arrow at " : "new arrow at ") + std::to_string(size.width());
            StackWindow host(size);
            // QPointers turn null when their widget is destroyed, so the later checks of sheet can
            // tell a destroyed sheet from a hidden one without touching freed memory.
            QPointer<ArrowForm> form;
            // The lambda records the form while handing it to the sheet. host.root is the opener,
            // and the builder is later expected on the stack that holds it.
            QPointer<AdaptiveSheet> sheet = openAdaptiveSheet(
                [&](AdaptiveSheet &) { return form = new ArrowForm(services.registry, arrow); }, host.root, {});
            settle();
            ASSERT_TRUE(sheet && sheet->isVisible()) << name;
            form->field(QStringLiteral("GPI"))->lineEdit()->setText(QStringLiteral("8.5"));
            form->field(QStringLiteral("Length"))->lineEdit()->setText(QStringLiteral("28"));
            QPushButton *open = buttonNamed(form, QStringLiteral("Open in arrow builder"));
            ASSERT_NE(open, nullptr) << name;
            // focusWidget() only reports a widget of the active window, so the sheet is activated
            // before the button takes focus. The check after the first trip expects focus back on
            // this same button.
            QApplication::setActiveWindow(sheet);
            open->setFocus();
            open->click();
            settle();

            // The builder is the page on the opener's stack, and the sheet is out of its way.
            auto *builder = qobject_cast<ArrowBuildScreen *>(host.stack->top());
            ASSERT_NE(builder, nullptr) << name;
            EXPECT_TRUE(builder->isVisible()) << name;
            EXPECT_FALSE(sheet->isVisible()) << name;
            // A sheet that was still modal would block input to the builder page underneath it.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name;
            // The keys are on the builder while it is up.
            EXPECT_TRUE(builder->isAncestorOf(QApplication::focusWidget())) << name;
            EXPECT_EQ(builder->field(ArrowBuildScreen::length)->lineEdit()->text(), QStringLiteral("28")) << name;
            // Length changes from the 28 carried over to 27.875, and Point is filled in here, so
            // the form's later values can only have come from the builder.
            builder->field(ArrowBuildScreen::length)->lineEdit()->setText(QStringLiteral("27.875"));
            builder->field(ArrowBuildScreen::point)->lineEdit()->setText(QStringLiteral("100"));
            builder->useNumbers();
            settle();

            // Back in the form, with the builder's numbers.
            EXPECT_EQ(host.stack->top(), host.root) << name;
            ASSERT_TRUE(sheet && sheet->isVisible()) << name;
            EXPECT_EQ(form->field(QStringLiteral("Length"))->lineEdit()->text(), QStringLiteral("27.875")) << name;
            EXPECT_EQ(form->field(QStringLiteral("Point"))->lineEdit()->text(), QStringLiteral("100")) << name;
            EXPECT_EQ(QApplication::focusWidget(), open) << name;

            // Back out of the builder: the form returns unchanged.
            open->click();
            settle();
            ASSERT_NE(qobject_cast<ArrowBuildScreen *>(host.stack->top()), nullptr) << name;
            // Leaves without useNumbers(), so Length must still read 27.875 from the first trip.
            host.stack->requestPop();
            settle();
            ASSERT_TRUE(sheet && sheet->isVisible()) << name;
            EXPECT_EQ(form->field(QStringLiteral("Length"))->lineEdit()->text(), QStringLiteral("27.875")) << name;
            // Closes the sheet before this run's window goes away and the next combination opens
            // its own.
            sheet->reject();
            settle();
        }
    }
}

// Opens the page once through openBowPage() and once by pushing it directly, and expects a Back
// button in both cases.
TEST(PolishBowPage, BackWorksWhereverThePageIsPushed)
{
    ProfileServices services;
    activeArcher(services);
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    bow = services.profiles().saveBow(bow);

    StackWindow home(QSize(900, 900));
    openBowPage(home.root, services.registry, bow);
    settle();
    auto *page = qobject_cast<BowDetailScreen *>(home.stack->top());
    ASSERT_NE(page, nullptr);
    auto *bar = page->findChild<BrandAppBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("Hunter"));
    EXPECT_TRUE(bar->showsBack());
    QToolButton *back = nullptr;
    // The accessible name identifies the button, since it may carry only an icon. Hidden buttons
    // are skipped because a user could not press them.
    for (QToolButton *button : bar->findChildren<QToolButton *>())
        if (button->accessibleName() == QStringLiteral("Back") && button->isVisible())
            back = button;
    ASSERT_NE(back, nullptr);
    QToolButton *edit = page->findChild<QToolButton *>(QStringLiteral("editBow"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Edit"));
    back->click();
    settle();
    EXPECT_EQ(home.stack->top(), home.root);

    // The page as the first page of a stack of its own keeps Back too.
    StackWindow alone(QSize(900, 900));
    // Built and pushed by hand, so the page has to show Back without any help from openBowPage().
    alone.stack->push(new BowDetailScreen(services.registry, *bow.id));
    settle();
    EXPECT_TRUE(alone.stack->top()->findChild<BrandAppBar *>()->showsBack());

    // The lambda builds a complete window on each call. It captures services and bow by reference,
    // so it must run before the test ends.
    screenshotBoth(QStringLiteral("polish_bow_page"), [&] {
        auto *window = new QWidget;
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new NavigationStack(new QWidget);
        layout->addWidget(stack);
        stack->push(new BowDetailScreen(services.registry, *bow.id));
        return window;
    }, QSize(520, 900));
}

// A fixed directory with one entry of each kind. The last field tells them apart: false is drawn
// with the place icon and true with the storefront icon.
class OneClubAndOneShop : public ClubsLink
{
public:
    std::vector<profiles::ClubEntry> clubs() const override
    {
        return {{QStringLiteral("c1"), QStringLiteral("Oak Archers"), QStringLiteral("Columbus, OH"), false},
                {QStringLiteral("s1"), QStringLiteral("Bow Barn"), QStringLiteral("Dublin, OH"), true}};
    }
};

TEST(PolishPreferredClubs, RowsDrawTheirKindWithStockIcons)
{
    ProfileServices services;
    OneClubAndOneShop directory;
    // Registered before the screen is built, so the directory is already there when the rows are
    // made.
    services.registry.addExternal<ClubsLink>(directory);
    const ArcherProfile archer = activeArcher(services);
    services.archers().togglePreferredClub(*archer.id, QStringLiteral("c1"));
    services.archers().togglePreferredClub(*archer.id, QStringLiteral("s1"));

    ProfilesScreen screen(services.registry);
    screen.resize(480, 1400);
    screen.show();
    settle();
    int rows = 0;
    // The list holds other rows too, so the two under test are picked by title.
    for (profiles::CardRow *row : screen.list()->findChildren<profiles::CardRow *>()) {
        const QString title = row->titleLabel()->text();
        if (title != QStringLiteral("Oak Archers") && title != QStringLiteral("Bow Barn"))
            continue;
        // Counted because a row that was never drawn would otherwise skip the loop body and let
        // the test pass.
        ++rows;
        QWidget *leading = row->layout()->itemAt(0)->widget();
        ASSERT_NE(leading, nullptr);
        // The expected icon is drawn afresh at the same width and compared pixel by pixel. It has
        // no parent, so the unique_ptr deletes it.
        std::unique_ptr<QWidget> drawn(profiles::roundStockIcon(
            title == QStringLiteral("Bow Barn") ? QStringLiteral("storefront") : QStringLiteral("place"), leading->width()));
        // A widget without a parent does not inherit the screen's colours, so they are copied
        // before the two images are compared.
        drawn->setPalette(leading->palette());
        // A widget in a window and one alone grab into images of different formats.
        EXPECT_EQ(leading->grab().toImage().convertToFormat(QImage::Format_ARGB32),
                  drawn->grab().toImage().convertToFormat(QImage::Format_ARGB32))
            << title.toStdString();
    }
    EXPECT_EQ(rows, 2);
    screenshotBoth(QStringLiteral("polish_preferred_clubs"), [&] { return new ProfilesScreen(services.registry); },
                   QSize(480, 1300));
}

} // namespace
