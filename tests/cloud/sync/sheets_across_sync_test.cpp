// A sheet open on one device while a sync brings the other device's change to a field
// the sheet leaves alone: Save stores what the user changed in the sheet onto the row
// as pulled, so that both changes are kept, on both devices and at the stand-in.

#include "sync_test_support.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "support/service_registry.h"
#include "ui/open_sheet.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/number_field.h"

#include <QApplication>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Columns = std::vector<std::pair<QString, QVariant>>;

// Two devices signed in to one account at one backend. The repositories, the registry and the
// sheets belong to device two; device one edits its database rows directly and stands for the
// change made elsewhere. A test saves rows on device two, syncs both, then lets changeOnDeviceOne
// bring in a foreign change while a sheet is open.
class SteadySheetsAcrossSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        // The account has to exist before device two can sign in to it, so device one signs up
        // first.
        one.signUp(backend, email);
        two.signIn(email);
        archers.load();
        profiles.load();
        reminders.load();
        // The forms are given this registry, so what they save goes into device two's
        // repositories.
        registry.addExternal(archers);
        registry.addExternal(profiles);
        registry.addExternal(reminders);
        host.resize(1200, 800);
        host.show();
    }
    // Runs before the members are destroyed, while the archers and the database that `profiles`
    // refers to still exist.
    void TearDown() override { profiles.dispose(); }

    // Device one's change of the row `uuid`, a minute later, sent, then pulled by device two.
    void changeOnDeviceOne(const QString &table, const QString &uuid, const Columns &columns)
    {
        // The uuid identifies the row on both devices, while edits need device one's own id. A
        // missing row gives 0, which the assertion below catches.
        const qint64 id = one.db().scalar(QStringLiteral("SELECT id FROM %1 WHERE uuid = ?").arg(table), {uuid}).toLongLong();
        ASSERT_GT(id, 0) << "device one has the row";
        // The clock moves before the edit, so the change is made later than the version both
        // devices hold.
        one.tick(60000);
        for (const auto &[column, value] : columns)
            one.edit(table, id, column, value);
        // Order matters: device one has to send before device two runs, or there would be nothing
        // to pull.
        one.run();
        two.tick(60000);
        two.run();
        // Delivers events the pull left queued, so they are handled before the caller types into
        // the sheet.
        QApplication::processEvents();
    }
    // A column of the row `uuid` at the stand-in, as text.
    QString remote(const QString &table, const QString &uuid, const QString &column)
    {
        for (const QJsonValue &row : backend.rows(table))
            if (row.toObject().value(QStringLiteral("uuid")).toString() == uuid)
                return row.toObject().value(column).toVariant().toString();
        // Differs from the empty text of a null column, so a failed comparison shows which of the
        // two happened.
        return QStringLiteral("(no row)");
    }

    const QString email = QStringLiteral("sheets@example.test");
    // Members are built in the order declared: the backend before the devices that use it, and
    // `archers` before `profiles`, which takes it.
    DevBackend backend;
    SyncDevice one{backend};
    SyncDevice two{backend};
    ArcherRepository archers{*two.database, two.clock};
    ProfileRepository profiles{*two.database, archers, two.clock};
    ReminderRepository reminders{*two.database, two.clock};
    ServiceRegistry registry;
    QWidget host;
};

// Device two's rows, sent and pulled by device one before the sheets open.
struct Rows
{
    // These are copies from setup and do not follow later pulls. A sheet is opened with such a
    // copy, so its starting values are those from before device one's change.
    ArcherProfile archer;
    BowProfile bow;
    ArrowProfile arrow;
    GearItem gear;
    MaintenanceReminder reminder;
};

// One form under test. The loop calls `open`, applies `theirs` through device one, calls `type`,
// and presses Save itself. The expected row is `theirs` overlaid with `ours`.
struct SheetCase
{
    const char *name;
    const char *table;
    // Device one's change, to fields the sheet leaves alone.
    Columns theirs;
    // What device two's change in the sheet stores.
    Columns ours;
    std::function<QString(const Rows &)> uuidOf;
    std::function<void(QWidget *, ServiceRegistry &, const Rows &)> open;
    // Runs after the pull and changes a single input; columns the form works out from it are
    // listed in `ours` as well.
    std::function<void(AdaptiveSheet &)> type;
};

// Finds the field by its label in whichever of the two forms the sheet holds; a sheet with neither
// gives null.
NumberField *numberField(AdaptiveSheet &sheet, const QString &label)
{
    if (auto *bow = sheet.findChild<BowForm *>())
        return bow->field(label);
    if (auto *arrow = sheet.findChild<ArrowForm *>())
        return arrow->field(label);
    return nullptr;
}

void typeNumber(AdaptiveSheet &sheet, const QString &label, const QString &text)
{
    NumberField *field = numberField(sheet, label);
    ASSERT_NE(field, nullptr) << label.toStdString();
    // With the text selected, insert replaces it; otherwise 62 would be added to the digits of the
    // old weight.
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
}

TEST_F(SteadySheetsAcrossSync, BothChangesAreStoredAndSynced)
{
    Rows rows;
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.location = QStringLiteral("Lancaster, PA");
        archer.style = QStringLiteral("Compound");
        const qint64 archerId = *archers.save(archer).id;
        // save gives back the id, but the uuid is needed later, so the stored archer is looked up
        // again.
        for (const ArcherProfile &stored : archers.archers())
            if (stored.id == archerId)
                rows.archer = stored;
        BowProfile bow;
        bow.name = QStringLiteral("Field bow");
        bow.drawWeightLbs = 55;
        rows.bow = profiles.saveBow(bow);
        // A weight worked out from its parts: 10 gpi x 29 in + 100 point + 20 + 8 + 3 x 6.
        ArrowProfile arrow;
        arrow.name = QStringLiteral("X10");
        arrow.diameterIn = 0.2;
        arrow.lengthIn = 29;
        arrow.gpi = 10;
        arrow.pointGrains = 100;
        // The parts add up to this: 290 + 100 + 46 = 436. Device one's length of 31 makes it 310 +
        // 100 + 46 = 456, and a point of 120 on top of that makes 476, the figures in the arrow
        // case.
        arrow.totalWeightGrains = 436;
        rows.arrow = profiles.saveArrow(arrow);
        GearItem gear;
        gear.archerId = *rows.archer.id;
        gear.category = QStringLiteral("Sight");
        gear.brand = QStringLiteral("Axcel");
        archers.saveGear(gear);
        // This is the single gear item saved so far, so the front of the list is the one just
        // stored.
        rows.gear = archers.gear().front();
        MaintenanceReminder reminder;
        reminder.title = QStringLiteral("Wax the string");
        reminder.intervalDays = 14;
        reminder.nextDate = two.clock.now().addDays(14);
        reminders.save(reminder);
        rows.reminder = reminders.reminders().front();
    }
    // Device two sends the new rows and device one then pulls them; changeOnDeviceOne relies on
    // finding them there.
    two.tick(1000);
    two.run();
    one.run();

    const SheetCase cases[] = {
        {"archer", "archers", {{"name", QStringLiteral("Robin Hood")}}, {{"goals", QStringLiteral("Shoot a 300")}},
         [](const Rows &r) { return *r.archer.uuid; },
         [](QWidget *host, ServiceRegistry &services, const Rows &r) { showArcherForm(host, services, r.archer); },
         [](AdaptiveSheet &sheet) {
             auto *goals = sheet.findChild<QPlainTextEdit *>();
             ASSERT_NE(goals, nullptr);
             goals->setPlainText(QStringLiteral("Shoot a 300"));
         }},
        {"bow", "bows", {{"brace_height_in", 7.25}}, {{"draw_weight_lbs", 62}},
         [](const Rows &r) { return *r.bow.uuid; },
         [](QWidget *host, ServiceRegistry &services, const Rows &r) { showBowForm(host, services, r.bow); },
         [](AdaptiveSheet &sheet) { typeNumber(sheet, QStringLiteral("Draw weight"), QStringLiteral("62")); }},
        // A worked-out weight follows both: their length (and the weight it gave) and our point.
        {"arrow", "arrows", {{"length_in", 31}, {"total_weight_grains", 456}},
         {{"point_grains", 120}, {"total_weight_grains", 476}},
         [](const Rows &r) { return *r.arrow.uuid; },
         [](QWidget *host, ServiceRegistry &services, const Rows &r) { showArrowForm(host, services, r.arrow); },
         [](AdaptiveSheet &sheet) { typeNumber(sheet, QStringLiteral("Point"), QStringLiteral("120")); }},
        {"gear", "gear", {{"notes", QStringLiteral("Pins set for 20-60")}}, {{"model", QStringLiteral("Achieve XP")}},
         [](const Rows &r) { return *r.gear.uuid; },
         [](QWidget *host, ServiceRegistry &services, const Rows &r) {
             showGearForm(host, services, r.archer, r.gear, std::nullopt);
         },
         [](AdaptiveSheet &sheet) {
             auto *form = sheet.findChild<GearForm *>();
             ASSERT_NE(form, nullptr);
             QLineEdit *model = nullptr;
             // The input is recognised by its placeholder text, so a changed placeholder in the
             // form fails the assertion below.
             for (QLineEdit *edit : form->findChildren<QLineEdit *>())
                 if (edit->placeholderText() == QLatin1String("Model"))
                     model = edit;
             ASSERT_NE(model, nullptr);
             model->setText(QStringLiteral("Achieve XP"));
         }},
        {"reminder", "reminders", {{"interval_days", 21}}, {{"notes", QStringLiteral("Both cables too")}},
         [](const Rows &r) { return *r.reminder.uuid; },
         [](QWidget *host, ServiceRegistry &services, const Rows &r) {
             ReminderFormOptions options;
             // Passing the stored reminder opens the form on that row, whose uuid the checks use
             // afterwards.
             options.existing = r.reminder;
             showReminderForm(host, services, options);
         },
         [](AdaptiveSheet &sheet) {
             auto *notes = sheet.findChild<QPlainTextEdit *>(QStringLiteral("notes"));
             ASSERT_NE(notes, nullptr);
             notes->setPlainText(QStringLiteral("Both cables too"));
         }},
    };

    // The cases share both devices and run in order, but each checks a row in a table of its own,
    // so an earlier case does not alter a later one's expected values.
    for (const SheetCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromUtf8(c.table);
        const QString uuid = c.uuidOf(rows);
        // Stays false when an assertion leaves the callback early, so the expectation after it
        // fails too.
        bool closed = false;
        withOpenSheet([&] { c.open(&host, registry, rows); },
                  [&](AdaptiveSheet &sheet) {
                      changeOnDeviceOne(table, uuid, c.theirs);
                      // Proves that the foreign change is in device two's database before anything
                      // is typed. Without this, a pull arriving after Save could give the same
                      // final row and the open sheet would go untested.
                      for (const auto &[column, value] : c.theirs)
                          EXPECT_EQ(two.value(table, column, uuid).toString().toStdString(), value.toString().toStdString())
                              << "the pull landed while the sheet was open";
                      c.type(sheet);
                      // The sheet may be deleted once it closes. QPointer then turns null, so the
                      // wait accepts either a deleted or a hidden sheet without touching freed
                      // memory.
                      QPointer<AdaptiveSheet> alive(&sheet);
                      auto *actions = sheet.findChild<FormActions *>();
                      ASSERT_NE(actions, nullptr);
                      actions->saveButton()->click();
                      closed = waitUntil([&] { return !alive || !alive->isVisible(); });
                  });
        EXPECT_TRUE(closed) << "Save closed the sheet";

        // Device two runs first to send the saved row, then device one pulls it.
        two.tick(1000);
        two.run();
        one.tick(120000);
        one.run();
        // Ours wins where both changed a column (the arrow's weight).
        QMap<QString, QVariant> expected;
        // Inserting an existing key replaces its value, so `theirs` goes in first. For the arrow,
        // 456 becomes 476, while length 31 and point 120 stand side by side.
        for (const auto &[column, value] : c.theirs)
            expected.insert(column, value);
        for (const auto &[column, value] : c.ours)
            expected.insert(column, value);
        for (auto at = expected.cbegin(); at != expected.cend(); ++at) {
            SCOPED_TRACE(at.key().toStdString());
            // Values are compared as text because the database, JSON and the table above may hold
            // a number in different types: 31 as an integer and as a double both read "31".
            const std::string value = at.value().toString().toStdString();
            EXPECT_EQ(two.value(table, at.key(), uuid).toString().toStdString(), value) << "stored on the device";
            // Checking the backend separately from both devices shows whether a lost change was
            // missed by the save, the upload or the other device's pull.
            EXPECT_EQ(remote(table, uuid, at.key()).toStdString(), value) << "at the stand-in";
            EXPECT_EQ(one.value(table, at.key(), uuid).toString().toStdString(), value) << "on the other device";
        }
    }
}

} // namespace
