// Parts of a page that are shown before they are placed open as windows of their
// own for a moment. Saving a group, finishing a drill or a tuning session rebuilds
// the side lists: no plain window other than the program's may show meanwhile.

#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "data/models/shoot_round.h"
#include "data/practice/practice_session_repository.h"
#include "data/profile_repository.h"
#include "data/tuning_repository.h"
#include "app/app_shell.h"
#include "ui/first_contact/running_program.h"
#include "ui/road_support.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"
#include "ui/plain_window_watch.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

namespace {


// The page is on screen before any part is made, so a part that shows itself without a parent
// would open as a window and be recorded.
TEST(PolishStrayWindows, AFormProblemSetBeforeItIsPlacedShowsWithItsPage)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    page.show();
    PlainWindowWatch watch(&page);

    // Without a parent until it joins the layout: setting the message must not show it yet, only
    // be remembered.
    auto *problem = new FormProblem;
    problem->setMessage(QStringLiteral("Give the bow a name."));
    auto *error = new QLabel;
    auto *input = new QLabel;
    // The same rule for a field's error label, which has no parent here either.
    showFieldError(input, error, QStringLiteral("Required"));
    QApplication::processEvents();
    EXPECT_TRUE(watch.shown().isEmpty()) << watch.shown().join(", ").toStdString();
    EXPECT_FALSE(problem->isVisible());

    // Joining the layout gives both widgets the page as parent, and the text set earlier must now
    // make them visible without a further call.
    column->addWidget(problem);
    column->addWidget(error);
    QApplication::processEvents();
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(problem->message(), QStringLiteral("Give the bow a name."));

    // Cleared before it is placed, it stays hidden once placed.
    auto *cleared = new FormProblem;
    cleared->setMessage(QStringLiteral("x"));
    // The second call withdraws the message, so joining the page must not bring the first one
    // back.
    cleared->setMessage(std::nullopt);
    column->addWidget(cleared);
    QApplication::processEvents();
    EXPECT_FALSE(cleared->isVisible());
    EXPECT_TRUE(watch.shown().isEmpty()) << watch.shown().join(", ").toStdString();
    // This label never joined the layout and so has no parent to delete it; the other widgets
    // belong to the page.
    delete input;
}

// Stores three finished records through the repositories while the sections are built, in both
// layouts, and watches for other plain windows after each.
TEST(PolishStrayWindows, SavingAGroupADrillOrATuningSessionShowsNoOtherWindow)
{
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    program.window().resize(1300, 850);
    program.window().show();
    QApplication::processEvents();
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);
    ServiceRegistry &registry = program.registry();
    // Has to run before the ids are read: first() on the bows below needs at least one bow.
    seedWalkGear(registry);
    // Visiting the five sections first gives the lists a chance to exist, so that the changes
    // rebuild something.
    for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5}) {
        pressKey(shell, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    ASSERT_FALSE(registry.get<ArcherRepository>().archers().isEmpty());
    // The id is dereferenced unchecked, which relies on an archer read from the repository having
    // one.
    const qint64 archerId = *registry.get<ArcherRepository>().archers().first().id;
    const qint64 bowId = *registry.get<ProfileRepository>().bows().first().id;
    const QDateTime now = QDateTime::currentDateTime();
    // Each lambda builds its record anew, so the narrow run stores further records beside those of
    // the wide run. They share one time: the drill starts 600 s before it, the tuning session 900
    // s.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"group saved",
         [&] {
             PhotoGroupSession group;
             group.archerId = archerId;
             group.formatId = QStringLiteral("wa122");
             group.hits = {{QPointF(0.1, 0.1)}, {QPointF(-0.1, 0.05)}, {QPointF(0, -0.1)}};
             group.recordedAt = now;
             registry.get<PhotoGroupRepository>().add(group);
         }},
        {"drill finished",
         [&] {
             PracticeSessionEntry drill;
             drill.archerId = archerId;
             drill.startedAt = now.addSecs(-600);
             drill.endedAt = now;
             drill.formatLabel = QStringLiteral("Blank bale");
             drill.arrowsPerEnd = 6;
             drill.totalArrows = 30;
             registry.get<PracticeSessionRepository>().add(drill);
         }},
        {"tuning session finished",
         [&] {
             TuningSession session;
             session.bowId = bowId;
             session.workflow = QStringLiteral("paper");
             session.startedAt = now.addSecs(-900);
             session.finishedAt = now;
             // Three steps are marked with the same status, keyed by step id.
             for (const QString &id : {QStringLiteral("distance"), QStringLiteral("far"), QStringLiteral("form")})
                 session.steps[id] = {{QStringLiteral("status"), QStringLiteral("ok")}};
             registry.get<TuningRepository>().save(session);
         }},
    };
    for (const bool wide : {true, false}) {
        program.window().resize(wide ? QSize(1300, 850) : QSize(700, 850));
        QApplication::processEvents();
        for (const auto &[name, change] : changes) {
            PlainWindowWatch watch(&program.window());
            // A change that throws is reported by name and the loop goes on to the next one.
            EXPECT_NO_THROW(change()) << name;
            // A rebuild may be queued, and may queue more work in turn, so several passes run
            // before the record is read.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            EXPECT_TRUE(watch.shown().isEmpty()) << name << (wide ? " wide: " : " narrow: ")
                                                 << watch.shown().join(", ").toStdString();
        }
    }
}

} // namespace
