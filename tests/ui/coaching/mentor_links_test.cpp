// Coach links between two accounts on the stand-in backend, and the team board
// over recorded summary replies.

#include "cloud/auth_service.h"
#include "cloud/cloud_test_support.h"
#include "cloud/coach_link_repository.h"
#include "features/coaching/ui/coach_link_screen.h"
#include "features/coaching/ui/team_leaderboard_screen.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/future_then.h"
#include "ui/coaching/mentor_test_support.h"

#include <QDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// One account's view of the links page: its client, session and repository.
struct Account
{
    // An empty email skips the sign-up, which gives a signed-out account. The archer repository is
    // borrowed from the base registry, so two accounts see the same local archers and differ in
    // client, session and links.
    Account(DevBackend &backend, ServiceRegistry &base, const QString &email) : device(backend)
    {
        if (!email.isEmpty())
            device.signUp(backend, email);
        auth = std::make_unique<AuthService>(*device.client);
        links = std::make_unique<CoachLinkRepository>(*device.client);
        registry.addExternal(base.get<ArcherRepository>());
        registry.addExternal(*auth);
        registry.addExternal(*links);
    }
    // The order of the members matters: auth and links are built on this device's client and the
    // registry refers to both, so destruction in reverse order takes the registry down first and
    // the device last.
    TestDevice device;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<CoachLinkRepository> links;
    ServiceRegistry registry;
};

class MentorLinks : public MentorFixture
{
protected:
    // The share sheet is set for the whole app, so an invite sent from a page lands in the
    // recorder, where a test can read its text.
    MentorLinks() { setAppShareSheet(&sheet); }
    // Runs before the sheet member is destroyed, so the app is not left pointing at a dead
    // recorder.
    ~MentorLinks() override { setAppShareSheet(nullptr); }

    // Gives back a page whose first load is over, so tests can read its lists at once. The check
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
    // registry has to outlive the page.
    static std::unique_ptr<CoachLinkScreen> page(ServiceRegistry &registry)
    {
        auto screen = std::make_unique<CoachLinkScreen>(registry);
        screen->resize(560, 900);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }
    // Leaves out widgets that are hidden within their window, so an empty result means the user
    // has no such control, even if a hidden one still exists.
    static QList<QWidget *> named(const QWidget *root, const QString &name)
    {
        QList<QWidget *> out;
        for (QWidget *w : root->findChildren<QWidget *>(name))
            if (w->isVisibleTo(root->window()))
                out << w;
        return out;
    }
    // Accepts the open dialog directly, without looking for its button. The events before it let a
    // dialog that was just asked for come up, and those after it let the page act on the answer. A
    // failed ASSERT here leaves this helper but not the calling test.
    static void confirm()
    {
        QApplication::processEvents();
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
        QApplication::processEvents();
    }

    // Both accounts of a test talk to this one backend, which is how an invite made by one can be
    // redeemed by the other.
    DevBackend backend;
    RecordingShareSheet sheet;
};

// Being signed out must end the load like any other answer: the page shows its hint and has two
// empty lists, rather than staying in the loading state.
TEST_F(MentorLinks, SignedOutStillLoads)
{
    addArcher();
    Account nobody(backend, registry, QString());
    auto screen = page(nobody.registry);
    EXPECT_TRUE(showsTextStarting(screen.get(), QStringLiteral("Sign in from the Profile tab first")));
    // Lists that are there but empty differ from lists that never arrived, and the next two lines
    // dereference them.
    ASSERT_TRUE(screen->invites() && screen->athletes());
    EXPECT_TRUE(screen->invites()->isEmpty());
    EXPECT_TRUE(screen->athletes()->isEmpty());
    screenshots(QStringLiteral("links_signed_out"), [&] { return new CoachLinkScreen(nobody.registry); }, {560, 700});
}

// Plays both sides of one link in order: the athlete invites, the coach redeems and opens the
// summary, the athlete removes the coach. Each step needs the backend state left by the one
// before.
TEST_F(MentorLinks, InviteRedeemSummaryAndRevoke)
{
    addArcher();
    const ArcherProfile robin = *archers().active();
    ArcherProfile noUuid;
    noUuid.name = QStringLiteral("Kit");
    noUuid = archers().save(noUuid);
    // Clears the uuid straight in the table, behind the repository's back; the load() that follows
    // makes the repository read the changed row.
    database->db().execute(QStringLiteral("UPDATE archers SET uuid = NULL WHERE id = %1").arg(*noUuid.id));
    archers().load();
    Account athlete(backend, registry, QStringLiteral("athlete@example.test"));
    Account coachAccount(backend, registry, QStringLiteral("coach@example.test"));

    auto mine = page(athlete.registry);
    // Only the archer with a uuid can be invited for.
    EXPECT_EQ(named(mine.get(), QStringLiteral("invite:") + *robin.uuid).size(), 1);
    // This search, unlike named(), also counts hidden buttons, so an invite button for Kit would
    // be noticed even if it were hidden.
    const QList<QPushButton *> buttons = mine->findChildren<QPushButton *>();
    EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                            [](QPushButton *b) { return b->text().startsWith(QStringLiteral("Invite a coach for")); }),
              1);
    static_cast<QPushButton *>(named(mine.get(), QStringLiteral("invite:") + *robin.uuid).first())->click();
    ASSERT_TRUE(waitUntil([&] { return !mine->creating(); }));
    ASSERT_EQ(sheet.texts.size(), 1);
    EXPECT_EQ(sheet.texts[0].subject, QStringLiteral("Quivora coach invite"));
    // Takes everything after the first colon and blank, so "with this code: AB12" would give
    // "AB12". The next check puts the sentence together again to prove that nothing else was in
    // it.
    const QString code = sheet.texts[0].text.section(QStringLiteral(": "), 1);
    EXPECT_EQ(sheet.texts[0].text, QStringLiteral("Add me as an athlete in Quivora with this code: ") + code);
    ASSERT_EQ(mine->invites()->size(), 1);
    EXPECT_TRUE(showsText(mine.get(), QStringLiteral("Waiting for a coach to redeem it")));

    auto theirs = page(coachAccount.registry);
    EXPECT_TRUE(showsTextStarting(theirs.get(), QStringLiteral("No athletes yet")));
    // The field is still empty here. The error is expected right after the click, without a wait,
    // because the page refuses before it asks the backend.
    theirs->addButton()->click();
    EXPECT_EQ(theirs->error(), QStringLiteral("Type or paste the invite code the athlete sent you, then tap Add."));
    // Counts redeem calls at the backend, since an error text alone would not show that no request
    // went out.
    EXPECT_EQ(backend.countRequests([](const QJsonObject &r) {
                  return r.value("path").toString().endsWith(QStringLiteral("redeem_coach_invite"));
              }),
              0);
    theirs->codeField()->setFocus();
    // A code "AB12" is typed as " ab12 ". The field is expected to turn it to capitals but keep
    // the blanks, and the blanks are gone from what is sent.
    typeKeys(theirs->codeField(), QStringLiteral(" ") + code.toLower() + QStringLiteral(" "));
    EXPECT_EQ(theirs->codeField()->text(), QStringLiteral(" ") + code + QStringLiteral(" "));
    theirs->addButton()->click();
    // Waits for both flags, because the list of athletes can be read only once the redeeming and
    // the reload of the list are over.
    ASSERT_TRUE(waitUntil([&] { return !theirs->redeeming() && !theirs->loading(); }));
    QString sent;
    // Reads the code out of the backend's own record of the call; with several redeem calls the
    // last one would win.
    for (const QJsonValue &record : backend.records(QStringLiteral("rpc")))
        if (record.toObject().value("name").toString() == QStringLiteral("redeem_coach_invite"))
            sent = record.toObject().value("params").toObject().value("p_code").toString();
    EXPECT_EQ(sent, code);
    ASSERT_EQ(theirs->athletes()->size(), 1);
    EXPECT_TRUE(theirs->codeField()->text().isEmpty());
    // The athlete's archer was never synced: the summary carries no name.
    ASSERT_TRUE(waitUntil([&] { return showsText(theirs.get(), QStringLiteral("Athlete")); }));

    // The athlete's summary sheet: nothing shared yet.
    QWidget *row = named(theirs.get(), QStringLiteral("athleteRow")).first();
    clickOn(row);
    AthleteSummaryView *summary = nullptr;
    // The summary opens in a window of its own, so the search goes through the top-level widgets.
    // The view exists before its data does, hence the check on loaded().
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *view = top->findChild<AthleteSummaryView *>(); view && view->loaded())
                summary = view;
        return summary != nullptr;
    }));
    // The athlete has no synced data, so two parts of the summary show their empty line.
    EXPECT_EQ(summary->findChildren<QLabel *>("noneYet").size(), 2);
    summary->window()->close();
    QApplication::processEvents();

    // The athlete removes the coach: the row stays as "Revoked", without a button.
    mine->refresh();
    // This page last loaded before the coach redeemed the code, so until the reload is over it can
    // still show the invite as waiting.
    ASSERT_TRUE(waitUntil([&] { return !mine->loading(); }));
    EXPECT_TRUE(showsTextStarting(mine.get(), QStringLiteral("Active since ")));
    auto *off = static_cast<QToolButton *>(named(mine.get(), QStringLiteral("revoke")).first());
    EXPECT_EQ(off->toolTip(), QStringLiteral("Remove coach"));
    // The click returns while the question is still open, which is what lets confirm() answer it
    // from the test.
    off->click();
    confirm();
    // A page that has not begun its reload is not loading either, so the wait also asks for the
    // new text.
    ASSERT_TRUE(waitUntil([&] { return !mine->loading() && showsText(mine.get(), QStringLiteral("Revoked")); }));
    EXPECT_TRUE(named(mine.get(), QStringLiteral("revoke")).isEmpty());
}

// A link repository answering from recorded replies.
class RecordedLinks final : public CoachLinkRepository
{
public:
    // The client is there for the base class; the two overridden calls below answer without it.
    explicit RecordedLinks(BackendClient &client) : CoachLinkRepository(client) {}
    // Each key in replies becomes one active link, in key order, so "a" gives "link-a" for athlete
    // "a". With failLinks set the list itself fails, as it would offline.
    QFuture<QList<CoachLink>> myCoachedAthletes() override
    {
        if (failLinks)
            return failedFuture<QList<CoachLink>>(std::make_exception_ptr(std::runtime_error("offline")));
        QList<CoachLink> out;
        for (const QString &uuid : replies.keys())
            out.append({QStringLiteral("link-") + uuid, uuid, QStringLiteral("CODE"), QStringLiteral("active"), {}});
        // The promise is finished before its future is handed out, so the result is ready at once.
        // A QPromise destroyed without finish() would cancel the future instead.
        QPromise<QList<CoachLink>> promise;
        promise.start();
        promise.addResult(out);
        promise.finish();
        return promise.future();
    }
    // Fails for an athlete whose reply is missing or empty. Other replies are passed on as parsed,
    // so a wrong type inside one is left for the caller to find.
    QFuture<QJsonObject> athleteSummary(const QString &uuid) override
    {
        const QByteArray json = replies.value(uuid);
        if (json.isEmpty())
            return failedFuture<QJsonObject>(std::make_exception_ptr(CoachLinkException(QStringLiteral("Not linked"))));
        QPromise<QJsonObject> promise;
        promise.start();
        promise.addResult(QJsonDocument::fromJson(json).object());
        promise.finish();
        return promise.future();
    }
    // Serves both calls: adding an entry links an athlete and records the summary at the same
    // time.
    QMap<QString, QByteArray> replies;
    bool failLinks = false;
};

class MentorBoard : public MentorFixture
{
protected:
    // Registered under the base type, so a lookup of CoachLinkRepository finds the recorded one.
    // The client is declared before links because links is built on it.
    MentorBoard() : client(BackendClient::Options{}), links(client) { registry.addExternal<CoachLinkRepository>(links); }
    std::unique_ptr<TeamLeaderboardScreen> board()
    {
        auto screen = std::make_unique<TeamLeaderboardScreen>(registry);
        screen->resize(560, 900);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }
    // Gives a moment in December 2026 in local time, so a test time falls on the same calendar day
    // in whatever time zone the machine uses.
    static qint64 ms(int day, int hour, int minute)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute)).toMSecsSinceEpoch();
    }

    BackendClient client;
    RecordedLinks links;
};

TEST_F(MentorBoard, GroupsByDayAndFormatAndCountsUnreadableAthletes)
{
    {
        // With no replies there are no links, so the board is empty without a failure. The block
        // destroys this screen before replies are added.
        auto empty = board();
        EXPECT_TRUE(showsTextStarting(empty.get(), QStringLiteral("Nothing to show yet")));
        EXPECT_EQ(empty->failedAthletes(), 0);
    }
    // Ann's four rounds make four groups: Vegas at 23:50 on the 12th, Late at 0:10 on the 13th,
    // and Woods and Course both at 10:00 on the 12th. The third time fills both places marked %3.
    links.replies[QStringLiteral("a")] = QStringLiteral(
        R"({"name":"Ann","recent_rounds":[{"name":"Vegas","format":"vegas","started_at":%1,"total_points":552.5,"arrows":30},
            {"name":"Late","format":"vegas","started_at":%2,"total_points":540,"arrows":30},
            {"name":"Woods","started_at":%3,"total_points":200,"arrows":20},
            {"name":"Course","format":"3d","started_at":%3,"total_points":210,"arrows":20}]})")
                                             .arg(ms(12, 23, 50))
                                             .arg(ms(13, 0, 10))
                                             .arg(ms(12, 10, 0))
                                             .toUtf8();
    // A summary without rounds is readable: Ben adds no entry and is not counted as failed.
    links.replies[QStringLiteral("b")] = R"({"name":"Ben"})";
    // A start time that is text makes the whole of Cy's summary unreadable, which is the one
    // failure expected below.
    links.replies[QStringLiteral("c")] = R"({"name":"Cy","recent_rounds":[{"name":"Vegas","format":"vegas","started_at":"x","total_points":1,"arrows":1}]})";
    auto screen = board();
    EXPECT_EQ(screen->failedAthletes(), 1);
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("1 athlete couldn't be loaded this time, so this board is "
                                                       "incomplete. Pull down to try again.")));
    QStringList headings;
    for (QLabel *label : screen->findChildren<QLabel *>("groupHeading"))
        headings << label->text();
    // Either side of midnight: two days; no format is its own "3D" group beside the real 3D one.
    EXPECT_EQ(headings.size(), 4);
    // The newest day comes first: of the two Vegas-format rounds, the one ten minutes after
    // midnight leads the board.
    EXPECT_TRUE(headings[0].startsWith(QStringLiteral("Sun, Dec 13, 2026")));
    EXPECT_EQ(headings.filter(QStringLiteral("\u00b7 3D")).size(), 2);
    // Ann's 552.5 points are shown as a whole number, with the half rounded up.
    EXPECT_TRUE(showsText(screen.get(), QStringLiteral("553")));
    screenshots(QStringLiteral("leaderboard_count_line"), [this] { return new TeamLeaderboardScreen(registry); },
                {560, 900}, [](QWidget *page) {
                    // Each screenshot gets a new page that loads by itself, so the picture has to
                    // wait for that load.
                    waitUntil([page] { return !static_cast<TeamLeaderboardScreen *>(page)->loading(); });
                });

    // Two unreadable athletes read in the plural; a failed reload keeps the board under the error.
    links.replies[QStringLiteral("d")] = R"({"name":7})";
    // Athlete "d" has a number for a name, so "c" and "d" now both fail and the line changes to
    // the plural.
    screen->load();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    EXPECT_TRUE(showsTextStarting(screen.get(), QStringLiteral("2 athletes couldn't be loaded")));
    // From here the list of links fails as a whole, which is an error of the page and not a count
    // of unreadable athletes.
    links.failLinks = true;
    screen->load();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    EXPECT_EQ(screen->error(), QStringLiteral("Couldn't load the team leaderboard. Check your connection, then pull down "
                                              "to try again."));
    // Each of Ann's four rounds sits in its own group, so entries and headings both stay at four
    // after the failed reload.
    EXPECT_EQ(screen->entries()->size(), 4);
    EXPECT_EQ(screen->findChildren<QLabel *>("groupHeading").size(), 4);
}

} // namespace
