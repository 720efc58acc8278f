// A walk by keys at 1200 x 800 through the places where the program puts the keys
// itself or builds a list again under them: the welcome forms (before and after the
// code verifies), the Profile section by Ctrl+5, Coaching's reminders (✓, a Save, a
// sync that changes nothing and one that changes another reminder), Group analysis ›
// Add photo, the event sheet on Home, the Sight-mark log's Open Gear, the sight tape's
// Print, the coaching note, a round ended from its card and an achievement over a
// tuning step. After each step the keys are on the page's
// own control (the very one where a step names it), never on a control that ends
// something, and an Enter there does not change the section.
#include "app/app_shell.h"
#include "celebration/celebration_service.h"
#include "celebration/ui/celebration_overlay.h"
#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/sync_service.h"
#include "common/dev_backend.h"
#include "common/focus_watch.h"
#include "common/loopback_http_server.h"
#include "common/stand_in_event_feed.h"
#include "common/tear_image_generator.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_store.h"
#include "data/event_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "features/coaching/ui/coaching_screen.h"
#include "features/events/event_services.h"
#include "features/events/ui/event_sheet.h"
#include "features/home/ui/home_screen.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/gear/gear_screen.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "features/tools/ui/sight_marks/sight_mark_log_screen.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "platform/memory_secure_storage.h"
#include "platform/print_service.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/media_picker.h"
#include "widgets/expandable_section.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/dialog_stand_in.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace steady_places {

const QString kPassword = QStringLiteral("arrows-and-bows-42");

using DeskChecks::buttonLabelled;
using DeskChecks::keysName;

// Enter on `control` once the keys are on it, as Tab brings them there.
void pressByKeys(QWidget *control)
{
    ASSERT_NE(control, nullptr);
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), control);
    typeKey(control->window(), Qt::Key_Return);
    QApplication::processEvents();
}

// The photo picker: a modal stand-in with its own event loop that answers nothing.
class CancellingPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        ++opened;
        runStandInDialog(parent, QStringLiteral("Choose a photo"));
        return std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *) override { return std::nullopt; }
    int opened = 0;
};

ArcheryEvent clubShoot(int number)
{
    ArcheryEvent event;
    event.source = QStringLiteral("asa");
    event.series = QStringLiteral("ASA");
    event.title = QStringLiteral("Club shoot %1").arg(number);
    event.startDate = QDateTime(QDate::currentDate().addDays(20 + 3 * number), QTime(0, 0));
    event.location = QStringLiteral("Columbus, OH");
    return event;
}

// A compound bow and an arrow, both Robin's active gear, for the tuning pages.
void activeCompoundGear(ServiceRegistry &registry)
{
    ProfileRepository &profiles = registry.get<ProfileRepository>();
    BowProfile bow;
    bow.name = QStringLiteral("Club compound");
    bow = profiles.saveBow(bow);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Target 405");
    arrow = profiles.saveArrow(arrow);
    ArcherRepository &archers = registry.get<ArcherRepository>();
    ArcherProfile archer = *archers.active();
    archer.style = QStringLiteral("Compound");
    archer.activeBowId = bow.id;
    archer.activeArrowId = arrow.id;
    archers.save(archer);
}

class SteadyPlacesWalk : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(backend.isRunning()); }
    void TearDown() override
    {
        MediaPicker::setCurrent(nullptr);
        program.reset();
        setAppPrintService(nullptr);
    }

    // The program over the stand-in; with `archer`, Robin's guest data with two
    // practice reminders and a few events, else the first run's welcome.
    void start(bool archer, const std::function<void(ServiceRegistry &)> &more = {})
    {
        RunningProgram::Setup setup;
        setup.keyring = [] { return std::make_unique<MemorySecureStorage>(); };
        setup.seed = [archer](AppDatabase &database) {
            if (archer) {
                seedGuestArcher(database);
                for (int i = 1; i <= 3; ++i)
                    database.db().insert(QStringLiteral("events"), clubShoot(i).toRow(QDateTime::currentDateTime()));
            }
            database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
        };
        setup.afterStart = [archer, more](ServiceRegistry &registry) {
            registry.add<HostLookup>(std::make_unique<OnlineLookup>());
            if (!archer)
                return;
            if (more)
                more(registry);
            registry.get<EventRepository>().load();
            for (const char *title : {"Blank bale", "Long distance"}) {
                MaintenanceReminder reminder;
                reminder.title = QString::fromUtf8(title);
                reminder.category = QStringLiteral("practice");
                reminder.intervalDays = 7;
                reminder.nextDate = QDateTime::currentDateTime().addDays(2);
                registry.get<ReminderRepository>().save(reminder);
            }
        };
        program = std::make_unique<RunningProgram>(setup);
        window().resize(1200, 800);
    }

    // A new account for `email`, signed in by its code; the window active with the
    // first sync over.
    void signUp(const QString &email)
    {
        AuthService &auth = program->registry().get<AuthService>();
        awaitResult(auth.signUp(email, kPassword));
        awaitResult(auth.verifySignupCode(email, backend.lastCode(email)));
        ASSERT_TRUE(auth.signedIn());
        activate();
        ASSERT_TRUE(waitUntil([&] { return shell() && shell()->isVisible(); }));
        ASSERT_TRUE(waitUntil([&] { return sync().firstSyncDone() && !sync().running(); }));
        ASSERT_TRUE(program->settle());
    }

    // The visible control that reads or is named `name` under `root` (the window).
    QWidget *control(const QString &name, QWidget *root = nullptr)
    {
        for (QWidget *w : (root ? root : &window())->findChildren<QWidget *>()) {
            const auto *button = qobject_cast<QAbstractButton *>(w);
            if (w->isVisible() && FocusLanding::isControl(w)
                && (w->accessibleName() == name || (button && button->text() == name)))
                return w;
        }
        return nullptr;
    }

    // The folded sections around `part` opened by keys, outermost first.
    void reveal(QWidget *part)
    {
        QList<ExpandableSection *> folded;
        for (QWidget *w = part->parentWidget(); w; w = w->parentWidget())
            if (auto *section = qobject_cast<ExpandableSection *>(w); section && !section->isExpanded())
                folded.prepend(section);
        for (ExpandableSection *section : folded) {
            pressByKeys(section->tile());
            ASSERT_TRUE(waitUntil([&] { return section->isExpanded(); }));
        }
        ASSERT_TRUE(program->settle());
    }

    // The tool `title` opened by keys from the Tools section's list, its folded
    // section opened first where it lies in one.
    void openTool(const QString &title)
    {
        section(AppShell::Tools);
        ToolsList *list = shown<ToolsList>(&window());
        ASSERT_NE(list, nullptr);
        ToolTile *tile = list->tile(title);
        ASSERT_NE(tile, nullptr) << "no tool " << title.toStdString();
        reveal(tile);
        ASSERT_TRUE(waitUntil([&] { return (tile = list->tile(title)) && tile->isVisible(); }))
            << title.toStdString() << " does not show";
        pressByKeys(tile);
        ASSERT_TRUE(program->settle());
    }

    int depthOf(QWidget *page)
    {
        for (QWidget *w = page; w; w = w->parentWidget())
            if (auto *stack = qobject_cast<NavigationStack *>(w))
                return stack->depth();
        return 0;
    }

    void activate()
    {
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    }

    MainWindow &window() { return program->window(); }
    AppShell *shell() { return program->shell(); }
    SyncService &sync() { return program->registry().get<SyncService>(); }

    // A run asked for now, waited for to its end.
    void syncNow()
    {
        QFuture<void> run = sync().syncFresh();
        ASSERT_TRUE(waitUntil([&] { return run.isFinished(); }));
        ASSERT_TRUE(program->settle());
    }

    // Where the keys are wrong after `step`: off the page, on a control that ends
    // something, or (when `expected` is given) on another control than that one.
    ::testing::AssertionResult keysOn(const std::string &step, QWidget *expected = nullptr)
    {
        const auto wrong = [&]() -> std::string {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !FocusLanding::isControl(focus) || !focus->isVisible())
                return "no control: " + keysName();
            if (shell() && (shell()->rail()->isAncestorOf(focus) || shell()->bottomBar()->isAncestorOf(focus)))
                return "the rail: " + keysName();
            if (DestructiveControls::isDestructive(focus))
                return "a control that ends something: " + keysName();
            if (expected && focus != expected)
                return keysName() + " instead of " + DeskChecks::describe(expected).toStdString();
            return {};
        };
        if (!waitUntil([&] { return wrong().empty(); }))
            return ::testing::AssertionFailure() << "after " << step << " the keys are on " << wrong();
        if (!program->settle())
            return ::testing::AssertionFailure() << "the program does not come to rest after " << step;
        if (const std::string now = wrong(); !now.empty())
            return ::testing::AssertionFailure() << "once at rest after " << step << " the keys are on " << now;
        return ::testing::AssertionSuccess();
    }

    // Enter where the keys are leaves the section as it was; a sheet it opens is
    // closed again.
    ::testing::AssertionResult enterKeepsTheSection(const std::string &step)
    {
        const int section = shell()->currentIndex();
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start();
        typeKey(&window(), Qt::Key_Return);
        const bool closed = waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
        closer.stop();
        activate();
        program->settle();
        if (!closed)
            return ::testing::AssertionFailure() << "Enter after " << step << " left a dialog open";
        if (shell()->currentIndex() != section)
            return ::testing::AssertionFailure() << "Enter after " << step << " changed the section to "
                                                 << shell()->currentIndex();
        return ::testing::AssertionSuccess();
    }

    void section(int index)
    {
        typeKey(&window(), Qt::Key_1 + index, Qt::ControlModifier, QString::number(index + 1));
        QApplication::processEvents();
        ASSERT_EQ(shell()->currentIndex(), index);
    }

    void snap(const QString &step)
    {
        for (const bool dark : {false, true}) {
            theme.apply(dark);
            program->settle();
            window().grab().save(testArtifactDir()
                                 + QStringLiteral("/steady_places_%1_%2.png").arg(step, dark ? "dark" : "light"));
        }
        theme.apply(false);
        program->settle();
    }

    // The reminder row of Coaching titled `title`, and its ✓.
    QWidget *reminderRow(const QString &title)
    {
        QWidget *card = nullptr;
        for (QWidget *w : window().findChildren<QWidget *>(QStringLiteral("remindersCard")))
            if (w->isVisible())
                card = w;
        if (!card)
            return nullptr;
        for (QWidget *row : card->findChildren<QWidget *>(QStringLiteral("denseRow")))
            if (row->isVisible() && row->accessibleName() == title)
                return row;
        return nullptr;
    }
    QToolButton *doneOf(QWidget *row) { return row ? row->findChild<QToolButton *>(QStringLiteral("reminderDone")) : nullptr; }

    // Another device's change to the stored reminder `title`: a new title, stamped later.
    void renameAtTheBackend(const QString &title, const QString &renamed)
    {
        QString uuid;
        for (const QJsonValue row : backend.rows(QStringLiteral("reminders")))
            if (row[QStringLiteral("title")].toString() == title)
                uuid = row[QStringLiteral("uuid")].toString();
        ASSERT_FALSE(uuid.isEmpty()) << title.toStdString() << " is not at the backend";
        const std::optional<BackendSession> &session = program->services().backend->session();
        ASSERT_TRUE(session);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("uuid"), QStringLiteral("eq.") + uuid);
        QJsonObject change{{QStringLiteral("title"), renamed},
                           {QStringLiteral("updated_at"),
                            SyncService::toRemoteTime(QDateTime::currentMSecsSinceEpoch() + 60'000)}};
        ASSERT_LT(backend.statusOf("PATCH", QStringLiteral("/rest/v1/reminders"), session->accessToken, query,
                                   QJsonDocument(change).toJson()),
                  300);
    }

    ScopedAppTheme theme{false};
    DevBackend backend;
    ScopedVariable url{"QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8()};
    ScopedVariable key{"QUIVORA_BACKEND_KEY", backend.key().toUtf8()};
    std::unique_ptr<RunningProgram> program;
};

TEST_F(SteadyPlacesWalk, TheWelcomeFormsTakeTheKeysInTheEmailFieldAndTheCodeLeavesThemOffSignOut)
{
    start(false);
    activate();
    AccountCard *card = shown<AccountCard>(&window());
    ASSERT_NE(card, nullptr);
    // Each email form opens with the keys in Email, where the user types the address.
    for (const QString &link : {QStringLiteral("Create account with email"), QStringLiteral("Sign in with email")}) {
        SCOPED_TRACE(link.toStdString());
        pressByKeys(buttonLabelled(&window(), link));
        EXPECT_TRUE(keysOn(link.toStdString(), card->emailEdit()));
        EXPECT_EQ(card->emailEdit()->echoMode(), QLineEdit::Normal);
        snap(link == QStringLiteral("Sign in with email") ? QStringLiteral("sign_in_form") : QStringLiteral("sign_up_form"));
        pressByKeys(buttonLabelled(&window(), QStringLiteral("Back")));
        ASSERT_EQ(card->mode(), AccountCard::Mode::home);
    }

    // The account made by keys; the code verifies itself as its sixth digit is typed.
    const QString email = QStringLiteral("robin@example.com");
    pressByKeys(buttonLabelled(&window(), QStringLiteral("Create account with email")));
    ASSERT_EQ(QApplication::focusWidget(), card->emailEdit());
    typeText(&window(), email);
    card->passwordEdit()->setFocus(Qt::TabFocusReason);
    typeText(&window(), kPassword);
    typeKey(&window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return card->mode() == AccountCard::Mode::pending && !card->busy(); }));
    EXPECT_TRUE(keysOn("the code's form", card->codeEdit()));
    AuthService &auth = program->registry().get<AuthService>();
    const QPointer<AccountCard> verifying(card);
    // Wherever the page goes next, the keys never rest on Sign out or Delete account
    // on the way, not even for a turn.
    const EndingLandings landings;
    typeText(&window(), backend.lastCode(email));
    ASSERT_TRUE(waitUntil([&] { return auth.signedIn(); }));
    ASSERT_TRUE(program->settle());
    EXPECT_TRUE(landings.none()) << "the keys went to a control that ends something: " << landings.described();
    EXPECT_FALSE(DestructiveControls::isDestructive(QApplication::focusWidget())) << keysName();
}

TEST_F(SteadyPlacesWalk, SignedInEachStepLeavesTheKeysOnItsPagesOwnControl)
{
    start(true);
    ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin@example.com")));
    ASSERT_TRUE(waitUntil([&] { return !sync().running() && backend.rows(QStringLiteral("reminders")).size() == 2; }));

    // Ctrl+5: the Profile page's first control that ends nothing, not Sign out.
    section(AppShell::Profile);
    EXPECT_TRUE(keysOn("Ctrl+5"));
    EXPECT_TRUE(enterKeepsTheSection("Ctrl+5"));
    snap(QStringLiteral("profile"));

    // ✓ on a reminder: the row and its ✓ stay, with the keys.
    section(AppShell::Coaching);
    const QPointer<QWidget> bale = reminderRow(QStringLiteral("Blank bale"));
    const QPointer<QWidget> distance = reminderRow(QStringLiteral("Long distance"));
    ASSERT_TRUE(bale && distance);
    const QPointer<QToolButton> done = doneOf(bale);
    pressByKeys(done);
    EXPECT_TRUE(keysOn("✓ on a reminder", done));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue row : backend.rows(QStringLiteral("reminders")))
            if (row[QStringLiteral("title")].toString() == QStringLiteral("Blank bale")
                && !row[QStringLiteral("last_done")].isNull())
                return !sync().running();
        return false;
    })) << "the ✓ was not synced";
    EXPECT_TRUE(keysOn("the sync after ✓", done));
    EXPECT_TRUE(enterKeepsTheSection("✓ on a reminder"));
    EXPECT_TRUE(keysOn("Enter on ✓", done));

    // A reminder's Save: the sheet gives the keys back to the row it was opened from.
    inSheet<ReminderForm>([&] { pressByKeys(bale); }, [](ReminderForm *form) {
        form->titleField()->setText(QStringLiteral("Blank bale, 3 m"));
        pressByKeys(form->findChild<FormActions *>()->saveButton());
    });
    activate();
    EXPECT_TRUE(keysOn("the reminder's Save", bale));
    EXPECT_TRUE(enterKeepsTheSection("the reminder's Save"));
    EXPECT_EQ(bale ? bale->accessibleName() : QString(), QStringLiteral("Blank bale, 3 m"));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue row : backend.rows(QStringLiteral("reminders")))
            if (row[QStringLiteral("title")].toString() == QStringLiteral("Blank bale, 3 m"))
                return !sync().running();
        return false;
    })) << "the Save was not synced";
    EXPECT_TRUE(keysOn("the sync after the Save", bale));
    snap(QStringLiteral("reminder_saved"));

    // A sync that changes nothing moves nothing; one that changes the other reminder
    // updates that row in place, the keys staying where they are.
    ASSERT_NO_FATAL_FAILURE(syncNow());
    EXPECT_TRUE(keysOn("a sync that changed nothing", bale));
    ASSERT_NO_FATAL_FAILURE(renameAtTheBackend(QStringLiteral("Long distance"), QStringLiteral("Long distance, 70 m")));
    ASSERT_NO_FATAL_FAILURE(syncNow());
    EXPECT_TRUE(keysOn("a sync that changed another reminder", bale));
    ASSERT_TRUE(distance);
    EXPECT_EQ(distance->accessibleName(), QStringLiteral("Long distance, 70 m"));

    // Group analysis › Add photo: a face is chosen by Enter and by Space.
    auto *picker = new CancellingPicker;
    const std::unique_ptr<CancellingPicker> ownPicker(picker);
    MediaPicker::setCurrent(picker);
    pressByKeys(control(QStringLiteral("Group analysis")));
    QPushButton *addPhoto = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QPushButton *b : window().findChildren<QPushButton *>(QStringLiteral("add-photo")))
            if (b->isVisible())
                addPhoto = b;
        return addPhoto != nullptr;
    }));
    pressByKeys(addPhoto);
    const std::pair<int, const char *> keys[] = {{Qt::Key_Return, ""}, {Qt::Key_Space, " "}};
    for (const auto &[k, text] : keys) {
        SCOPED_TRACE(k == Qt::Key_Space ? "Space" : "Enter");
        QListWidget *faces = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QListWidget *list : window().findChildren<QListWidget *>(QStringLiteral("formats")))
                if (list->isVisible())
                    faces = list;
            return faces != nullptr;
        }));
        faces->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        typeKey(&window(), Qt::Key_Down);
        const int before = picker->opened;
        const int page = shell()->currentIndex();
        typeKey(&window(), k, Qt::NoModifier, QString::fromLatin1(text));
        EXPECT_TRUE(waitUntil([&] { return picker->opened > before && !QApplication::activeModalWidget(); }))
            << "the face was not chosen";
        activate();
        EXPECT_EQ(shell()->currentIndex(), page);
        EXPECT_TRUE(keysOn("a face chosen by keys"));
    }
    snap(QStringLiteral("add_photo"));
    MediaPicker::setCurrent(nullptr);

    // The event sheet on Home opens with the keys on its first control.
    section(AppShell::Home);
    QWidget *event = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *row : window().findChildren<QWidget *>(QStringLiteral("eventRow")))
            if (row->isVisible() && FocusLanding::isControl(row))
                event = row;
        return event != nullptr;
    }));
    pressByKeys(event);
    EventSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QWidget *modal = QApplication::activeModalWidget();
        sheet = modal ? modal->findChild<EventSheet *>() : nullptr;
        return sheet && sheet->isVisible() && !sheet->loading();
    }));
    QApplication::setActiveWindow(sheet->window());
    ASSERT_TRUE(program->settle());
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && sheet->isAncestorOf(focus) && FocusLanding::isControl(focus)) << keysName();
    EXPECT_EQ(focus, FocusLanding::firstControl(sheet)) << keysName();
    sheet->window()->grab().save(testArtifactDir() + QStringLiteral("/steady_places_event_sheet_light.png"));
    static_cast<QDialog *>(sheet->window())->reject();
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    activate();
    EXPECT_TRUE(keysOn("the event sheet's close"));
}

// The Tools' own pages, the coaching note and a round ended from its card, signed in:
// the keys go back to the control the user left, on the page that was shown.
TEST_F(SteadyPlacesWalk, SignedInToolsTheCoachingNoteAndAnEndedRoundGiveTheKeysBack)
{
    RecordingPrintService printer;
    setAppPrintService(&printer);
    qint64 roundId = 0;
    start(true, [&roundId](ServiceRegistry &registry) { roundId = seedWalkGear(registry).id; });
    ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin.tools@example.com")));

    // Sight-mark log › Open Gear › Escape: the gear list took the log's place in the
    // pane, so Escape shows what the pane shows under it, with the keys on its own
    // control, never on the rail.
    ASSERT_NO_FATAL_FAILURE(openTool(QStringLiteral("Sight-mark log")));
    const QPointer<SightMarkLogScreen> log = shown<SightMarkLogScreen>(&window());
    ASSERT_TRUE(log);
    const QPointer<QWidget> openGear = control(QStringLiteral("Open Gear"), log);
    ASSERT_TRUE(openGear) << "the log shows no gear card";
    pressByKeys(openGear);
    ASSERT_NE(shown<GearScreen>(&window()), nullptr);
    ASSERT_TRUE(program->settle());
    typeKey(&window(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return showingNow<GearScreen>(&window()) == nullptr; }));
    EXPECT_TRUE(keysOn("Escape from Gear"));
    EXPECT_TRUE(enterKeepsTheSection("Escape from Gear"));
    snap(QStringLiteral("sight_mark_log_back"));

    // Sight tape › Print: Print waits while it works, then has the keys again.
    ASSERT_NO_FATAL_FAILURE(openTool(QStringLiteral("Sight tape")));
    const QPointer<SightTapeScreen> tape = shown<SightTapeScreen>(&window());
    ASSERT_TRUE(tape);
    const std::pair<TapeField, QString> typed[] = {{TapeField::speed, QStringLiteral("300")},
                                                   {TapeField::sightRadius, QStringLiteral("32")}};
    for (const auto &[field, text] : typed) {
        ASSERT_NE(tape->field(field), nullptr);
        ASSERT_NO_FATAL_FAILURE(reveal(tape->field(field)));
        tape->field(field)->lineEdit()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), tape->field(field)->lineEdit()) << keysName();
        typeText(&window(), text);
    }
    QPushButton *print = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        print = tape ? tape->button(QStringLiteral("Print")) : nullptr;
        return print && print->isEnabled();
    })) << "no tape to print";
    ASSERT_NO_FATAL_FAILURE(reveal(print));
    print = tape->button(QStringLiteral("Print"));
    ASSERT_TRUE(print && print->isVisible());
    pressByKeys(print);
    ASSERT_TRUE(waitUntil([&] { return printer.printed.size() == 1 && tape && !tape->busy(); }));
    EXPECT_TRUE(keysOn("Print", tape->button(QStringLiteral("Print"))));
    EXPECT_TRUE(enterKeepsTheSection("Print"));
    snap(QStringLiteral("sight_tape_printed"));

    // Coaching › Get a coaching note: the button waits while the note is written,
    // then has the keys again.
    section(AppShell::Coaching);
    const auto getNote = [&]() -> QPushButton * {
        for (QPushButton *b : window().findChildren<QPushButton *>(QStringLiteral("getNote")))
            if (b->isVisible())
                return b;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return getNote() && getNote()->isEnabled(); }));
    pressByKeys(getNote());
    ASSERT_TRUE(waitUntil([&] {
        return getNote() && getNote()->isEnabled() && getNote()->text() == QStringLiteral("Get another note");
    })) << "no note came";
    EXPECT_TRUE(keysOn("the coaching note", getNote()));
    snap(QStringLiteral("coaching_note"));

    // End round from the card's menu, then the finished scorecard left by Escape
    // twice: the keys stay in the Score section.
    section(AppShell::Score);
    QWidget *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : window().findChildren<QWidget *>(QStringLiteral("roundCard-%1").arg(roundId)))
            if (w->isVisible())
                card = w;
        return card != nullptr;
    }));
    pressByKeys(card);
    const QPointer<EndScorecardScreen> scorecard = shown<EndScorecardScreen>(&window());
    ASSERT_TRUE(scorecard);
    ASSERT_TRUE(program->settle());
    // "End round" chosen in the card's menu, and the question it asks then answered
    // by Enter, once the window manager gave it the keys. Each is looked for on every
    // turn of whichever loop runs, without a loop of its own that would hold the
    // menu's open.
    const auto onceReady = [this](std::function<bool()> ready, std::function<void()> act) {
        auto *poll = new QTimer(&window());
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, ready, act] {
            if (!ready())
                return;
            poll->stop();
            poll->deleteLater();
            act();
        });
        poll->start();
    };
    onceReady([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [] { chooseInMenu(QStringLiteral("End round")); });
    onceReady([] { return QApplication::activeModalWidget() != nullptr; }, [] {
        QWidget *question = QApplication::activeModalWidget();
        QApplication::setActiveWindow(question);
        typeKey(question, Qt::Key_Return);
    });
    pressByKeys(control(QStringLiteral("More"), scorecard));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<ShootRound> round = program->registry().get<ShootRepository>().byId(roundId);
        return round && round->finishedAt.has_value();
    })) << "the round was not ended";
    activate();
    QWidget *openCard = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (openCard = control(QStringLiteral("Open scorecard"))) != nullptr; }));
    ASSERT_TRUE(program->settle());
    pressByKeys(control(QStringLiteral("Open scorecard")));
    ASSERT_NE(shown<EndScorecardScreen>(&window()), nullptr);
    ASSERT_TRUE(program->settle());
    for (const char *step : {"the first Escape from the finished scorecard", "the second Escape"}) {
        typeKey(&window(), Qt::Key_Escape);
        EXPECT_TRUE(keysOn(step));
        EXPECT_EQ(shell()->currentIndex(), AppShell::Score) << step;
    }
    EXPECT_TRUE(enterKeepsTheSection("Escape twice from the finished scorecard"));
    snap(QStringLiteral("round_ended"));
}

// An achievement earned by a tuning step's first answer shows over the step; its
// "Nice!" by Enter gives the keys back to the step, whose session and place stay.
TEST_F(SteadyPlacesWalk, AnAchievementOverATuningStepGivesTheKeysBackToTheStep)
{
    struct Case
    {
        const char *name;
        const char *opener; // its text, accessible or object name
        const char *answer;
    };
    const Case cases[] = {{"setup", "Start initial setup", "Together"}, {"paper", "workflow-paper", "Nock high"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        program.reset();
        start(true, activeCompoundGear);
        ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin.%1@example.com").arg(QLatin1String(c.name))));
        ASSERT_NO_FATAL_FAILURE(openTool(QStringLiteral("Tuning")));
        QWidget *opener = control(QString::fromLatin1(c.opener));
        if (!opener)
            for (QWidget *w : window().findChildren<QWidget *>(QString::fromLatin1(c.opener)))
                if (w->isVisible())
                    opener = w;
        ASSERT_NE(opener, nullptr);
        pressByKeys(opener);
        const QPointer<TuningSessionScreen> session = shown<TuningSessionScreen>(&window());
        ASSERT_TRUE(session);
        ASSERT_TRUE(program->settle());
        const int depth = depthOf(session);
        QWidget *answer = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (answer = control(QString::fromLatin1(c.answer), session)) != nullptr; }));
        pressByKeys(answer);

        CelebrationService &celebrations = program->registry().get<CelebrationService>();
        CelebrationOverlay *overlay = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            celebrations.check();
            for (CelebrationOverlay *o : window().findChildren<CelebrationOverlay *>())
                if (o->isVisible() && !o->finished())
                    overlay = o;
            return overlay != nullptr;
        })) << "no achievement shows";
        overlay->setProgress(1.0);
        const QPointer<CelebrationOverlay> leaving(overlay);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == overlay->button(); })) << keysName();
        typeKey(&window(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !leaving || !leaving->isVisible(); }));

        const std::string step = std::string("Nice! over ") + c.answer;
        EXPECT_TRUE(keysOn(step));
        EXPECT_TRUE(session && session->isAncestorOf(QApplication::focusWidget())) << keysName();
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(),
                  QString::fromLatin1(c.answer));
        snap(QStringLiteral("achievement_%1").arg(QLatin1String(c.name)));
        EXPECT_TRUE(enterKeepsTheSection(step));
        EXPECT_TRUE(session && session->isVisible()) << "the tuning session was replaced";
        EXPECT_EQ(session ? depthOf(session) : 0, depth) << "the pane moved";
        EXPECT_EQ(shown<TuningSessionScreen>(&window()), session.data());
    }
}

// The same walk, at the places where the program must never leave the keys on a
// control that ends something, and where a control at work gets them back.
using SoundKeysWalk = SteadyPlacesWalk;

// A print dialog as the system's: a modal window whose own Print button takes the
// keys, answered on its loop's next turn.
class PrintDialogStandIn final : public PrintService
{
public:
    void print(QWidget *parent, const QByteArray &, const QString &) override
    {
        QDialog dialog(parent ? parent->window() : nullptr);
        dialog.setWindowTitle(QStringLiteral("Print"));
        auto *choose = new QPushButton(QStringLiteral("Print"), &dialog);
        (new QVBoxLayout(&dialog))->addWidget(choose);
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, choose] {
                choose->setFocus(Qt::OtherFocusReason);
                QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        dialog.exec();
        ++printed;
    }
    void share(QWidget *, const QByteArray &, const QString &) override {}
    int printed = 0;
};

// Ctrl+5 shows Profile with the keys on its first control that ends nothing, never on
// Sign out on the way; Sign out's question, asked by keys, answers Enter with
// "Stay signed in", where the keys start.
TEST_F(SoundKeysWalk, ProfileAndItsSignOutQuestionLeaveTheKeysOffSignOut)
{
    start(true);
    ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin@example.com")));
    {
        const EndingLandings landings;
        section(AppShell::Profile);
        EXPECT_TRUE(keysOn("Ctrl+5"));
        EXPECT_TRUE(landings.none()) << "the keys came to " << landings.described();
    }
    QWidget *signOut = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (signOut = control(QStringLiteral("Sign out"))) != nullptr; }));
    pressByKeys(signOut);
    QDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        question = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return question && question->isActiveWindow() && question->focusWidget();
    }));
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Sign out?"));
    auto *focus = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_NE(focus, nullptr) << keysName();
    EXPECT_EQ(focus->text(), QStringLiteral("Stay signed in"));
    EXPECT_TRUE(focus->isDefault());
    for (QPushButton *button : question->findChildren<QPushButton *>())
        EXPECT_FALSE(button->isDefault() && button != focus) << button->text().toStdString() << " is the default too";
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        QApplication::processEvents();
        question->grab().save(testArtifactDir()
                              + QStringLiteral("/sound_keys_sign_out_%1.png").arg(dark ? "dark" : "light"));
    }
    theme.apply(false);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), focus) << keysName();
    typeKey(question, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    activate();
    ASSERT_TRUE(program->settle());
    EXPECT_TRUE(program->registry().get<AuthService>().signedIn());
}

// A control at work keeps its claim on the keys while it works, a dialog it opened
// included: Print on the sight tape after the print dialog.
TEST_F(SoundKeysWalk, AControlAtWorkHasTheKeysBackOnceItWorks)
{
    struct Place
    {
        const char *what;
        // Opens the place; returns the control to press by keys.
        std::function<QWidget *()> open;
        // Waits for the work to be over.
        std::function<bool()> done;
        const char *control; // its text or accessible name, once done
    };
    PrintDialogStandIn printer;
    setAppPrintService(&printer);
    const Place places[] = {
        {"Print on the sight tape",
         [this]() -> QWidget * {
             openTool(QStringLiteral("Sight tape"));
             SightTapeScreen *tape = shown<SightTapeScreen>(&window());
             if (!tape)
                 return nullptr;
             const std::pair<TapeField, QString> typed[] = {{TapeField::speed, QStringLiteral("300")},
                                                            {TapeField::sightRadius, QStringLiteral("32")}};
             for (const auto &[field, text] : typed) {
                 reveal(tape->field(field));
                 tape->field(field)->lineEdit()->setFocus(Qt::TabFocusReason);
                 typeText(&window(), text);
             }
             QPushButton *print = nullptr;
             EXPECT_TRUE(waitUntil([&] { return (print = tape->button(QStringLiteral("Print"))) && print->isEnabled(); }));
             reveal(print);
             return tape->button(QStringLiteral("Print"));
         },
         [this, &printer] {
             SightTapeScreen *tape = shown<SightTapeScreen>(&window());
             return printer.printed == 1 && tape && !tape->busy();
         },
         "Print"},
    };
    start(true, [](ServiceRegistry &registry) { seedWalkGear(registry); });
    ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin.work@example.com")));
    for (const Place &place : places) {
        SCOPED_TRACE(place.what);
        QWidget *pressed = place.open();
        ASSERT_NE(pressed, nullptr);
        ASSERT_TRUE(program->settle());
        pressByKeys(pressed);
        ASSERT_TRUE(waitUntil(place.done));
        activate();
        ASSERT_TRUE(program->settle());
        EXPECT_TRUE(keysOn(place.what, control(QString::fromUtf8(place.control))));
    }
}

// The Profile page's Data buttons, pressed by keys while their work runs and after.
using SoundRunButtonKeys = SteadyPlacesWalk;

// Counts the runs of a piece of work that start: each notice that finds it running
// after one that did not.
class RunStarts
{
public:
    template<class Sender>
    RunStarts(Sender *sender, void (Sender::*changed)(), std::function<bool()> running)
        : _running(std::move(running)), _was(_running())
    {
        _watch = QObject::connect(sender, changed, [this] {
            const bool now = _running();
            _starts += now && !_was;
            _was = now;
        });
    }
    ~RunStarts() { QObject::disconnect(_watch); }
    RunStarts(const RunStarts &) = delete;
    RunStarts &operator=(const RunStarts &) = delete;
    int count() const { return _starts; }
    bool running() const { return _running(); }

private:
    std::function<bool()> _running;
    bool _was;
    int _starts = 0;
    QMetaObject::Connection _watch;
};

// The catalogs come from `url` while it lives, then from where they came from before.
class CatalogsFrom
{
public:
    explicit CatalogsFrom(const QUrl &url) : _before(CatalogStore::instance().catalogUrl())
    {
        CatalogStore::instance().setCatalogUrl(url);
    }
    ~CatalogsFrom() { CatalogStore::instance().setCatalogUrl(_before); }
    CatalogsFrom(const CatalogsFrom &) = delete;
    CatalogsFrom &operator=(const CatalogsFrom &) = delete;

private:
    QUrl _before;
};

// Each Data button of Profile, and the gear list's catalog button beside it, pressed
// by keys keeps them while its work runs and once it is over, the Data section stays
// open, and a second press while it runs starts nothing.
TEST_F(SoundRunButtonKeys, ADataButtonKeepsTheKeysWhileItsWorkRunsAndAfter)
{
    LoopbackHttpServer catalogFiles; // answers nothing: a refresh fails once let through
    const CatalogsFrom catalogsFrom(catalogFiles.baseUrl());
    CatalogStore &catalogs = CatalogStore::instance();
    StandInEventFeed feed;
    feed.hold = true;
    start(true, [&feed](ServiceRegistry &registry) {
        EventRepository::Collaborators held = registry.get<EventServices>().collaborators({});
        held.feed = &feed;
        registry.get<EventRepository>().setCollaborators(held);
    });
    EventRepository &events = program->registry().get<EventRepository>();
    ASSERT_TRUE(waitUntil([&] { return !events.refreshing(); })) << "Home's first refresh did not end";
    ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin.data@example.com")));
    ASSERT_TRUE(waitUntil([&] { return !catalogs.refreshing(); }));
    section(AppShell::Profile);
    ASSERT_TRUE(program->settle());

    const auto dataSection = [this]() -> ExpandableSection * {
        for (auto *found : window().findChildren<ExpandableSection *>(QStringLiteral("dataSection")))
            if (found->isVisible())
                return found;
        return nullptr;
    };
    // The row of the Data section titled `title`, as it shows now.
    const auto dataRow = [dataSection](const char *title) {
        return [dataSection, title]() -> QWidget * {
            for (auto *row : dataSection() ? dataSection()->findChildren<profiles::CardRow *>() : QList<profiles::CardRow *>())
                if (row->isVisible() && row->titleLabel()->text() == QLatin1String(title))
                    return row;
            return nullptr;
        };
    };
    const auto gearCatalogCard = [this]() -> QWidget * {
        for (QWidget *card : window().findChildren<QWidget *>(QStringLiteral("catalog-card")))
            if (card->isVisible())
                return card;
        return nullptr;
    };
    struct Row
    {
        const char *name; // of its button
        std::function<QWidget *()> place; // the row the button ends
        int key;
        RunStarts starts;
        std::function<void()> hold;
        std::function<void()> release;
        // Held, a schedules refresh keeps Home from resting: the program cannot settle.
        bool holdsTheCalendar = false;
        // Whether a run is queued to follow this one. The sync queues one for changes
        // made while it runs (the program's own, on its own time), so its runs are not
        // counted: a press must queue none.
        std::function<bool()> followUpQueued = {};
    };
    const auto catalogStarts = [&catalogs] {
        return RunStarts(&catalogs, &CatalogStore::changed, [&catalogs] { return catalogs.refreshing(); });
    };
    Row rows[] = {
        {"Check for updates", dataRow("Manufacturer catalogs"), Qt::Key_Return, catalogStarts(),
         [&] { catalogFiles.hold(); }, [&] { catalogFiles.release(); }},
        {"Refresh now", dataRow("Tournament schedules"), Qt::Key_Space,
         RunStarts(static_cast<Repository *>(&events), &Repository::changed, [&events] { return events.refreshing(); }), [] {},
         [&feed] { feed.finish(); }, true},
        {"Sync now", dataRow("Your data"), Qt::Key_Return,
         RunStarts(&sync(), &SyncService::changed, [this] { return sync().running(); }),
         [this] { backend.holdNext(QStringLiteral("/rest/v1/archers"), 1); }, [this] { backend.releaseHeld(); }, false,
         [this] { return sync().rerunQueued(); }},
        {"Check for updates", gearCatalogCard, Qt::Key_Space, catalogStarts(),
         [&] { catalogFiles.hold(); }, [&] { catalogFiles.release(); }},
    };
    const auto startsSoFar = [&rows] {
        int starts = 0;
        for (const Row &row : rows)
            starts += row.starts.count();
        return starts;
    };
    const auto nameOfTheKeys = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString();
    };
    const auto press = [this](int key) {
        typeKey(&window(), key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::processEvents();
    };

    ASSERT_NE(dataSection(), nullptr);
    pressByKeys(dataSection()->tile());
    ASSERT_TRUE(waitUntil([&] { return dataSection()->isExpanded(); }));
    ASSERT_TRUE(program->settle());
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.place(), nullptr);
        const auto keysInTheRow = [&row] { return row.place() && row.place()->isAncestorOf(QApplication::focusWidget()); };
        QWidget *button = control(QString::fromLatin1(row.name), row.place());
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button) << keysName();
        const int startsBefore = row.starts.count();
        row.hold();
        press(row.key);
        ASSERT_TRUE(waitUntil([&] { return row.starts.running(); })) << "the press started nothing";
        const auto settled = [&] { return row.holdsTheCalendar ? waitUntil([] { return true; }) : program->settle(); };
        ASSERT_TRUE(settled());
        if (!row.holdsTheCalendar) {
            EXPECT_TRUE(keysOn("the press"));
        }
        EXPECT_TRUE(keysInTheRow()) << keysName();
        EXPECT_EQ(nameOfTheKeys(), QStringLiteral("Working"));
        EXPECT_TRUE(dataSection() && dataSection()->isExpanded()) << "the Data section closed";
        if (QLatin1String(row.name) == QLatin1String("Sync now") && dataSection()) {
            for (const bool dark : {false, true}) {
                theme.apply(dark);
                ASSERT_TRUE(program->settle());
                dataSection()->grab().save(testArtifactDir()
                                           + QStringLiteral("/sound_run_button_syncing_%1.png").arg(dark ? "dark" : "light"));
            }
            theme.apply(false);
            ASSERT_TRUE(program->settle());
        }

        const int starts = startsSoFar();
        const bool queuedBefore = row.followUpQueued && row.followUpQueued();
        press(row.key);
        const bool queuedByThePress = row.followUpQueued && row.followUpQueued() && !queuedBefore;
        ASSERT_TRUE(settled());
        EXPECT_EQ(startsSoFar(), starts) << "a second press started work";
        EXPECT_FALSE(queuedByThePress) << "a second press queued another run";
        EXPECT_TRUE(keysInTheRow()) << keysName();

        row.release();
        ASSERT_TRUE(waitUntil([&] { return !row.starts.running(); })) << "the work did not end";
        ASSERT_TRUE(program->settle());
        EXPECT_TRUE(keysOn("the end of the work"));
        EXPECT_TRUE(keysInTheRow()) << keysName();
        EXPECT_EQ(nameOfTheKeys(), QLatin1String(row.name));
        EXPECT_TRUE(dataSection() && dataSection()->isExpanded()) << "the Data section closed";
        if (!row.followUpQueued) {
            EXPECT_EQ(row.starts.count() - startsBefore, 1) << "a press while it ran started it again";
        }
    }
}

// The buttons that start a piece of work that the program shows at work: Coaching's
// "Get a coaching note", Home's "Refresh" of the upcoming events and a paper step's
// "Read again". Each pressed twice by Enter and twice by Space while its work is held:
// the keys stay on it (the same control, or its twin on a step page built anew), on
// its page, no sheet or page opens, and one piece of work runs.
using FirmWorkKeys = SteadyPlacesWalk;

TEST_F(FirmWorkKeys, AButtonAtWorkKeepsTheKeysAndStartsItsWorkOnce)
{
    StandInEventFeed feed;
    start(true, [&feed](ServiceRegistry &registry) {
        activeCompoundGear(registry);
        EventRepository::Collaborators held = registry.get<EventServices>().collaborators({});
        held.feed = &feed;
        registry.get<EventRepository>().setCollaborators(held);
    });
    EventRepository &events = program->registry().get<EventRepository>();
    ASSERT_TRUE(waitUntil([&] { return !events.refreshing(); })) << "Home's first refresh did not end";
    ASSERT_NO_FATAL_FAILURE(signUp(QStringLiteral("robin.work@example.com")));

    const auto functionCalls = [this] {
        return backend.countRequests(
            [](const QJsonObject &r) { return r.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/functions/v1/")); });
    };
    // The visible control named `name` (its object name) on the window.
    const auto visibleNamed = [this](const QString &name) -> QWidget * {
        for (QWidget *w : window().findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    };
    TempDataDir photos;
    QPointer<TuningSessionScreen> session;

    struct Case
    {
        const char *what;
        const char *button; // object name
        std::function<void()> open; // shows the button's page
        std::function<QWidget *()> page;
        std::function<int()> runs;
        std::function<bool()> running;
        std::function<void()> hold;
        std::function<void()> release;
        bool holdsTheCalendar = false; // the program cannot come to rest meanwhile
    };
    const Case cases[] = {
        {"Get a coaching note", "getNote", [this] { section(AppShell::Coaching); },
         [this]() -> QWidget * { return shown<CoachingList>(&window()); }, functionCalls,
         [this] { return shown<CoachingList>(&window()) && shown<CoachingList>(&window())->busy(); },
         [this] { backend.holdNext(QStringLiteral("/functions/v1/*"), 1); }, [this] { backend.releaseHeld(); }},
        {"Refresh", "refreshEvents", [this] { section(AppShell::Home); },
         [this]() -> QWidget * { return shown<HomeScreen>(&window()); }, [&feed] { return feed.calls; },
         [&events] { return events.refreshing(); }, [&feed] { feed.hold = true; },
         [&feed] {
             feed.hold = false;
             feed.finish();
         },
         true},
        {"Read again", "read-again",
         [&] {
             if (session && session->isVisible())
                 return;
             ASSERT_NO_FATAL_FAILURE(openTool(QStringLiteral("Tuning")));
             QWidget *paper = visibleNamed(QStringLiteral("workflow-paper"));
             ASSERT_NE(paper, nullptr);
             pressByKeys(paper);
             session = shown<TuningSessionScreen>(&window());
             ASSERT_TRUE(session);
             const QString photo = photos.file(QStringLiteral("tear.jpg"));
             generateTearImage(randomTearSpec(7, QStringLiteral("Nock left"), 0, 3.0, 3.4), 7).save(photo, "JPEG", 92);
             session->_set(QStringLiteral("distance"), {{QStringLiteral("photo"), photo}});
             ASSERT_TRUE(waitUntil([&] { return session && !session->readingStep(); })) << "the first read did not end";
         },
         [&]() -> QWidget * { return session ? session->page() : nullptr; }, functionCalls,
         [&] { return session && session->readingStep().has_value(); },
         [this] { backend.holdNext(QStringLiteral("/functions/v1/*"), 1); }, [this] { backend.releaseHeld(); }},
    };
    const auto press = [this](int key) {
        typeKey(&window(), key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::processEvents();
    };
    for (const Case &c : cases) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            SCOPED_TRACE(std::string(c.what) + (key == Qt::Key_Space ? " by Space" : " by Enter"));
            ASSERT_NO_FATAL_FAILURE(c.open());
            ASSERT_TRUE(program->settle());
            const int section = shell()->currentIndex();
            QWidget *button = visibleNamed(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button) << keysName();
            // Where the keys should be: on the button, or its twin once its page is built anew.
            const auto keysOnTheButton = [&] {
                QWidget *focus = QApplication::focusWidget();
                return focus && focus->objectName() == QLatin1String(c.button) && focus->isVisible()
                       && c.page() && c.page()->isAncestorOf(focus) && !QApplication::activeModalWidget()
                       && shell()->currentIndex() == section;
            };
            const int runsBefore = c.runs();
            c.hold();
            press(key);
            ASSERT_TRUE(waitUntil([&] { return c.running(); })) << "the press started nothing";
            // Held where it is served, not on its way there.
            ASSERT_TRUE(waitUntil([&] { return c.runs() == runsBefore + 1; })) << "the work did not reach its source";
            if (!c.holdsTheCalendar) {
                ASSERT_TRUE(program->settle());
            }
            EXPECT_TRUE(waitUntil(keysOnTheButton)) << "after the first press the keys are on " << keysName();
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(),
                      QStringLiteral("Working"));

            press(key);
            if (!c.holdsTheCalendar) {
                ASSERT_TRUE(program->settle());
            }
            EXPECT_TRUE(keysOnTheButton()) << "after the second press the keys are on " << keysName();
            EXPECT_TRUE(c.running());

            c.release();
            ASSERT_TRUE(waitUntil([&] { return !c.running(); })) << "the work did not end";
            ASSERT_TRUE(program->settle());
            EXPECT_TRUE(waitUntil(keysOnTheButton)) << "once the work ended the keys are on " << keysName();
            EXPECT_TRUE(keysOn(std::string("the end of ") + c.what));
            if (QWidget *focus = QApplication::focusWidget()) {
                EXPECT_TRUE(focus->isEnabled());
                EXPECT_NE(focus->accessibleName(), QStringLiteral("Working"));
            }
            EXPECT_EQ(c.runs() - runsBefore, 1) << "a press while it ran started it again";
        }
    }
}

} // namespace steady_places
