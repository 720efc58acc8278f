// A part of a page built anew while the keys are on one of its controls, in a shell
// with the program's focus keeper: the control the user pressed gets the keys back,
// as the same control of the new build, also when it ends something ("Remove last
// arrow", "Remove purchase details"); the control of another row never does, and
// where the keys have to go elsewhere, they never land on one that ends something.
#include "app/app_shell.h"
#include "features/profiles/ui/forms/purchase_section.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/rebuilt_part.h"

#include "common/test_support.h"
#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/kept_shell_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace firm_keys_back {

// A tool button that says what it does by its tip, as the program's icon buttons do.
QToolButton *tipButton(const QString &glyph, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

// A card named `name` with a control that ends nothing first, then `control`.
QWidget *card(const QString &name, const std::function<QWidget *(QWidget *)> &control)
{
    auto *card = new QWidget;
    card->setObjectName(name);
    auto *row = new QHBoxLayout(card);
    auto *open = new QPushButton(QStringLiteral("Open"), card);
    open->setObjectName(QStringLiteral("open"));
    row->addWidget(open);
    row->addWidget(control(card));
    return card;
}

// A list of rows, each with its own button and its ✕; rows named by their number when
// `named`, else told apart only by their order.
QWidget *rows(const QList<int> &numbers, bool named)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    for (const int n : numbers) {
        auto *row = new QWidget(list);
        if (named)
            row->setObjectName(QStringLiteral("row-%1").arg(n));
        auto *line = new QHBoxLayout(row);
        line->addWidget(new QPushButton(QStringLiteral("Row %1").arg(n), row));
        QToolButton *cross = tipButton(QStringLiteral("✕"), QStringLiteral("Delete"), row);
        DestructiveControls::mark(cross);
        line->addWidget(cross);
        column->addWidget(row);
    }
    return list;
}

std::string named(const QWidget *widget)
{
    return widget ? DeskChecks::describe(widget).toStdString() : std::string("nothing");
}

class FirmKeysBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppShell::RootBuilders roots;
        roots[AppShell::Home] = [this] {
            page = new QWidget;
            auto *column = new QVBoxLayout(page);
            part = new RebuiltPart([this] { return build(); }, page);
            column->addWidget(part);
            column->addStretch();
            return page;
        };
        ASSERT_TRUE(openKeptShellWindow(std::move(roots), QSize(1000, 700), window, keeper, shell));
    }

    void TearDown() override { window.reset(); }

    QWidget *build() const { return makeContent ? makeContent() : new QWidget; }

    // The shown button of the page that reads or is tipped `text`.
    QAbstractButton *shownButton(const QString &text)
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisible() && (b->text() == text || b->toolTip() == text))
                return b;
        return nullptr;
    }

    DesktopKeys desktopKeys;
    std::unique_ptr<QWidget> window;
    FocusKeeper *keeper = nullptr;
    AppShell *shell = nullptr;
    QWidget *page = nullptr;
    RebuiltPart *part = nullptr;
    std::function<QWidget *()> makeContent;
};

// The keys on a control, and its part of the page built anew (what a store change
// does): the same control of the new build has them, also one that ends something,
// when it is known as the same; where they cannot go back to it, they go to a
// control that ends nothing, never to the ✕ of the row after one that went.
TEST_F(FirmKeysBack, TheControlPressedGetsTheKeysBackAfterARebuild)
{
    // A button of the page: reading or tipped `text`, in the row that reads `row`
    // when given.
    const auto button = [this](const QString &text, const QString &row = {}) {
        return [this, text, row]() -> QAbstractButton * {
            QAbstractButton *rowButton = row.isEmpty() ? nullptr : shownButton(row);
            if (!row.isEmpty() && !rowButton)
                return nullptr;
            for (QAbstractButton *b : (rowButton ? rowButton->parentWidget() : page)->findChildren<QAbstractButton *>())
                if (b->isVisible() && (b->text() == text || b->toolTip() == text))
                    return b;
            return nullptr;
        };
    };
    const auto same = [](std::function<QWidget *()> build) { return std::pair{build, build}; };
    struct Case
    {
        const char *what;
        std::pair<std::function<QWidget *()>, std::function<QWidget *()>> builds; // before, after
        std::function<QAbstractButton *()> pressed;
        std::function<QAbstractButton *()> restsOn; // in the new build
    };
    const QList<Case> cases{
        {"Remove last arrow", same([] {
             return card(QStringLiteral("archerEnd"), [](QWidget *parent) {
                 QToolButton *remove = tipButton(QStringLiteral("⌫"), QStringLiteral("Remove last arrow"), parent);
                 remove->setObjectName(QStringLiteral("removeLast"));
                 return remove;
             });
         }),
         button(QStringLiteral("Remove last arrow")), button(QStringLiteral("Remove last arrow"))},
        {"Remove purchase details", same([] {
             auto *section = new PurchaseSection({12.5, std::nullopt, QStringLiteral("Range shop")}, {}, {});
             section->setObjectName(QStringLiteral("purchase"));
             section->open();
             return section;
         }),
         button(QStringLiteral("Remove purchase details")), button(QStringLiteral("Remove purchase details"))},
        {"Remove your photo", same([] {
             return card(QStringLiteral("bowPhoto"), [](QWidget *parent) {
                 return tipButton(QString(), QStringLiteral("Remove your photo"), parent);
             });
         }),
         button(QStringLiteral("Remove your photo")), button(QStringLiteral("Remove your photo"))},
        {"Remove from preferred", same([] {
             return card(QStringLiteral("club-7"), [](QWidget *parent) {
                 return tipButton(QStringLiteral("★"), QStringLiteral("Remove from preferred"), parent);
             });
         }),
         button(QStringLiteral("Remove from preferred")), button(QStringLiteral("Remove from preferred"))},
        {"rows told apart by their order: the middle one goes",
         {[] { return rows({1, 2, 3}, false); }, [] { return rows({1, 3}, false); }},
         button(QStringLiteral("Delete"), QStringLiteral("Row 2")), button(QStringLiteral("Row 3"))},
        {"rows told apart by their order: the last one goes",
         {[] { return rows({1, 2, 3}, false); }, [] { return rows({1, 2}, false); }},
         button(QStringLiteral("Delete"), QStringLiteral("Row 3")), button(QStringLiteral("Row 2"))},
        {"rows told apart by their order: one of two goes",
         {[] { return rows({1, 2}, false); }, [] { return rows({2}, false); }},
         button(QStringLiteral("Delete"), QStringLiteral("Row 1")), button(QStringLiteral("Row 2"))},
        {"named rows: the middle one goes", {[] { return rows({1, 2, 3}, true); }, [] { return rows({1, 3}, true); }},
         button(QStringLiteral("Delete"), QStringLiteral("Row 2")), button(QStringLiteral("Row 3"))},
        {"named rows, none goes: the same row's", same([] { return rows({1, 2, 3}, true); }),
         button(QStringLiteral("Delete"), QStringLiteral("Row 2")), button(QStringLiteral("Delete"), QStringLiteral("Row 2"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeContent = c.builds.first;
        part->rebuildNow();
        QAbstractButton *control = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (control = c.pressed()) != nullptr; }));
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QPointer<QAbstractButton> old(control);
        makeContent = c.builds.second;
        part->rebuildNow();
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !old;
        }));
        QApplication::processEvents(); // what the keeper does once the loop turns
        QAbstractButton *rest = c.restsOn();
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), rest) << "the keys are on " << named(QApplication::focusWidget());
    }
}

} // namespace firm_keys_back
