// A new user's first contact, by clicks and keys: sign-up on the stand-in backend
// with the mailed code, the first archer, a bow and an arrow added from the sight
// tape's pickers, the sight tape filled in, left and opened again, and two
// restarts: one without a system keyring, one with a keyring that works again.

#include "app/app_shell.h"
#include "cloud/auth_service.h"
#include "common/dev_backend.h"
#include "data/app_database.h"
#include "data/profile_repository.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/sight_tape/ui/tape_preview.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "platform/keyring_with_file_fallback.h"
#include "platform/memory_secure_storage.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "widgets/form_actions.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

const QString email = QStringLiteral("robin@example.com");
const QString password = QStringLiteral("Archery-123");

void typeInto(QWidget *target, const QString &text)
{
    target->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// A click the way the window system delivers it: press and release at one point
// of the window, each going to whatever is under the pointer at that moment.
void clickThroughWindow(QWidget *target)
{
    QWindow *window = target->window()->windowHandle();
    const QPointF at = target->mapTo(target->window(), QRectF(target->rect()).center().toPoint());
    const QPointF global = target->window()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QApplication::processEvents();
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

// A button of `root` with `text` once it shows (a rebuilt card shows its new
// controls at the next turn of the event loop); none after a few seconds.
QAbstractButton *visibleButton(QWidget *root, const QString &text)
{
    QAbstractButton *found = nullptr;
    waitUntil([&] {
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible())
                return (found = b) != nullptr;
        return false;
    });
    return found;
}

// Runs `act` on the modal window holding a `Form` once it is up (forms open with their
// own loop, from a choice sheet's row); gives up after ten seconds.
template<class Form>
void onModalWith(std::function<void(QWidget *, Form *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, ticks] {
        QWidget *modal = QApplication::activeModalWidget();
        Form *form = modal ? modal->findChild<Form *>() : nullptr;
        if (!form && ++*ticks < 500)
            return;
        poll->stop();
        poll->deleteLater();
        if (form)
            act(modal, form);
    });
    poll->start();
}

// A click on the section's destination in the rail (or the bottom bar when narrow).
void clickSection(AppShell *shell, int section)
{
    SectionNavigation *navigation = shell->isWide() ? shell->rail() : shell->bottomBar();
    clickCentre(navigation->destination(section));
    QApplication::processEvents();
}

// The window as it looks now, in the theme that is on and then in the other, which
// stays on: one restyle of the whole program a picture.
void snapBothThemes(QWidget *window, ScopedAppTheme &theme, const QString &name)
{
    const bool darkNow = theme.isDark();
    for (const bool dark : {darkNow, !darkNow}) {
        theme.apply(dark);
        // Pages rebuilt for the new palette show their new children a turn later.
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        window->grab().save(testArtifactDir()
                            + QStringLiteral("/%1_%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

bool hasPreview(SightTapeScreen *screen)
{
    for (TapePreview *preview : screen->findChildren<TapePreview *>())
        if (preview->isVisible())
            return true;
    return false;
}

RunningProgram::Setup setupFor(const QString &dataDir, std::function<std::unique_ptr<SecureStorage>()> keyring)
{
    RunningProgram::Setup setup;
    setup.dataDir = dataDir;
    setup.keyring = std::move(keyring);
    // The signed-out start opens on the account card (another preview arm may show the tour first).
    setup.seed = [](AppDatabase &database) {
        database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    };
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    return setup;
}

std::unique_ptr<SecureStorage> missingKeyring()
{
    auto keyring = std::make_unique<MemorySecureStorage>();
    keyring->makeUnavailable();
    return keyring;
}

void signUp(RunningProgram &program, DevBackend &backend)
{
    AccountCard *card = shown<AccountCard>(&program.window());
    ASSERT_NE(card, nullptr);
    QAbstractButton *create = visibleButton(card, QStringLiteral("Create account with email"));
    ASSERT_NE(create, nullptr);
    clickCentre(create);
    typeInto(card->emailEdit(), email);
    typeInto(card->passwordEdit(), password);
    QAbstractButton *submit = visibleButton(card, QStringLiteral("Create account"));
    ASSERT_NE(submit, nullptr);
    clickCentre(submit);
    ASSERT_TRUE(waitUntil([&] { return card->mode() == AccountCard::Mode::pending && !card->busy(); }));

    // The code pasted in, then one click on Verify: the page it opens gets no click.
    card->codeEdit()->setText(backend.lastCode(email));
    QAbstractButton *verify = visibleButton(card, QStringLiteral("Verify"));
    ASSERT_NE(verify, nullptr);
    clickThroughWindow(verify);
    AuthService &auth = program.registry().get<AuthService>();
    ASSERT_TRUE(waitUntil([&] { return auth.signedIn(); }));
    ArcherForm *form = shown<ArcherForm>(&program.window());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a confirmation came up over the next page";
}

void createFirstArcher(RunningProgram &program)
{
    ArcherForm *form = shown<ArcherForm>(&program.window());
    ASSERT_NE(form, nullptr);
    typeInto(qobject_cast<QLineEdit *>(form->nameField()->editor()), QStringLiteral("Robin"));
    OptionPickerFieldBase *style = pickerNamed(form, QStringLiteral("Style of archery"));
    ASSERT_NE(style, nullptr);
    ASSERT_TRUE(chooseLabel(style, QStringLiteral("Recurve")));
    clickCentre(form->actions()->saveButton());
    ASSERT_TRUE(waitUntil([&] { return program.shell() && program.shell()->isVisible(); }));

    // A new user's shell opens with the walkthrough over it; "Skip" leaves it.
    auto *walkthrough = shown<WalkthroughScreen>(&program.window());
    ASSERT_NE(walkthrough, nullptr);
    const QPointer<WalkthroughScreen> leaving(walkthrough);
    clickCentre(walkthrough->skipButton());
    ASSERT_TRUE(waitUntil([&] { return !leaving || !leaving->isVisible(); }));
}

// Adds a bow, then an arrow, through the "Add a new ..." entries of the sight tape's pickers.
void addGearFromTheSightTape(SightTapeScreen *tape, ProfileRepository &profiles)
{
    onModalWith<BowForm>([](QWidget *sheet, BowForm *bow) {
        typeInto(qobject_cast<QLineEdit *>(bow->nameField()->editor()), QStringLiteral("Club recurve"));
        typeInto(bow->field(QStringLiteral("Draw weight"))->lineEdit(), QStringLiteral("34"));
        typeInto(bow->field(QStringLiteral("Draw length"))->lineEdit(), QStringLiteral("28"));
        clickCentre(sheet->findChild<FormActions *>()->saveButton());
    });
    ASSERT_TRUE(chooseAdd(pickerNamed(tape, QStringLiteral("Bow profile"))));
    // The form answers once saved, from the event loop.
    ASSERT_TRUE(waitUntil([&] {
        return profiles.bows().size() == 1
               && pickerNamed(tape, QStringLiteral("Bow profile"))->displayedText()
                      == profiles.bows().first().displayName();
    }));
    EXPECT_EQ(pickerNamed(tape, QStringLiteral("Bow profile"))->displayedText(), profiles.bows().first().displayName());

    onModalWith<ArrowForm>([](QWidget *sheet, ArrowForm *arrow) {
        typeInto(qobject_cast<QLineEdit *>(arrow->nameField()->editor()), QStringLiteral("Indoor 600"));
        typeInto(arrow->field(QStringLiteral("Diameter"))->lineEdit(), QStringLiteral("0.246"));
        typeInto(arrow->field(QStringLiteral("GPI"))->lineEdit(), QStringLiteral("8.5"));
        typeInto(arrow->field(QStringLiteral("Length"))->lineEdit(), QStringLiteral("28"));
        clickCentre(sheet->findChild<FormActions *>()->saveButton());
    });
    ASSERT_TRUE(chooseAdd(pickerNamed(tape, QStringLiteral("Arrow profile"))));
    ASSERT_TRUE(waitUntil([&] {
        return profiles.arrows().size() == 1
               && pickerNamed(tape, QStringLiteral("Arrow profile"))->displayedText() == QLatin1String("Indoor 600");
    }));
    EXPECT_EQ(pickerNamed(tape, QStringLiteral("Arrow profile"))->displayedText(), QStringLiteral("Indoor 600"))
        << "the arrow just added is the choice";
}

} // namespace

TEST(FirstContactRoad, SignUpFirstArcherGearSightTapeAndRestartsWithAndWithoutAKeyring)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const ScopedVariable url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    const ScopedVariable key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    TempDataDir data;
    QString signInFile;
    ScopedAppTheme theme(false);

    {
        RunningProgram program(setupFor(data.path(), missingKeyring));
        ASSERT_NO_FATAL_FAILURE(signUp(program, backend));
        ASSERT_NO_FATAL_FAILURE(createFirstArcher(program));
        ProfileRepository &profiles = program.registry().get<ProfileRepository>();

        AppShell *shell = program.shell();
        clickSection(shell, AppShell::Tools);
        SightTapeScreen *tape = shown<SightTapeScreen>(shell->currentStack());
        ASSERT_NE(tape, nullptr);
        ASSERT_NO_FATAL_FAILURE(addGearFromTheSightTape(tape, profiles));

        // Picked again from the list: each choice rebuilds the form under the picker.
        const QString bowName = profiles.bows().first().displayName();
        ASSERT_TRUE(chooseLabel(pickerNamed(tape, QStringLiteral("Bow profile")), QStringLiteral("Manual entry")));
        ASSERT_TRUE(chooseLabel(pickerNamed(tape, QStringLiteral("Bow profile")), bowName));
        ASSERT_TRUE(chooseLabel(pickerNamed(tape, QStringLiteral("Arrow profile")), QStringLiteral("Manual entry")));
        ASSERT_TRUE(chooseLabel(pickerNamed(tape, QStringLiteral("Arrow profile")), QStringLiteral("Indoor 600")));
        EXPECT_EQ(pickerNamed(tape, QStringLiteral("Bow profile"))->displayedText(), bowName);
        OptionPickerFieldBase *method = pickerNamed(tape, QStringLiteral("Method"));
        ASSERT_NE(method, nullptr);
        ASSERT_TRUE(chooseLabel(method, QStringLiteral("Launch speed + 2\u20134 marks")));
        ASSERT_TRUE(chooseLabel(pickerNamed(tape, QStringLiteral("Method")), QStringLiteral("Quick start")));

        typeInto(tape->field(TapeField::speed)->lineEdit(), QStringLiteral("280"));
        typeInto(tape->field(TapeField::sightRadius)->lineEdit(), QStringLiteral("32"));
        ASSERT_TRUE(waitUntil([&] { return hasPreview(tape); }));

        // Away to Home and back: the sight tape opened again draws its tape at once.
        clickSection(shell, AppShell::Home);
        clickSection(shell, AppShell::Tools);
        ToolTile *tile = nullptr;
        for (ToolTile *t : shell->currentStack()->findChildren<ToolTile *>())
            if (t->title() == QLatin1String("Sight tape") && t->isVisible())
                tile = t;
        ASSERT_NE(tile, nullptr);
        clickCentre(tile);
        QApplication::processEvents();
        SightTapeScreen *again = nullptr;
        for (SightTapeScreen *s : shell->currentStack()->findChildren<SightTapeScreen *>())
            if (s->isVisible() && s != tape)
                again = s;
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(hasPreview(again));
        snapBothThemes(&program.window(), theme, QStringLiteral("first_contact_tape_reopened"));
        signInFile = program.registry().get<KeyringWithFileFallback>().fallbackPath();
        EXPECT_TRUE(program.registry().get<KeyringWithFileFallback>().keptInFile());
    }

    // Restarted on a system without a keyring: still signed in, from the owner-only file.
    {
        RunningProgram program(setupFor(data.path(), missingKeyring));
        EXPECT_TRUE(program.registry().get<AuthService>().signedIn());
        ASSERT_TRUE(QFileInfo::exists(signInFile));
        EXPECT_EQ(QFileInfo(signInFile).permissions(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        clickSection(program.shell(), AppShell::Profile);
        auto *card = shown<AccountCard>(program.shell()->currentStack());
        ASSERT_NE(card, nullptr);
        QLabel *notice = card->findChild<QLabel *>(QStringLiteral("signInFileNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(),
                  QStringLiteral("No system keyring was found, so your sign-in is kept in a file only you can read."));
        snapBothThemes(&program.window(), theme, QStringLiteral("first_contact_account_file"));
    }

    // Restarted with a keyring that works: it takes the session over, the file goes.
    MemorySecureStorage *keyring = nullptr;
    {
        RunningProgram program(setupFor(data.path(), [&keyring] {
            auto working = std::make_unique<MemorySecureStorage>();
            keyring = working.get();
            return working;
        }));
        EXPECT_TRUE(program.registry().get<AuthService>().signedIn());
        EXPECT_FALSE(QFileInfo::exists(signInFile));
        ASSERT_NE(keyring, nullptr);
        EXPECT_FALSE(keyring->entries().isEmpty());
        clickSection(program.shell(), AppShell::Profile);
        auto *card = shown<AccountCard>(program.shell()->currentStack());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("signInFileNotice")), nullptr);
    }
}

TEST(FirstContactRoad, ARestartNeverOpensTheCodePageOfAnEarlierRun)
{
    RunningProgram::Setup setup = setupFor(QString(), missingKeyring);
    setup.seed = [fixArm = setup.seed](AppDatabase &database) {
        fixArm(database);
        database.setSetting(QStringLiteral("pending_confirmation_email"), email);
    };
    RunningProgram program(setup);
    AccountCard *card = shown<AccountCard>(&program.window());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(program.settle());
    EXPECT_EQ(card->mode(), AccountCard::Mode::home);
    for (QAbstractButton *b : card->findChildren<QAbstractButton *>())
        EXPECT_FALSE(b->isVisible() && b->text() == QLatin1String("Verify")) << "the code page of an earlier run";
}
