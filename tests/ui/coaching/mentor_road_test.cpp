// The Coaching section in the running program, by clicks, from a seeded data
// folder and an account made through the Profile tab on the stand-in backend:
// the youth guide, coaching notes (one stopped), the chat, the practice history,
// a practice program, the common faults and a coach link with its summary.

#include "app/app_shell.h"
#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/cloud_test_support.h"
#include "cloud/coach_link_repository.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "features/coaching/ui/coach_link_screen.h"
#include "features/coaching/ui/coaching_screen.h"
#include "features/coaching/ui/common_faults_screen.h"
#include "features/coaching/ui/practice_programs_screen.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "help/ui/screens/guide_screens.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/coaching/mentor_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"

#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Typed into the sign-up form, used to fetch the mailed code, and looked for on the account card
// afterwards.
const QString email = QStringLiteral("coach.road@example.com");

// Polls until a visible button has exactly this text and gives null when the wait runs out. A
// caller can therefore use it both to find a button and to wait for one to appear.
QAbstractButton *buttonWithText(QWidget *root, const QString &text)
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

// The first visible widget under `root` that `matches`, waited for: a page rebuilt
// after a store change shows its new content once control returns to the event loop.
QWidget *shownWhere(QWidget *root, const std::function<bool(QWidget *)> &matches)
{
    // Lives outside the lambda so that the last poll can hand its find out. The pointer is good
    // until the page rebuilds its widgets, so callers look widgets up again after each change.
    QWidget *found = nullptr;
    waitUntil([&] {
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->isVisible() && matches(w))
                return (found = w) != nullptr;
        return false;
    });
    return found;
}

// Looks by object name, which stays the same when a card's wording changes.
QWidget *namedShown(QWidget *root, const QString &name)
{
    return shownWhere(root, [&](QWidget *w) { return w->objectName() == name; });
}

// Looks by accessible name, for rows that are told apart by what they say rather than by an object
// name.
QWidget *accessible(QWidget *root, const QString &name)
{
    return shownWhere(root, [&](QWidget *w) { return w->accessibleName() == name; });
}

// Answers a confirmation with a real click on its button, known by either of two object names. It
// then waits for the dialog to go, so that the database checks after it see the result.
void acceptDialog()
{
    QDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr; }));
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->objectName() == QStringLiteral("confirmAction") || b->objectName() == QStringLiteral("confirmSwitch")) {
            clickCentre(b);
            break;
        }
    waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
}

// Fills the database through the app's own repositories. The archer comes first because the bow is
// set on it and the rounds, sessions and photo group carry its id. Later steps count on these
// numbers, such as the six practice sessions.
void seed(AppDatabase &db)
{
    db.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    ArcherRepository archers(db);
    archers.load();
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.experience = QStringLiteral("youth");
    archer = archers.save(archer);
    archers.setActive(*archer.id);
    ProfileRepository profiles(db, archers);
    profiles.load();
    BowProfile bow;
    bow.name = QStringLiteral("Youth recurve");
    bow.drawWeightLbs = 18;
    bow.drawLengthIn = 24;
    bow = profiles.saveBow(bow);
    // Takes the stored archer afresh before setting the bow, so the save writes back current
    // values and not an older copy.
    archer = *archers.active();
    archer.activeBowId = bow.id;
    archers.save(archer);
    ShootRepository rounds(db);
    rounds.load();
    // Two finished rounds of 20 targets, each with a single score of 10 on the first target.
    for (int i = 0; i < 2; ++i) {
        NewRound round;
        round.name = QStringLiteral("Club 3D %1").arg(i + 1);
        round.scoringSystem = QStringLiteral("asa");
        round.targetCount = 20;
        round.shooters = {{QStringLiteral("Robin"), archer.id}};
        const ShootRound made = rounds.createRound(round);
        rounds.setScore(made.archers.first().id, 0, 10);
        rounds.finishRound(made.id);
    }
    PracticeSessionRepository practice(db);
    practice.load();
    const QDateTime now = QDateTime::currentDateTime();
    QList<PracticeSessionEntry> sessions;
    // Sessions start 1, 10, 19, 28, 37 and 46 days ago, last 20 minutes each and have 30 to 35
    // arrows. All lie in the past, and the first one added is the newest.
    for (int i = 0; i < 6; ++i) {
        PracticeSessionEntry entry;
        entry.archerId = *archer.id;
        entry.startedAt = now.addDays(-(i * 9 + 1));
        entry.endedAt = entry.startedAt.addSecs(1200);
        entry.formatLabel = QStringLiteral("Shot clock");
        entry.clockSeconds = 1200;
        entry.totalArrows = 30 + i;
        sessions << practice.add(entry);
    }
    PhotoGroupRepository photos(db);
    photos.load();
    PhotoGroupSession group;
    group.archerId = *archer.id;
    // Ties the photo group to the newest session, using the id that add() returned for it.
    group.practiceSessionId = sessions.first().id;
    group.recordedAt = now;
    group.hits = {{QPointF(0.1, 0.05), 10}, {QPointF(-0.05, 0.1), 9}};
    photos.add(group);
    ReminderRepository reminders(db);
    reminders.load();
    MaintenanceReminder reminder;
    reminder.title = QStringLiteral("Blank-bale form practice");
    reminder.category = QStringLiteral("practice");
    reminder.intervalDays = 7;
    reminder.nextDate = now.addDays(2);
    reminders.save(reminder);
}

class ScopedBackend
{
public:
    explicit ScopedBackend(DevBackend &backend)
    {
        qputenv("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
        qputenv("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    }
    ~ScopedBackend()
    {
        qunsetenv("QUIVORA_BACKEND_URL");
        qunsetenv("QUIVORA_BACKEND_KEY");
    }
};

// Another account on the stand-in: an athlete with an archer and one finished round
// of 3 arrows, who invites a coach. Gives the code.
QString athleteInvite(DevBackend &backend)
{
    // This device is gone when the function returns; what it wrote stays on the backend, and the
    // code is all the coach needs.
    TestDevice athlete(backend);
    athlete.signUp(backend, QStringLiteral("athlete.road@example.com"));
    BackendClient &client = *athlete.client;
    const QString archer = AppDatabase::newUuid();
    const QString round = AppDatabase::newUuid();
    const QString shooter = AppDatabase::newUuid();
    // A day is 86,400,000 milliseconds, so the round began yesterday at this time. It ended
    // 3,600,000 milliseconds later, which is one hour.
    const qint64 started = QDateTime::currentMSecsSinceEpoch() - 86'400'000;
    // Each insert is awaited before the next because the rows point at one another: the shooter
    // names the round and the archer, and the arrows name the shooter.
    awaitResult(TableQuery(client, QStringLiteral("archers"))
                    .insert(QJsonObject{{"uuid", archer}, {"name", "Sam"}, {"updated_at", started}}));
    awaitResult(TableQuery(client, QStringLiteral("rounds"))
                    .insert(QJsonObject{{"uuid", round}, {"name", "Indoor 18"}, {"format", "wa18"},
                                        {"scoring_system", "wa"}, {"target_count", 10}, {"started_at", started},
                                        {"finished_at", started + 3'600'000}, {"updated_at", started}}));
    awaitResult(TableQuery(client, QStringLiteral("round_archers"))
                    .insert(QJsonObject{{"uuid", shooter}, {"round_uuid", round}, {"profile_uuid", archer},
                                        {"name", "Sam"}, {"position", 0}, {"updated_at", started}}));
    // The arrows score 8, 9 and 10, so the round is worth 27 points, the number looked for in the
    // summary and on the team board.
    for (int i = 0; i < 3; ++i)
        awaitResult(TableQuery(client, QStringLiteral("round_arrows"))
                        .insert(QJsonObject{{"round_archer_uuid", shooter}, {"end_index", 0}, {"arrow_index", i},
                                            {"value", 8 + i}, {"updated_at", started}}));
    CoachLinkRepository links(client);
    return awaitResult(links.createInvite(archer));
}

// Walks the whole section in one sitting, so each step starts from the page and the data the
// previous one left. The backend, the environment and the theme are declared before the program
// and so outlive it.
void runRoad(bool dark)
{
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    DevBackend backend;
    ScopedBackend pointed(backend);
    ScopedAppTheme look(dark);
    RunningProgram::Setup setup;
    setup.seed = seed;
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    RunningProgram program(setup);
    MainWindow &window = program.window();
    // Wide enough for the two-pane layout, which is asserted later: the steps with the chat need
    // it beside the hub.
    window.resize(1280, 800);
    QApplication::processEvents();
    AppDatabase &db = program.registry().get<AppDatabase>();
    // Reads a number straight from the program's database, so the checks do not rest on what the
    // pages claim.
    const auto rows = [&](const QString &sql) { return db.db().scalar(sql).toInt(); };
    // Lets pending redraws happen before the picture is taken. The theme is part of the name, as
    // in mentor_road_2_hub_dark.png, so the two runs do not overwrite each other's pictures.
    const auto snap = [&](const char *step) {
        QApplication::processEvents();
        window.grab().save(testArtifactDir() + QStringLiteral("/mentor_road_%1_%2.png").arg(QString::fromLatin1(step), theme));
    };
    const qint64 archerId = *program.registry().get<ArcherRepository>().active()->id;

    // Sign up from the Profile tab's account card, with the mailed code.
    pressKey(&window, Qt::Key_5, Qt::ControlModifier);
    AccountCard *card = shown<AccountCard>(&window);
    ASSERT_NE(card, nullptr);
    clickCentre(buttonWithText(card, QStringLiteral("Create account with email")));
    typeKeys(card->emailEdit(), email);
    typeKeys(card->passwordEdit(), QStringLiteral("Archery-123"));
    clickCentre(buttonWithText(card, QStringLiteral("Create account")));
    // The mailed code can be asked for only after the backend has handled the sign-up, so this
    // waits for the pending mode and for the request to be over.
    ASSERT_TRUE(waitUntil([&] { return card->mode() == AccountCard::Mode::pending && !card->busy(); }));
    typeKeys(card->codeEdit(), backend.lastCode(email));
    clickCentre(buttonWithText(card, QStringLiteral("Verify")));
    ASSERT_TRUE(waitUntil([&] { return program.registry().get<AuthService>().signedIn(); }));
    // The card stays and shows the account once the page has redrawn.
    const auto showsAccount = [card] {
        // Compares the whole text, so a sentence that merely mentions the address would not pass
        // for the account line.
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == email)
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(showsAccount));
    snap("1_signed_up");

    // The Coaching section: the hub beside the chat.
    pressKey(&window, Qt::Key_2, Qt::ControlModifier);
    auto *coaching = shown<CoachingScreen>(&window);
    ASSERT_NE(coaching, nullptr);
    // The checks on the detail pane below make sense only in the wide layout, so a narrow one
    // stops the road here.
    ASSERT_TRUE(coaching->isWide());
    EXPECT_NE(qobject_cast<CoachChatScreen *>(coaching->detailStack()->top()), nullptr);
    snap("2_hub");

    clickCentre(namedShown(coaching, QStringLiteral("youthCard")));
    auto *guide = shown<GuideDetailScreen>(&window);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->guide().title, QStringLiteral("Youth archery"));
    snap("3_youth_guide");
    pressKey(&window, Qt::Key_Escape);
    // Escape leaves the guide; the next clicks need the hub visible again.
    ASSERT_TRUE(waitUntil([&] { return coaching->isVisible(); }));

    CoachingList *hub = coaching->list();
    clickCentre(namedShown(hub, QStringLiteral("getNote")));
    ASSERT_TRUE(waitUntil([&] { return hub->note().has_value(); }));
    // One logged note is the starting point for the stopped request below, after which the count
    // must still be one.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM coaching_log WHERE kind = 'note' AND prompt_summary = ''"), 1);
    snap("4_note");

    // The late answer still comes back after "Stop waiting"; it changes nothing.
    auto *network = program.services().backend->findChild<QNetworkAccessManager *>();
    ASSERT_NE(network, nullptr);
    bool lateAnswerIn = false;
    const QMetaObject::Connection heard =
        QObject::connect(network, &QNetworkAccessManager::finished, [&lateAnswerIn](QNetworkReply *reply) {
            // Once true it stays true, so other replies that finish later cannot reset it.
            lateAnswerIn = lateAnswerIn || reply->url().path().endsWith(QLatin1String("/functions/v1/ai-coaching"));
        });
    // Set before the click, so that this very request is held back and is still under way when
    // "Stop waiting" is pressed.
    backend.delayNext(QStringLiteral("/functions/v1/ai-coaching"), 1, 2500);
    clickCentre(namedShown(hub, QStringLiteral("getNote")));
    ASSERT_TRUE(hub->busy());
    clickCentre(buttonWithText(hub, QStringLiteral("Stop waiting")));
    EXPECT_FALSE(hub->busy());
    // Stopping leaves the first note in place. It is copied here, before the late answer, to have
    // something to compare with.
    const QString kept = *hub->note();
    EXPECT_TRUE(waitUntil([&] { return lateAnswerIn; })) << "the late answer never came back";
    // The handler writes to a local variable that is destroyed before the program is, so it must
    // not stay connected.
    QObject::disconnect(heard);
    // The signal says only that the network part is done. Without these turns the comparison could
    // pass simply because the page had not yet been given the answer.
    for (int turn = 0; turn < 3; ++turn) // its queued hand-over to the page
        QApplication::processEvents();
    EXPECT_EQ(hub->note(), kept);
    // The stopped request must leave no trace in the log either, so the count is still one.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM coaching_log WHERE kind = 'note'"), 1);
    snap("5_note_stopped");

    // The question opens a chat of its own in place of the one the pane starts with.
    const QPointer<CoachChatScreen> starting = qobject_cast<CoachChatScreen *>(coaching->detailStack()->top());
    clickCentre(namedShown(hub, QStringLiteral("askQuestion")));
    CoachChatScreen *chat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        chat = qobject_cast<CoachChatScreen *>(coaching->detailStack()->top());
        return chat && chat != starting && chat->isVisible();
    }));
    clickCentre(buttonWithText(chat, QStringLiteral("How should I structure practice this week?")));
    // Two messages are the question and its answer; waiting for busy to end as well makes sure the
    // answer is complete.
    ASSERT_TRUE(waitUntil([&] { return !chat->busy() && chat->messages().size() == 2; }));
    EXPECT_TRUE(chat->messages()[1].text.startsWith(QStringLiteral("**Stand-in coach**")));
    const QString key = QStringLiteral("coach_chat:%1").arg(archerId);
    // The conversation is stored under a key of its own for each archer, and the stored text must
    // hold the same two messages as the page.
    EXPECT_EQ(decodeConversation(db.getSetting(key).value_or(QString()))->size(), 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM coaching_log WHERE kind = 'chat'"), 1);
    snap("6_chat");
    clickCentre(chat->newConversationButton());
    // A new conversation stores an empty list at once rather than leaving the old messages until
    // the next question.
    EXPECT_EQ(db.getSetting(key), QStringLiteral("[]"));

    // The number in the label is the six seeded sessions, so a change to the seed changes this
    // text too.
    QAbstractButton *all = buttonWithText(hub, QStringLiteral("Show all 6"));
    ASSERT_NE(all, nullptr);
    clickCentre(all);
    ASSERT_TRUE(waitUntil([&] { return buttonWithText(hub, QStringLiteral("Show fewer")) != nullptr; }));
    QToolButton *remove = nullptr;
    // There is no break, so the last visible button in child order is the one used, and one
    // session is removed whichever row that is.
    for (QToolButton *b : hub->findChildren<QToolButton *>(QStringLiteral("deleteSession")))
        if (b->isVisible())
            remove = b;
    ASSERT_NE(remove, nullptr);
    clickCentre(remove);
    acceptDialog();
    // Deleting marks the row and keeps it in the table, so the check counts marked rows rather
    // than missing ones.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM practice_sessions WHERE deleted_at IS NOT NULL"), 1);
    snap("7_history");

    clickCentre(namedShown(hub, QStringLiteral("programCard")));
    auto *programs = shown<PracticeProgramsScreen>(&window);
    ASSERT_NE(programs, nullptr);
    clickCentre(programs->startButton(QStringLiteral("fundamentals-4wk")));
    // The box is null until the started program has replaced the picker.
    ASSERT_TRUE(waitUntil([&] { return programs->dayBox(0) != nullptr; }));
    clickCentre(programs->dayBox(0));
    // The box is fetched again on each poll, as the page may build new ones after the tick is
    // saved.
    ASSERT_TRUE(waitUntil([&] { return programs->dayBox(0) && programs->dayBox(0)->isChecked(); }));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM program_day_completions WHERE day_index = 0 AND deleted_at IS NULL"), 1);
    snap("8_program");
    clickCentre(programs->switchButton());
    acceptDialog();
    // Switching away marks the enrollment as deleted instead of removing the row, and the page
    // goes back to the picker.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM program_enrollments WHERE deleted_at IS NOT NULL"), 1);
    EXPECT_TRUE(programs->showsPicker());

    clickCentre(accessible(hub, QStringLiteral("Common faults")));
    auto *faults = shown<CommonFaultsScreen>(&window);
    ASSERT_NE(faults, nullptr);
    QWidget *peeking = accessible(faults, QStringLiteral("Peeking"));
    ASSERT_NE(peeking, nullptr);
    EXPECT_EQ(peeking->property("termKey").toString(), QStringLiteral("follow-through"));
    clickCentre(peeking);
    // The term opens in a modal window, which would block the clicks that follow, so it is closed
    // and waited for before going on.
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    snap("9_faults_term");
    QApplication::activeModalWidget()->close();
    waitUntil([] { return QApplication::activeModalWidget() == nullptr; });

    // A coach link: the athlete's code typed in lower case with blanks around it.
    const QString code = athleteInvite(backend);
    clickCentre(namedShown(hub, QStringLiteral("coachLinksCard")));
    auto *links = shown<CoachLinkScreen>(&window);
    ASSERT_NE(links, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !links->loading(); }));
    links->codeField()->setFocus();
    // The field is given the code as people tend to paste it. Redeeming works only if case and
    // blanks are put right on the way.
    typeKeys(links->codeField(), QStringLiteral("  ") + code.toLower() + QStringLiteral(" "));
    clickCentre(links->addButton());
    // The list is tested for being there before its size is read, because it can still be missing
    // while the page loads.
    ASSERT_TRUE(waitUntil([&] { return !links->redeeming() && links->athletes() && links->athletes()->size() == 1; }));
    // Looks at the backend's own table: the athlete's invite is its one link, and redeeming has
    // made it active.
    EXPECT_EQ(backend.rows(QStringLiteral("coach_links")).first().toObject().value("status").toString(),
              QStringLiteral("active"));
    ASSERT_TRUE(waitUntil([&] { return namedShown(links, QStringLiteral("athleteRow")) != nullptr; }));
    clickCentre(namedShown(links, QStringLiteral("athleteRow")));
    AthleteSummaryView *summary = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Asks for a visible and loaded view, because the labels are read right after this and
        // would be incomplete before the data is in.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *view = top->findChild<AthleteSummaryView *>(); view && view->loaded() && view->isVisible())
                summary = view;
        return summary != nullptr;
    }));
    QStringList lines;
    for (QLabel *label : summary->findChildren<QLabel *>())
        lines << label->text();
    // The total is 8 + 9 + 10 from the athlete's three arrows. On failure all the label texts are
    // printed, to show what the summary said instead.
    EXPECT_TRUE(lines.contains(QStringLiteral("Indoor 18 \u00b7 27 pts"))) << lines.join(" | ").toStdString();
    snap("10_athlete_summary");
    summary->window()->close();
    waitUntil([] { return QApplication::activeModalWidget() == nullptr; });

    clickCentre(namedShown(links, QStringLiteral("teamLeaderboard")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(&window) && buttonWithText(&window, QString()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        // The same 27 points must reach the team board, which shows that the round came over the
        // link and not from this program's own data.
        for (QLabel *label : window.findChildren<QLabel *>(QStringLiteral("points")))
            if (label->isVisible() && label->text() == QStringLiteral("27"))
                return true;
        return false;
    }));
    snap("11_team_leaderboard");
}

// Each theme gets its own backend and program, so the same email can sign up again and neither run
// depends on the other.
TEST(MentorRoad, CoachingSectionLight) { runRoad(false); }
TEST(MentorRoad, CoachingSectionDark) { runRoad(true); }

} // namespace
