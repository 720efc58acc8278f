// The focus ring while the focused control goes away or moves under it: hidden with
// the row that holds it (the focus handed on from inside the hide), deleted, or
// moved by the layout the ring's own showing brings up to date. Nothing crashes,
// and once the loop has turned the ring is around the control that has the focus,
// at its place, and around nothing else.

#include "ui/ui_test_support.h"
#include "widgets/keyboard/focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// A page as the tool pages build theirs: a row of segment buttons flush with a
// content box (no margins at its top), a label and a button under it.
struct RingPage
{
    QWidget window;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *row = nullptr;
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    QLabel *note = nullptr;
    QPushButton *next = nullptr;

    RingPage()
    {
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(16, 16, 16, 16);
        content = new QWidget;
        column = new QVBoxLayout(content);
        column->setContentsMargins(8, 0, 8, 8);
        column->setSpacing(10);
        outer->addWidget(content);
        outer->addStretch(1);
        addRow();
        note = new QLabel(QStringLiteral("Letter or A4 follows your region."));
        column->addWidget(note);
        next = new QPushButton(QStringLiteral("Share PDF"));
        column->addWidget(next);
        window.resize(420, 320);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    void addRow()
    {
        row = new QWidget;
        auto *buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        first = new QPushButton(QStringLiteral("Target face"), row);
        second = new QPushButton(QStringLiteral("Blank scorecard"), row);
        buttons->addWidget(first);
        buttons->addWidget(second);
        column->insertWidget(0, row);
    }

    // What a page's rebuild does to its old row: taken out, hidden, let go.
    void dropRow()
    {
        column->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
};

QList<QWidget *> shownRings(QWidget *window)
{
    QList<QWidget *> shown;
    for (QWidget *ring : window->findChildren<QWidget *>(QStringLiteral("focusRing")))
        if (ring->isVisible())
            shown << ring;
    return shown;
}

// Counts what happens to the ring's frame (shown, hidden, moved, re-parented) while on.
class RingTouches : public QObject
{
public:
    RingTouches() { qApp->installEventFilter(this); }
    ~RingTouches() override { qApp->removeEventFilter(this); }
    bool on = false;
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (on && watched->objectName() == QLatin1String("focusRing")
            && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize
                || type == QEvent::ParentChange))
            ++count;
        return false;
    }
};

struct RingCase
{
    const char *name;
    // Puts the keyboard focus somewhere and lets the ring settle.
    std::function<void(RingPage &)> prepare;
    // What the case is about: the page hides, deletes or moves controls under the focus.
    std::function<void(RingPage &)> run;
    // The control the ring should end around; none: no ring at all.
    std::function<QWidget *(RingPage &)> ringedAfter;
};

class MendFocusRing : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(MendFocusRing, FollowsTheFocusWithoutTouchingWhatIsGoing)
{
    FocusRing ring;
    RingPage page;
    GetParam().prepare(page);
    QApplication::processEvents();
    // The ring is left alone while widgets are being shown, hidden or deleted: it
    // follows once that is over.
    RingTouches touches;
    touches.on = true;
    GetParam().run(page);
    touches.on = false;
    EXPECT_EQ(touches.count, 0) << "the ring was moved or shown in the middle of the page's change";
    // A few turns of the loop: the page lays itself out again, the ring follows.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QWidget *expected = GetParam().ringedAfter(page);
    const QList<QWidget *> rings = shownRings(&page.window);
    if (!expected) {
        EXPECT_TRUE(rings.isEmpty());
        return;
    }
    ASSERT_EQ(rings.size(), 1);
    EXPECT_TRUE(FocusRing::isShownAround(expected));
    EXPECT_EQ(QApplication::focusWidget(), expected);
    // Around the control where it is now, one ring width and a pixel clear of it.
    const QRect control(expected->mapTo(&page.window, QPoint(0, 0)), expected->size());
    const QRect drawn(rings.first()->mapTo(&page.window, QPoint(0, 0)), rings.first()->size());
    EXPECT_TRUE(control.adjusted(-3, -3, 3, 3).contains(drawn)) << GetParam().name;
    EXPECT_TRUE(drawn.contains(control)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Mend, MendFocusRing,
    ::testing::Values(
        // The page rebuilds under the pressed segment: the focus goes on to the next
        // control from inside the hide, and the ring's showing lays the page out anew.
        RingCase{"FocusedRowHiddenByARebuild", [](RingPage &p) { p.second->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) {
                     p.dropRow();
                     p.addRow();
                 },
                 [](RingPage &p) -> QWidget * { return p.next; }},
        RingCase{"FocusedButtonHidden", [](RingPage &p) { p.next->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) { p.next->hide(); }, [](RingPage &p) -> QWidget * { return p.first; }},
        RingCase{"FocusedRowDeleted", [](RingPage &p) { p.first->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) {
                     delete p.row;
                     p.row = p.first = p.second = nullptr;
                 },
                 [](RingPage &) -> QWidget * { return nullptr; }},
        RingCase{"FocusedButtonDeletedLater", [](RingPage &p) { p.next->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) {
                     p.next->hide();
                     p.next->deleteLater();
                     p.next = nullptr;
                 },
                 [](RingPage &p) -> QWidget * { return p.first; }},
        // The focus lands on a control whose page has not been laid out since the
        // row and the label above it went: showing the ring moves the control up.
        RingCase{"FocusedButtonMovedByTheRingsOwnShow", [](RingPage &p) { p.first->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) {
                     p.first->clearFocus();
                     p.dropRow();
                     p.note->hide();
                     p.next->setFocus(Qt::TabFocusReason);
                 },
                 [](RingPage &p) -> QWidget * { return p.next; }},
        RingCase{"FocusedButtonMovedWhileShown", [](RingPage &p) { p.next->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) {
                     p.note->setText(QStringLiteral("A longer note\nover two lines\nand a third"));
                     p.note->hide();
                     p.note->show();
                     p.column->activate();
                 },
                 [](RingPage &p) -> QWidget * { return p.next; }},
        // A clicked segment shows no ring; the page handing the focus on does.
        RingCase{"ClickedRowHiddenByARebuild", [](RingPage &p) { p.first->setFocus(Qt::MouseFocusReason); },
                 [](RingPage &p) {
                     p.dropRow();
                     p.addRow();
                 },
                 [](RingPage &p) -> QWidget * { return p.next; }},
        RingCase{"ClickedButtonShowsNoRing", [](RingPage &p) { p.next->setFocus(Qt::TabFocusReason); },
                 [](RingPage &p) { p.first->setFocus(Qt::MouseFocusReason); },
                 [](RingPage &) -> QWidget * { return nullptr; }}),
    [](const ::testing::TestParamInfo<RingCase> &info) { return std::string(info.param.name); });

} // namespace
