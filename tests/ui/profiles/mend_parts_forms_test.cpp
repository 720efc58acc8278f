// The gear form's weight and notes fields follow the category (a stabilizer's end
// weight has its own hint and glossary tip), and the gear and partner forms ask
// before deleting in their own words.

#include "features/profiles/ui/forms/gear_form.h"
#include "help/ui/controls/help_controls.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Asks isHidden() and not isVisible(), because the forms may be read without being shown. In a
// window that isn't shown no label is visible, yet only those hidden on purpose count as hidden.
QStringList mendLabelTexts(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // A capped line is read whole, not as it is wrapped and elided.
        const auto *capped = qobject_cast<const CappedText *>(label);
        const QString text = capped ? capped->fullText() : label->text();
        if (!label->isHidden() && !text.isEmpty())
            out << text;
    }
    return out;
}

// The glossary term of the field's tip, or empty without one.
QString mendTipTerm(const NumberField *field)
{
    // The cast gives null both for a field with no tip and for a tip of another kind, so both end
    // as an empty term.
    const auto *tip = qobject_cast<const HelpTip *>(field->helpTip());
    return tip ? tip->termKey() : QString();
}

// Presses Delete, reads the confirmation's texts and answers it.
QStringList mendDeleteQuestion(QWidget *form, bool confirm)
{
    // Relies on the click returning while the confirmation is still open. The texts are read
    // before it is answered, and the wait at the end keeps a following call from finding the old
    // dialog.
    form->findChild<FormActions *>()->deleteButton()->click();
    waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
    QWidget *dialog = QApplication::activeModalWidget();
    // With no dialog the list is empty, so the caller's text checks fail and nothing here reads a
    // null widget.
    if (!dialog)
        return {};
    const QStringList texts = mendLabelTexts(dialog);
    if (confirm)
        dialog->findChild<QPushButton *>(QStringLiteral("confirmAction"))->click();
    else
        static_cast<QDialog *>(dialog)->reject();
    waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
    return texts;
}

} // namespace

// Help tips are built only while the help controls are installed.
class MendGearForm : public ::testing::Test
{
protected:
    // The help controls go in before any form is built, as a form made earlier would have no tips
    // to check. The archer is kept as the store returned it, because the tests need its id.
    MendGearForm()
    {
        installHelpControls();
        ArcherProfile robin;
        robin.name = QStringLiteral("Robin");
        archer = services.archers().save(robin);
    }
    // Undoes the installation, which would otherwise carry over into later tests. The forms are
    // locals of the test body and are gone by now.
    ~MendGearForm() override { withdrawHelpControls(); }

    // The test framework builds a new fixture for each test, so gear and roster start empty. The
    // checks on their sizes rely on that.
    ProfileServices services;
    ArcherProfile archer;
};

using MendPartnerForm = MendGearForm;

// Checks each category in two ways: in a form opened on such an item, and in one form switched
// from category to category. At the end that second form is taken through grams and back, and
// saved.
TEST_F(MendGearForm, WeightAndNotesFieldsFollowTheCategory)
{
    const QString stack = QStringLiteral("The stack on the end; change it in the Stabilizer weights tuning workflow");
    const QString rig = QStringLiteral("Feeds the rig-weight total on the bow page");
    struct Case
    {
        QString category;
        QString label, helper, tip, notesHint;
    };
    // Stabilizers and other gear take turns, so every switch from one case to the next has to
    // change label, helper, tip and hint. The last case has "Stabilizer" in its name but is
    // treated as ordinary gear, so matching on that word would fail here. An empty tip means the
    // field has none.
    const std::vector<Case> cases{
        {QStringLiteral("Front stabilizer"), QStringLiteral("End weight"), stack, QStringLiteral("stabilizer"),
         QStringLiteral("bar length, angle, dampener…")},
        {QStringLiteral("Sight"), QStringLiteral("Weight"), rig, QString(), QStringLiteral("settings, lens power…")},
        {QStringLiteral("Rear stabilizer / side bar"), QStringLiteral("End weight"), stack, QStringLiteral("stabilizer"),
         QStringLiteral("bar length, angle, dampener…")},
        {QStringLiteral("Stabilizer mount / V-bar"), QStringLiteral("Weight"), rig, QString(),
         QStringLiteral("settings, lens power…")},
    };
    const auto expectShows = [](GearForm &form, const Case &c, const QString &how) {
        const QString where = c.category + QStringLiteral(" ") + how;
        NumberField *weight = form.weightField();
        const QStringList texts = mendLabelTexts(weight);
        EXPECT_TRUE(texts.contains(c.label)) << where.toStdString() << ": " << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(c.helper)) << where.toStdString() << ": " << texts.join(" | ").toStdString();
        EXPECT_EQ(mendTipTerm(weight), c.tip) << where.toStdString();
        EXPECT_EQ(form.notesEdit()->placeholderText(), c.notesHint) << where.toStdString();
    };

    // Opened on an item of the category, and switched to it in an open form (which keeps the typed weight).
    GearForm switched(services.registry, archer, std::nullopt, std::nullopt);
    // Typed once, before the first switch. The check in the loop then shows that no change of
    // category clears or rewrites it.
    switched.weightField()->setText(QStringLiteral("4.25"));
    for (const Case &c : cases) {
        GearItem item;
        item.archerId = *archer.id;
        item.category = c.category;
        GearForm opened(services.registry, archer, std::nullopt, item);
        expectShows(opened, c, QStringLiteral("opened"));

        switched.setCategory(c.category);
        expectShows(switched, c, QStringLiteral("switched"));
        EXPECT_EQ(switched.weightField()->text(), QStringLiteral("4.25"));
    }

    // The unit follows the oz / g switch, and the save still stores ounces.
    switched.setGrams(true);
    EXPECT_TRUE(mendLabelTexts(switched.weightField()).contains(QStringLiteral("g")));
    // 4.25 oz is about 120.49 g, and the field shows whole grams: "120".
    EXPECT_EQ(switched.weightField()->text(), QStringLiteral("120"));
    switched.setGrams(false);
    EXPECT_TRUE(mendLabelTexts(switched.weightField()).contains(QStringLiteral("oz")));
    switched._save();
    ASSERT_EQ(services.archers().gear().size(), 1);
    // Going back, 120 g is about 4.233 oz, which the field rounds to 4.23. The tolerance of 0.001
    // tells that from both the 4.25 first typed and the unrounded 4.233.
    EXPECT_NEAR(services.archers().gear().first().weightOz, 4.23, 0.001);

    GearItem stabilizer;
    stabilizer.archerId = *archer.id;
    stabilizer.category = QStringLiteral("Front stabilizer");
    screenshotBoth(QStringLiteral("gear_form_stabilizer"),
                   [&] { return new GearForm(services.registry, archer, std::nullopt, stabilizer); }, {520, 640});
}

TEST_F(MendGearForm, DeleteAsksAboutTheGearByCategoryAndLabel)
{
    struct Case
    {
        QString category, brand, model, message;
    };
    // The second item has neither brand nor model, so its message has to be the category alone,
    // with no separator or gap left behind.
    for (const Case &c : std::vector<Case>{
             {QStringLiteral("Front stabilizer"), QStringLiteral("Doinker"), QStringLiteral("Platinum"),
              QStringLiteral("Front stabilizer · Doinker Platinum will be removed.")},
             {QStringLiteral("Quiver"), QString(), QString(), QStringLiteral("Quiver will be removed.")},
         }) {
        GearItem item;
        item.archerId = *archer.id;
        item.category = c.category;
        item.brand = c.brand;
        item.model = c.model;
        services.archers().saveGear(item);
        // Read back from the store to get the id the deletion needs. Each pass deletes its item
        // again, so the one just saved is the only one there.
        const GearItem saved = services.archers().gear().last();
        GearForm form(services.registry, archer, std::nullopt, saved);
        form.show();
        const QStringList question = mendDeleteQuestion(&form, true);
        EXPECT_TRUE(question.contains(QStringLiteral("Delete this gear?"))) << question.join(" | ").toStdString();
        EXPECT_TRUE(question.contains(c.message)) << question.join(" | ").toStdString();
        EXPECT_TRUE(services.archers().gear().isEmpty());
    }
}

TEST_F(MendPartnerForm, DeleteAsksAboutTheShootingPartner)
{
    RosterFriend sam;
    sam.archerId = *archer.id;
    sam.name = QStringLiteral("Sam");
    services.archers().saveRosterFriend(sam);
    const RosterFriend saved = services.archers().roster().first();

    FriendForm form(services.registry, archer, saved);
    form.show();
    // Cancelled the first time and confirmed the second, on the same form. The partner has to
    // survive the first round and be gone after the second.
    const QStringList question = mendDeleteQuestion(&form, false);
    EXPECT_TRUE(question.contains(QStringLiteral("Remove this shooting partner?"))) << question.join(" | ").toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Sam will no longer show up when picking archers for a new round.")))
        << question.join(" | ").toStdString();
    EXPECT_EQ(services.archers().roster().size(), 1) << "cancelled: nothing removed";
    mendDeleteQuestion(&form, true);
    EXPECT_TRUE(services.archers().roster().isEmpty());
}

TEST_F(MendPartnerForm, OnlyABlankNameIsRefused)
{
    struct Case
    {
        QString typed;
        bool saved;
    };
    for (const Case &c : std::vector<Case>{{QStringLiteral("   "), false},
                                           {QStringLiteral("Sam @ the range"), true},
                                           {QStringLiteral("  Alex "), true}}) {
        FriendForm form(services.registry, archer, std::nullopt);
        // Compared with the size before the save, as partners from earlier passes stay: the roster
        // goes from 0 to 0, then to 1, then to 2.
        const qsizetype before = services.archers().roster().size();
        form.nameField()->setText(c.typed);
        form._save();
        EXPECT_EQ(services.archers().roster().size(), before + (c.saved ? 1 : 0)) << c.typed.toStdString();
    }
    QStringList names;
    for (const RosterFriend &partner : services.archers().roster())
        names << partner.name;
    // The name was typed with spaces around it, so finding plain "Alex" shows that they were
    // trimmed before storing.
    EXPECT_TRUE(names.contains(QStringLiteral("Alex"))) << names.join(" | ").toStdString();
}
