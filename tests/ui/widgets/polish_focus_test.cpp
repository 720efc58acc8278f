// Where the keys land when a sheet, a dialog or a detail page opens and closes:
// on a control, never on nothing or on a frame. Choice lists open on their chosen
// row and the arrows move through them; a sheet opened from a small dialog takes
// the program's window; dialogs stand Cancel first and never start on a button
// that deletes; Qt's own print dialog keeps its mnemonics.

#include "features/profiles/ui/account/account_card.h"
#include "theme/ui/desktop_style.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"
#include "widgets/question_dialog.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <memory>

namespace {

// A top-level window with the program's keyboard conventions, shown and active.
struct KeysWindow
{
    DesktopKeys keys;
    FocusRing ring;
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);

    explicit KeysWindow(QRect geometry = QRect(100, 100, 1000, 700)) { window.setGeometry(geometry); }

    void show()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    }
};

using NamePicker = OptionPickerField<QString>;

NamePicker *bowPicker(QWidget *parent, std::optional<QString> value)
{
    NamePicker::Items items;
    items.options = {QStringLiteral("Recurve"), QStringLiteral("Compound"), QStringLiteral("Barebow"),
                     QStringLiteral("Longbow"), QStringLiteral("Traditional")};
    items.labelOf = [](const QString &s) { return s; };
    items.value = std::move(value);
    OptionPickerFieldBase::Options options;
    options.label = QStringLiteral("Bow");
    auto *picker = new NamePicker(options, items, parent);
    picker->setObjectName(QStringLiteral("bowPicker"));
    return picker;
}

AdaptiveSheet *openSheet()
{
    // Open and with the keys, as a user meets it: an answer before then would race the
    // window system's activation of the sheet.
    AdaptiveSheet *sheet = nullptr;
    const bool active = waitUntil([&] {
        sheet = qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget());
        return sheet && sheet->isActiveWindow();
    });
    EXPECT_TRUE(active) << "the sheet did not open with the keys";
    return active ? sheet : nullptr;
}

// The focused widget once the loop has settled, named for messages.
QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    const auto *button = qobject_cast<const QAbstractButton *>(focus);
    return QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
           + (button ? button->text() : focus->accessibleName());
}

QString focusedRow()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus->objectName() == QLatin1String("optionRow") ? focus->accessibleName() : focusName();
}

} // namespace

TEST(PolishPickerKeys, TheListOpensOnTheChosenRowAndTheArrowsMoveThroughIt)
{
    KeysWindow page;
    NamePicker *picker = bowPicker(&page.window, QStringLiteral("Compound"));
    page.column->addWidget(picker);
    page.column->addStretch();
    page.show();
    picker->setFocus(Qt::TabFocusReason);

    pressKey(picker, Qt::Key_Space);
    AdaptiveSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(focusedRow(), QStringLiteral("Compound"));
    sheet->grab().save(testArtifactDir() + QStringLiteral("/polish_picker_open_light.png"));

    const struct
    {
        int key;
        const char *row;
    } moves[] = {{Qt::Key_Down, "Barebow"}, {Qt::Key_Up, "Compound"}, {Qt::Key_Up, "Recurve"},
                 {Qt::Key_Up, "Recurve"},   {Qt::Key_Down, "Compound"}};
    for (const auto &move : moves) {
        pressKey(QApplication::focusWidget(), move.key);
        EXPECT_EQ(focusedRow(), QString::fromLatin1(move.row)) << "after " << (move.key == Qt::Key_Up ? "Up" : "Down");
    }

    // Enter takes the row; the keys come back to the field.
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == picker; })) << focusName().toStdString();
    EXPECT_EQ(picker->displayedText(), QStringLiteral("Compound"));
}

TEST(PolishPickerKeys, APickerWithoutAChoiceOpensOnItsFirstRow)
{
    KeysWindow page(QRect(100, 100, 600, 700));
    NamePicker *picker = bowPicker(&page.window, std::nullopt);
    page.column->addWidget(picker);
    page.show();
    picker->setFocus(Qt::TabFocusReason);
    pressKey(picker, Qt::Key_Return);
    AdaptiveSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(focusedRow(), QStringLiteral("Recurve"));
    sheet->reject();
}

// A picker on a narrow dialog (the gear dialog is 380 wide) opens its list over
// the program's window, at the window's size: not as a strip along the dialog.
TEST(PolishPickerKeys, APickerOnADialogOpensOverTheProgramsWindow)
{
    for (const QSize windowSize : {QSize(1000, 700), QSize(600, 800)}) {
        KeysWindow page(QRect(QPoint(120, 80), windowSize));
        page.show();
        QDialog dialog(&page.window);
        dialog.setMinimumWidth(380);
        auto *column = new QVBoxLayout(&dialog);
        NamePicker *picker = bowPicker(&dialog, std::nullopt);
        column->addWidget(picker);
        dialog.resize(380, 200);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        picker->setFocus(Qt::TabFocusReason);
        pressKey(picker, Qt::Key_Space);
        AdaptiveSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        const QRect frame = page.window.geometry();
        EXPECT_EQ(sheet->isBottomSheet(), windowSize.width() < wideWindowWidth) << windowSize.width();
        EXPECT_TRUE(frame.contains(sheet->geometry())) << windowSize.width();
        EXPECT_GT(sheet->width(), dialog.width()) << windowSize.width();
        // Every option shows without scrolling.
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("optionRow")))
            EXPECT_TRUE(sheet->rect().contains(QRect(row->mapTo(sheet, QPoint(0, 0)), row->size())))
                << row->accessibleName().toStdString() << " at " << windowSize.width();
        sheet->grab().save(testArtifactDir()
                           + QStringLiteral("/polish_picker_on_dialog_%1_light.png").arg(windowSize.width()));
        sheet->reject();
        QApplication::processEvents();
    }
}

// A sheet opened from a card's button gives the keys back to that button when it
// closes; when the card was built anew meanwhile (saved from the sheet), to the
// same button of the new card.
TEST(PolishSheetFocus, ClosingGivesTheKeysBackToTheOpenerOrItsRebuild)
{
    for (const bool rebuilt : {false, true}) {
        KeysWindow page;
        auto *holder = new QWidget;
        auto *holderColumn = new QVBoxLayout(holder);
        page.column->addWidget(new QPushButton(QStringLiteral("Elsewhere")));
        page.column->addWidget(holder);
        page.column->addStretch();
        QPointer<QWidget> card;
        const auto makeCard = [&] {
            card = new QWidget;
            card->setObjectName(QStringLiteral("bowCard"));
            auto *row = new QHBoxLayout(card);
            row->addWidget(new QLabel(QStringLiteral("Club recurve")));
            auto *edit = new QPushButton(QStringLiteral("Edit"), card);
            edit->setObjectName(QStringLiteral("edit"));
            row->addWidget(edit);
            holderColumn->addWidget(card);
        };
        makeCard();
        page.show();
        auto *edit = card->findChild<QPushButton *>(QStringLiteral("edit"));
        edit->setFocus(Qt::TabFocusReason);

        QPointer<QLineEdit> name;
        openAdaptiveSheet(
            [&name](AdaptiveSheet &) {
                auto *content = new QWidget;
                auto *column = new QVBoxLayout(content);
                column->addWidget(new QLabel(QStringLiteral("Edit bow")));
                name = new QLineEdit;
                column->addWidget(name);
                return content;
            },
            edit,
            [&](const std::optional<QVariant> &) {
                if (!rebuilt)
                    return;
                delete card.data();
                makeCard();
            });
        AdaptiveSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(waitUntil([&] { return name && name->hasFocus(); })) << focusName().toStdString();
        sheet->closeWith(1);
        QPushButton *expected = card->findChild<QPushButton *>(QStringLiteral("edit"));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == expected; }))
            << (rebuilt ? "rebuilt: " : "kept: ") << focusName().toStdString();
        EXPECT_TRUE(FocusLanding::isControl(QApplication::focusWidget()));
    }
}

// The sheet keeps one opener: the control that had the keys, when it lies in the
// part the sheet was opened for, else that part; the keys go back to it (its first
// control when it is no control) when the sheet closes.
TEST(PolishSheetFocus, OneOpenerNamesWhereTheKeysGoBack)
{
    enum class KeysAt { button, elsewhere, nothing };
    for (const KeysAt at : {KeysAt::button, KeysAt::elsewhere, KeysAt::nothing}) {
        KeysWindow window;
        auto *elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
        window.column->addWidget(elsewhere);
        auto *part = new QWidget;
        auto *partColumn = new QVBoxLayout(part);
        auto *field = new QLineEdit;
        auto *button = new QPushButton(QStringLiteral("Add"));
        partColumn->addWidget(field);
        partColumn->addWidget(button);
        window.column->addWidget(part);
        window.show();
        if (at == KeysAt::button)
            button->setFocus(Qt::TabFocusReason);
        else if (at == KeysAt::elsewhere)
            elsewhere->setFocus(Qt::TabFocusReason);
        else if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        const std::string name = at == KeysAt::button ? "button" : at == KeysAt::elsewhere ? "elsewhere" : "nothing";

        openAdaptiveSheet([](AdaptiveSheet &) { return new QLineEdit; }, part, {});
        AdaptiveSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr) << name;
        EXPECT_EQ(sheet->opener(), at == KeysAt::button ? static_cast<QWidget *>(button) : part) << name;
        sheet->reject();
        if (at == KeysAt::elsewhere)
            continue; // the window hands the keys back on its own where a window system does
        QWidget *expected = at == KeysAt::button ? static_cast<QWidget *>(button) : field;
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == expected; }))
            << name << ": " << focusName().toStdString();
    }
}

// "New course" in a two-pane page: the editor opened beside the list takes the
// keys at its first field.
TEST(PolishPageFocus, ADetailOpenedFromTheKeysTakesThemAtItsFirstField)
{
    KeysWindow page(QRect(100, 100, 1300, 800));
    auto *master = new QWidget;
    auto *masterColumn = new QVBoxLayout(master);
    auto *newCourse = new QPushButton(QStringLiteral("New course"));
    masterColumn->addWidget(newCourse);
    masterColumn->addStretch();
    auto *panes = new MasterDetail(master, [] { return new QWidget; });
    page.column->addWidget(panes);
    page.show();
    ASSERT_TRUE(panes->isWide());
    QPointer<QLineEdit> name;
    QObject::connect(newCourse, &QPushButton::clicked, newCourse, [&] {
        auto *editor = new QWidget;
        auto *column = new QVBoxLayout(editor);
        column->addWidget(new QPushButton(QStringLiteral("Back")));
        column->addWidget(new QLabel(QStringLiteral("Course name")));
        name = new QLineEdit;
        column->addWidget(name);
        openDetail(newCourse, editor);
    });
    newCourse->setFocus(Qt::TabFocusReason);
    pressKey(newCourse, Qt::Key_Return);
    ASSERT_TRUE(name);
    EXPECT_TRUE(waitUntil([&] { return name->hasFocus(); })) << focusName().toStdString();
}

// Cancel stands first and the acting button last; the keys start on the default
// button, and never on one that deletes: Enter right away keeps what was there.
TEST(PolishDialogs, CancelFirstAndTheKeysNeverStartOnADeletingButton)
{
    KeysWindow page;
    page.show();
    ScopedAppTheme theme(false);
    QApplication::setStyle(new DesktopStyle);
    struct Case
    {
        const char *name;
        std::function<QDialog *(QWidget *, std::function<void(bool)>)> open;
        const char *startsOn; // objectName of the button the keys start on
        bool enterAnswers;
    };
    const Case cases[] = {
        {"delete bow",
         [](QWidget *context, std::function<void(bool)> answer) {
             return askQuestion(context, QStringLiteral("Delete bow?"), QStringLiteral("This cannot be undone."),
                                {.cancel = QStringLiteral("Cancel"), .action = QStringLiteral("Delete")}, answer);
         },
         "confirmCancel", false},
        {"discard round, action default",
         [](QWidget *context, std::function<void(bool)> answer) {
             return askQuestion(context, QStringLiteral("Discard round?"), QStringLiteral("The ends go."),
                                {.cancel = QStringLiteral("Keep"), .action = QStringLiteral("Discard"),
                                 .actionIsDefault = true},
                                answer);
         },
         "confirmCancel", false},
        {"finish round",
         [](QWidget *context, std::function<void(bool)> answer) {
             return askQuestion(context, QStringLiteral("Finish round?"), QStringLiteral("You can still edit it."),
                                {.cancel = QStringLiteral("Not yet"), .action = QStringLiteral("Finish"),
                                 .actionVariant = "", .actionIsDefault = true},
                                answer);
         },
         "confirmAction", true},
        {"delete account", &confirmDeleteAccount, "confirmCancel", false},
    };
    for (const Case &c : cases) {
        std::optional<bool> answer;
        QPointer<QDialog> dialog = c.open(&page.window, [&answer](bool yes) { answer = yes; });
        ASSERT_TRUE(dialog) << c.name;
        ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); })) << c.name;
        QApplication::processEvents();
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("confirmCancel"));
        auto *action = dialog->findChild<QPushButton *>(QStringLiteral("confirmAction"));
        ASSERT_TRUE(cancel && action) << c.name;
        EXPECT_LT(cancel->mapTo(dialog, QPoint(0, 0)).x(), action->mapTo(dialog, QPoint(0, 0)).x()) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton *>(QString::fromLatin1(c.startsOn)))
            << c.name << ": " << focusName().toStdString();
        dialog->grab().save(testArtifactDir() + QStringLiteral("/polish_dialog_%1_light.png")
                                                    .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        pressKey(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); })) << c.name;
        EXPECT_EQ(answer, c.enterAnswers) << c.name;
        QApplication::processEvents();
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// The print dialog is Qt's own: its "P&roperties" and "&Options >>" keep their
// mnemonics, as the save dialog's "&Save" does.
TEST(PolishDialogs, ThePrintDialogsButtonsKeepTheirMnemonics)
{
    DesktopKeys keys;
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.open();
    QApplication::processEvents();
    QStringList texts;
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("P&roperties"))) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Options >>"))) << texts.join(QStringLiteral(" | ")).toStdString();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("&&"))) << text.toStdString();
    dialog.reject();
}
