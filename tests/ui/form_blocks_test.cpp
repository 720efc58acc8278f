/*
 * Drives the reusable form widgets as a user would, by sending key, mouse and wheel events to
 * them, and checks the text, messages and geometry that result. Typing goes one key at a time, so
 * filters and validation run on each intermediate text. Tests that measure geometry resize the
 * widget and wait for its layout first. The edge-scroll tests share a fixture with fixed sizes,
 * which lets the thumb's height and travel be worked out by hand.
 */
#include "widgets/edge_scroll.h"
#include "widgets/expand_tile.h"
#include "widgets/expandable_section.h"
#include "widgets/field_grid.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Types `text` key by key, the way a user does (input filters see every step).
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        // The event carries only the character's text, with key code 0, which is enough for the
        // editors to insert it. sendEvent delivers before returning, so the result can be read
        // straight away.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// Backspace works from the cursor, so this removes the last `count` characters only while the
// cursor is at the end.
void erase(QWidget *target, int count)
{
    for (int i = 0; i < count; ++i)
        pressKey(target, Qt::Key_Backspace);
}

// The style sheet draws labels marked pending in the theme's amber for text
// (its colours are probed under the real style sheet elsewhere).
bool highlighted(const QLabel *label)
{
    return label->property("pending").toBool();
}

TEST(FormBlocks, RequiredTextFieldHighlightsUntilFilledAndValidatesAfterTheFirstEdit)
{
    RequiredTextField name({QStringLiteral("Name"), true, 1, std::nullopt});
    QLineEdit *edit = qobject_cast<QLineEdit *>(name.editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(highlighted(name.label()));
    EXPECT_EQ(name.error(), std::nullopt); // untouched: no message yet

    // The steps build on one another, as the field is not cleared between them: the second one
    // leaves "Robin@home", and the @ brings up the message.
    const std::vector<std::pair<QString, std::optional<QString>>> steps = {
        {QStringLiteral("Robin"), std::nullopt},
        {QStringLiteral("@home"), QStringLiteral("Enter your name, not an email address")},
    };
    for (const auto &[typed, message] : steps) {
        typeText(edit, typed);
        EXPECT_EQ(name.error(), message) << typed.toStdString();
        EXPECT_FALSE(highlighted(name.label())) << typed.toStdString();
    }
    // "Robin@home" has 10 characters, so 9 are erased and "R" is left. Typing a space and erasing
    // it must lead back to the same text.
    erase(edit, int(name.text().size()) - 1);
    typeText(edit, QStringLiteral(" "));
    erase(edit, 1);
    ASSERT_EQ(name.text(), QStringLiteral("R"));
    // Empty again, but now after an edit: the message appears, which the untouched field above did
    // not show.
    erase(edit, 1);
    EXPECT_EQ(name.error(), QStringLiteral("Required"));
    EXPECT_TRUE(highlighted(name.label()));
    typeText(edit, QStringLiteral("   "));
    EXPECT_TRUE(highlighted(name.label())); // blanks still count as empty
    EXPECT_EQ(name.error(), QStringLiteral("Required"));

    // Outside name mode an address is fine; a multi-line field validates the same way.
    RequiredTextField details({QStringLiteral("Details"), false, 6, 4});
    auto *multi = qobject_cast<QPlainTextEdit *>(details.editor());
    ASSERT_NE(multi, nullptr);
    // Nothing has been typed yet, so this shows that validate() brings up the message without a
    // first edit.
    EXPECT_FALSE(details.validate());
    EXPECT_EQ(details.error(), QStringLiteral("Required"));
    typeText(multi, QStringLiteral("mail me at a@b.org"));
    EXPECT_EQ(details.error(), std::nullopt);
    EXPECT_FALSE(highlighted(details.label()));
}

TEST(FormBlocks, NumberFieldTypingGoesThroughTheDecimalFilter)
{
    struct Case
    {
        QString typed;
        QString kept;
    };
    // A minus counts only at the front and only once, a second separator is dropped, a comma
    // becomes a point and letters vanish. The kept text is what remains after every key, not a
    // clean-up at the end.
    const std::vector<Case> cases = {
        {QStringLiteral("5-"), QStringLiteral("5")},     {QStringLiteral("--5"), QStringLiteral("-5")},
        {QStringLiteral("5..2"), QStringLiteral("5.2")}, {QStringLiteral("4,,5"), QStringLiteral("4.5")},
        {QStringLiteral("7a"), QStringLiteral("7")},
    };
    for (const Case &c : cases) {
        NumberField field({QStringLiteral("Draw weight"), QStringLiteral("lbs"), {}, {}, true, {}, {}, {}});
        typeText(field.lineEdit(), c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.typed.toStdString();
    }
    // A paste passes the filter too, and the highlight follows the text.
    NumberField pasted({QStringLiteral("Distance"), QStringLiteral("ft"), {}, {}, true, {}, {}, {}});
    auto *label = pasted.findChild<QLabel *>();
    EXPECT_TRUE(highlighted(label));
    // insert() delivers the whole text in one edit, so the filter has to clean "12 ft" as a piece
    // instead of refusing single keys.
    pasted.lineEdit()->insert(QStringLiteral("12 ft"));
    EXPECT_EQ(pasted.text(), QStringLiteral("12"));
    EXPECT_FALSE(highlighted(label));
}

TEST(FormBlocks, FieldGridPlacesEqualCellsInRows)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget *> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(new QLineEdit);
    auto *grid = new FieldGrid(cells, 156);
    column->addWidget(grid);
    // The stretch takes the spare height, so the grid is not pulled taller than it asks to be.
    column->addStretch();
    window.resize(900, 400);
    window.show();
    waitUntil([&] { return grid->width() == 900; });
    EXPECT_EQ(grid->columns(), 3);
    // Three cells share the width left after two gaps. At 200 wide, below, two cells of 156 would
    // need 312 plus a gap, so the grid falls back to one column.
    const int cell = (900 - 2 * FieldGrid::gap) / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[std::size_t(i)]->geometry().topLeft(), QPoint(i * (cell + FieldGrid::gap), FieldGrid::topGap));
        EXPECT_EQ(cells[std::size_t(i)]->width(), cell);
    }
    window.resize(200, 400);
    waitUntil([&] { return grid->width() == 200; });
    EXPECT_EQ(grid->columns(), 1);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap.
    EXPECT_EQ(cells[1]->y(), cells[0]->geometry().bottom() + 1 + FieldGrid::rowGap);
    EXPECT_EQ(cells[2]->width(), 200);

    FieldGrid empty({}, 156);
    EXPECT_EQ(empty.sizeHint().height(), 0);
}

TEST(FormBlocks, SectionsOpenAndCloseFromTheirTile)
{
    auto *hidden = new QLabel(QStringLiteral("entry"));
    CollapsibleSection collapsed(QStringLiteral("Advanced"), QStringLiteral("Rarely needed"), {hidden});
    auto *shown = new QLabel(QStringLiteral("entry"));
    CollapsibleSection open(QStringLiteral("Basics"), {}, {shown}, true);
    auto *more = new QLabel(QStringLiteral("entry"));
    MoreSection moreSection(QStringLiteral("More tools"), QStringLiteral("3 more"), {more});
    // isVisible() is false for any child of an unshown window, so the sections must be shown
    // before the checks mean anything.
    for (QWidget *w : std::initializer_list<QWidget *>{&collapsed, &open, &moreSection})
        w->show();

    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(more->isVisible());
    EXPECT_FALSE(moreSection.isExpanded());

    int changes = 0;
    QObject::connect(&moreSection, &ExpandableSection::expandedChanged, [&](bool) { ++changes; });
    // Three clicks end with the section open, which the geometry checks further down need, and
    // must give exactly three change signals.
    for (bool expected : {true, false, true}) {
        moreSection.tile()->click();
        EXPECT_EQ(moreSection.isExpanded(), expected);
        EXPECT_EQ(more->isVisible(), expected);
    }
    EXPECT_EQ(changes, 3);
    // The entries of a "more" section follow the card, stretched to its width.
    moreSection.resize(400, 300);
    EXPECT_TRUE(waitUntil([&] { return more->width() == 400; }));
    // Maps the point just below the tile into the section's coordinates, since the tile and the
    // entry may have different parents.
    const int cardBottom = moreSection.tile()->mapTo(&moreSection, QPoint(0, moreSection.tile()->height())).y();
    EXPECT_GE(more->mapTo(&moreSection, QPoint()).y(), cardBottom);

    collapsed.tile()->setFocus();
    pressKey(collapsed.tile(), Qt::Key_Space);
    EXPECT_TRUE(collapsed.isExpanded());
    EXPECT_TRUE(hidden->isVisible());
    open.tile()->click();
    EXPECT_FALSE(shown->isVisible());
}

// A page of `contentHeight` inside a scroll area, in an edge scroller 1400 x 600
// whose column is at most 1100 wide; plus a short list that never takes the thumb.
struct EdgeFixture
{
    // The short list takes 150 of the 600 in height and leaves 450 for the main area, which has no
    // frame to reduce its viewport. Pages are 1000 wide and fit the 1100 column, so no horizontal
    // bar takes height either.
    explicit EdgeFixture(int contentHeight)
    {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        shortList = new QScrollArea;
        shortList->setFixedHeight(150);
        shortList->setWidget(tall(2000));
        layout->addWidget(shortList);
        area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(tall(contentHeight));
        layout->addWidget(area, 1);
        edge = std::make_unique<EdgeScroll>(column, 1100);
        edge->resize(1400, 600);
        edge->show();
        waitUntil([&] { return area->viewport()->height() == 450; });
        QApplication::processEvents();
    }

    static QWidget *tall(int height)
    {
        auto *page = new QWidget;
        page->setFixedSize(1000, height);
        return page;
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }

    void wheelAt(int x, int angle)
    {
        // Sent to the edge scroller itself, whatever widget lies at that point, so the scroller
        // has to decide from x alone. A negative angle scrolls down, and 120 is one notch of a
        // common wheel.
        QWheelEvent wheel(QPointF(x, 300), edge->mapToGlobal(QPointF(x, 300)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edge.get(), &wheel);
    }

    // Borrowed pointers: both areas belong to the column's widget tree.
    QScrollArea *shortList;
    QScrollArea *area;
    std::unique_ptr<EdgeScroll> edge;
};

TEST(FormBlocks, EdgeScrollThumbFollowsTheTallViewport)
{
    EdgeFixture f(1450);
    ASSERT_EQ(f.area->viewport()->height(), 450);
    f.shortList->verticalScrollBar()->setValue(300);
    QApplication::processEvents();
    EXPECT_EQ(f.edge->trackedArea(), f.area); // under 200 high: not taken

    // H 600, V 450, E 1000: the thumb is 450 * 600 / 1450 high and travels H minus that.
    const double height = 450.0 * 600 / 1450;
    // The page is 1450 high in a viewport of 450, so the bar runs from 0 to 1000 and 500 is
    // halfway. The thumb is about 186 high, travels about 414, and its top should lie near 207.
    f.bar()->setValue(500);
    QApplication::processEvents();
    const QRect thumb = f.edge->thumbRect();
    EXPECT_EQ(thumb.width(), 10);
    // The thumb ends 2 px short of the right edge; the further 1 is there because QRect::right()
    // is the last column inside the rectangle.
    EXPECT_EQ(thumb.right(), 1400 - 2 - 1);
    EXPECT_NEAR(thumb.height(), height, 1);
    EXPECT_NEAR(thumb.top(), 0.5 * (600 - height), 1);

    // A page no taller than its viewport has no thumb.
    EdgeFixture fits(450);
    EXPECT_TRUE(fits.edge->thumbRect().isEmpty());
}

TEST(FormBlocks, EdgeScrollWheelBesideTheColumnAndSlowThumbDrags)
{
    EdgeFixture f(1450);
    f.bar()->setValue(0);
    f.wheelAt(700, -120); // over the column: left to the content
    EXPECT_EQ(f.bar()->value(), 0);
    f.wheelAt(100, -120); // beside it (the column starts at 150)
    const int afterWheel = f.bar()->value();
    EXPECT_GT(afterWheel, 0);
    // 12000 is a hundred notches, far more than the page can move, so the value has to stop at 0.
    f.wheelAt(1300, 12000); // far up: clamped at the top
    EXPECT_EQ(f.bar()->value(), 0);

    // Dragging 1 px at a time adds up: 20 px move the page by 20 * E / (H - thumb).
    QApplication::processEvents();
    const QRect thumb = f.edge->thumbRect();
    // The mouse events must go to the child widget that lies under the thumb, with positions in
    // that widget's own coordinates.
    QWidget *strip = f.edge->childAt(thumb.center());
    ASSERT_NE(strip, nullptr);
    const QPointF start = strip->mapFrom(f.edge.get(), QPointF(thumb.center()));
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, strip->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // With a thumb of about 186, each pixel moves the page by about 2.4. Twenty steps should give
    // about 48; rounding each step to 2 on its own would end at 40 and fail.
    for (int dy = 1; dy <= 20; ++dy)
        send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(0, 20), Qt::NoButton);
    EXPECT_NEAR(f.bar()->value(), 20.0 * 1000 / (600 - thumb.height()), 1);
}

} // namespace
