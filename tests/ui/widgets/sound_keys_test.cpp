// Where the program puts the keys itself, in a shell with the section rail beside the
// page: never on a control that ends something (a Sign out, a Delete), whichever
// landing puts them (a page's first control, a page that went, a row that went, a
// question that opens); and a control at work that opened a dialog of its own gets
// them back once it works again.
#include "app/app_shell.h"
#include "features/profiles/ui/account/account_card.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/navigation_stack.h"
#include "widgets/question_dialog.h"

#include "common/focus_watch.h"
#include "common/test_support.h"
#include "ui/desk/desk_checks.h"
#include "ui/ui_test_support.h"
#include "ui/widgets/kept_shell_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A row of a list: the row's own button, then its Delete.
QWidget *makeRow(QWidget *page, QVBoxLayout *column, int at, const QString &name)
{
    auto *row = new QWidget(page);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    auto *open = new QPushButton(name, row);
    open->setObjectName(QStringLiteral("open"));
    line->addWidget(open);
    auto *remove = new QPushButton(QStringLiteral("✕"), row);
    remove->setObjectName(QStringLiteral("delete"));
    DestructiveControls::mark(remove);
    line->addWidget(remove);
    column->insertWidget(at, row);
    return row;
}

// A row whose remove button comes first and says what it does only by its tip and
// name, as the program's lists do ("Delete", "Remove this mark"), and carries the
// mark of a control that ends something, as they do.
QWidget *makeTipRow(QWidget *page, QVBoxLayout *column, int at, const QString &name, const QString &tip)
{
    auto *row = new QWidget(page);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    auto *remove = new QToolButton(row);
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(tip);
    remove->setAccessibleName(tip);
    remove->setFocusPolicy(Qt::StrongFocus);
    DestructiveControls::mark(remove);
    line->addWidget(remove);
    auto *open = new QPushButton(name, row);
    line->addWidget(open);
    column->insertWidget(at, row);
    return row;
}

std::string named(const QWidget *widget)
{
    return widget ? DeskChecks::describe(widget).toStdString() : std::string("nothing");
}

class SoundKeysShell : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppShell::RootBuilders roots;
        roots[AppShell::Home] = [this] {
            page = new QWidget;
            column = new QVBoxLayout(page);
            // The page's first control ends something; the one after it does not.
            signOut = new QPushButton(QStringLiteral("Not you? Sign out"), page);
            signOut->setObjectName(QStringLiteral("signOut"));
            DestructiveControls::mark(signOut);
            column->addWidget(signOut);
            stay = new QPushButton(QStringLiteral("Stay"), page);
            stay->setObjectName(QStringLiteral("stay"));
            column->addWidget(stay);
            first = makeRow(page, column, 2, QStringLiteral("first"));
            second = makeRow(page, column, 3, QStringLiteral("second"));
            column->addStretch();
            return page;
        };
        ASSERT_TRUE(openKeptShellWindow(std::move(roots), QSize(1000, 700), window, keeper, shell));
    }

    void TearDown() override
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            delete modal;
        window.reset();
    }

    void focus(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }

    NavigationStack *stack() const { return NavigationStack::of(page); }

    DesktopKeys desktopKeys;
    std::unique_ptr<QWidget> window;
    FocusKeeper *keeper = nullptr;
    AppShell *shell = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *column = nullptr;
    QPushButton *signOut = nullptr;
    QPushButton *stay = nullptr;
    QWidget *first = nullptr;
    QWidget *second = nullptr;
};

struct Landing
{
    const char *what;
    // Does what makes the program place the keys; returns the control Enter would
    // press at rest (the keys', or a question's default answer).
    std::function<QWidget *(SoundKeysShell &)> land;
    // That control's text.
    const char *restsOn;
    // Where the user puts the keys first; none: on Stay.
    std::function<void(SoundKeysShell &)> before = {};
};

QWidget *defaultOf(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isDefault())
            return button;
    return nullptr;
}

// The question open over the window, once it has the keys: its default answer, where
// the keys start too.
QWidget *questionsAnswer()
{
    QDialog *dialog = nullptr;
    const bool open = waitUntil([&] {
        dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return dialog && dialog->isActiveWindow() && dialog->focusWidget();
    });
    EXPECT_TRUE(open) << "no question opened with the keys";
    if (!open)
        return nullptr;
    QWidget *answer = defaultOf(dialog);
    EXPECT_EQ(QApplication::focusWidget(), answer) << named(QApplication::focusWidget());
    return answer;
}

QWidget *keysOnceOnAControl()
{
    EXPECT_TRUE(waitUntil([] { return FocusLanding::isControl(QApplication::focusWidget()); }));
    return QApplication::focusWidget();
}

TEST_F(SoundKeysShell, NoLandingRestsOnAControlThatEndsSomething)
{
    const Landing landings[] = {
        {"a page's first control", [](SoundKeysShell &t) { return FocusLanding::firstControl(t.page); }, "Stay"},
        {"a page's first control, soon",
         [](SoundKeysShell &t) {
             QApplication::focusWidget()->clearFocus();
             FocusLanding::focusFirstControlSoon(t.page);
             return keysOnceOnAControl();
         },
         "Stay"},
        {"the page under one that went as a whole",
         [](SoundKeysShell &t) {
             // The page under has had no keys yet.
             QApplication::focusWidget()->clearFocus();
             auto *next = new QWidget;
             auto *close = new QPushButton(QStringLiteral("Close"), next);
             (new QVBoxLayout(next))->addWidget(close);
             t.stack()->push(next);
             EXPECT_TRUE(waitUntil([&] { return close->isVisible(); }));
             close->setFocus(Qt::TabFocusReason);
             delete next;
             return keysOnceOnAControl();
         },
         "Stay"},
        {"a row deleted under its Delete",
         [](SoundKeysShell &t) {
             delete t.first;
             t.first = nullptr;
             return keysOnceOnAControl();
         },
         "second",
         [](SoundKeysShell &t) { t.focus(t.first->findChild<QPushButton *>(QStringLiteral("delete"))); }},
        {"a page's first control, a remove button named by its tip",
         [](SoundKeysShell &t) { return FocusLanding::firstControl(t.page); }, "third",
         [](SoundKeysShell &t) {
             QWidget *third = makeTipRow(t.page, t.column, 0, QStringLiteral("third"), QStringLiteral("Remove this mark"));
             ASSERT_TRUE(waitUntil([&] { return third->isVisible(); }));
         }},
        {"a question whose ending answer asks to be the default",
         [](SoundKeysShell &t) {
             askQuestion(t.page, QStringLiteral("Sign out?"), QStringLiteral("You can sign back in."),
                         {.cancel = QStringLiteral("Stay signed in"), .action = QStringLiteral("Sign out"),
                          .actionIsDefault = true},
                         std::function<void(bool)>());
             return questionsAnswer();
         },
         "Stay signed in"},
        {"the Sign out? question",
         [](SoundKeysShell &t) {
             confirmSignOut(t.page, {});
             return questionsAnswer();
         },
         "Stay signed in"},
    };
    for (const Landing &landing : landings) {
        SCOPED_TRACE(landing.what);
        ASSERT_NO_FATAL_FAILURE(focus(stay));
        if (landing.before) {
            ASSERT_NO_FATAL_FAILURE(landing.before(*this));
        }
        const EndingLandings seen;
        QWidget *rest = landing.land(*this);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest->property("text").toString(), QString::fromUtf8(landing.restsOn)) << named(rest);
        EXPECT_TRUE(seen.none()) << "the keys came to " << seen.described();
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            continue;
        if (landing.what == std::string("the Sign out? question"))
            for (const bool dark : {false, true}) {
                const ScopedAppTheme theme(dark);
                QApplication::processEvents();
                dialog->grab().save(testArtifactDir()
                                    + QStringLiteral("/sound_keys_sign_out_question_%1.png").arg(dark ? "dark" : "light"));
            }
        dialog->reject();
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    }
}

// A button that works for a while (disabled) and meanwhile opens a dialog of its own
// with a control that takes the keys, as the print dialog does.
QPushButton *workingButton(QWidget *page, QVBoxLayout *column)
{
    auto *print = new QPushButton(QStringLiteral("Print"), page);
    print->setObjectName(QStringLiteral("print"));
    column->insertWidget(2, print);
    QObject::connect(print, &QPushButton::clicked, print, [print] {
        QMetaObject::invokeMethod(
            print,
            [print] {
                print->setEnabled(false);
                QDialog dialog(print->window());
                auto *choose = new QPushButton(QStringLiteral("Print"), &dialog);
                (new QVBoxLayout(&dialog))->addWidget(choose);
                QMetaObject::invokeMethod(&dialog, [&dialog, choose] {
                    choose->setFocus(Qt::OtherFocusReason);
                    QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
                }, Qt::QueuedConnection);
                dialog.exec();
                print->setEnabled(true);
                print->setProperty("printed", print->property("printed").toInt() + 1);
            },
            Qt::QueuedConnection);
    });
    return print;
}

TEST_F(SoundKeysShell, AControlAtWorkGetsTheKeysBackAfterTheDialogItOpened)
{
    QPushButton *print = workingButton(page, column);
    ASSERT_TRUE(waitUntil([&] { return print->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(focus(print));
    print->click();
    ASSERT_TRUE(waitUntil([&] { return print->property("printed").toInt() == 1 && !QApplication::activeModalWidget(); }));
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == print; }))
        << "on " << named(QApplication::focusWidget());
}

} // namespace
