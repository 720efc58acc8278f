// Whether a control ends something (a Delete, a Remove, a Sign out) is read from its
// mark, or from a destructive style or question role, never from what it says: a
// button whose words read "Delete" ends nothing unless it is marked, and the program's
// shared controls that end something carry the mark where they are made.
#include "widgets/form_actions.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/photo_field.h"
#include "widgets/question_dialog.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

FormActionsOptions deletable()
{
    FormActionsOptions options;
    options.onDelete = [] {};
    return options;
}

TEST(FirmEndingMarks, AControlEndsSomethingByItsMarkOrRoleNeverByItsWords)
{
    struct Case
    {
        const char *what;
        // Makes the control under `page`.
        std::function<QWidget *(QWidget *page)> make;
        bool ends;
    };
    const Case cases[] = {
        {"a button that reads Delete, unmarked", [](QWidget *page) { return new QPushButton(QStringLiteral("Delete"), page); },
         false},
        {"a glyph whose tip and name say Remove, unmarked",
         [](QWidget *page) {
             auto *remove = new QToolButton(page);
             remove->setText(QStringLiteral("✕"));
             remove->setToolTip(QStringLiteral("Remove this mark"));
             remove->setAccessibleName(QStringLiteral("Remove this mark"));
             return remove;
         },
         false},
        {"a button that reads Discard and quit, unmarked",
         [](QWidget *page) { return new QPushButton(QStringLiteral("Discard and quit"), page); }, false},
        {"a glyph marked",
         [](QWidget *page) {
             auto *remove = new QToolButton(page);
             remove->setText(QStringLiteral("⌫"));
             DestructiveControls::mark(remove);
             return remove;
         },
         true},
        {"a glyph marked, then its mark taken off",
         [](QWidget *page) {
             auto *restore = new QToolButton(page);
             DestructiveControls::mark(restore);
             DestructiveControls::mark(restore, false);
             return restore;
         },
         false},
        {"a button in a destructive style",
         [](QWidget *page) {
             auto *button = new QPushButton(QStringLiteral("Go ahead"), page);
             button->setProperty("variant", QStringLiteral("destructive"));
             return button;
         },
         true},
        {"a question's destructive answer",
         [](QWidget *page) {
             auto *box = new QDialogButtonBox(page);
             return box->addButton(QStringLiteral("Leave it"), QDialogButtonBox::DestructiveRole);
         },
         true},
        {"a question's declining answer in a destructive colour",
         [](QWidget *page) {
             auto *box = new QDialogButtonBox(page);
             QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
             cancel->setProperty("variant", QStringLiteral("destructiveText"));
             return cancel;
         },
         false},
        {"a form's Delete", [](QWidget *page) { return (new FormActions(deletable(), page))->deleteButton(); }, true},
        {"a form's Save", [](QWidget *page) { return (new FormActions(deletable(), page))->saveButton(); }, false},
        {"a photo field's Remove",
         [](QWidget *page) { return (new PhotoField(QString(), PhotoField::Options{}, page))->removeButton(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto page = std::make_unique<QWidget>();
        QWidget *control = c.make(page.get());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(DestructiveControls::isDestructive(control), c.ends);
    }
}

// The keys the program places land on the first control that ends nothing: past a
// marked one, and on one whose words alone read like an ending.
TEST(FirmEndingMarks, TheFirstSafeControlPassesOnlyAMarkedOne)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *marked = new QToolButton(&page);
    marked->setText(QStringLiteral("✕"));
    marked->setFocusPolicy(Qt::StrongFocus);
    DestructiveControls::mark(marked);
    column->addWidget(marked);
    auto *worded = new QPushButton(QStringLiteral("Remove filter"), &page);
    column->addWidget(worded);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return worded->isVisible(); }));
    EXPECT_EQ(DestructiveControls::firstSafeControl(&page), worded);
}

} // namespace
