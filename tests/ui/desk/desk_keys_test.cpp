// Enter, Space, Tab and Ctrl+Q as a desktop user expects them.
#include "app/main_window.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_ring.h"

#include "common/test_support.h"
#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/ui_test_support.h"
#include "support/service_registry.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// The partner form as a dialog: a photo tile before the name, then the form's buttons.
struct PartnerDialog
{
    QDialog dialog;
    QPushButton *photo;
    QLineEdit *name;
    QPushButton *link;
    FormActions *actions;
    int photoClicks = 0, linkClicks = 0, saves = 0;

    PartnerDialog()
    {
        auto *column = new QVBoxLayout(&dialog);
        photo = new QPushButton(QStringLiteral("Add photo"), &dialog);
        name = new QLineEdit(&dialog);
        link = new QPushButton(QStringLiteral("Create account with email"), &dialog);
        link->setProperty("variant", QStringLiteral("text"));
        FormActionsOptions options;
        options.onSave = [this] { ++saves; };
        // Built before it joins the dialog, as the forms build it.
        actions = new FormActions(options);
        for (QWidget *w : std::initializer_list<QWidget *>{photo, name, link, actions})
            column->addWidget(w);
        QObject::connect(photo, &QPushButton::clicked, [this] { ++photoClicks; });
        QObject::connect(link, &QPushButton::clicked, [this] { ++linkClicks; });
    }

    void open(bool focusName)
    {
        dialog.show();
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        if (focusName)
            name->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
};

// Before: Enter in the name field pressed the photo tile (the dialog's first
// button made itself the default).
TEST(DeskKeys, WithoutTheConventionsEnterInANameFieldPressesThePhotoTile)
{
    PartnerDialog form;
    form.open(true);
    typeKey(&form.dialog, Qt::Key_Return);
    EXPECT_EQ(form.photoClicks, 1);
    EXPECT_EQ(form.saves, 0);
}

TEST(DeskKeys, EnterInAFieldSavesTheFormAndEnterOnAButtonPressesIt)
{
    DesktopKeys keys;
    PartnerDialog form;
    form.open(false);
    EXPECT_EQ(QApplication::focusWidget(), form.name) << "the dialog opens on its first field, not on the photo tile";
    for (QPushButton *b : form.dialog.findChildren<QPushButton *>())
        EXPECT_TRUE(b->isDefault() || !b->autoDefault()) << b->text().toStdString();
    EXPECT_FALSE(form.photo->isDefault());

    typeKey(&form.dialog, Qt::Key_Return);
    EXPECT_EQ(form.photoClicks, 0);
    EXPECT_EQ(form.saves, 1);
    typeKey(&form.dialog, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.saves, 2);

    // A link button answers Enter and Space.
    form.link->setFocus(Qt::TabFocusReason);
    typeKey(&form.dialog, Qt::Key_Return);
    typeKey(&form.dialog, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(form.linkClicks, 2);
    EXPECT_EQ(form.saves, 2);

    // While the form is busy its Save is disabled: Enter does nothing.
    form.actions->setBusy(true);
    form.name->setFocus(Qt::OtherFocusReason);
    typeKey(&form.dialog, Qt::Key_Return);
    EXPECT_EQ(form.saves, 2);
    EXPECT_EQ(form.photoClicks, 0);
    EXPECT_TRUE(form.dialog.isVisible());
}

// A form on a page (no dialog): Enter in a field saves it; a page without a form
// leaves the key alone.
TEST(DeskKeys, EnterInAPageFieldSavesItsFormOnly)
{
    DesktopKeys keys;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *formPage = new QWidget(&window);
    auto *form = new QVBoxLayout(formPage);
    auto *field = new QLineEdit(formPage);
    int saves = 0;
    FormActionsOptions options;
    options.onSave = [&saves] { ++saves; };
    form->addWidget(field);
    form->addWidget(new FormActions(options, formPage));
    column->addWidget(formPage);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus(Qt::OtherFocusReason);
    typeKey(&window, Qt::Key_Return);
    EXPECT_EQ(saves, 1);

    QWidget lone;
    auto *search = new QLineEdit(&lone);
    lone.show();
    QApplication::setActiveWindow(&lone);
    search->setFocus(Qt::OtherFocusReason);
    typeKey(&lone, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
}

TEST(DeskKeys, CtrlQClosesTheWindow)
{
    ServiceRegistry registry;
    MainWindow window(registry);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    typeKey(&window, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    EXPECT_FALSE(window.isVisible());
}

} // namespace

namespace {

// "Bow & equipment" shows its "&"; a doubled one stays as it is; Qt's own
// "&Save" of a button box keeps its mnemonic.
TEST(DeskKeys, AmpersandsInButtonsAndTabsShowAsThemselves)
{
    DesktopKeys keys;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("Bow & equipment"), &window);
    auto *escaped = new QPushButton(QStringLiteral("Tuning && setup"), &window);
    auto *tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("Sights & tape"));
    tabs->addTab(QStringLiteral("Ballistics & hunting"));
    auto *box = new QDialogButtonBox(&window);
    QPushButton *save = box->addButton(QDialogButtonBox::Save);
    save->setText(QStringLiteral("&Save"));
    for (QWidget *w : std::initializer_list<QWidget *>{button, escaped, tabs, box})
        column->addWidget(w);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(DeskChecks::loneMnemonics(&window).isEmpty()) << DeskChecks::loneMnemonics(&window).join('\n').toStdString();
    EXPECT_EQ(button->text(), QStringLiteral("Bow && equipment"));
    EXPECT_EQ(escaped->text(), QStringLiteral("Tuning && setup"));
    EXPECT_EQ(save->text(), QStringLiteral("&Save"));
    EXPECT_EQ(DesktopKeys::literalText(QStringLiteral("A & B && C &")), QStringLiteral("A && B && C &&"));
    window.grab().save(testArtifactDir() + QStringLiteral("/desk_ampersands_light.png"));
}

} // namespace
