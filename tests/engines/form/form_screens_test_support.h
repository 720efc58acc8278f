/*
 * Wires a set of form dependencies to real repositories on a temporary database file and to
 * lambdas that record their calls and return canned futures. A test derives from the fixture, sets
 * poses or answer functions, starts the code under test with `n`, then calls settle() so queued
 * continuations run before it checks the recorded lists or the stores. Ready, failed and
 * hand-finished futures let it choose how and when a step completes. The lambdas look up poses and
 * answers when called, so a test can change them after SetUp.
 */
#pragma once
// Stand-ins for the form runs: scripted poses, hosted readings, pictures and video
// tools over the real stores of a database file.

#include "common/test_support.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "engines/form/pose_test_support.h"
#include "features/form/form_needs.h"
#include "support/future_then.h"

#include <QFile>
#include <QPromise>

#include <gtest/gtest.h>

#include <map>
#include <memory>

template<class T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// T must be named by the caller, since it appears only in the return type.
template<class T, class Error>
QFuture<T> failing(const Error &error)
{
    return failedFuture<T>(std::make_exception_ptr(error));
}

// A future the test finishes by hand.
template<class T>
struct Pending
{
    // Shared, so copies of a Pending captured in a lambda finish the same future.
    std::shared_ptr<QPromise<T>> promise = startedPromise<T>();
    QFuture<T> future() const { return promise->future(); }
    void finish(T value)
    {
        // The result has to go in before finish(), because a finished promise ignores later
        // results.
        promise->addResult(std::move(value));
        promise->finish();
    }
    template<class Error>
    void fail(const Error &error)
    {
        failPromise(*promise, std::make_exception_ptr(error));
    }
};

// An upright right-handed archer at full draw inside a 400 × 600 picture; every joint
// read with `score`.
inline Pose fullDraw(double score = 0.9)
{
    // Shoulders, elbows and wrists share y = 100, and each knee sits 100 below its hip. The ankles
    // are 220 apart against 200 for the shoulders, so moving one joint changes these relations.
    return poseAt({{Joint::nose, {205, 55}},        {Joint::leftEye, {203, 50}},     {Joint::rightEye, {207, 50}},
                   {Joint::leftEar, {200, 52}},     {Joint::rightEar, {200, 52}},    {Joint::leftShoulder, {100, 100}},
                   {Joint::rightShoulder, {300, 100}}, {Joint::leftElbow, {160, 100}}, {Joint::leftWrist, {220, 100}},
                   {Joint::rightElbow, {380, 100}}, {Joint::rightWrist, {250, 100}}, {Joint::leftHip, {150, 300}},
                   {Joint::rightHip, {250, 300}},   {Joint::leftKnee, {150, 400}},   {Joint::rightKnee, {250, 400}},
                   {Joint::leftAnkle, {90, 500}},   {Joint::rightAnkle, {310, 500}}},
                  score);
}

inline const QSizeF kPictureSize(400, 600);

// Lets every queued continuation run, and objects released meanwhile go.
inline void settle()
{
    // A continuation may queue another, hence many rounds. The count is a bound, not a wait: work
    // still running on another thread may be unfinished afterwards.
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents();
        // processEvents() alone may leave deleteLater() objects alive outside a running event
        // loop, so their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The stores over a fresh database and stand-ins that answer at once unless a test
// replaces them.
class FormRunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(dir.file(QStringLiteral("form.db")));
        archers = std::make_unique<ArcherRepository>(*db, clock);
        forms = std::make_unique<FormCheckRepository>(*db, clock);
        draws = std::make_unique<DrawCycleRepository>(*db, clock);
        coachingLog = std::make_unique<CoachingLogRepository>(*db, clock);

        n.archers = archers.get();
        n.forms = forms.get();
        n.draws = draws.get();
        n.coachingLog = coachingLog.get();
        n.clock = &clock;
        n.imageSize = [](const QString &) { return ready(std::optional<QSizeF>(kPictureSize)); };
        n.estimate = [this](const QString &image) {
            estimated << image;
            const auto scripted = poses.find(image);
            // An image missing from `poses` gets fullDraw(), while one mapped to nullopt yields an
            // estimate without a pose.
            const std::optional<Pose> pose = scripted == poses.end() ? std::optional<Pose>(fullDraw()) : scripted->second;
            return ready(PoseEstimate{pose, kPictureSize});
        };
        n.rescue = [this](const QString &, const QString &image, bool) {
            rescued << image;
            return rescueAnswer ? rescueAnswer(image) : ready(std::optional<QList<FormMetric>>());
        };
        n.saveOverlay = [this](const QString &, const Landmarks &, const QString &prefix, const QString &) {
            if (overlayAnswer)
                return overlayAnswer(prefix);
            return ready(std::optional<QString>(picture(prefix)));
        };
        n.coach = [this](const QStringList &frames, bool, const QString &measurements) {
            // Holds just the latest call's frames, whereas coachTexts gathers the measurements of
            // every call.
            coachFrames = frames;
            coachTexts << measurements;
            return coachAnswer ? coachAnswer() : ready(QStringLiteral("Keep the bow arm still."));
        };
        n.reportBug = [this](const QString &context, const QString &) { reported << context; };
        n.capture = [this](AnalysisKind kind, const std::function<MetricMap()> &builder) {
            captured << kind.kind();
            // Run so that the builder's code is exercised; its metrics are dropped and a default
            // record is returned.
            builder();
            return std::optional<AnalysisRecord>(AnalysisRecord{});
        };
    }

    // A real file, so that deleting it can be seen.
    QString picture(const QString &prefix)
    {
        // The counter is shared by all prefixes and goes up first: "a", "a", "b" give a_1.jpg,
        // a_2.jpg, b_3.jpg, so no picture overwrites another.
        const QString path = dir.file(prefix + QStringLiteral("_%1.jpg").arg(++pictures));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("jpeg");
        return path;
    }

    ArcherProfile addArcher(bool rightHanded = true)
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.rightHanded = rightHanded;
        archer.experience = QStringLiteral("intermediate");
        return archers->save(archer);
    }

    // Members are destroyed in reverse order: the repositories go before the database they refer
    // to, and the directory outlives both.
    TempDataDir dir;
    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<ArcherRepository> archers;
    std::unique_ptr<FormCheckRepository> forms;
    std::unique_ptr<DrawCycleRepository> draws;
    std::unique_ptr<CoachingLogRepository> coachingLog;
    FormNeeds n;

    std::map<QString, std::optional<Pose>> poses;
    // The three answer functions start empty, which selects the default reply in the matching
    // lambda.
    std::function<QFuture<std::optional<QList<FormMetric>>>(const QString &)> rescueAnswer;
    std::function<QFuture<std::optional<QString>>(const QString &prefix)> overlayAnswer;
    std::function<QFuture<QString>()> coachAnswer;
    QStringList estimated;
    QStringList rescued;
    QStringList reported;
    QStringList captured;
    QStringList coachFrames;
    QStringList coachTexts;
    int pictures = 0;
};

// All six metrics carry the same score.
inline QList<FormMetric> sixMetrics(double score)
{
    QList<FormMetric> metrics;
    for (const char *name : {"Bow arm", "Shoulders level", "Draw elbow", "Head position", "Stance", "Torso lean"})
        metrics << FormMetric{QString::fromLatin1(name), score, QStringLiteral("measured"), QStringLiteral("note")};
    return metrics;
}

#include "features/form/pose/pose_quality.h"

inline QString poseQualityIssueText(const Pose &pose)
{
    // A pose without an issue gives an empty string, so tests can compare plain text.
    return poseQualityIssue(pose, kPictureSize).value_or(QString());
}
