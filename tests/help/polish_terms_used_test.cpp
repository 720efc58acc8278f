// The "What do these mean?" row of a tuning step over the program's own glossary:
// each name shows once, however many terms share it.

#include "features/tuning/tuning_workflows.h"
#include "help/glossary.h"
#include "help/help_library.h"
#include "help/ui/controls/help_controls.h"
#include "help_test_support.h"
#include "ui/kit/kit_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString stepQuestion(const QString &workflow, const QString &step)
{
    // The workflow is held here: a loop over the steps of the returned copy itself would
    // outlive that copy.
    const std::optional<TuningWorkflow> found = TuningWorkflow::byId(workflow);
    if (!found)
        return {};
    for (const TuningStep &s : found->steps)
        if (s.id == step)
            return s.question;
    return {};
}

TEST(PolishTermsUsed, AStepNamesEachTermOnce)
{
    ScopedHelpContent content(false);
    setHelpLevel(QStringLiteral("beginner"));
    const QString question = stepQuestion(QStringLiteral("setup"), QStringLiteral("timing"));
    ASSERT_TRUE(question.contains(QStringLiteral("draw board")));
    // Two glossary terms are called "Draw board" in short: the form drill and the shop tool.
    int drawBoards = 0;
    for (const Term *term : termsIn(question))
        drawBoards += term->shortTitle() == QStringLiteral("Draw board");
    ASSERT_GE(drawBoards, 2) << "the fixture no longer shows the fault";

    for (const bool dark : {false, true}) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        auto *terms = new TermsUsed(question);
        layout->addWidget(new QLabel(question));
        layout->addWidget(terms);
        auto host = kitHost(dark, column, QSize(420, 200));
        QStringList names;
        for (const QString &key : terms->linkedKeys())
            names << termFor(key)->shortTitle();
        EXPECT_EQ(names.count(QStringLiteral("Draw board")), 1) << names.join(", ").toStdString();
        EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size()) << names.join(", ").toStdString();
        host->grab().save(kitShotName(QStringLiteral("polish_terms_used"), dark));
    }
}

} // namespace
