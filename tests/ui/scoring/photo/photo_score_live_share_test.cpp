// The live share sheet and the live-link notice with scripted services: hints, the
// create and stop paths, the token kept on the round, and the checkpoints after the
// sheet closed.

#include "features/scoring/rounds/round_share_status.h"
#include "features/scoring/ui/live_share/live_share_sheet.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/future_then.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/kit/kit_colors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPromise>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// Checks the sheet that creates and stops a live link, the notice about scores still waiting to
// reach it, and the desktop way of sharing text. Scripted services log each call and return
// futures that the test completes by hand, so it can change the round or close the sheet between
// two steps. Creating runs a sync, then the share call, then writes the token to the round's
// options; stopping revokes first and then removes the token. Results are read back from the round
// store, since the sheet may be gone by then. This base address goes in front of /live/ and the
// token.
const QString site = QStringLiteral("https://quivora.test");

// Stands in for the account, sync and sharing back end. The plain fields are the state the sheet
// and notice ask about, and the gates hold the pending replies. The lambdas capture this object,
// so it must outlive the widgets that use them.
struct FakeServices : QObject
{
    Q_OBJECT
public:
    bool signedIn = true;
    bool offline = false;
    bool running = false;
    std::optional<QString> problem;
    QStringList calls;
    // Each gate is null until its service is called, and a new call puts a fresh promise in its
    // place. A test therefore completes a gate only after triggering the matching step.
    std::shared_ptr<QPromise<void>> syncGate;
    std::shared_ptr<QPromise<QString>> shareGate;
    std::shared_ptr<QPromise<void>> revokeGate;

    LiveShareServices services()
    {
        LiveShareServices s;
        s.signedIn = [this] { return signedIn; };
        s.offline = [this] { return offline; };
        s.syncRunning = [this] { return running; };
        s.syncProblem = [this] { return problem; };
        s.sync = [this] {
            calls << QStringLiteral("sync");
            syncGate = startedPromise<void>();
            return syncGate->future();
        };
        s.share = [this](const QString &uuid) {
            calls << QStringLiteral("share ") + uuid;
            shareGate = startedPromise<QString>();
            return shareGate->future();
        };
        s.revoke = [this](const QString &uuid) {
            calls << QStringLiteral("revoke ") + uuid;
            revokeGate = startedPromise<void>();
            return revokeGate->future();
        };
        // Widgets learn of changed state through this object's changed() signal.
        s.notifiers = {this};
        return s;
    }
    // Setting a field tells nobody, so call this afterwards to make an open sheet or notice read
    // the state again.
    void notify() { emit changed(); }

signals:
    void changed();
};

// Several passes are made because one finished future can queue the continuation that starts the
// next step.
void settleShare()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class PhotoScoreLiveShare : public ScoreFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, because makeRound() stores its round through it.
        ScoreFixture::SetUp();
        setAppShareSheet(&shares);
        round = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")});
    }
    // The recorder is a fixture member, so the global pointer to it is cleared before it goes
    // away.
    void TearDown() override { setAppShareSheet(nullptr); }

    // Loads the round anew, so a token or option written earlier in the test is seen by the new
    // sheet.
    std::unique_ptr<LiveShareSheet> sheet()
    {
        return std::make_unique<LiveShareSheet>(fresh(round.id), *rounds, fake.services(), site);
    }
    // Writes straight to the store. A sheet that is already open keeps the round it was built
    // with, which is how tests imitate a change arriving from elsewhere.
    void setOptions(const QJsonObject &options)
    {
        RoundChanges changes;
        changes.options = options;
        rounds->updateRound(round.id, changes);
    }

    FakeServices fake;
    RecordingShareSheet shares;
    // A snapshot taken in SetUp. Use its id and uuid, but read options through fresh(), since
    // later writes do not reach this copy.
    ShootRound round;
};

} // namespace

TEST_F(PhotoScoreLiveShare, HintsGateTheCreateButton)
{
    struct Case
    {
        bool signedIn, offline;
        QString hint;
    };
    for (const Case &c : {Case{false, false, QStringLiteral("Sign in from the Profile tab to share a live link.")},
                          Case{true, true, QStringLiteral("You're offline. Connect to the internet to create a live link.")},
                          Case{true, false, QString()}}) {
        fake.signedIn = c.signedIn;
        fake.offline = c.offline;
        auto s = sheet();
        EXPECT_EQ(s->hintLabel()->text(), c.hint);
        // The button is enabled exactly when there is no hint, so signed out and offline both
        // block creating a link.
        EXPECT_EQ(s->createButton()->isEnabled(), c.hint.isEmpty());
        if (!c.signedIn)
            writeScreenshots(s.get(), QStringLiteral("photo_score_share_signed_out"), QSize(520, 320));
    }
    // Signed out with a token: the link shows as usual; offline, the status says so.
    setOptions(QJsonObject{{QStringLiteral("bonus"), true}, {QStringLiteral("shareToken"), QStringLiteral("tok")}});
    fake.signedIn = false;
    fake.offline = true;
    auto s = sheet();
    EXPECT_TRUE(s->hintLabel()->isHidden());
    // The sheet has not been shown here, so isVisible() would be false. isVisibleTo() asks whether
    // the button would appear once the sheet does.
    EXPECT_TRUE(s->shareButton()->isVisibleTo(s.get()));
    EXPECT_EQ(s->statusLabel()->text(), QStringLiteral("You're offline: viewers will see your scores once you're back online."));
    fake.offline = false;
    // The status is taken through offline, then updating, then failed. Each state is set alone,
    // with notify() making the label follow.
    fake.running = true;
    fake.notify();
    EXPECT_EQ(s->statusLabel()->text(), QStringLiteral("Updating the link…"));
    fake.running = false;
    fake.problem = QStringLiteral("Sync failed");
    fake.notify();
    EXPECT_EQ(s->statusLabel()->text(), QStringLiteral("The link's last update didn't go through; it will retry."));
}

TEST_F(PhotoScoreLiveShare, CreateStoresTheTokenAndKeepsOtherOptions)
{
    auto s = sheet();
    // Only the sync starts here. The share call waits for it, so the sheet stays busy through both
    // replies.
    s->startSharing();
    EXPECT_TRUE(s->busy());
    EXPECT_EQ(s->createButton()->text().contains(QStringLiteral("Creating link…")), true);
    writeScreenshots(s.get(), QStringLiteral("photo_score_share_creating"), QSize(520, 320));
    // The sync pulled a changed option meanwhile: it stays.
    setOptions(QJsonObject{{QStringLiteral("bonus"), false}});
    fake.syncGate->finish();
    settleShare();
    // Finishing the sync triggers the share call with the round's uuid, in that order and with
    // nothing else in between.
    ASSERT_EQ(fake.calls, (QStringList{QStringLiteral("sync"), QStringLiteral("share ") + *round.uuid}));
    // The result must be added before finish(), because a finished promise takes no more results.
    fake.shareGate->addResult(QStringLiteral("abc123"));
    fake.shareGate->finish();
    settleShare();
    EXPECT_FALSE(s->busy());
    // The token is added to the options as stored now, not to those the sheet was opened with.
    // Writing back the old copy would undo the bonus change made during the sync.
    EXPECT_EQ(fresh(round.id).options,
              (QJsonObject{{QStringLiteral("bonus"), false}, {QStringLiteral("shareToken"), QStringLiteral("abc123")}}));
    EXPECT_EQ(s->link(), QStringLiteral("https://quivora.test/live/abc123"));
    writeScreenshots(s.get(), QStringLiteral("photo_score_share_linked"), QSize(520, 340));

    s->copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://quivora.test/live/abc123"));
    s->shareLink();
    ASSERT_EQ(shares.texts.size(), 1);
    EXPECT_EQ(shares.texts[0].text, QStringLiteral("https://quivora.test/live/abc123"));
    EXPECT_EQ(shares.texts[0].subject, QStringLiteral("Test round -- live scoring"));

    // Stop: a failed revoke keeps the link; a successful one removes the token only.
    s->stopSharing();
    // The revoke future ends with an exception, the scripted form of a lost connection. The token
    // must survive, since the link is still live.
    fake.revokeGate->setException(std::make_exception_ptr(std::runtime_error("down")));
    fake.revokeGate->finish();
    settleShare();
    EXPECT_EQ(s->error(), QStringLiteral("Couldn't stop sharing. Check your connection and try again."));
    EXPECT_EQ(s->token(), QStringLiteral("abc123"));
    writeScreenshots(s.get(), QStringLiteral("photo_score_share_stop_failed"), QSize(520, 360));
    // The second attempt gets a new gate, and finishing it without an exception counts as success.
    s->stopSharing();
    fake.revokeGate->finish();
    settleShare();
    EXPECT_FALSE(s->token());
    // Removing the token leaves the other option exactly as it was.
    EXPECT_EQ(fresh(round.id).options, (QJsonObject{{QStringLiteral("bonus"), false}}));
}

TEST_F(PhotoScoreLiveShare, NoUuidNoSessionAndClosedSheets)
{
    // Signed out: the sign-in error, no call.
    fake.signedIn = false;
    {
        auto s = sheet();
        s->startSharing();
        EXPECT_EQ(s->error(), QStringLiteral("Sign in from the Profile tab to share a live link."));
    }
    fake.signedIn = true;
    // No uuid: the round error, no call.
    {
        // Only this local copy loses its uuid. The stored round keeps it for the cases further
        // down.
        ShootRound bare = fresh(round.id);
        bare.uuid.reset();
        LiveShareSheet s(bare, *rounds, fake.services(), site);
        s.startSharing();
        EXPECT_EQ(s.error(), QStringLiteral("Couldn't find this round to share -- try again in a moment."));
        // The log is still empty after both refused attempts, so this covers the signed-out case
        // as well.
        EXPECT_TRUE(fake.calls.isEmpty());
    }
    // Closed during the sync: no backend call.
    auto s = sheet();
    s->startSharing();
    // The sheet is destroyed while the sync is pending. The gate belongs to the fake, so it can
    // still finish, and the log must then show no share call.
    s.reset();
    fake.syncGate->finish();
    settleShare();
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("sync")});
    // Closed after the backend answered: the live link's token is still stored.
    s = sheet();
    s->startSharing();
    fake.syncGate->finish();
    settleShare();
    // Here the share call has gone out but its reply is still pending. The back end may have made
    // the link by then, so losing the token would leave a live link that the round knows nothing
    // about.
    s.reset();
    fake.shareGate->addResult(QStringLiteral("late"));
    fake.shareGate->finish();
    settleShare();
    EXPECT_EQ(RoundShareStatus::shareToken(fresh(round.id)), QStringLiteral("late"));
    // A revoke that succeeds after the sheet closed still removes the token.
    s = sheet();
    // The new sheet loads the token "late" stored just above, which gives it a link to revoke.
    s->stopSharing();
    s.reset();
    fake.revokeGate->finish();
    settleShare();
    EXPECT_FALSE(RoundShareStatus::isSharedLive(fresh(round.id)));
}

TEST(PhotoScoreDesktopShare, TextOpensANewEmailWithSubjectAndBody)
{
    RecordingUrlOpener opener;
    DesktopShareSheet sheet(opener);
    // The body holds characters with a meaning inside a link: a bare & would end the body field
    // and a bare % would start an escape. They must come out as %26 and %25, and the line break as
    // %0A.
    const QString body = QStringLiteral("Watch live: https://quivora.test/live/a?b=1&c=2\nGood luck, 100% sure");
    sheet.shareText(nullptr, body, QStringLiteral("Sunday 720 -- live scoring"));
    ASSERT_EQ(opener.opened.size(), 1);
    const QUrl url = opener.opened[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    // Spaces are written as %20 rather than +, because mail programs may show a plus sign
    // literally in a mailto link.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:?subject=Sunday%20720%20--%20live%20scoring&body=Watch%20live%3A%20https%3A%2F%2F"
                             "quivora.test%2Flive%2Fa%3Fb%3D1%26c%3D2%0AGood%20luck%2C%20100%25%20sure"));
    // Decoding the fields again must give back the original texts, which shows that nothing was
    // lost or escaped twice.
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Sunday 720 -- live scoring"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    // No mail program: the text goes to the clipboard and the caller says so.
    opener.failing = true;
    // The return value tells the caller that the text was copied instead of opened in a mail, so
    // it can inform the user.
    EXPECT_EQ(sheet.shareText(nullptr, body, QStringLiteral("x")), TextShared::toClipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), body);
}

TEST_F(PhotoScoreLiveShare, NoticeTexts)
{
    {
        // A round without a token has no live link, so there is nothing to report.
        SharedSyncNotice notice(fresh(round.id), fake.services());
        EXPECT_FALSE(notice.text());
    }
    setOptions(QJsonObject{{QStringLiteral("shareToken"), QStringLiteral("tok")}});
    fake.offline = true;
    // Offline and a sync problem are set together to show that the offline text wins.
    fake.problem = QStringLiteral("Sync failed");
    SharedSyncNotice notice(fresh(round.id), fake.services());
    EXPECT_EQ(notice.text(),
              QStringLiteral("You're offline -- people watching your live link will see these scores once you're back online."));
    writeScreenshots(&notice, QStringLiteral("photo_score_live_notice_offline"), QSize(600, 60));
    // The strip follows the theme: secondary container behind its text.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(themePalette(dark));
        // The palette change has to reach the notice before it is grabbed.
        QApplication::processEvents();
        // The pixel at (3, 3) is near the corner, clear of the text, so it shows the background.
        // The streamed flag names the failing theme.
        EXPECT_EQ(notice.grab().toImage().pixelColor(3, 3), QColor(themeColors(dark).secondaryContainer)) << dark;
    }
    // The palette belongs to the whole application, so the light one is put back for the
    // screenshots and tests that follow.
    QApplication::setPalette(themePalette(false));
    fake.offline = false;
    // With offline cleared, the problem set earlier is still there and now decides the text.
    fake.notify();
    EXPECT_EQ(notice.text(), QStringLiteral("Your latest scores haven't reached the live link yet. It will keep retrying."));
    writeScreenshots(&notice, QStringLiteral("photo_score_live_notice_retrying"), QSize(600, 60));
    fake.problem.reset();
    fake.notify();
    // Online with no problem means nothing to say, so the notice has no text and hides itself,
    // although the round is still shared.
    EXPECT_FALSE(notice.text());
    EXPECT_TRUE(notice.isHidden());
}

#include "photo_score_live_share_test.moc"
