// The Mental game list keeps its rows together at the top of a tall window.

#include "ui/practice/drill_test_support.h"

#include "data/practice/mental_routines.h"
#include "features/practice/ui/mental_game_screen.h"

namespace {

using PolishMentalList = DrillFixture;

// Measures the distance between neighbouring titles in a window 1600 high, where spare height
// could push the rows apart.
TEST_F(PolishMentalList, RowsStayTogetherInATallWindow)
{
    services.addArcher();
    auto *screen = new MentalGameScreen(services.registry);
    host(screen, QSize(900, 1600));
    std::vector<int> tops;
    int rowHeight = 0;
    for (const GuidedRoutine &routine : mentalRoutines()) {
        QLabel *title = nullptr;
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->text() == routine.title && label->isVisible())
                title = label;
        ASSERT_NE(title, nullptr) << routine.title.toStdString();
        // Titles sit inside their rows, so their positions are mapped to the screen to be
        // comparable.
        tops.push_back(title->mapTo(screen, QPoint(0, 0)).y());
        rowHeight = std::max(rowHeight, title->parentWidget()->sizeHint().height());
    }
    // Neighbours may be at most the tallest row's size hint plus 24 apart: with a hint of 80, a
    // step of 104 passes and 105 fails.
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_LE(tops[i] - tops[i - 1], rowHeight + 24) << "between rows " << i - 1 << " and " << i;
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(screen, QStringLiteral("polish_mental_list_tall"), dark);
    }
}

} // namespace
