/*
 * Gives coaching screen tests a working set of services without a network or a real clock.
 * MentorFixture opens a database in a temporary folder, loads the repositories over it and puts
 * them in a registry together with FakeClock and FakeCoach. A screen that asks the coach gets a
 * pending future, and the test finds the request in `calls` and settles it by index. The free
 * functions send key and mouse events straight to a widget, and the fixture's static helpers read
 * labels or save pictures of a page.
 */
#pragma once
// The stores the coaching screens read over a database file, a hand-set clock and
// an AI coach whose answers the test gives.

#include "cloud/coaching_client.h"
#include "common/test_support.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "features/coaching/coach_requests.h"
#include "help/help_hints.h"
#include "support/service_registry.h"
#include "ui/ui_test_support.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>

// An AI coach that records every request and answers when the test says so.
class FakeCoach final : public CoachRequests
{
public:
    // `note` tells the two kinds of request apart; for a note, the history and the question stay
    // empty.
    struct Call
    {
        bool note = false;
        QList<ChatTurn> history;
        QString question;
        std::optional<QString> summary;
        // QPromise can be moved but not copied. Sharing it lets a Call be copied into the list
        // while the copies still settle the same future.
        std::shared_ptr<QPromise<QString>> promise;
    };

    QFuture<QString> note(const QString &summary) const override
    {
        Call call;
        call.note = true;
        call.summary = summary;
        return record(call);
    }
    QFuture<QString> chat(const QList<ChatTurn> &history, const QString &question,
                          const std::optional<QString> &summary) const override
    {
        Call call;
        call.history = history;
        call.question = question;
        call.summary = summary;
        return record(call);
    }

    // The call at `index` must have been recorded already. Events are processed before returning,
    // so reactions queued by the finished future have had their turn when the test goes on.
    void answer(qsizetype index, const QString &text)
    {
        calls[index].promise->addResult(text);
        calls[index].promise->finish();
        QApplication::processEvents();
    }
    void fail(qsizetype index, CoachingFailure failure)
    {
        // The exception has to be stored before finish, since a finished promise takes no more
        // results. It carries the failure kind that failureOf reads back.
        calls[index].promise->setException(std::make_exception_ptr(CoachingException(failure, "test failure")));
        calls[index].promise->finish();
        QApplication::processEvents();
    }

    // Requests stay here in the order they were made, answered or not, so an index remains valid.
    // The list is mutable because the interface's request methods are const.
    mutable QList<Call> calls;

private:
    // The promise is started but not finished, so the screen stays in its waiting state until the
    // test settles it. A call left open is cancelled when the last copy of its promise is
    // destroyed.
    QFuture<QString> record(Call call) const
    {
        call.promise = std::make_shared<QPromise<QString>>();
        call.promise->start();
        calls.append(call);
        return call.promise->future();
    }
};

// Types `text` into `target` key by key, as the keyboard would.
inline void typeKeys(QWidget *target, const QString &text)
{
    target->setFocus();
    for (const QChar ch : text) {
        // The key code is 0 and the character travels as text only. That is enough for text
        // fields, but a widget looking for a particular key, such as Enter, will not recognise it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
    QApplication::processEvents();
}

// A left click in the middle of `target`.
inline void clickOn(QWidget *target)
{
    const QPointF at = QRectF(target->rect()).center();
    // Sent directly to `target`, the click reaches it even if another widget covers it.
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // On release the left button is the cause but no longer held, hence NoButton as the state.
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

class MentorFixture : public ::testing::Test
{
protected:
    MentorFixture()
    {
        // The database has to be open before addServices, which dereferences it for each
        // repository.
        database = AppDatabase::openFile(data.file(QStringLiteral("quivora.db")));
        addServices(registry);
        setHintArchers(&registry.get<ArcherRepository>());
    }

    // The services the coaching pages use, over the fixture's file, clock and coach.
    void addServices(ServiceRegistry &into)
    {
        // External services stay owned by the fixture. Another registry filled here shares its
        // database, clock and coach but gets repositories of its own, and must not outlive the
        // fixture.
        into.addExternal(*database);
        into.addExternal<Clock>(clock);
        // The archers come first because ProfileRepository takes a reference to them.
        auto &archerStore = into.add(std::make_unique<ArcherRepository>(*database, clock));
        archerStore.load();
        into.add(std::make_unique<ProfileRepository>(*database, archerStore, clock)).load();
        into.add(std::make_unique<ShootRepository>(*database, clock)).load();
        into.add(std::make_unique<TuningRepository>(*database, clock)).load();
        into.add(std::make_unique<ReminderRepository>(*database, clock)).load();
        into.add(std::make_unique<PracticeSessionRepository>(*database, clock)).load();
        into.add(std::make_unique<PhotoGroupRepository>(*database, clock)).load();
        into.add(std::make_unique<ProgramRepository>(*database, clock)).load();
        into.add(std::make_unique<CoachingLogRepository>(*database, clock)).load();
        into.add(std::make_unique<PageBuilders>());
        into.addExternal<CoachRequests>(coach);
    }
    ~MentorFixture() override
    {
        // The hints hold a plain pointer into the registry, so it is cleared while the registry
        // still exists; the members are destroyed after this body.
        setHintArchers(nullptr);
        QApplication::processEvents();
    }

    ArcherRepository &archers() { return registry.get<ArcherRepository>(); }
    PracticeSessionRepository &practice() { return registry.get<PracticeSessionRepository>(); }
    ProgramRepository &programs() { return registry.get<ProgramRepository>(); }
    CoachingLogRepository &log() { return registry.get<CoachingLogRepository>(); }

    ArcherProfile addArcher(const QString &experience = QStringLiteral("beginner"),
                            const QString &name = QStringLiteral("Robin"))
    {
        ArcherProfile archer;
        archer.name = name;
        archer.experience = experience;
        // The copy returned by save is the one with the id, which setActive needs next.
        archer = archers().save(archer);
        archers().setActive(*archer.id);
        return archer;
    }
    PracticeSessionEntry addSession(qint64 archerId, qint64 secondsAgo, int arrows,
                                    const QString &label = QStringLiteral("Shot clock"), int clockSeconds = 600)
    {
        PracticeSessionEntry entry;
        entry.archerId = archerId;
        entry.startedAt = clock.now().addSecs(-secondsAgo);
        // The end follows from the start and the clock time, so a session started less than
        // `clockSeconds` ago ends after the fixture's current time.
        entry.endedAt = entry.startedAt.addSecs(clockSeconds);
        entry.formatLabel = label;
        entry.clockSeconds = clockSeconds;
        entry.totalArrows = arrows;
        return practice().add(entry);
    }
    int count(const QString &sql) { return database->db().scalar(sql).toInt(); }

    // Every label text under `root`, visible or not.
    static QStringList texts(const QWidget *root)
    {
        // isVisibleTo asks whether a label would show once the window does, so this also works on
        // a page not yet shown. Labels that are hidden, or sit in a hidden parent, are left out.
        QStringList out;
        for (const QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root->window()))
                out << label->text();
        return out;
    }
    static bool showsText(const QWidget *root, const QString &text) { return texts(root).contains(text); }
    static bool showsTextStarting(const QWidget *root, const QString &start)
    {
        for (const QString &t : texts(root))
            if (t.startsWith(start))
                return true;
        return false;
    }

    // Saves the page `make` builds in light and dark as mentor_<name>_{light,dark}.png.
    static void screenshots(const QString &name, const std::function<QWidget *()> &make, QSize size = {480, 900},
                            const std::function<void(QWidget *)> &prepare = {})
    {
        for (const bool dark : {false, true}) {
            // The theme is set before the page is built and, being declared first, outlives it in
            // each pass.
            ScopedAppTheme theme(dark);
            std::unique_ptr<QWidget> page(make());
            page->resize(size);
            page->show();
            QApplication::processEvents();
            // `prepare` runs once the page is shown and its first events are handled, and its own
            // changes are processed before the picture is taken.
            if (prepare)
                prepare(page.get());
            QApplication::processEvents();
            const QString file = testArtifactDir() + QStringLiteral("/mentor_%1_%2").arg(name, dark ? "dark" : "light");
            EXPECT_TRUE(page->grab().save(screenshotName(file, page.get())));
        }
    }

    // Members are destroyed from the bottom up: the registry goes first, then the database its
    // repositories use, and the temporary folder last.
    TempDataDir data;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(18, 0))};
    FakeCoach coach;
    std::unique_ptr<AppDatabase> database;
    ServiceRegistry registry;
};
