// The gear list's active picker, the reminder form and the odometer's job dialog, open
// while a pull or a counting pass changes the row they edit: Save keeps that change and
// writes only its own fields.

#include "quiver_fixture.h"

#include "features/profiles/ui/gear/gear_list.h"
#include "features/tools/ui/odometer/bow_odometer_screen.h"
#include "features/tools/ui/odometer/odometer_dialogs.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "widgets/form_controls.h"
#include "widgets/adaptive_sheet.h"

#include <QLineEdit>
#include <QPushButton>

// Each test opens an editor on a row, changes that row behind it, saves, and reads the row back.
// An editor that wrote back its whole opening copy would undo the change made meanwhile, and the
// checks would show it.
class MendStaleRows : public QuiverTest
{
protected:
    // Another device's edit as the sync engine writes it: the column and a later stamp.
    void pulled(const QString &table, qint64 id, const QString &column, const QVariant &value)
    {
        // The clock moves first, so the stamp is later than the one the row got when it was saved.
        clock.advanceMs(60000);
        // Table and column names can't be bound in SQL and are put into the text; the value, the
        // stamp and the id are bound. The raw update goes past the repositories' own save methods.
        db->db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = ? WHERE id = ?").arg(table, column),
                           {value, clock.nowMs(), id});
        QApplication::processEvents();
    }
    static QString messageBar(QWidget *page)
    {
        // Searched from the window, since the bar need not be a child of the page. A hidden bar
        // reads as an empty string, so the page must be on show for its message to count.
        auto *bar = page->window()->findChild<QLabel *>(QStringLiteral("messageBar"));
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // A bow with one job, "Check nock" every 100 arrows, on the odometer's page.
    qint64 bowWithJob()
    {
        const qint64 archer = addArcher(QStringLiteral("Robin"));
        const BowProfile bow = addBow(QStringLiteral("Hunter"));
        activate(archer, bow.id);
        // The tests take `itemsFor(bow).first()` for this job, so it has to be saved before any
        // other job of the bow.
        BowServiceItem job;
        job.bowId = *bow.id;
        job.name = QStringLiteral("Check nock");
        job.intervalArrows = 100;
        odometer->saveItem(job);
        return *bow.id;
    }
};

TEST_F(MendStaleRows, ActivePickerKeepsARenamePulledWhileOpen)
{
    const qint64 archer = addArcher(QStringLiteral("Robin"));
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    GearList list(registry);
    list.resize(900, 800);
    list.show();
    // The sheet is open before the rename arrives, so whatever it read of the archer still says
    // "Robin".
    QPointer<AdaptiveSheet> sheet = list.pickActive(true);
    ASSERT_TRUE(sheet);
    pulled(QStringLiteral("archers"), archer, QStringLiteral("name"), QStringLiteral("Robin Hood"));
    buttonWithText<QPushButton>(sheet, QStringLiteral("Hunter"))->click();
    QApplication::processEvents();
    // Both changes have to survive: the name from the pull and the bow from the click.
    EXPECT_EQ(archers->active()->name, QStringLiteral("Robin Hood"));
    EXPECT_EQ(archers->active()->activeBowId, bow.id);
    // The pick asks for one sync run; the pulled write asks for none.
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
    // Filling `deleted_at` marks the archer as deleted while its row stays in the table.
    pulled(QStringLiteral("archers"), archer, QStringLiteral("deleted_at"), clock.nowMs());
    buttonWithText<QPushButton>(sheet, QStringLiteral("Hunter"))->click();
    QApplication::processEvents();
    EXPECT_EQ(messageBar(&list), QStringLiteral("Couldn't save. Try again."));
    // The failed pick must not bring the archer back, and with nothing saved no sync is asked for.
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
    // Read back after the save, because the form needs the stored id. This copy has no `lastDone`
    // yet.
    const MaintenanceReminder opened = reminders->reminders().first();
    QWidget host;
    ReminderFormOptions options;
    options.existing = opened;
    QPointer<AdaptiveSheet> sheet = showReminderForm(&host, registry, options);
    auto *form = sheet->findChild<ReminderForm *>();
    ASSERT_NE(form, nullptr);
    const QDateTime done(QDate(2026, 3, 14), QTime(9, 0));
    // The column holds milliseconds, so the time is converted here and has to come back as the
    // same QDateTime below.
    pulled(QStringLiteral("reminders"), *opened.id, QStringLiteral("last_done"), done.toMSecsSinceEpoch());
    form->titleField()->setText(QStringLiteral("Wax and check string"));
    EXPECT_TRUE(form->save());
    const MaintenanceReminder saved = reminders->reminders().first();
    EXPECT_EQ(saved.title, QStringLiteral("Wax and check string"));
    EXPECT_EQ(saved.lastDone, done);
    // Deleted ahead of `host`. Should the sheet be gone by now, the QPointer holds null and the
    // delete does nothing.
    delete sheet.data();
}

TEST_F(MendStaleRows, ServiceJobEditKeepsTheAlertCountedWhileOpen)
{
    const qint64 bow = bowWithJob();
    BowOdometerScreen page(registry);
    // The dialog is given the job as it was before the alert, with `alerted` still unset.
    QPointer<QDialog> dialog = page.editItem(bow, odometer->itemsFor(bow).first());
    auto *jobs = qobject_cast<ServiceJobDialog *>(dialog.data());
    ASSERT_NE(jobs, nullptr);
    // Arrows counted meanwhile (a round pulled from another device counts the same way):
    // the job falls due and its reminder is written.
    odometer->addManual(bow, 100);
    // 100 arrows on an interval of 100 make the job due, which sets `alerted` and writes one
    // reminder. The rest of the test depends on both.
    ASSERT_TRUE(odometer->itemsFor(bow).first().alerted);
    ASSERT_EQ(reminders->reminders().size(), 1);

    jobs->nameField()->setText(QStringLiteral("Check nocks"));
    // With 100 arrows counted, an interval of 90 leaves the job due, so the edit gives no reason
    // to clear the alert.
    jobs->intervalField()->setText(QStringLiteral("90"));
    jobs->findChild<QPushButton *>(QStringLiteral("save-job"))->click();
    QApplication::processEvents();
    // Closed either way: the dialog may already be deleted, or only hidden.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    const BowServiceItem stored = odometer->itemsFor(bow).first();
    EXPECT_EQ(stored.name, QStringLiteral("Check nocks"));
    EXPECT_EQ(stored.intervalArrows, 90);
    EXPECT_TRUE(stored.alerted);
    // One more arrow runs the due check again. Had Save written back the old `alerted`, this would
    // add a second reminder.
    odometer->addManual(bow, 1);
    EXPECT_EQ(reminders->reminders().size(), 1); // no second reminder for the same due job
}

TEST_F(MendStaleRows, ServiceJobGoneMeanwhileSaysSoAndStaysOpen)
{
    const qint64 bow = bowWithJob();
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto *page = new BowOdometerScreen(registry, &host);
    QPointer<QDialog> dialog = page->editItem(bow, odometer->itemsFor(bow).first());
    auto *jobs = qobject_cast<ServiceJobDialog *>(dialog.data());
    ASSERT_NE(jobs, nullptr);
    // The job goes while its dialog still holds a copy with the old id.
    odometer->deleteItem(*odometer->itemsFor(bow).first().id);

    jobs->nameField()->setText(QStringLiteral("Check nocks"));
    jobs->findChild<QPushButton *>(QStringLiteral("save-job"))->click();
    QApplication::processEvents();
    // The dialog has to exist before the lines below use it, and it stays open so the typed name
    // isn't lost.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    const auto *problem = dialog->findChild<FormProblem *>(QStringLiteral("job-problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->message().value_or(QString()), QStringLiteral("Couldn't save. Try again."));
    // Save must not create the job anew from the dialog's copy.
    EXPECT_TRUE(odometer->itemsFor(bow).isEmpty());
    for (const bool dark : {false, true}) {
        theme(dark);
        QApplication::processEvents();
        dialog->grab().save(testArtifactDir() + QStringLiteral("/mend_service_job_failed_")
                            + (dark ? QStringLiteral("dark.png") : QStringLiteral("light.png")));
    }
    // Back to light, so the dark theme isn't left on after the pictures.
    theme(false);
    delete dialog.data();
}
