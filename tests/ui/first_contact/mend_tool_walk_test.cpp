// Every tool of the tools list opened from its tile, and every button of its page
// pressed once as a keyboard user does (the focus put on it as Tab does, then
// Space; a control the keyboard cannot reach is clicked), in light and dark. Pages
// a press rebuilds have their new buttons pressed too. Whatever a press brings up
// is answered: a save dialog is confirmed with Return (into the test's own
// folder), any other dialog, sheet or menu is dismissed. A page a press left is
// opened again for the buttons still to press.

#include "app/app_shell.h"
#include "data/profile_repository.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <map>
#include <set>

namespace {

// Answers, on a short timer (so also inside the event loop a dialog runs), every
// menu and modal window the walk's presses bring up.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(QString folder) : _folder(std::move(folder))
    {
        QDir().mkpath(_folder);
        connect(&_tick, &QTimer::timeout, this, &DialogAnswerer::answer);
        _tick.start(20);
    }

    // Save dialogs confirmed so far.
    int saved() const { return _saved; }

private:
    void answer()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *files = qobject_cast<QFileDialog *>(modal); files && files->acceptMode() == QFileDialog::AcceptSave) {
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                const QString suggested = name->text().section(QLatin1Char('/'), -1);
                name->setText(QDir(_folder).filePath(QStringLiteral("%1_%2").arg(++_saved).arg(suggested)));
                pressKey(name, Qt::Key_Return);
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QString _folder;
    QTimer _tick;
    int _saved = 0;
};

// A button of a page by its label and its place among the buttons with that label.
using ToolButtonKey = std::pair<QString, int>;

QString toolButtonLabel(const QAbstractButton *button)
{
    for (const QString &label : {button->text(), button->accessibleName(), button->objectName(), button->toolTip()})
        if (!label.isEmpty())
            return label;
    return QString::fromLatin1(button->metaObject()->className());
}

std::vector<std::pair<ToolButtonKey, QAbstractButton *>> pressableButtons(QWidget *page)
{
    std::vector<std::pair<ToolButtonKey, QAbstractButton *>> found;
    std::map<QString, int> seen;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        const QString label = toolButtonLabel(button);
        found.push_back({{label, seen[label]++}, button});
    }
    return found;
}

// Opens every folded section of `page` (a rebuilt page folds them again), so that
// the buttons inside can be pressed.
void unfoldSections(QWidget *page)
{
    for (ExpandableSection *section : page->findChildren<ExpandableSection *>())
        if (!section->isExpanded())
            section->setExpanded(true);
    QApplication::processEvents();
}

// Presses `button` from the keyboard where it takes the focus, else with a click.
void pressButton(QAbstractButton *target)
{
    QPointer<QAbstractButton> button(target);
    if (button->focusPolicy() & Qt::TabFocus) {
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents(); // the ring shows around it, as the user sees it
        if (!button)
            return;
        if (button->hasFocus()) {
            pressKey(button, Qt::Key_Space);
            return;
        }
    }
    clickCentre(button);
}

// Lets a press play out: queued work runs, dialogs are answered, pages let go are deleted.
void settleAfterPress()
{
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    waitUntil([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });
    QApplication::processEvents();
}

class MendToolWalk : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        theme = std::make_unique<ScopedAppTheme>(GetParam());
        RunningProgram::Setup setup;
        setup.seed = seedGuestArcher;
        program = std::make_unique<RunningProgram>(setup);
        answerer = std::make_unique<DialogAnswerer>(QDir(program->dataDir()).filePath(QStringLiteral("saved")));
        BowProfile bow;
        bow.name = QStringLiteral("Club recurve");
        bow.drawWeightLbs = 34;
        program->registry().get<ProfileRepository>().saveBow(bow);
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Indoor 600");
        program->registry().get<ProfileRepository>().saveArrow(arrow);
        shell = program->shell();
    }

    void TearDown() override
    {
        answerer.reset();
        program.reset();
        theme.reset();
    }

    QStringList toolTitles()
    {
        shell->select(AppShell::Tools);
        QApplication::processEvents();
        QStringList titles;
        for (ToolTile *tile : shell->currentStack()->root()->findChildren<ToolTile *>())
            if (!titles.contains(tile->title())) // folded "more tools" included
                titles << tile->title();
        return titles;
    }

    // Opens the tool `title` from its tile; the stack it opened on and the page.
    std::pair<NavigationStack *, QWidget *> openTool(const QString &title)
    {
        shell->select(AppShell::Tools, false);
        shell->select(AppShell::Tools, true);
        QApplication::processEvents();
        QWidget *root = shell->currentStack()->root();
        auto *pane = qobject_cast<MasterDetail *>(root);
        if (!pane)
            pane = root->findChild<MasterDetail *>();
        NavigationStack *stack = pane && pane->detailStack() ? pane->detailStack() : shell->currentStack();
        for (ToolTile *tile : root->findChildren<ToolTile *>()) {
            if (tile->title() != title)
                continue;
            tile->tap();
            settleAfterPress();
            return {stack, stack->top()};
        }
        return {stack, nullptr};
    }

    // The page is on top again after a press took the user elsewhere (another
    // section, a page pushed over it); false when the press let it go.
    bool backTo(NavigationStack *stack, const QPointer<QWidget> &page)
    {
        if (shell->currentIndex() != AppShell::Tools)
            shell->select(AppShell::Tools, false);
        NavigationStack *outer = shell->currentStack();
        while (outer != stack && outer->depth() > 1 && page && !page->isVisible())
            outer->pop();
        while (page && stack->indexOf(page) >= 0 && stack->top() != page)
            stack->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return page && stack->top() == page && page->isVisible();
    }

    // Gives the sight tape what it needs to draw a tape, so that its outputs can be pressed.
    static void fillSightTape(QWidget *page)
    {
        auto *tape = qobject_cast<SightTapeScreen *>(page);
        if (!tape)
            return;
        for (const auto &[field, text] : {std::pair{TapeField::speed, QStringLiteral("280")},
                                          std::pair{TapeField::sightRadius, QStringLiteral("32")}}) {
            QLineEdit *edit = tape->field(field)->lineEdit();
            edit->setText(text);
            emit edit->textEdited(text);
        }
        EXPECT_TRUE(waitUntil([tape] { return tape->controller().tape().has_value(); }));
        QApplication::processEvents();
    }

    // One button pressed, and how many save dialogs of its page had been confirmed before it.
    struct Press
    {
        QString label;
        int savesBefore = 0;
    };

    // Presses every button of the tool `title`, in order.
    std::vector<Press> walkTool(const QString &title)
    {
        SCOPED_TRACE(title.toStdString());
        constexpr std::size_t maxPresses = 150;
        std::vector<Press> pressed;
        std::set<ToolButtonKey> done;
        const int savesAtStart = answerer->saved();
        for (int opened = 0; opened < 6; ++opened) {
            auto [stack, opening] = openTool(title);
            QPointer<QWidget> page(opening);
            if (!page) {
                ADD_FAILURE() << "the tile opened no page";
                return pressed;
            }
            fillSightTape(page);
            if (opened == 0) {
                page->grab().save(testArtifactDir()
                                  + QStringLiteral("/mend_tool_%1_%2.png")
                                        .arg(title.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                                                     QStringLiteral("_")),
                                             GetParam() ? QStringLiteral("dark") : QStringLiteral("light")));
            }
            bool left = false;
            for (bool more = true; more && !left && pressed.size() < maxPresses;) {
                more = false;
                unfoldSections(page);
                for (const auto &[key, ignored] : pressableButtons(page)) {
                    if (done.count(key))
                        continue;
                    QAbstractButton *button = nullptr;
                    for (const auto &[k, b] : pressableButtons(page))
                        if (k == key)
                            button = b;
                    if (!button)
                        continue;
                    done.insert(key);
                    more = true;
                    pressed.push_back({key.first, answerer->saved() - savesAtStart});
                    pressButton(button);
                    settleAfterPress();
                    if (!backTo(stack, page)) {
                        left = true;
                        break;
                    }
                }
            }
            if (!left)
                return pressed;
        }
        return pressed;
    }

    std::unique_ptr<ScopedAppTheme> theme;
    std::unique_ptr<RunningProgram> program;
    std::unique_ptr<DialogAnswerer> answerer;
    AppShell *shell = nullptr;
};

TEST_P(MendToolWalk, EveryButtonOfEveryToolPage)
{
    ASSERT_NE(shell, nullptr);
    QElapsedTimer clock;
    clock.start();
    const QStringList titles = toolTitles();
    ASSERT_GE(titles.size(), 15);
    std::map<QString, std::vector<Press>> walked;
    std::size_t total = 0;
    for (const QString &title : titles) {
        walked[title] = walkTool(title);
        EXPECT_FALSE(walked[title].empty()) << title.toStdString();
        total += walked[title].size();
    }
    const auto find = [&walked](const char *tool, const char *label) -> const Press * {
        for (const Press &press : walked[QString::fromLatin1(tool)])
            if (press.label == QLatin1String(label))
                return &press;
        return nullptr;
    };
    EXPECT_TRUE(find("Printable targets", "Blank scorecard"));
    const Press *labels = find("Sight tape", "Label printer");
    ASSERT_TRUE(labels);
    EXPECT_GE(labels->savesBefore, 1) << "Share PDF's save dialog was not confirmed before the label printer";
    RecordProperty("presses", int(total));
    RecordProperty("seconds", int(clock.elapsed() / 1000));
}

INSTANTIATE_TEST_SUITE_P(Mend, MendToolWalk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
