/*
 * Gives each test a temporary database with the stores and services the tuning pages look up, and
 * helpers to fill it, show pages and read them. Data goes in through the stores, a page built from
 * the registry is put in a shown window, and the readers collect text from its widgets. An archer
 * has to be added before a bow or arrow can be made active.
 */
#pragma once
// A registry with the stores the tuning screens read over one database file, a
// fake clock and hand-driven timers, the celebration service and the page table.

#include "celebration/celebration_service.h"
#include "common/practice_stores.h"
#include "common/test_support.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/input_memory.h"
#include "data/reminder_repository.h"
#include "features/tuning/ui/tuning_pages.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "help/help_hints.h"
#include "support/service_registry.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/brand_app_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Members are destroyed in reverse order of declaration: the registry goes first, then the
// services it refers to, the stores, the database and last the directory holding its file.
// Construction relies on the same order, since the database path needs dir and the stores need the
// clock.
class TuneFixture : public ::testing::Test
{
protected:
    TuneFixture()
        : clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0))),
          database(AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")))),
          stores(*database, clock)
    {
        registry.addExternal(*database);
        // The interface type is named here and for the timers, because the deduced types would be
        // FakeClock and FakeTimers, not the ones the program asks for.
        registry.addExternal<Clock>(clock);
        registry.addExternal<TimerScheduler>(timers);
        registry.addExternal(*stores.archers);
        registry.addExternal(*stores.profiles);
        registry.addExternal(*stores.tuning);
        registry.addExternal(*stores.rounds);
        reminders = std::make_unique<ReminderRepository>(*database, clock);
        reminders->load();
        registry.addExternal(*reminders);
        groups = std::make_unique<PhotoGroupRepository>(*database, clock);
        groups->load();
        registry.addExternal(*groups);
        celebrations = std::make_unique<CelebrationService>(
            *database,
            CelebrationService::Stores{*stores.archers, *stores.draws, *stores.forms, *stores.practice, *stores.profiles,
                                       *stores.programs, *stores.rounds, *stores.tuning},
            clock, &timers);
        registry.addExternal(*celebrations);
        registry.add(std::make_unique<PageBuilders>());
        registerTuningPages(registry);
        setHintArchers(stores.archers.get());
    }
    // The hints are given a bare pointer to the archers store. Clearing it here happens before the
    // members, and with them that store, are destroyed.
    ~TuneFixture() override { setHintArchers(nullptr); }

    ArcherProfile addArcher(const QString &experience = QStringLiteral("beginner"), bool rightHanded = true)
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.experience = experience;
        archer.rightHanded = rightHanded;
        // The saved archer comes back with its id, which setActive needs. The active record is
        // then read again, so callers can change that copy and save it.
        archer = stores.archers->save(archer);
        stores.archers->setActive(*archer.id);
        return *stores.archers->active();
    }
    BowProfile addBow(const QString &make = QStringLiteral("Hoyt"), const QString &model = QStringLiteral("RX-10"))
    {
        BowProfile bow;
        bow.name = make + QLatin1Char(' ') + model;
        bow.make = make;
        bow.model = model;
        return stores.profiles->saveBow(bow);
    }
    ArrowProfile addArrow(std::optional<int> vanes = 3, std::optional<QString> style = QStringLiteral("straight"))
    {
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Target 405");
        arrow.diameterIn = 0.246;
        arrow.vaneCount = vanes;
        if (style)
            arrow.components[QStringLiteral("vaneStyle")] = *style;
        return stores.profiles->saveArrow(arrow);
    }
    void makeActive(std::optional<qint64> bowId, std::optional<qint64> arrowId)
    {
        // Needs an active archer. Both ids are overwritten, so passing nullopt for the arrow
        // clears an earlier one.
        ArcherProfile archer = *stores.archers->active();
        archer.activeBowId = bowId;
        archer.activeArrowId = arrowId;
        stores.archers->save(archer);
    }
    TuningSession store(qint64 bowId, const QString &workflow, bool finished, const TuningSteps &steps = {},
                        int hoursAgo = 24, const QString &notes = {})
    {
        TuningSession s;
        s.bowId = bowId;
        s.workflow = workflow;
        // Times count back from the fake clock: at its starting time, the default 24 hours give a
        // session begun at 10:00 the day before and, if finished, ended at 10:20.
        s.startedAt = clock.now().addSecs(-3600 * hoursAgo);
        if (finished)
            s.finishedAt = s.startedAt.addSecs(1200);
        s.steps = steps;
        s.notes = notes;
        return stores.tuning->save(s);
    }
    static TuningSteps allOk(const QString &workflow)
    {
        TuningSteps steps;
        const TuningWorkflow flow = *TuningWorkflow::byId(workflow);
        for (const TuningStep &step : flow.steps)
            steps[step.id] = {{QStringLiteral("status"), QStringLiteral("ok")}};
        return steps;
    }

    // Prefers a visible match where several widgets share the name but falls back to a hidden one,
    // so a result does not prove that the widget is shown. Null means no widget of that type and
    // name.
    template<class T = QWidget>
    static T *named(const QWidget *root, const QString &name)
    {
        // Widgets added to a shown page show at the next turn of the event loop.
        QApplication::processEvents();
        for (T *w : root->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return root->findChild<T *>(name);
    }
    // isVisible() is false until the window is shown, so show the page first. A null name, the
    // default, matches every label.
    static QStringList texts(const QWidget *root, const QString &name = {})
    {
        QApplication::processEvents();
        QStringList out;
        for (QLabel *label : root->findChildren<QLabel *>(name))
            if (label->isVisible())
                out << label->text();
        return out;
    }
    static bool shows(const QWidget *root, const QString &text)
    {
        QApplication::processEvents();
        if (const auto *bar = root->findChild<BrandAppBar *>(); bar && bar->isVisible() && bar->title() == text)
            return true;
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == text)
                return true;
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text() == text)
                return true;
        return false;
    }
    // Searches the page's whole window, so a bar outside the page is found, and includes hidden
    // bars.
    static QStringList barTexts(const QWidget *page)
    {
        QStringList out;
        for (QLabel *bar : page->window()->findChildren<QLabel *>(QStringLiteral("messageBar")))
            out << bar->text();
        return out;
    }
    // Lets a session page finish its cross-fade.
    static void waitForFades(QWidget *root)
    {
        // findChildren leaves out root itself, so pass a widget that contains the session page.
        // With none inside, the condition holds at once.
        waitUntil([root] {
            for (const TuningSessionScreen *s : root->findChildren<TuningSessionScreen *>())
                if (s->fading())
                    return false;
            return true;
        });
    }
    static void settle()
    {
        // Handling one batch of events can post more, such as layout requests after a show, so
        // several turns are run. This does not wait for a fade to end.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // A new session of `workflow` on bow `bowId`, its page on a stack beside a rail's
    // Home button in a shown 1200 by 800 window, as the program's window shows it.
    TuningSessionScreen *openSessionBesideRail(qint64 bowId, const QString &workflow, std::unique_ptr<QWidget> &window,
                                               NavigationStack *&stack)
    {
        TuningSession s;
        s.bowId = bowId;
        s.workflow = workflow;
        s.startedAt = clock.now();
        auto *screen = new TuningSessionScreen(registry, s);
        // The caller's window owns the rail, the stack and the screen, so the returned pointer and
        // `stack` last only as long as it does.
        window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(window.get());
        row->addWidget(new QPushButton(QStringLiteral("Home")));
        stack = new NavigationStack(new QWidget);
        row->addWidget(stack, 1);
        stack->push(screen);
        window->resize(1200, 800);
        window->show();
        // QApplication::focusWidget() needs an active window, and the keyboard tests read the
        // focus through it.
        QApplication::setActiveWindow(window.get());
        settle();
        return screen;
    }
    // A page on a navigation stack in a shown window, 480 wide.
    struct Host
    {
        // The page joins the window's widget tree and is deleted with the Host, so callers need no
        // delete of their own.
        explicit Host(QWidget *page, QSize size = {480, 900})
        {
            window = std::make_unique<QWidget>();
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            root = new QWidget;
            stack = new NavigationStack(root);
            layout->addWidget(stack);
            stack->push(page);
            window->resize(size);
            window->show();
            settle();
        }
        QWidget *top() const { return stack->top(); }
        std::unique_ptr<QWidget> window;
        QWidget *root;
        NavigationStack *stack;
    };
    // Saves the widget `make` builds, hosted, as tune_<name>_{light,dark}.png.
    void screenshots(const QString &name, const std::function<QWidget *()> &make, QSize size = {480, 900},
                     const std::function<void(QWidget *)> &prepare = {})
    {
        // Each theme needs a newly built widget, because the first pass's Host deletes its own;
        // `make` must not return the same pointer twice. The theme is set before make() runs and
        // outlasts the Host, and the grab comes after the wait for fades so that the page is not
        // caught half-faded.
        for (const bool dark : {false, true}) {
            ScopedAppTheme theme(dark);
            Host host(make(), size);
            if (prepare)
                prepare(host.top());
            settle();
            waitForFades(host.window.get());
            host.window->grab().save(testArtifactDir() + QStringLiteral("/tune_") + name
                                     + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        }
    }

    TempDataDir dir;
    FakeClock clock;
    FakeTimers timers;
    std::unique_ptr<AppDatabase> database;
    PracticeStoreSet stores;
    std::unique_ptr<ReminderRepository> reminders;
    std::unique_ptr<PhotoGroupRepository> groups;
    std::unique_ptr<CelebrationService> celebrations;
    ServiceRegistry registry;
};
