// The archer form open while a pull lands another device's choice of gear: Save
// writes the form's own fields and keeps that choice.

#include "features/profiles/ui/forms/archer_form.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/form_controls.h"
#include "widgets/required_text_field.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(MendArcherForm, SaveKeepsGearChosenElsewhereWhileOpen)
{
    ProfileServices services;
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.location = QStringLiteral("Austin, TX");
    archer.style = QStringLiteral("Barebow");
    archer = services.archers().save(archer);
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    bow = services.profiles().saveBow(bow);

    ArcherFormOptions edit;
    edit.archer = archer;
    ArcherForm form(services.registry, edit);
    // The pull of another device's gear choice, stamped later than the row.
    services.database->db().rawUpdate(QStringLiteral("UPDATE archers SET active_bow_id = ?, updated_at = updated_at + 60000 "
                                                     "WHERE id = ?"),
                                      {*bow.id, *archer.id});
    QApplication::processEvents();
    ASSERT_EQ(services.archers().archers().first().activeBowId, bow.id);

    form.nameField()->setText(QStringLiteral("Robin Hood"));
    form._save();
    ASSERT_FALSE(form.problem()->message());
    const ArcherProfile saved = services.archers().archers().first();
    EXPECT_EQ(saved.name, QStringLiteral("Robin Hood"));
    EXPECT_EQ(saved.style, QStringLiteral("Barebow"));
    EXPECT_EQ(saved.activeBowId, bow.id);
    EXPECT_GT(saved.updatedAt, archer.updatedAt);
}
