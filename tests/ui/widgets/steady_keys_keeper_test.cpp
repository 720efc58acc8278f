// Where the keys go when the control holding them hides, is disabled, is deleted
// or its page closes, in a shell with the section rail beside the page: onto the
// same page at once (before anything else runs), never through the rail; onto the
// control built in the old one's place once it shows; back onto a control that
// worked again after being disabled, unless they were moved meanwhile; and where
// the program put them itself, they stay.
#include "app/app_shell.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/navigation_stack.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/kept_shell_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A card of two named buttons, as a list builds one per row.
QWidget *makeCard(QWidget *page, QVBoxLayout *column, int at)
{
    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("card"));
    auto *row = new QVBoxLayout(card);
    for (const char *name : {"first", "second"}) {
        auto *button = new QPushButton(QString::fromLatin1(name), card);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
    }
    column->insertWidget(at, card);
    return card;
}

class SteadyKeysKeeper : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppShell::RootBuilders roots;
        roots[AppShell::Home] = [this] {
            page = new QWidget;
            column = new QVBoxLayout(page);
            before = new QPushButton(QStringLiteral("Before"), page);
            before->setObjectName(QStringLiteral("before"));
            column->addWidget(before);
            card = makeCard(page, column, 1);
            after = new QPushButton(QStringLiteral("After"), page);
            after->setObjectName(QStringLiteral("after"));
            column->addWidget(after);
            column->addStretch();
            return page;
        };
        ASSERT_TRUE(openKeptShellWindow(std::move(roots), QSize(1200, 800), window, keeper, shell));
    }

    void TearDown() override { window.reset(); }

    QPushButton *button(const char *name) const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (b->isVisibleTo(window.get()) && !b->parent()->property("leaving").toBool())
                return b;
        return nullptr;
    }

    void focus(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }

    // Where the keys are, when not on a working control of the page.
    QString offThePage() const
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("nothing");
        if (shell->rail()->isAncestorOf(focus))
            return QStringLiteral("the rail");
        if (!page->isAncestorOf(focus) || !FocusLanding::isControl(focus) || !focus->isVisible()
            || !focus->isEnabled())
            return QStringLiteral("no control of the page: ") + focus->objectName();
        return {};
    }

    std::unique_ptr<QWidget> window;
    FocusKeeper *keeper = nullptr;
    AppShell *shell = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *column = nullptr;
    QPushButton *before = nullptr;
    QPushButton *after = nullptr;
    QWidget *card = nullptr;
};

struct GoneCase
{
    const char *what;
    std::function<void(SteadyKeysKeeper &)> go;
    // The control the keys end on once the program is at rest.
    const char *endsOn;
    // The control that has them before: one inside the page's chain, or its last,
    // after which Qt's own chain goes on to the rail.
    const char *from = "second";
};

TEST_F(SteadyKeysKeeper, AControlThatGoesHandsTheKeysToItsPageAtOnce)
{
    const GoneCase cases[] = {
        {"hidden", [](SteadyKeysKeeper &t) { t.button("second")->hide(); }, "first"},
        {"disabled", [](SteadyKeysKeeper &t) { t.button("second")->setEnabled(false); }, "first"},
        {"its card hidden and built again",
         [](SteadyKeysKeeper &t) {
             t.card->hide();
             t.card->deleteLater();
             t.card = makeCard(t.page, t.column, 2);
         },
         "second"},
        {"its card deleted later and built again",
         [](SteadyKeysKeeper &t) {
             QWidget *old = t.card;
             old->setProperty("leaving", true);
             old->deleteLater();
             t.card = makeCard(t.page, t.column, 2);
             // The loop deletes it.
             QCoreApplication::sendPostedEvents(old, QEvent::DeferredDelete);
         },
         "second"},
        {"its card deleted outright and built again",
         [](SteadyKeysKeeper &t) {
             delete t.card;
             t.card = makeCard(t.page, t.column, 1);
         },
         "second"},
        {"the page's last, hidden", [](SteadyKeysKeeper &t) { t.after->hide(); }, "second", "after"},
        {"the page's last, disabled", [](SteadyKeysKeeper &t) { t.after->setEnabled(false); }, "second", "after"},
    };
    for (const GoneCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(focus(button(c.from)));
        c.go(*this);
        const QString now = offThePage();
        // Deleted outright, the keys are on nothing only until the next posted call.
        if (QString(c.what).contains(QStringLiteral("outright")))
            EXPECT_TRUE(now == QStringLiteral("nothing") || now.isEmpty()) << now.toStdString();
        else
            EXPECT_TRUE(now.isEmpty()) << "at once on " << now.toStdString();
        ASSERT_TRUE(waitUntil([&] { return offThePage().isEmpty(); })) << offThePage().toStdString();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == button(c.endsOn); }))
            << "on " << QApplication::focusWidget()->objectName().toStdString();
        // Put back for the next case.
        for (QPushButton *b : page->findChildren<QPushButton *>()) {
            b->setEnabled(true);
            if (b->parentWidget() == card || b == after)
                b->show();
        }
        card->show();
        QApplication::processEvents();
    }
}

TEST_F(SteadyKeysKeeper, AControlAtWorkGetsTheKeysBackUnlessTheyMoved)
{
    const struct
    {
        const char *what;
        bool userMoves;
    } cases[] = {{"left alone", false}, {"moved by the user meanwhile", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton *work = button("second");
        ASSERT_NO_FATAL_FAILURE(focus(work));
        work->setEnabled(false);
        EXPECT_TRUE(offThePage().isEmpty()) << offThePage().toStdString();
        ASSERT_TRUE(waitUntil([&] { return offThePage().isEmpty(); }));
        if (c.userMoves) {
            ASSERT_NO_FATAL_FAILURE(focus(after));
        }
        QWidget *meanwhile = QApplication::focusWidget();
        work->setEnabled(true);
        QWidget *expected = c.userMoves ? meanwhile : work;
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == expected; }))
            << "on " << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(SteadyKeysKeeper, APageClosedGivesTheKeysToItsOpenerAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(focus(after));
    auto *detail = new QWidget;
    auto *detailColumn = new QVBoxLayout(detail);
    auto *inside = new QPushButton(QStringLiteral("Inside"), detail);
    detailColumn->addWidget(inside);
    shell->currentStack()->push(detail);
    ASSERT_TRUE(waitUntil([&] { return inside->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(focus(inside));
    shell->currentStack()->pop();
    EXPECT_EQ(QApplication::focusWidget(), after) << "at once";
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == after; }));
}

TEST_F(SteadyKeysKeeper, KeysThePageMovesAfterAThrowStayWhereItPutThem)
{
    ASSERT_NO_FATAL_FAILURE(focus(button("second")));
    button("second")->hide();
    // The page puts the keys where it wants them, as it goes on.
    after->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == after; }));
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), after);
}

} // namespace
