// The first run from an empty database to a shell with an archer, a bow and an arrow.

#include "app/app_inputs.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/form_actions.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Types `text` into `target` key by key, as the keyboard would.
void typeInto(QWidget *target, const QString &text)
{
    // Events go straight to the target and are handled before sendEvent() returns, so the text is
    // in the field when this function ends. The key code is 0; the line edit inserts what the
    // event carries as text.
    target->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// The cast gives null when the field's editor is not a QLineEdit, and typeInto() would then
// dereference it.
QLineEdit *editorOf(RequiredTextField *field)
{
    return qobject_cast<QLineEdit *>(field->editor());
}

// Runs `act` on the sheet once it is shown.
void onSheet(const std::function<void(QWidget *)> &act)
{
    // The zero timer fires only once an event loop runs, so call onSheet() before the call that
    // opens the sheet; queued afterwards, it would come too late. The lambda copies `act`, which
    // may be a temporary. A failed ASSERT leaves only the lambda, not the test.
    QTimer::singleShot(0, [act] {
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        act(QApplication::activeModalWidget());
    });
}

} // namespace

// The steps build on one another: the bow and arrow sheets open on the shell, which appears only
// after the archer is saved. ASSERT guards the results that later steps dereference or depend on.
TEST(ProfilesRoad, EmptyDatabaseToShellWithArcherBowAndArrow)
{
    ProfileServices services;
    services.withGuestMode();
    // Set before the window is built, so the arm is already decided when onboarding first looks
    // for it.
    services.database->setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("guest"));

    QuivoraAppInputs inputs = appInputsFromServices(services.registry);
    // With no splash time the home page can be checked right after show(), without a wait.
    inputs.splashMs = 0;
    MainWindow window(services.registry, std::move(inputs));
    watchHomeInputs(services.registry, *window.app());
    window.resize(1100, 800);
    window.show();
    ASSERT_EQ(window.app()->home(), HomePage::Onboarding);

    // Arm "guest" on an undecided device: guest mode starts and the guest's first-run form shows.
    ProfileGate *gate = nullptr;
    // The lambda stores its find in `gate` by reference, so once the wait succeeds the pointer is
    // set and the gate is visible.
    ASSERT_TRUE(waitUntil([&] { return (gate = window.findChild<ProfileGate *>()) != nullptr && gate->isVisible(); }));
    EXPECT_EQ(services.funnel.count(QStringLiteral("guest_started")), 1);
    EXPECT_EQ(services.database->getSetting(QStringLiteral("walkthrough_pending")), QStringLiteral("1"));
    EXPECT_TRUE(window.findChildren<AccountGate *>().isEmpty());
    ArcherForm *form = gate->form();
    EXPECT_EQ(form->actions()->saveButton()->text(), QStringLiteral("Create profile"));
    EXPECT_EQ(form->actions()->cancelButton()->text(), QStringLiteral("Sign in"));

    // Without a style the form refuses and logs what was missing.
    typeInto(editorOf(form->nameField()), QStringLiteral("Robin"));
    form->actions()->saveButton()->click();
    EXPECT_EQ(services.funnel.count(QStringLiteral("profile_validation_failed")), 1);
    // The refused save must not leave a half-filled row behind.
    EXPECT_FALSE(services.archers().hasProfiles());

    // The same form goes on with "Robin" still in it; only the style was missing.
    form->setStyleValue(QStringLiteral("Compound"));
    form->actions()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window.app()->home() == HomePage::Shell; }));
    ASSERT_EQ(services.archers().archers().size(), 1);
    EXPECT_EQ(services.archers().archers().first().name, QStringLiteral("Robin"));
    EXPECT_EQ(services.archers().archers().first().style, QStringLiteral("Compound"));

    QWidget *shell = window.app()->shell();
    // Queued first because showBowForm() returns only with the finished result; the sheet has to
    // be filled in from inside its own event loop.
    onSheet([](QWidget *sheet) {
        auto *bow = sheet->findChild<BowForm *>();
        ASSERT_NE(bow, nullptr);
        typeInto(editorOf(bow->nameField()), QStringLiteral("Hunting rig"));
        typeInto(bow->field(QStringLiteral("Draw weight"))->lineEdit(), QStringLiteral("60"));
        typeInto(bow->field(QStringLiteral("Draw length"))->lineEdit(), QStringLiteral("28.5"));
        sheet->findChild<FormActions *>()->saveButton()->click();
    });
    const std::optional<BowProfile> bow = showBowForm(shell, services.registry, std::nullopt);
    // The id shows that the returned bow has been stored and is not just the form's values.
    ASSERT_TRUE(bow && bow->id);
    EXPECT_EQ(bow->drawWeightLbs, 60);

    onSheet([](QWidget *sheet) {
        auto *arrow = sheet->findChild<ArrowForm *>();
        ASSERT_NE(arrow, nullptr);
        typeInto(editorOf(arrow->nameField()), QStringLiteral("Target 400"));
        typeInto(arrow->field(QStringLiteral("Diameter"))->lineEdit(), QStringLiteral("0.246"));
        typeInto(arrow->field(QStringLiteral("GPI"))->lineEdit(), QStringLiteral("8.5"));
        typeInto(arrow->field(QStringLiteral("Length"))->lineEdit(), QStringLiteral("28"));
        sheet->findChild<FormActions *>()->saveButton()->click();
    });
    // This path reports through a callback instead of a return value, so the test polls an
    // optional that outlives the callback's reference to it.
    std::optional<qint64> arrowId;
    addArrowFromPicker(shell, services.registry, [&arrowId](qint64 id) { arrowId = id; });
    ASSERT_TRUE(waitUntil([&arrowId] { return arrowId.has_value(); }));

    ASSERT_EQ(services.profiles().bows().size(), 1);
    ASSERT_EQ(services.profiles().arrows().size(), 1);
    const ArrowProfile arrow = services.profiles().arrows().first();
    // 8.5 grains per inch over 28 inches gives 238, and the point adds 100 for 338; the other 46
    // grains of the 384 come from the rest of the estimate.
    EXPECT_EQ(arrow.totalWeightGrains, 384);
    // The point left blank stays blank; the weight counted it at its typical 100 gr.
    EXPECT_EQ(arrow.pointGrains, std::nullopt);

    // The rows are in the database file itself.
    auto reopened = AppDatabase::openFile(services.path);
    // A second AppDatabase on the same path counts with plain SQL, so the check does not rely on
    // the lists the services hand out.
    EXPECT_EQ(reopened->db().scalar(QStringLiteral("SELECT COUNT(*) FROM archers WHERE name = 'Robin'")).toInt(), 1);
    EXPECT_EQ(reopened->db().scalar(QStringLiteral("SELECT COUNT(*) FROM bows WHERE name = 'Hunting rig'")).toInt(), 1);
    EXPECT_EQ(reopened->db().scalar(QStringLiteral("SELECT COUNT(*) FROM arrows WHERE name = 'Target 400'")).toInt(), 1);
}
