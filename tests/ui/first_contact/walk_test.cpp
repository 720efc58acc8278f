// A walk through the running program, in light and dark: every section root, the
// pages its list opens, every page of the page table and the sheets it opens. At
// each stop the checks of walk_checks.cpp run, then every option picker of the page
// has its sheet opened and closed and each of its choices picked once.

#include "app/app_shell.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/first_contact/walk_checks.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <map>
#include <set>

namespace {

QString slug(const QString &text)
{
    QString s = text.toLower();
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    while (s.startsWith(QLatin1Char('_')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('_')))
        s.chop(1);
    return s;
}

// Whatever a choice or a click left open (a confirmation, a form) is dismissed.
void dismissModals()
{
    for (int i = 0; i < 8; ++i) {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()))
            dialog->reject();
        else
            modal->close();
        waitUntil([&] { return !modal || !modal->isVisible(); });
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A picker of `page` by its label and its place among the pickers with that label.
using PickerKey = std::pair<QString, int>;

std::vector<std::pair<PickerKey, OptionPickerFieldBase *>> pickersOf(QWidget *page)
{
    std::vector<std::pair<PickerKey, OptionPickerFieldBase *>> found;
    std::map<QString, int> seen;
    for (OptionPickerFieldBase *field : page->findChildren<OptionPickerFieldBase *>()) {
        const QString label = field->accessibleName();
        found.push_back({{label, seen[label]++}, field});
    }
    return found;
}

OptionPickerFieldBase *pickerAt(QWidget *page, const PickerKey &key)
{
    for (const auto &[k, field] : pickersOf(page))
        if (k == key)
            return field->isEnabled() && field->focusPolicy() != Qt::NoFocus ? field : nullptr;
    return nullptr;
}

// Every picker of the page, folded sections included: its sheet opened and closed
// with Escape, then each choice picked once. Pickers a choice brings are worked too.
void workPickers(const std::function<QWidget *()> &page, const WalkStop &at)
{
    const QString stop = at.name;
    std::set<PickerKey> done;
    for (bool more = true; more;) {
        more = false;
        for (const auto &[key, ignored] : pickersOf(page())) {
            if (!done.insert(key).second)
                continue;
            more = true;
            const QString where = stop + QStringLiteral(" / ") + key.first;
            OptionPickerFieldBase *field = pickerAt(page(), key);
            if (!field)
                continue;
            QPointer<QDialog> sheet = openChoiceSheet(field);
            EXPECT_TRUE(sheet) << where.toStdString();
            if (!sheet)
                continue;
            checkSheet(sheet, at);
            const int rows = int(choiceRows(sheet).size());
            pressKey(sheet, Qt::Key_Escape);
            EXPECT_TRUE(waitForSheetGone(sheet)) << where.toStdString();
            for (int row = 0; row < rows; ++row) {
                field = pickerAt(page(), key);
                if (!field)
                    break;
                EXPECT_TRUE(chooseRow(field, row)) << where.toStdString() << " row " << row;
                dismissModals();
            }
        }
    }
}

// A walk in one theme at one window size.
struct WalkLook
{
    bool dark;
    QSize window;
};

class FirstContactWalk : public ::testing::TestWithParam<WalkLook>
{
protected:
    void SetUp() override
    {
        dark = GetParam().dark;
        theme = std::make_unique<ScopedAppTheme>(dark);
        RunningProgram::Setup setup;
        setup.seed = seedGuestArcher;
        program = std::make_unique<RunningProgram>(setup);
        program->window().resize(GetParam().window);
        QApplication::processEvents();
        seedGear();
    }

    // Stops of the smaller window keep their own screenshots.
    QString stopName(const QString &name) const
    {
        const QSize size = GetParam().window;
        return size == QSize(1280, 800) ? name
                                        : name + QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    }

    void TearDown() override
    {
        program.reset();
        theme.reset();
    }

    void seedGear() { roundOf = seedWalkGear(program->registry()); }

    // Runs the checks and works the pickers of the page `page()` returns.
    void stopAt(const QString &name, const std::function<QWidget *()> &page)
    {
        SCOPED_TRACE(name.toStdString());
        // Measured as the user sees it: once the page has come to rest.
        EXPECT_TRUE(program->settle()) << "the page does not come to rest";
        const WalkStop stop{stopName(name), &program->window(), page(), dark, false};
        for (const WalkCheck &check : walkChecks()) {
            SCOPED_TRACE(check.name);
            check.run(stop);
        }
        workPickers(page, stop);
        dismissModals();
        ++stops;
    }

    // A sheet `open` brings up: checked, then closed. Checked from a queued call, as
    // a sheet may run its own event loop until it closes.
    void sheetStop(const QString &name, const std::function<void()> &open)
    {
        SCOPED_TRACE(name.toStdString());
        QWidget *before = QApplication::activeModalWidget();
        // The look is over once it checked a sheet or gave up on one: a sheet may open
        // while `open` runs or once its press is over.
        auto seen = std::make_shared<bool>(false);
        auto looked = std::make_shared<bool>(false);
        // Looks on each turn of whichever loop runs (a dialog's own while it is open),
        // never blocking one.
        auto look = std::make_shared<std::function<void()>>();
        const std::weak_ptr<std::function<void()>> weak = look;
        *look = [this, name, before, seen, looked, weak, deadline = QDeadlineTimer(waitLimitMs)] {
            QWidget *sheet = QApplication::activeModalWidget();
            if (!sheet || sheet == before) {
                if (deadline.hasExpired())
                    *looked = true;
                else
                    QTimer::singleShot(5, qApp, [weak] {
                        if (const auto again = weak.lock())
                            (*again)();
                    });
                return;
            }
            *seen = *looked = true;
            const WalkStop stop{stopName(name), &program->window(), sheet, dark, true};
            for (const WalkCheck &check : walkChecks())
                check.run(stop);
            dismissModals();
        };
        QTimer::singleShot(0, qApp, [weak] {
            if (const auto first = weak.lock())
                (*first)();
        });
        open();
        EXPECT_TRUE(waitUntil([&] { return *looked; }));
        dismissModals();
        stops += *seen ? 1 : 0;
    }

    bool dark = false;
    int stops = 0;
    ShootRound roundOf;
    std::unique_ptr<ScopedAppTheme> theme;
    std::unique_ptr<RunningProgram> program;
};

TEST_P(FirstContactWalk, EverySectionPageAndPickerOfTheProgram)
{
    AppShell *shell = program->shell();
    ASSERT_NE(shell, nullptr);
    for (int section = 0; section < AppShell::sectionCount; ++section) {
        shell->select(section);
        const QString name = slug(AppShell::sectionLabel(section));
        auto root = [shell] { return shell->currentStack()->top(); };
        stopAt(name, root);

        // The entries of the section's own list, each opened once.
        QStringList entries;
        for (QPushButton *b : root()->findChildren<QPushButton *>())
            if (b->property("variant").toString() == QLatin1String("option") && b->isVisible())
                entries << b->text();
        for (const QString &entry : entries) {
            shell->select(section, true);
            QPushButton *open = nullptr;
            for (QPushButton *b : root()->findChildren<QPushButton *>())
                if (b->text() == entry && b->isVisible())
                    open = b;
            if (!open)
                continue;
            clickCentre(open);
            QApplication::processEvents();
            stopAt(name + QLatin1Char('_') + slug(entry), root);
        }
    }

    shell->select(AppShell::Score);
    NavigationStack *score = shell->currentStack();
    const PageBuilders &pages = PageBuilders::of(program->registry());
    const qint64 roundId = roundOf.id;
    const qint64 archerId = roundOf.archers.isEmpty() ? 0 : roundOf.archers.first().id;
    const std::vector<std::pair<QString, std::function<QWidget *()>>> table = {
        {QStringLiteral("round_recap"), [&] { return pages.makeShootRecap(roundId); }},
        {QStringLiteral("standings"), [&] { return pages.makeStandings(); }},
        {QStringLiteral("match_play"), [&] { return pages.makeMatchPlay(); }},
        {QStringLiteral("club_directory"), [&] { return pages.makeClubDirectory(); }},
        {QStringLiteral("course_editor"), [&] { return pages.makeCourseEditor(std::nullopt); }},
        {QStringLiteral("photo_plot"), [&] { return pages.makePhotoPlot(roundId, archerId, 0); }},
        {QStringLiteral("group_analysis"), [&] { return pages.makeGroupAnalysis(std::nullopt, roundId); }},
        {QStringLiteral("sync_notice"), [&] { return pages.makeSharedSyncNotice(roundOf); }},
    };
    for (const auto &[name, build] : table) {
        QWidget *page = build();
        if (!page)
            continue; // a notice the round has no cause for
        score->push(page);
        QPointer<QWidget> shown(page);
        stopAt(QStringLiteral("page_") + name, [score] { return score->top(); });
        if (shown && score->top() == shown)
            score->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const ShootRound round = *program->registry().get<ShootRepository>().byId(roundId);
    sheetStop(QStringLiteral("sheet_share_results"),
              [&] { pages.runShareResults(score->top(), {round}, ResultsFile::summaryCsv); });
    sheetStop(QStringLiteral("sheet_live_share"), [&] { pages.runShowLiveShareSheet(score->top(), round); });
    shell->select(AppShell::Score, true);
    sheetStop(QStringLiteral("sheet_new_round"), [&] {
        if (auto *open = score->top()->findChild<QPushButton *>(QStringLiteral("newRound")))
            open->click();
    });
    EXPECT_GE(stops, AppShell::sectionCount + int(table.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(FirstContactThemes, FirstContactWalk,
                         ::testing::Values(WalkLook{false, QSize(1280, 800)}, WalkLook{true, QSize(1280, 800)},
                                           WalkLook{false, QSize(900, 700)}, WalkLook{true, QSize(900, 700)}),
                         [](const ::testing::TestParamInfo<WalkLook> &info) {
                             return std::string(info.param.dark ? "Dark" : "Light")
                                    + (info.param.window.width() == 900 ? "900x700" : "1280x800");
                         });

} // namespace
