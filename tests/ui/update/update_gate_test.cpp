/*
 * Checks how the update gate wraps the program's pages and what it lays over them: a blocking
 * page, a banner or a restart bar. The fixture serves a policy, has the service check it and
 * asserts the verdict; a gate built over that service then shows the outcome, together with a
 * Later press, a stored snooze or a finished download. The service, support folder, clock and
 * recorded links belong to the fixture, so a second gate from the same fixture behaves like the
 * next start of the program. The fixture is declared first in each test because the gates use its
 * members until they are destroyed.
 */
#include "app/app_shell.h"
#include "app/main_window.h"
#include "cloud/update/update_flow.h"
#include "cloud/update/update_service.h"
#include "features/update/ui/update_gate.h"
#include "platform/url_opener.h"
#include "support/service_registry.h"
#include "widgets/keyboard/focus_keeper.h"

#include "common/update_policy_host.h"
#include "ui/ui_test_support.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Indexed by int(UpdateNeed), so the order has to follow the enum's values; setVerdict() asserts
// the verdict and would fail on a swapped entry.
const QByteArray policies[] = {
    R"({"minVersion":{"windows":"1.0"},"latestVersion":{"windows":"1.82.0"}})",   // none
    R"({"minVersion":{"windows":"1.80"},"latestVersion":{"windows":"1.84.2"}})",  // recommended
    R"({"minVersion":{"windows":"1.83.0"},"latestVersion":{"windows":"1.84.2"}})", // required
};

// A stand-in for the root the gate wraps.
QWidget *homePage()
{
    // Made without a parent, since the page is handed straight to the gate that wraps it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("home"));
    auto *column = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Rounds"), page);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    column->addWidget(new QLabel(QStringLiteral("Sunday club shoot · 540"), page));
    column->addWidget(new QLabel(QStringLiteral("Indoor practice · 287"), page));
    column->addStretch(1);
    return page;
}

// Gates over one update service, sharing its support folder.
struct GateFixture : UpdatePolicyHost
{
    // Without `json` the policy comes from the table; with it, `need` is still the verdict
    // expected of that text. The ASSERT leaves only this helper, so a test that has to stop on a
    // wrong verdict wraps the call in ASSERT_NO_FATAL_FAILURE. The verdict is read right after
    // check(), with no further wait.
    void setVerdict(UpdateNeed need, const QByteArray &json = {})
    {
        serve(json.isEmpty() ? policies[int(need)] : json);
        check();
        ASSERT_EQ(service->need(), need);
    }

    // Writes the flow's own file by hand, replacing what was there, as if an earlier run had
    // stored the snooze. Call it before gate(), so that the file is on disk when the flow starts.
    // The QFile closes, and so flushes, at the end of the scope.
    void snoozeUntil(const QDateTime &until)
    {
        QFile file(dir.file(QString::fromLatin1(UpdateFlow::fileName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"snoozedUntil\":\"" + until.toString(Qt::ISODateWithMs).toUtf8() + "\"}");
    }

    // Each call builds a new gate with its own home page over the same service and folder. The
    // options keep a pointer to the fixture's clock, so the gate must not outlive the fixture.
    std::unique_ptr<UpdateGate> gate()
    {
        UpdateGate::Options options;
        options.website = QUrl(QStringLiteral("https://quivora.example"));
        options.supportDirectory = dir.path();
        options.clock = &clock;
        auto made = std::make_unique<UpdateGate>(homePage(), *service, opener, options);
        made->resize(900, 600);
        return made;
    }

    // The gates and the tests' snooze ends both count from this clock, not from the machine's
    // time.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    RecordingUrlOpener opener;
};

// Takes the first button below `root` whose text matches exactly, hidden ones included. Gives null
// when there is none, and the callers click the result directly, so a reworded caption has to be
// changed here in the tests too.
QPushButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

} // namespace

// The rows add up to three rules: a required update shows the page whatever was snoozed; a
// downloaded one shows the restart bar under every verdict, even beside the page; the banner needs
// a recommended update that is neither put off nor downloaded.
TEST(AccessUpdateGate, ShowsWhatTheVerdictLaterSnoozeAndDownloadAskFor)
{
    // `later` is a press in this run, `snoozed` a time read from the file. The plain `none` in the
    // rows is this enum's; the verdict's is written UpdateNeed::none.
    enum Quiet { none, later, snoozed };
    const struct
    {
        UpdateNeed need;
        Quiet quiet;
        bool downloaded;
        bool page, banner, restart;
    } cases[] = {
        {UpdateNeed::required, none, false, true, false, false},
        {UpdateNeed::required, snoozed, false, true, false, false},
        {UpdateNeed::required, none, true, true, false, true},
        {UpdateNeed::recommended, none, false, false, true, false},
        {UpdateNeed::recommended, later, false, false, false, false},
        {UpdateNeed::recommended, snoozed, false, false, false, false},
        {UpdateNeed::recommended, none, true, false, false, true},
        {UpdateNeed::none, later, true, false, false, true},
        {UpdateNeed::none, none, false, false, false, false},
    };
    for (const auto &c : cases) {
        GateFixture f;
        const std::string name = "need " + std::to_string(int(c.need)) + " quiet " + std::to_string(c.quiet)
                                 + (c.downloaded ? " downloaded" : "");
        // The snooze has to be stored before the gate is made, while Later below needs a gate to
        // press it on.
        if (c.quiet == snoozed)
            f.snoozeUntil(f.clock.now().addDays(3));
        std::unique_ptr<UpdateGate> gate = f.gate();
        gate->show();
        // Later is pressed under a recommended verdict, whatever the row's own is; that one is set
        // afterwards. The row with need none thus goes from recommended through Later to none
        // before the download is marked.
        if (c.quiet == later) {
            f.setVerdict(UpdateNeed::recommended);
            buttonNamed(gate.get(), QStringLiteral("Later"))->click();
        }
        f.setVerdict(c.need);
        if (c.downloaded)
            gate->flow().markDownloaded();
        EXPECT_EQ(gate->blockingPageShown(), c.page) << name;
        // isVisible() also needs every ancestor shown, which is why the gate is shown before the
        // checks.
        EXPECT_EQ(gate->child()->isVisible(), !c.page) << name;
        EXPECT_EQ(gate->bannerShown(), c.banner) << name;
        EXPECT_EQ(gate->restartBarShown(), c.restart) << name;
    }
}

TEST(AccessUpdateGate, LaterHoldsForTheRunAndUpdateOpensTheDownloadPage)
{
    GateFixture f;
    f.setVerdict(UpdateNeed::recommended);
    {
        // The inner scope destroys this gate before the next is built, as a program ending and
        // starting again would.
        std::unique_ptr<UpdateGate> gate = f.gate();
        gate->show();
        ASSERT_TRUE(gate->bannerShown());
        // The banner floats at the bottom, 12 px in from the edges.
        const QRect bar = gate->findChild<QWidget *>(QStringLiteral("updateBanner"))->geometry();
        // QRect::right() and bottom() are the last pixel inside, hence the extra 1: in a gate 900
        // wide the bar ends at pixel 887, and 900 - 887 - 1 = 12.
        EXPECT_EQ(bar.left(), 12);
        EXPECT_EQ(gate->width() - bar.right() - 1, 12);
        EXPECT_EQ(gate->height() - bar.bottom() - 1, 12);

        buttonNamed(gate.get(), QStringLiteral("Update"))->click();
        EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://quivora.example/download"))});

        buttonNamed(gate.get(), QStringLiteral("Later"))->click();
        EXPECT_FALSE(gate->bannerShown());
        // Later has to outlast the verdict going away and coming back, not just the banner it was
        // pressed on.
        f.setVerdict(UpdateNeed::none);
        f.setVerdict(UpdateNeed::recommended);
        EXPECT_FALSE(gate->bannerShown());
        // Nothing was stored: the next start shows the banner again.
        EXPECT_FALSE(QFile::exists(f.dir.file(QString::fromLatin1(UpdateFlow::fileName))));
    }
    std::unique_ptr<UpdateGate> restarted = f.gate();
    // This gate has not been shown yet: it takes up the verdict the service already holds, and
    // bannerShown() answers for the gate's state rather than for what is on screen.
    EXPECT_TRUE(restarted->bannerShown());

    // The blocking page's button opens the same page, once per press.
    f.opener.opened.clear();
    f.setVerdict(UpdateNeed::required);
    restarted->show();
    buttonNamed(restarted.get(), QStringLiteral("Update now"))->click();
    EXPECT_EQ(f.opener.opened.size(), 1);

    // Coming back to the foreground checks the policy again.
    const int before = f.server.requestCount(QStringLiteral("/app_config.json"));
    // Only the served policy changes here, without setVerdict(), whose own check would hide
    // whether resumed() asks. The answer comes later, so the verdict is waited for, and the count
    // must have grown by exactly one request.
    f.server.route(QStringLiteral("/app_config.json"), policies[int(UpdateNeed::none)]);
    restarted->resumed();
    ASSERT_TRUE(waitUntil([&] { return f.service->need() == UpdateNeed::none; }));
    EXPECT_EQ(f.server.requestCount(QStringLiteral("/app_config.json")), before + 1);
    EXPECT_FALSE(restarted->blockingPageShown());
}

TEST(AccessUpdateGate, WrapsTheWholeRootOfTheWindowAndChecksOnEveryResume)
{
    GateFixture f;
    ServiceRegistry registry;
    registry.addExternal(*f.service);
    // The type is spelled out because it would otherwise be deduced as RecordingUrlOpener instead
    // of the interface.
    registry.addExternal<UrlOpener>(f.opener);
    MainWindow window(registry);
    ASSERT_NE(window.updateGate(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.updateGate());
    EXPECT_EQ(window.updateGate()->child(), window.app());
    window.show();

    f.setVerdict(UpdateNeed::required);
    EXPECT_FALSE(window.app()->isVisible());
    EXPECT_TRUE(window.updateGate()->blockingPageShown());

    // As above, the new policy is only served; the pause and resume of the hidden app must bring
    // the check that uncovers it.
    f.server.route(QStringLiteral("/app_config.json"), policies[int(UpdateNeed::none)]);
    window.app()->pause();
    window.app()->resume();
    ASSERT_TRUE(waitUntil([&] { return f.service->need() == UpdateNeed::none; }));
    EXPECT_TRUE(window.app()->isVisible());
}

TEST(AccessUpdateGate, TextsNameTheLatestVersionWhenThePolicyHasOne)
{
    EXPECT_EQ(updateRequiredText(QStringLiteral("1.82.0"), QStringLiteral("1.84.2")),
              QStringLiteral("This version (1.82.0) is too old to keep working. Update to version 1.84.2 to carry on. "
                             "Your scores and gear are safe and will be here when you are back."));
    EXPECT_EQ(updateRequiredText(QStringLiteral("1.82.0"), QString()),
              QStringLiteral("This version (1.82.0) is too old to keep working. Update to the latest version to carry "
                             "on. Your scores and gear are safe and will be here when you are back."));
    EXPECT_EQ(updateBannerText(QStringLiteral("1.84.2")), QStringLiteral("Quivora 1.84.2 is available."));
    EXPECT_EQ(updateBannerText(QString()), QStringLiteral("A new version of Quivora is available."));

    GateFixture f;
    // The policy names a latest version for another platform only, so the update is required but
    // there is no number to show and the general wording has to appear.
    f.setVerdict(UpdateNeed::required, R"({"minVersion":{"windows":"1.90"},"latestVersion":{"ios":"2.0"}})");
    std::unique_ptr<UpdateGate> gate = f.gate();
    const QList<QLabel *> labels = gate->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
        // The gate is never shown in this test, so isVisible() would be false for each label;
        // isVisibleTo() asks whether the label would show once its window does.
        return label->isVisibleTo(label->window()) && label->text().contains(QStringLiteral("Update to the latest version"));
    }));
}

// Saves six images, three states in two themes, such as access_update_banner_dark.png. Only the
// saving is checked, not the look.
TEST(AccessUpdateGate, Screenshots)
{
    for (const bool dark : {false, true}) {
        // Lives outside the inner loop, so the theme is on before each gate is built and stays
        // until the gate is gone.
        ScopedAppTheme theme(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const struct
        {
            const char *name;
            UpdateNeed need;
            bool downloaded;
        } shots[] = {{"update_required", UpdateNeed::required, false},
                     {"update_banner", UpdateNeed::recommended, false},
                     {"update_restart_bar", UpdateNeed::none, true}};
        for (const auto &shot : shots) {
            GateFixture f;
            f.setVerdict(shot.need);
            std::unique_ptr<UpdateGate> gate = f.gate();
            gate->show();
            if (shot.downloaded)
                gate->flow().markDownloaded();
            // Lets pending layout and style events run, so that the grab has the final geometry.
            QCoreApplication::processEvents();
            EXPECT_TRUE(gate->grab().save(testArtifactDir()
                                          + QStringLiteral("/access_%1_%2.png").arg(QLatin1String(shot.name), suffix)));
        }
    }
}

// The banner and the restart bar float over the pages, beside every page stack: when
// one goes with the keys on it, they go to the page shown (the control last used
// there), never on through the section rail to another of the page's controls.
TEST(SoundUpdateBars, ABarThatGoesWithTheKeysGivesThemToThePageShown)
{
    const struct
    {
        const char *what;
        bool downloaded; // the restart bar shows, else the banner
        const char *control; // the bar's, the keys are on
        // Takes the bar away, once by the user's press and once by hiding it from code, with the
        // keys on it both times.
        std::function<void(UpdateGate &, QPushButton &)> go;
    } cases[] = {
        {"the banner's Later", false, "updateLater", [](UpdateGate &, QPushButton &later) { later.click(); }},
        {"the restart bar going", true, "restartToUpdate",
         [](UpdateGate &gate, QPushButton &) { gate.findChild<QWidget *>(QStringLiteral("restartBar"))->hide(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GateFixture f;
        QPushButton *top = nullptr;
        QPushButton *last = nullptr;
        AppShell::RootBuilders roots;
        // The shell calls this to build its Home page and only then are `top` and `last` set,
        // which is why the wait below also tests `top`. `last` is there as the wrong control the
        // keys could move on to.
        roots[AppShell::Home] = [&] {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            top = new QPushButton(QStringLiteral("Sunday club shoot"), page);
            column->addWidget(top);
            last = new QPushButton(QStringLiteral("Indoor practice"), page);
            column->addWidget(last);
            column->addStretch(1);
            return page;
        };
        QWidget window;
        new FocusKeeper(&window);
        UpdateGate::Options options;
        options.website = QUrl(QStringLiteral("https://quivora.example"));
        options.supportDirectory = f.dir.path();
        options.clock = &f.clock;
        auto *gate = new UpdateGate(new AppShell(roots), *f.service, f.opener, options, &window);
        (new QVBoxLayout(&window))->addWidget(gate);
        window.resize(1000, 700);
        window.show();
        // Without an active window focusWidget() stays null, and activation may come only after
        // some turns of the event loop.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow() && top && top->isVisible(); }));
        // Both cases start from a recommended update; marking it downloaded then replaces the
        // banner with the restart bar.
        ASSERT_NO_FATAL_FAILURE(f.setVerdict(UpdateNeed::recommended));
        if (c.downloaded)
            gate->flow().markDownloaded();
        // The user was on the page's first row, then took the keys to the bar.
        top->setFocus(Qt::TabFocusReason);
        auto *control = gate->findChild<QPushButton *>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control && control->isVisible());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QWidget *shell = gate->child();
        QStringList passed;
        // Records each stop of the keys other than `top`, also a moment on nothing, so a detour
        // that ends in the right place still fails. It is connected after the setFocus() calls so
        // that they are not recorded. The lambda refers to locals of this loop pass, so it must be
        // disconnected before they go; keep the checks in between to EXPECT, which does not return
        // early.
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
                if (!now || !shell->isAncestorOf(now) || now != top)
                    passed << (now ? now->metaObject()->className() + QStringLiteral(" ") + now->objectName()
                                   : QStringLiteral("nothing"));
            });
        c.go(*gate, *control);
        // Checked before the event loop turns, then again after the queued events have run, since
        // a late focus change could still move the keys away.
        EXPECT_EQ(QApplication::focusWidget(), top) << "at once";
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == top; }));
        QApplication::processEvents();
        QObject::disconnect(watch);
        EXPECT_EQ(QApplication::focusWidget(), top);
        EXPECT_TRUE(passed.isEmpty()) << passed.join(QStringLiteral(", ")).toStdString();
    }
}
