// The gear list's active picker and the reminder form, open while a pull lands an
// edit of the row they change: Save keeps that edit and changes only its own fields.

#include "quiver_fixture.h"

#include "features/profiles/ui/gear/gear_list.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "widgets/adaptive_sheet.h"

#include <QPushButton>

class MendStaleRows : public QuiverTest
{
protected:
    // Another device's edit as the sync engine writes it: the column and a later stamp.
    void pulled(const QString &table, qint64 id, const QString &column, const QVariant &value)
    {
        clock.advanceMs(60000);
        db->db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = ? WHERE id = ?").arg(table, column),
                           {value, clock.nowMs(), id});
        QApplication::processEvents();
    }
    static QString messageBar(QWidget *page)
    {
        auto *bar = page->window()->findChild<QLabel *>(QStringLiteral("messageBar"));
        return bar && bar->isVisible() ? bar->text() : QString();
    }
};

TEST_F(MendStaleRows, ActivePickerKeepsARenamePulledWhileOpen)
{
    const qint64 archer = addArcher(QStringLiteral("Robin"));
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    GearList list(registry);
    list.resize(900, 800);
    list.show();
    QPointer<AdaptiveSheet> sheet = list.pickActive(true);
    ASSERT_TRUE(sheet);
    pulled(QStringLiteral("archers"), archer, QStringLiteral("name"), QStringLiteral("Robin Hood"));
    buttonWithText<QPushButton>(sheet, QStringLiteral("Hunter"))->click();
    QApplication::processEvents();
    EXPECT_EQ(archers->active()->name, QStringLiteral("Robin Hood"));
    EXPECT_EQ(archers->active()->activeBowId, bow.id);
    EXPECT_EQ(sync.runs, 1);
}

TEST_F(MendStaleRows, ActivePickerSaysSoWhenTheArcherWentMeanwhile)
{
    const qint64 archer = addArcher(QStringLiteral("Robin"));
    addBow(QStringLiteral("Hunter"));
    GearList list(registry);
    list.resize(900, 800);
    list.show();
    QPointer<AdaptiveSheet> sheet = list.pickActive(true);
    ASSERT_TRUE(sheet);
    pulled(QStringLiteral("archers"), archer, QStringLiteral("deleted_at"), clock.nowMs());
    buttonWithText<QPushButton>(sheet, QStringLiteral("Hunter"))->click();
    QApplication::processEvents();
    EXPECT_EQ(messageBar(&list), QStringLiteral("Couldn't save. Try again."));
    EXPECT_FALSE(archers->hasProfiles());
    EXPECT_EQ(sync.runs, 0);
}

TEST_F(MendStaleRows, ReminderFormKeepsADonePulledWhileOpen)
{
    MaintenanceReminder stored;
    stored.title = QStringLiteral("Wax string");
    stored.intervalDays = 14;
    stored.nextDate = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
    reminders->save(stored);
    const MaintenanceReminder opened = reminders->reminders().first();
    QWidget host;
    ReminderFormOptions options;
    options.existing = opened;
    QPointer<AdaptiveSheet> sheet = showReminderForm(&host, registry, options);
    auto *form = sheet->findChild<ReminderForm *>();
    ASSERT_NE(form, nullptr);
    const QDateTime done(QDate(2026, 3, 14), QTime(9, 0));
    pulled(QStringLiteral("reminders"), *opened.id, QStringLiteral("last_done"), done.toMSecsSinceEpoch());
    form->titleField()->setText(QStringLiteral("Wax and check string"));
    EXPECT_TRUE(form->save());
    const MaintenanceReminder saved = reminders->reminders().first();
    EXPECT_EQ(saved.title, QStringLiteral("Wax and check string"));
    EXPECT_EQ(saved.lastDone, done);
    delete sheet.data();
}
