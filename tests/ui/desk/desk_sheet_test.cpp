// Sheets stay inside the window: at most 85 % of its height, scrolling inside
// that, and never sideways.
#include "widgets/adaptive_sheet.h"

#include "common/test_support.h"
#include "ui/desk/desk_checks.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A station-like form about 1,000 px tall.
QWidget *tallForm(AdaptiveSheet &sheet)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Station 4"), content));
    // Eighteen label and field pairs plus the heading make the form much taller than the cap in
    // each case below: 85 % is 680 px of an 800 px window and 595 px of a 700 px one.
    for (int i = 0; i < 18; ++i) {
        column->addWidget(new QLabel(QStringLiteral("Field %1").arg(i + 1), content));
        column->addWidget(new QLineEdit(content));
    }
    Q_UNUSED(sheet);
    return content;
}

// One window size and theme; `name` becomes both the test's suffix and part of its screenshot's
// file name, so it must be unique among the cases.
struct SheetCase
{
    QSize window;
    bool dark;
    const char *name;
};

class DeskSheets : public ::testing::TestWithParam<SheetCase>
{
};

TEST_P(DeskSheets, ATallSheetIsCappedAndScrollsInside)
{
    const SheetCase c = GetParam();
    ScopedAppTheme theme(c.dark);
    QWidget window;
    window.resize(c.window);
    window.show();
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    // The QPointer turns null if the sheet is deleted, so the check below fails cleanly for a
    // destroyed sheet as well as for a hidden one.
    QPointer<AdaptiveSheet> sheet = openAdaptiveSheet(tallForm, &window, {}, options);
    QApplication::processEvents();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(DeskChecks::sheetTooTall(sheet, &window).isEmpty())
        << DeskChecks::sheetTooTall(sheet, &window).join('\n').toStdString();
    EXPECT_TRUE(DeskChecks::sheetScrollBars(sheet).isEmpty())
        << DeskChecks::sheetScrollBars(sheet).join('\n').toStdString();
    auto *scroller = sheet->findChild<QScrollArea *>(QStringLiteral("sheetScroller"));
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible()) << "the form scrolls inside the sheet";
    // The last field can be reached.
    QLineEdit *last = sheet->findChildren<QLineEdit *>().back();
    // The position is then mapped from the field to the viewport, so the check sees where the
    // scrolling left the field's top left corner, not where it lies in the form.
    scroller->ensureWidgetVisible(last);
    EXPECT_TRUE(scroller->viewport()->rect().contains(last->mapTo(scroller->viewport(), QPoint(0, 0))));
    sheet->grab().save(testArtifactDir() + QStringLiteral("/desk_tall_sheet_%1.png").arg(QLatin1String(c.name)));
    sheet->reject();
    // deleteLater() only posts an event; sending those events here runs pending deletions while
    // the window and the theme still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(DeskWindows, DeskSheets,
                         ::testing::Values(SheetCase{{1280, 800}, false, "1280x800_light"},
                                           SheetCase{{1280, 800}, true, "1280x800_dark"},
                                           SheetCase{{900, 700}, false, "900x700_light"},
                                           SheetCase{{900, 700}, true, "900x700_dark"},
                                           SheetCase{{700, 700}, false, "700x700_light"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
