// Home's "Active gear" dialog on one device while the other edits the same archer:
// Save changes only the gear of the archer as stored then, on both devices.

#include "sync_test_support.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/home/ui/active_gear_dialog.h"
#include "support/service_registry.h"
#include "theme/app_theme.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// Sends both events synchronously with sendEvent, so the widget's handlers have run when this
// returns. The release passes NoButton as the held buttons because the left one is no longer down
// by then.
void tapGearWidget(QWidget *widget)
{
    const QPoint at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Two devices share one in-memory backend. The dialog, both repositories and the registry work on
// device two's database, while device one only makes the competing edits. The repositories hold on
// to device two, so they are declared after it and destroyed before it.
class MendGearDialog : public ::testing::Test
{
protected:
    MendGearDialog()
    {
        const BackendSession session = memory.addUser(QStringLiteral("robin@example.test"));
        one.signIn(session);
        two.signIn(session);
        archerUuid = one.uuidOf(QStringLiteral("archers"), one.addArcher(QStringLiteral("Robin")));
        // Device one must upload Robin before device two runs, or the repositories loaded next
        // would find no archer.
        one.run();
        two.run();
        archers.load();
        profiles.load();
        registry.addExternal(archers);
        registry.addExternal(profiles);
        BowProfile bow;
        bow.name = QStringLiteral("Field bow");
        // Saved after both syncs, so at this point the bow exists on device two only.
        bowUuid = *profiles.saveBow(bow).uuid;
        host.resize(900, 700);
        host.show();
    }
    ~MendGearDialog() override
    {
        // The dialog goes before the repository it uses is disposed. If it is already gone, the
        // pointer is null and the delete does nothing.
        delete dialog.data();
        profiles.dispose();
    }

    void open()
    {
        ASSERT_TRUE(archers.active());
        dialog = pickActiveGear(&host, registry, *archers.active());
        ASSERT_TRUE(waitUntil([this] { return dialog->isVisible(); }));
    }
    // Picks `label` in the dialog's picker `field` as the user does: the field, then the row.
    void choose(const QString &field, const QString &label)
    {
        auto *picker = dialog->findChild<OptionPickerFieldBase *>(field);
        ASSERT_NE(picker, nullptr);
        tapGearWidget(picker);
        QWidget *list = nullptr;
        // The gear dialog may itself be the active modal widget, so the wait ends only when a
        // different, visible one takes over. The lambda captures by reference, which leaves that
        // widget in `list` for the search below.
        ASSERT_TRUE(waitUntil([&] {
            list = QApplication::activeModalWidget();
            return list && list != dialog && list->isVisible();
        }));
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *row : list->findChildren<QAbstractButton *>())
            if (row->isVisible() && (row->text() == label || row->accessibleName() == label))
                chosen = row;
        ASSERT_NE(chosen, nullptr) << label.toStdString();
        chosen->click();
        // Waits for the list to close, so that the next tap or Save reaches the gear dialog.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == dialog.data(); }));
    }
    void save() { dialog->findChild<QPushButton *>(QStringLiteral("gearSave"))->click(); }
    // Device one's edit, uploaded and then pulled by device two, while the dialog is open.
    void editOnDeviceOne(const QString &column, const QVariant &value)
    {
        // Row ids are local to a database, so the archer is looked up by the uuid both devices
        // share.
        const qint64 id = one.db().scalar(QStringLiteral("SELECT id FROM archers WHERE uuid = ?"), {archerUuid}).toLongLong();
        one.edit(QStringLiteral("archers"), id, column, value);
        one.run();
        two.tick(60000);
        two.run();
        QApplication::processEvents();
    }
    // An empty result means that the dialog is gone, that it has no problem field or that the
    // field holds no message.
    QString problem() const
    {
        auto *shown = !dialog ? nullptr : dialog->findChild<FormProblem *>(QStringLiteral("gearProblem"));
        return shown && shown->message() ? *shown->message() : QString();
    }

    SyncMemoryBackend memory;
    SyncDevice one{memory, QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
    SyncDevice two{memory, QDateTime(QDate(2026, 3, 14), QTime(9, 31))};
    ArcherRepository archers{*two.database, two.clock};
    ProfileRepository profiles{*two.database, archers, two.clock};
    ServiceRegistry registry;
    QWidget host;
    QPointer<QDialog> dialog;
    QString archerUuid;
    QString bowUuid;
};

TEST_F(MendGearDialog, RenamePulledWhileOpenIsKeptOnBothDevices)
{
    open();
    editOnDeviceOne(QStringLiteral("name"), QStringLiteral("Robin Hood"));
    // Proves the rename arrived before Save; otherwise the test would not cover an edit pulled
    // while the dialog is open.
    ASSERT_EQ(archers.active()->name, QStringLiteral("Robin Hood"));

    choose(QStringLiteral("Bow"), QStringLiteral("Field bow"));
    save();
    ASSERT_TRUE(waitUntil([this] { return !dialog || !dialog->isVisible(); }));
    EXPECT_EQ(problem(), QString());
    // The dialog was opened on an archer named "Robin", so writing that whole archer back would
    // undo the rename here.
    EXPECT_EQ(archers.active()->name, QStringLiteral("Robin Hood"));

    two.tick(1000);
    two.run();
    one.tick(120000);
    one.run();
    for (SyncDevice *device : {&one, &two}) {
        EXPECT_EQ(device->value(QStringLiteral("archers"), QStringLiteral("name"), archerUuid).toString(),
                  QStringLiteral("Robin Hood"));
        // active_bow_id holds a local row id that may differ between devices, so it is compared
        // with the id the same bow uuid has on that device.
        const QVariant bowId = device->value(QStringLiteral("archers"), QStringLiteral("active_bow_id"), archerUuid);
        ASSERT_FALSE(bowId.isNull());
        EXPECT_EQ(device->value(QStringLiteral("bows"), QStringLiteral("id"), bowUuid).toLongLong(), bowId.toLongLong());
    }
}

TEST_F(MendGearDialog, FailedSaveIsShownAndTheDialogStaysOpen)
{
    open();
    choose(QStringLiteral("Bow"), QStringLiteral("Field bow"));
    // Device one deletes the archer; the pull lands before Save.
    editOnDeviceOne(QStringLiteral("deleted_at"), one.now() + 1);
    save();
    QApplication::processEvents();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(problem(), QStringLiteral("Couldn't save. Try again."));
    // The failed save must not bring the deleted archer back.
    EXPECT_EQ(two.count(QStringLiteral("archers"), QStringLiteral("deleted_at IS NULL")), 0);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Palette and style sheet are application-wide, so they are kept here and restored after the
    // loop for later tests.
    const QPalette palette = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    for (const bool dark : {false, true}) {
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
        QApplication::processEvents();
        dialog->grab().save(testArtifactDir() + QStringLiteral("/mend_gear_dialog_failed_")
                            + (dark ? QStringLiteral("dark.png") : QStringLiteral("light.png")));
    }
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
}

} // namespace
