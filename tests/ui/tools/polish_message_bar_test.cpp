// A message bar never covers a control: in the label sheet, "Saved …" stands above
// the sheet's buttons; in a window with room below them it keeps the foot.

#include "features/sight_tape/tape_layout.h"
#include "features/tools/ui/printing/label_printer_sheet.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PolishMessageBar = CalcFixture;

// Measures where a message bar ends up relative to the buttons of its window. The helpers find the
// bar and list the visible buttons its rectangle touches; the first test expects that list to be
// empty in the label sheet, and the second pins the bar's exact place at the foot of plain
// windows.
QLabel *messageBarOf(const QWidget *window)
{
    // The direct-children option makes the search fail if the bar hangs on an inner widget, so
    // finding it also proves that a message shown for the content lands on the sheet itself.
    return window->findChild<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
}

// The shown buttons of `window` the bar lies over.
QStringList coveredButtons(const QWidget *window, const QLabel *bar)
{
    QStringList out;
    // As a direct child, the bar has its geometry in the window's coordinates, the same ones the
    // buttons are mapped to below.
    const QRect place = bar->geometry();
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Left out are hidden buttons, the bar's own buttons, and those in a separate window
        // nested under this one, whose positions say nothing about overlap here.
        if (!button->isVisible() || bar->isAncestorOf(button) || button->window() != window)
            continue;
        if (QRect(button->mapTo(window, QPoint(0, 0)), button->size()).intersects(place))
            out << (button->text().isEmpty() ? button->objectName() : button->text());
    }
    return out;
}

TEST_F(PolishMessageBar, TheSavedMessageLeavesTheLabelSheetsButtonsFree)
{
    for (const QSize size : {QSize(1280, 800), QSize(480, 800)}) { // centred dialog and bottom sheet
        QWidget window;
        window.resize(size);
        window.show();
        QApplication::processEvents();
        QPointer<AdaptiveSheet> sheet = showLabelPrinterSheet(
            &window, TapeLayout({{20, 0}, {40, 1.2}, {60, 2.6}}, QStringLiteral("yd"), TapeStyle{}, 20, {}),
            QStringLiteral("Sight tape"));
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        QApplication::processEvents();
        auto *content = sheet->findChild<LabelPrinterSheet *>();
        ASSERT_NE(content, nullptr);
        // What the share sheet says once the picture is saved.
        showMessageBar(content, QStringLiteral("Saved sight_tape_label.png"));
        QLabel *bar = messageBarOf(sheet);
        ASSERT_NE(bar, nullptr) << size.width();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(coveredButtons(sheet, bar).isEmpty())
            << size.width() << ": " << coveredButtons(sheet, bar).join(", ").toStdString();
        EXPECT_TRUE(sheet->rect().contains(bar->geometry())) << size.width();
        // Pictures are taken at the wide size only; the checks above run at both.
        if (size.width() == 1280)
            for (const bool dark : {false, true}) {
                ScopedAppTheme theme(dark);
                QApplication::processEvents();
                sheet->grab().save(testArtifactDir() + QStringLiteral("/polish_label_sheet_saved_")
                                   + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png"));
            }
        // The sheet is closed before the local window it was opened over is destroyed at the end
        // of the pass.
        sheet->reject();
        QApplication::processEvents();
    }
}

TEST_F(PolishMessageBar, AWindowWithRoomBelowItsButtonsKeepsTheBarAtItsFoot)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("Top")));
    // The stretch takes up the spare height, keeping the button at the top and the foot empty.
    column->addStretch();
    window.resize(600, 500);
    window.show();
    QApplication::processEvents();
    showMessageBar(&window, QStringLiteral("Saved"));
    QLabel *bar = messageBarOf(&window);
    ASSERT_NE(bar, nullptr);
    // QRect::bottom() is top + height - 1, the last row inside. At a height of 500 the bar ends on
    // row 483, leaving rows 484 to 499, 16 pixels, free below it.
    EXPECT_EQ(bar->geometry().bottom(), window.height() - 17);

    // A window whose controls leave no room anywhere: the bar stays at the foot.
    QWidget full;
    auto *tall = new QVBoxLayout(&full);
    tall->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(QStringLiteral("Everything"));
    // With zero margins and an expanding policy both ways, the button fills the window, so no
    // position avoids it and the bar has to lie over it.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tall->addWidget(button);
    full.resize(400, 300);
    full.show();
    QApplication::processEvents();
    showMessageBar(&full, QStringLiteral("Saved"));
    EXPECT_EQ(messageBarOf(&full)->geometry().bottom(), full.height() - 17);
}

} // namespace
