#include "cloud/backend_client.h"
#include "cloud/feedback_service.h"
#include "cloud/retry_transient.h"
#include "data/app_database.h"
#include "data/error_report_table.h"
#include "platform/device_info.h"
#include "support/error_log.h"
#include "support/timer_scheduler.h"

#include "cloud/cloud_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Keeps every scheduled wait; the test fires them one by one.
class RecordingScheduler final : public TimerScheduler
{
public:
    // Ids start at 1 and never repeat, because delays only grows: it is the full history, while
    // pending shrinks as waits are fired.
    Id schedule(int delayMs, std::function<void()> callback) override
    {
        delays.push_back(delayMs);
        pending.push_back(std::move(callback));
        return Id(delays.size());
    }
    void cancel(Id) override {}
    bool fireNext()
    {
        if (pending.empty())
            return false;
        // Taken out of the list before it runs: the callback may schedule the next wait, and
        // growing the vector could move the function being called.
        auto callback = std::move(pending.front());
        pending.erase(pending.begin());
        callback();
        return true;
    }
    std::vector<int> delays;
    std::vector<std::function<void()>> pending;
};

// A future that has already finished with this error. The template keeps the concrete type, so
// that reading the result throws E itself and a catch by type still matches.
template<class E>
QFuture<int> failWith(E error)
{
    QPromise<int> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

QFuture<int> succeed(int value)
{
    QPromise<int> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

// Runs retryTransient over a script of outcomes (0 = success, else a table error
// with that status), firing each wait; returns the runs, the waits and the outcome.
struct RetryRun
{
    int runs = 0;
    std::vector<int> waits;
    bool succeeded = false;
};

RetryRun runScript(const std::vector<int> &script, int retries)
{
    RecordingScheduler scheduler;
    RetryRun run;
    QFuture<int> result = retryTransient<int>(
        [&]() -> QFuture<int> {
            // The last outcome repeats once the script is used up, so extra runs show in the
            // count. The script needs at least one entry; at() throws on an empty one.
            const int status = script.at(std::min<std::size_t>(run.runs++, script.size() - 1));
            if (status == 0)
                return succeed(7);
            return failWith(TableError(QStringLiteral("refused"), QString::number(status)));
        },
        retries, &scheduler);
    // Each turn lets pending continuations run, then fires a wait if one has been scheduled.
    // Nothing limits the turns, so a result that never finishes hangs the test.
    while (!result.isFinished()) {
        QCoreApplication::processEvents();
        scheduler.fireNext();
    }
    run.waits = scheduler.delays;
    // result() throws the stored error again. Only a TableError counts as a failed run, as the
    // script makes no other type.
    try {
        run.succeeded = result.result() == 7;
    } catch (const TableError &) {
        run.succeeded = false;
    }
    return run;
}

// Fixed device facts, so that the diagnostics text can be compared word for word.
class FixedDevice final : public DeviceInfo
{
public:
    explicit FixedDevice(std::optional<DeviceDescription> description) : _description(std::move(description)) {}
    QString osVersion() const override { return QStringLiteral("10.0.22631"); }
    std::optional<DeviceDescription> describe() const override { return _description; }

private:
    std::optional<DeviceDescription> _description;
};

} // namespace

TEST(BackendRetry, RetriesOnlyTransientFailuresWithGrowingWaits)
{
    const struct
    {
        std::vector<int> script;
        // Runs allowed after the first one: {503, 503, 0} with 2 retries succeeds on run 3 after
        // waits of 2000 and 4000, while with 1 retry it ends on the second 503 after a single
        // wait.
        int retries;
        int runs;
        std::vector<int> waits;
        bool succeeded;
    } cases[] = {
        {{503, 503, 0}, 2, 3, {2000, 4000}, true},
        {{401, 0}, 2, 1, {}, false},
        {{503, 503, 0}, 1, 2, {2000}, false},
        {{500, 502, 504}, 2, 3, {2000, 4000}, false},
        {{23505, 0}, 2, 1, {}, false},
    };
    for (const auto &c : cases) {
        const RetryRun run = runScript(c.script, c.retries);
        EXPECT_EQ(run.runs, c.runs) << c.script.front();
        EXPECT_EQ(run.waits, c.waits) << c.script.front();
        EXPECT_EQ(run.succeeded, c.succeeded) << c.script.front();
    }
}

TEST(BackendRetry, TransientFailures)
{
    const struct
    {
        std::exception_ptr error;
        bool transient;
    } cases[] = {
        {std::make_exception_ptr(TableError(QStringLiteral("m"), QStringLiteral("408"))), true},
        {std::make_exception_ptr(TableError(QStringLiteral("m"), QStringLiteral("503"))), true},
        {std::make_exception_ptr(TableError(QStringLiteral("m"), QStringLiteral("23505"))), false},
        {std::make_exception_ptr(TableError(QStringLiteral("m"), QString())), false},
        {std::make_exception_ptr(TableError(QStringLiteral("m"), QStringLiteral("abc"))), false},
        {std::make_exception_ptr(FunctionError(429, {}, QStringLiteral("m"))), true},
        {std::make_exception_ptr(FunctionError(401, {}, QStringLiteral("m"))), false},
        {std::make_exception_ptr(FunctionError(0, {}, QStringLiteral("m"), TransportError::Kind::socket)), true},
        {std::make_exception_ptr(TransportError(TransportError::Kind::socket, QStringLiteral("m"))), true},
        {std::make_exception_ptr(TransportError(TransportError::Kind::timeout, QStringLiteral("m"))), true},
        {std::make_exception_ptr(TransportError(TransportError::Kind::format, QStringLiteral("m"))), true},
        {std::make_exception_ptr(AuthError(QStringLiteral("Invalid login credentials"))), false},
        {std::make_exception_ptr(std::runtime_error("bug")), false},
    };
    int index = 0;
    for (const auto &c : cases)
        EXPECT_EQ(isTransientNetworkError(c.error), c.transient) << "case " << index++;
}

TEST(BackendRetry, RealFailuresKeepTheirKind)
{
    DevBackend backend;
    TestDevice device(backend);
    device.signUp(backend, QStringLiteral("r@example.test"));
    // Only one refusal is armed, so rpc is expected to hand over the first 503 instead of sending
    // again by itself.
    backend.failNext(QStringLiteral("/rest/v1/rpc/create_round_share"), 1, 503);
    const TableError busy = failureOf<TableError>(device.client->rpc(QStringLiteral("create_round_share"), {}));
    EXPECT_EQ(busy.code(), QStringLiteral("503"));

    // A reply that is not JSON is a format failure; a closed connection a socket one.
    backend.call("POST", QStringLiteral("/__test/fault"),
                 {{QStringLiteral("path"), QStringLiteral("/rest/v1/sight_marks")}, {QStringLiteral("count"), 1},
                  {QStringLiteral("status"), 200}, {QStringLiteral("body"), QStringLiteral("<html>")}});
    // The status is 200, so it is the unreadable body alone that makes the call fail.
    EXPECT_EQ(failureOf<TransportError>(device.client->from(QStringLiteral("sight_marks")).get()).kind(),
              TransportError::Kind::format);
    // More than one drop, as the network layer may send a request again when its connection closes
    // before an answer, and that attempt has to fail too.
    backend.dropNext(QStringLiteral("/rest/v1/bows"), 3);
    EXPECT_EQ(failureOf<TransportError>(device.client->from(QStringLiteral("bows")).get()).kind(),
              TransportError::Kind::socket);

    // A bounded call that gets no answer in time.
    RecordingScheduler scheduler;
    TestDevice bounded(backend, nullptr, &scheduler);
    backend.holdReplies(true);
    QFuture<QJsonValue> held = bounded.client->rpc(QStringLiteral("log_funnel_event"), {}, 8000);
    // The limit is scheduled during the call itself, before the event loop runs; firing it below
    // stands for the 8 seconds passing while the reply is held.
    ASSERT_EQ(scheduler.delays, std::vector<int>{8000});
    scheduler.fireNext();
    EXPECT_EQ(failureOf<TransportError>(held).kind(), TransportError::Kind::timeout);
    backend.holdReplies(false);
}

TEST(BackendFeedback, SendsTheBodyAndReportsRefusals)
{
    DevBackend backend;
    TestDevice device(backend);
    FixedDevice windows(DeviceDescription{QStringLiteral("RANGE-PC"), QStringLiteral("11 Pro")});
    FeedbackService feedback(device.client.get(), &windows);

    awaitResult(feedback.send(FeedbackCategory::feature, QStringLiteral("me@example.test"), QStringLiteral("More rounds"), true,
                              QStringLiteral("Idea")));
    const QJsonObject body = backend.records(QStringLiteral("send-feedback")).last().toObject().value(QStringLiteral("body")).toObject();
    // QJsonObject gives its keys sorted, so the expected list is alphabetical. Comparing the whole
    // list also catches a field that is added later.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("category"), QStringLiteral("contactEmail"), QStringLiteral("details"),
                                        QStringLiteral("diagnostics"), QStringLiteral("subject")}));
    EXPECT_EQ(body.value(QStringLiteral("category")).toString(), QStringLiteral("Feature request"));
    const QStringList lines = body.value(QStringLiteral("diagnostics")).toString().split(QLatin1Char('\n'));
    // Only the first six lines are compared; what follows the last heading is left open.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("App version: 1.82.0"), QStringLiteral("Platform: windows 10.0.22631"),
                                            QStringLiteral("Device: RANGE-PC (Windows 11 Pro)"), QStringLiteral("Signed in: false"),
                                            QString(), QStringLiteral("Recent errors this session:")}));

    // Without a device description the platform line is followed by the sign-in line.
    FixedDevice unknown(std::nullopt);
    EXPECT_TRUE(FeedbackService(device.client.get(), &unknown).diagnostics().contains(
        QStringLiteral("Platform: windows 10.0.22631\nSigned in: false\n")));

    // Declining diagnostics leaves the key out altogether rather than sending it empty.
    awaitResult(feedback.send(FeedbackCategory::bug, {}, QStringLiteral("x"), false, QStringLiteral("y")));
    EXPECT_FALSE(backend.records(QStringLiteral("send-feedback")).last().toObject().value(QStringLiteral("body")).toObject()
                     .contains(QStringLiteral("diagnostics")));

    backend.failNext(QStringLiteral("/functions/v1/send-feedback"), 1, 500);
    EXPECT_EQ(failureOf<BackendError>(feedback.send(FeedbackCategory::bug, {}, QStringLiteral("x"), false, QStringLiteral("y")))
                  .message(),
              QStringLiteral("Server declined the report (500)."));
}

TEST(BackendFeedback, BugReportsGoOutOncePerContextAndHour)
{
    DevBackend backend;
    TestDevice device(backend);
    TempDataDir dir;
    std::unique_ptr<AppDatabase> database = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
    ErrorReportTable reports(database->db());
    // The log is shared by the whole process while the table is local to this test, so the last
    // line takes the pointer back before the table is gone.
    ErrorLog::instance().setReportStore(&reports);
    FeedbackService feedback(device.client.get());

    // The trace is trimmed before it is sent: its blank first lines are dropped and six frames
    // kept, so #0 to #5 appear in the details and #6 does not.
    awaitResult(feedback.reportBug(QStringLiteral("Chrono"), QStringLiteral("bad onset"), QStringLiteral("\n  \n#0 a\n#1 b\n#2 c\n#3 d\n#4 e\n#5 f\n#6 g")));
    // Same context with another message: the limit goes by context, so this one is not sent.
    awaitResult(feedback.reportBug(QStringLiteral("Chrono"), QStringLiteral("bad onset again")));
    const QJsonArray sent = backend.records(QStringLiteral("send-feedback"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent[0].toObject().value(QStringLiteral("body")).toObject();
    EXPECT_EQ(body.value(QStringLiteral("subject")).toString(), QStringLiteral("Automatic report: Chrono"));
    EXPECT_EQ(body.value(QStringLiteral("details")).toString(),
              QStringLiteral("Chrono: bad onset\n\n#0 a\n#1 b\n#2 c\n#3 d\n#4 e\n#5 f"));
    EXPECT_EQ(body.value(QStringLiteral("contactEmail")).toString(), QStringLiteral("no-reply@quivora.app"));
    // Both reports are stored, though only one went out. The inner query orders them by id, so
    // "1,0" reads as first emailed, second not.
    EXPECT_EQ(database->db().scalar(QStringLiteral("SELECT group_concat(emailed) FROM (SELECT emailed FROM error_reports "
                                                   "WHERE context = 'Chrono' ORDER BY id)")).toString(),
              QStringLiteral("1,0"));

    // Offline: the report is stored unmarked, so the next failure tries again.
    backend.dropNext(QStringLiteral("/functions/v1/send-feedback"), 3);
    // A context not used before, so the hourly limit can't be the reason that nothing is sent.
    awaitResult(feedback.reportBug(QStringLiteral("Tuning"), QStringLiteral("no photo")));
    EXPECT_EQ(database->db().scalar(QStringLiteral("SELECT emailed FROM error_reports WHERE context = 'Tuning'")).toInt(), 0);
    ErrorLog::instance().setReportStore(nullptr);
}
