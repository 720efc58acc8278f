// The kinetic energy page's table view shows all of its rows at once.

#include "features/tools/ui/calculators/arrow_energy_screen.h"
#include "ui/tools/calc_test_support.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

using PolishEnergyTable = CalcFixture;

// Switches an already shown energy page to its table, in the light and then the dark theme, and
// measures the scroll area around it. The area is found from the inside out: a visible "ft-lb"
// label is located first, then its parents are climbed to the nearest QScrollArea. The viewport
// must hold the rows without scrolling.
TEST_F(PolishEnergyTable, TheTableIsAsTallAsItsRowsWhenSwitchedToOnAShownPage)
{
    addArcher(QStringLiteral("advanced"));
    makeActive(addBow(62, 29, 288.4).id, std::nullopt);
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        ArrowEnergyScreen screen(services.registry);
        screen.resize(1280, 1300);
        screen.show();
        QApplication::processEvents();
        // Ten rows plus the header give the factor 11 in the height check below.
        ASSERT_EQ(screen.mainRows()->size(), 10u);
        named<QPushButton>(&screen, QStringLiteral("table"))->click();
        QApplication::processEvents();

        QLabel *head = nullptr;
        for (QLabel *label : screen.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("ft-lb") && label->isVisible())
                head = label;
        ASSERT_NE(head, nullptr);
        QScrollArea *area = nullptr;
        for (QWidget *w = head; w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        ASSERT_NE(area, nullptr);
        // A header and ten rows, each a line of text high.
        EXPECT_GE(area->viewport()->height(), 11 * head->fontMetrics().height()) << area->height();
        // The line-height check is only a lower limit; this one also counts the table's own
        // spacing and padding through its size hint.
        EXPECT_GE(area->viewport()->height(), area->widget()->sizeHint().height());
        screen.grab().save(testArtifactDir() + QLatin1Char('/')
                           + screenshotName(dark ? QStringLiteral("polish_energy_table_dark")
                                                 : QStringLiteral("polish_energy_table_light"),
                                            &screen));
    }
}

} // namespace
