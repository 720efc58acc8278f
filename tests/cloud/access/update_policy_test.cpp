/*
 * Covers the update policy from its JSON form to what the user meets: version comparison, the
 * verdict for a platform, the service that caches and fetches the policy, the gate that blocks or
 * shows a banner, and the flow that snoozes or opens the download page. The service tests hold and
 * release a test server, so the cached verdict and the remote one can be observed apart.
 * ChangeCounter checks that listeners are told of a changed verdict and not of every check.
 */
#include "cloud/update/platform_update_installer.h"
#include "cloud/update/update_flow.h"
#include "cloud/update/update_policy.h"
#include "cloud/update/update_service.h"
#include "features/update/ui/update_gate.h"
#include "platform/url_opener.h"
#include "support/error_log.h"

#include "common/update_policy_host.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse, or is not an object at the top, becomes an empty object here.
// Non-object values are therefore passed to fromJson directly further down.
UpdatePolicy policyOf(const char *json)
{
    return UpdatePolicy::fromJson(QJsonDocument::fromJson(json).object());
}

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// For an installed version from 1.80.0 up to but not including 1.83.0, this policy requires an
// update and the next one only recommends it.
const char requiredPolicy[] = R"({"minVersion":{"windows":"1.83.0"},"latestVersion":{"windows":"1.84.2"}})";
const char recommendedPolicy[] = R"({"minVersion":{"windows":"1.80.0"},"latestVersion":{"windows":"1.84.2"}})";

} // namespace

TEST(AccessUpdatePolicy, VersionsAndVerdicts)
{
    // The sign is that of a compared with b. A build suffix after + does not count, missing parts
    // equal zero, and spaces around parts are ignored. Parts are compared as numbers, so 10.0 is
    // above 9.9. A part too large for an integer counts as zero, which makes
    // 1.82.99999999999999999999 equal to 1.82.
    const struct
    {
        const char *a;
        const char *b;
        int sign;
    } comparisons[] = {
        {"1.82.0+45", "1.82", 0},      {"1.beta", "1.82.0", -1},   {"2.x", "1.99", 1},
        {"1.82.0", "1.82.0.1", -1},    {" 1 . 82 ", "1.82", 0},    {"1.82.99999999999999999999", "1.82", 0},
        {"", "0", 0},                  {"10.0", "9.9", 1},         {"1.82.1", "1.82.0+99", 1},
    };
    for (const auto &c : comparisons) {
        const int result = compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces the result to -1, 0 or 1, so compareVersions is free to return any magnitude.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }

    const struct
    {
        const char *json;
        UpdateNeed need;
    } verdicts[] = {
        {R"({"minVersion":{"windows":"1.82.1"}})", UpdateNeed::required},
        {R"({"minVersion":{"windows":"1.82"},"latestVersion":{"windows":"1.82.0.1"}})", UpdateNeed::recommended},
        {R"({"minVersion":{"windows":"1.82.0+7"}})", UpdateNeed::none},
        {R"({"minVersion":{"android":"9.0"},"latestVersion":{"ios":"9.0"}})", UpdateNeed::none},
        {R"({"minVersion":{"windows":2},"latestVersion":{"windows":"1.90"}})", UpdateNeed::recommended},
        {R"({"minVersion":{"windows":""},"latestVersion":{"windows":"1.82.0"}})", UpdateNeed::none},
    };
    for (const auto &v : verdicts)
        EXPECT_EQ(policyOf(v.json).needFor(QStringLiteral("windows"), QStringLiteral("1.82.0")), v.need) << v.json;

    // A number entry is dropped; anything but an object reads as the empty policy.
    const UpdatePolicy mixed = policyOf(R"({"minVersion":{"windows":2,"ios":"1.0"},"latestVersion":[1]})");
    EXPECT_EQ(mixed.minVersion(), (QMap<QString, QString>{{QStringLiteral("ios"), QStringLiteral("1.0")}}));
    EXPECT_TRUE(mixed.latestVersion().isEmpty());
    EXPECT_EQ(UpdatePolicy::fromJson(QJsonValue(QStringLiteral("1.83"))), UpdatePolicy());
    EXPECT_EQ(UpdatePolicy::fromJson(QJsonValue(QJsonArray({1, 2}))), UpdatePolicy());
    // Writing and reading back must lose nothing, since the cache file is read through the same
    // fromJson.
    EXPECT_EQ(UpdatePolicy::fromJson(policyOf(recommendedPolicy).toJson()), policyOf(recommendedPolicy));
}

TEST(AccessUpdateService, CachedVerdictShowsOfflineThenTheRemoteFileLiftsIt)
{
    UpdatePolicyHost host;
    // Must be written before the first check, the only one that reads the cache.
    writeFile(host.cacheFile(), requiredPolicy);
    ChangeCounter changes(host.service.get());
    // Holding the answer keeps the first check pending, so what follows can come only from the
    // cache.
    host.server.hold();
    QFuture<void> first = host.service->check();
    // The cached policy applies before any answer: the gate blocks at once.
    EXPECT_EQ(host.service->need(), UpdateNeed::required);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(first.isFinished());
    RecordingUrlOpener opener;
    UpdateGate gate(new QWidget, *host.service, opener, UpdateGate::Options{});
    EXPECT_TRUE(gate.blockingPageShown());

    host.serve(recommendedPolicy);
    host.server.release();
    ASSERT_TRUE(waitUntil([&] { return first.isFinished(); }));
    EXPECT_EQ(host.service->need(), UpdateNeed::recommended);
    // The second change is the step from required to recommended; the first came from the cache.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(gate.blockingPageShown());
    EXPECT_TRUE(gate.bannerShown());
    EXPECT_EQ(UpdatePolicy::fromJson(QJsonDocument::fromJson(readFile(host.cacheFile())).object()),
              policyOf(recommendedPolicy));

    // Another file with the same verdict: applied and cached, no notification.
    host.serve(R"({"minVersion":{"windows":"1.81"},"latestVersion":{"windows":"1.85"}})");
    // The minimum of 1.81 is met and 1.85 is newer, so the verdict stays recommended although the
    // policy differs.
    host.check();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(host.service->policy().latestVersion().value(QStringLiteral("windows")), QStringLiteral("1.85"));
    EXPECT_TRUE(readFile(host.cacheFile()).contains("1.85"));
    // The cache is read on the first check of a run only.
    writeFile(host.cacheFile(), requiredPolicy);
    host.serve("", 404);
    // The cache now holds the required policy and the server gives no usable answer. Had the cache
    // been read again, the verdict would turn to required.
    host.check();
    EXPECT_EQ(host.service->need(), UpdateNeed::recommended);
}

TEST(AccessUpdateService, FailuresLeaveThePolicyAndSayNothing)
{
    UpdatePolicyHost host;
    host.serve(recommendedPolicy);
    host.check();
    ASSERT_EQ(host.service->need(), UpdateNeed::recommended);
    const QByteArray cached = readFile(host.cacheFile());
    // Created after the first successful check, so it counts only what the failures cause.
    ChangeCounter changes(host.service.get());
    const QStringList loggedBefore = ErrorLog::instance().lines();

    // No answer within the bound.
    host.server.hold();
    QFuture<void> waiting = host.service->check();
    // The wait is bounded at 6000 ms: 5999 leave the check pending and one more ends it.
    host.scheduler.advance(5999);
    EXPECT_FALSE(waiting.isFinished());
    host.scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&] { return waiting.isFinished(); }));
    host.server.release();
    // Not JSON, another status.
    host.serve("<html>oops</html>");
    host.check();
    // The body is a valid policy that would change the verdict to required, so only the status can
    // be the reason it is ignored.
    host.serve(requiredPolicy, 500);
    host.check();

    EXPECT_EQ(host.service->need(), UpdateNeed::recommended);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(readFile(host.cacheFile()), cached);
    // Failed checks must not add a line to the log either.
    EXPECT_EQ(ErrorLog::instance().lines(), loggedBefore);

    // Valid JSON that is not an object applies (and caches) the empty policy.
    host.serve("[1]");
    host.check();
    EXPECT_EQ(host.service->need(), UpdateNeed::none);
    EXPECT_EQ(changes.count(), 1);
}

TEST(AccessUpdateFlow, SnoozeFileAndOneRunAtATime)
{
    TempDataDir dir;
    // The fixed time lies between the two dates in the table, so 20 December is still ahead and 1
    // December has passed.
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    RecordingUrlOpener opener;
    PlatformUpdateInstaller installer(opener, QUrl(QStringLiteral("https://quivora.example/")));
    const QString file = dir.file(QString::fromLatin1(UpdateFlow::fileName));

    const struct
    {
        const char *content; // none: no file
        bool snoozed;
    } files[] = {{nullptr, false},
                 {R"({"snoozedUntil":"2026-12-20T08:00:00.000"})", true},
                 {R"({"snoozedUntil":"2026-12-01T08:00:00.000"})", false},
                 {R"({"snoozedUntil":"next week"})", false},
                 {R"({"snoozedUntil":5})", false},
                 {"not json", false}};
    for (const auto &f : files) {
        // Clears what the previous row left, so that the row without content really starts with no
        // file.
        QFile::remove(file);
        if (f.content)
            writeFile(file, f.content);
        UpdateFlow flow(installer, clock, dir.path());
        ChangeCounter changes(&flow);
        flow.load();
        // A repeated load must stay silent. The count of one below also holds for files that lead
        // to no snooze.
        flow.load();
        EXPECT_EQ(flow.snoozed(), f.snoozed) << (f.content ? f.content : "no file");
        EXPECT_EQ(changes.count(), 1);
    }

    UpdateFlow flow(installer, clock, dir.path());
    // The store routes are inert here; the others open the download page once per start.
    EXPECT_EQ(flow.run(QStringLiteral("android"), true), UpdatePath::storeLink);
    EXPECT_EQ(flow.run(QStringLiteral("ios"), true), UpdatePath::storeSheet);
    EXPECT_EQ(flow.run(QStringLiteral("windows"), false), UpdatePath::storeLink);
    EXPECT_TRUE(opener.opened.isEmpty());
    int nested = 0;
    // Calls start from inside the opener, while the outer start is still running. If it were not
    // ignored, the opener would be entered again and nested would pass 1.
    opener.onOpen = [&](const QUrl &) {
        ++nested;
        flow.start(); // a second start while one runs does nothing
    };
    flow.start();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://quivora.example/download"))});
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(flow.running());
    // Opens the page a second time, which shows that the running state was cleared when the first
    // start ended.
    flow.start();
    EXPECT_EQ(opener.opened.size(), 2);
}
