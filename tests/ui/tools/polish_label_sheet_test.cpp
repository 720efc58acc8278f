// The label printer sheet closes like a sheet should: by its own close button, and by
// a press anywhere in the window outside it.

#include "features/sight_tape/tape_layout.h"
#include "features/tools/ui/printing/label_printer_sheet.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/adaptive_sheet.h"

#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace {

using PolishLabelSheet = CalcFixture;

// Opens the label printer sheet over a real window and closes it in two ways, once at a wide size
// and once at a narrow one. The outside layer covers the whole window with a hole in its mask
// where the sheet lies, so the test checks the mask as well as the reaction to presses. The tape
// built here is the content for each opening.
TapeLayout shortTape()
{
    return TapeLayout({{20, 0}, {40, 1.2}, {60, 2.6}}, QStringLiteral("yd"), TapeStyle{}, 20, {});
}

void press(QWidget *target, QPoint at)
{
    // sendEvent delivers straight to the target and skips Qt's hit testing, so the mask has no say
    // in these presses and needs its own checks.
    QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(target, &up);
}

TEST_F(PolishLabelSheet, ClosesByItsButtonAndByAPressOutside)
{
    for (const QSize size : {QSize(1280, 800), QSize(480, 800)}) { // centred dialog and bottom sheet
        QWidget window;
        window.resize(size);
        window.show();
        QApplication::processEvents();

        // The close button.
        QPointer<AdaptiveSheet> sheet = showLabelPrinterSheet(&window, shortTape(), QStringLiteral("Sight tape"));
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        auto *close = sheet->findChild<QToolButton *>(QStringLiteral("closeSheet"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
        EXPECT_TRUE(close->isVisibleTo(sheet));
        close->click();
        // Closed may mean hidden or already deleted; the QPointer turns null on deletion, which
        // keeps the test from touching a dead sheet.
        EXPECT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));

        // A press outside the sheet, over the window; one inside leaves it open.
        sheet = showLabelPrinterSheet(&window, shortTape(), QStringLiteral("Sight tape"));
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        QWidget *outside = sheet->outsideLayer();
        ASSERT_NE(outside, nullptr);
        EXPECT_TRUE(outside->isVisible());
        EXPECT_EQ(outside->geometry(), QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
        // Both geometries are in screen coordinates while a mask counts from its widget's own
        // corner. With the layer at (100, 50) and the sheet at (400, 200), the hole starts at
        // (300, 150).
        const QRect hole = sheet->geometry().translated(-outside->geometry().topLeft());
        EXPECT_FALSE(outside->mask().contains(hole.center())) << "presses on the sheet reach the sheet";
        EXPECT_TRUE(outside->mask().contains(QPoint(2, 2)));
        // The inside press comes first, while the sheet is still open, to show that it does not
        // close it.
        press(sheet, QPoint(sheet->width() / 2, sheet->height() / 2));
        EXPECT_TRUE(sheet->isVisible());
        press(outside, QPoint(2, 2));
        EXPECT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
        EXPECT_TRUE(!sheet || !sheet->outsideLayer()->isVisible());
        QApplication::processEvents();
    }

    screenshots(QStringLiteral("polish_label_sheet"),
                [] { return new LabelPrinterSheet(shortTape(), QStringLiteral("Sight tape")); }, {560, 360});
}

} // namespace
