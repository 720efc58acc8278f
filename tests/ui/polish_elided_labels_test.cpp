// At a common laptop size (1280 x 800) the tools' fields show their whole labels
// and values: nothing that fits is elided or cut.

#include "app/app_shell.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Every shown text of `root` that the user cannot read whole: a capped text showing
// less than its full text, or a one-line label narrower than its text.
QStringList cutTexts(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // Labels that are hidden, scrolled or clipped out of sight, or empty are left out: the
        // user reads nothing there.
        if (!label->isVisible() || label->visibleRegion().isEmpty() || label->text().isEmpty())
            continue;
        // A capped text holds its shortened form in text(), so measuring that would miss the loss;
        // comparing it with fullText() shows it.
        if (const auto *capped = qobject_cast<const CappedText *>(label)) {
            if (capped->text() != capped->fullText())
                out << capped->fullText() + QStringLiteral(" -> ") + capped->text();
            continue;
        }
        // The width of the raw string says nothing about markup, wrapped lines or a picture, so
        // those labels go unchecked.
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()) || label->wordWrap()
            || !label->pixmap().isNull())
            continue;
        // Margin and indent come off both sides, and QLabel's default indent of -1 counts as 0.
        // Contents 100 px wide with a margin of 2 leave 96 px: a 97 px text passes through the one
        // pixel of slack, a 98 px text is listed.
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(0, label->indent());
        if (label->fontMetrics().horizontalAdvance(label->text()) > room + 1)
            out << label->text() + QStringLiteral(" (cut at ") + QString::number(room) + QStringLiteral(" px)");
    }
    return out;
}

// Opens five tools in turn at two window widths and scans the whole window after each, so text
// around the tool counts too.
TEST(PolishElidedLabels, ToolFieldsShowTheirWholeTextsAt1280)
{
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    ServiceRegistry &registry = program.registry();
    auto &profiles = registry.get<ProfileRepository>();
    BowProfile bow;
    bow.name = QStringLiteral("Target Compound");
    bow.make = QStringLiteral("Genesis");
    bow.model = QStringLiteral("Pro");
    bow.drawWeightLbs = 60;
    bow.arrowSpeedFps = 285;
    // The returned copy is kept for its id, which the archer record needs to name this bow as
    // active.
    const BowProfile savedBow = profiles.saveBow(bow);
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Target 400 outdoor");
    arrow.diameterIn = 0.246;
    arrow.vaneCount = 3;
    arrow.components[QStringLiteral("vaneStyle")] = QStringLiteral("low profile");
    const ArrowProfile savedArrow = profiles.saveArrow(arrow);
    auto &archers = registry.get<ArcherRepository>();
    ArcherProfile archer = archers.archers().first();
    archer.activeBowId = savedBow.id;
    archer.activeArrowId = savedArrow.id;
    archers.save(archer);
    program.window().show();
    AppShell *shell = program.shell();
    ASSERT_NE(shell, nullptr);
    // The narrower 1200 is held to the same rule, but pictures are taken at 1280 alone.
    for (const int width : {1200, 1280}) {
        program.window().resize(width, 800);
        QApplication::processEvents();
        for (const QString &tool : {QStringLiteral("Sight tape"), QStringLiteral("Chronograph"),
                                    QStringLiteral("Kinetic energy"), QStringLiteral("Tuning"),
                                    QStringLiteral("Spine selector")}) {
            // The previous tool may still be open, so each round returns to the tools section and
            // looks up the visible list afresh.
            pressKey(shell, Qt::Key_4, Qt::ControlModifier);
            QApplication::processEvents();
            ToolsList *list = nullptr;
            for (ToolsList *candidate : program.window().findChildren<ToolsList *>())
                if (candidate->isVisible())
                    list = candidate;
            ASSERT_NE(list, nullptr);
            ASSERT_NE(list->tile(tool), nullptr) << tool.toStdString();
            list->tile(tool)->tap();
            // Several passes, since events handled in one may post more for the page just opened.
            for (int i = 0; i < 6; ++i)
                QApplication::processEvents();
            const QStringList cut = cutTexts(&program.window());
            EXPECT_TRUE(cut.isEmpty()) << tool.toStdString() << " at " << width << ":\n  "
                                       << cut.join("\n  ").toStdString();
            if (width == 1280)
                program.window().grab().save(testArtifactDir() + QStringLiteral("/polish_elided_")
                                             + tool.toLower().replace(QLatin1Char(' '), QLatin1Char('_'))
                                             + QStringLiteral("_light.png"));
        }
    }
}

} // namespace
