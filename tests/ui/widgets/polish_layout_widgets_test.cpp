// Shared controls keep their content whole: a sheet grows with content that
// arrives after it opened, a picker's long value takes a second line, and the
// glossary's category chips wrap instead of running off the page.

#include "help/ui/screens/glossary_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each test shows a real widget, lets the event loop lay it out, then checks the resulting
// geometry or displayed text. The sheet test changes content while the sheet is open, so it polls
// with waitUntil; the picker and glossary tests size their widget first and process events once.
// Measurements are valid only after that event handling.
TEST(PolishLayoutSheet, GrowsWithContentThatArrivesAfterItOpened)
{
    ScopedAppTheme theme(false);
    QWidget window;
    window.resize(1000, 800);
    window.show();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Loading...")));
    // The builder returns the content made above, so labels added to its column later land inside
    // the open sheet. The QPointer turns null if the sheet is destroyed, which the wait below
    // checks first.
    QPointer<AdaptiveSheet> sheet = openAdaptiveSheet([content](AdaptiveSheet &) { return content; }, &window, {});
    ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
    const int loadingHeight = sheet->height();

    QLabel *last = nullptr;
    for (int i = 0; i < 8; ++i)
        column->addWidget(last = new QLabel(QStringLiteral("Recent round %1").arg(i)));
    // The 100 pixel margin keeps a small layout adjustment from passing as growth.
    ASSERT_TRUE(waitUntil([&] { return sheet->height() > loadingHeight + 100; })) << sheet->height();
    // The last line shows without scrolling.
    EXPECT_TRUE(waitUntil([&] {
        // Mapped into sheet coordinates, a label still below the visible part has a bottom greater
        // than the sheet's height.
        const QPoint bottom = last->mapTo(sheet, QPoint(0, last->height()));
        return bottom.y() <= sheet->height();
    }));
    // Capped at the window's share: a long list scrolls inside the sheet.
    for (int i = 0; i < 80; ++i)
        column->addWidget(new QLabel(QStringLiteral("Older round %1").arg(i)));
    // The condition is never true, so this just runs events for 100 ms, giving the sheet time to
    // overgrow before its height is read.
    waitUntil([] { return false; }, 100);
    // For the 800 pixel window the limit is 680, plus one for rounding.
    EXPECT_LE(sheet->height(), int(window.height() * 0.85) + 1);
    sheet->reject();
}

TEST(PolishLayoutPicker, ALongValueTakesASecondLineBeforeItIsElided)
{
    ScopedAppTheme theme(false);
    const QString manual = QStringLiteral("Manual entry (speed, weight and diameter typed in)");
    const struct
    {
        QString value;
        int width;
        bool whole;
    } cases[] = {
        {QStringLiteral("Target Compound"), 260, true},
        {manual, 360, true},
        {manual + manual + manual, 260, false}, // beyond two lines: the second one elided
    };
    for (const auto &c : cases) {
        OptionPickerFieldBase::Options options;
        options.label = QStringLiteral("Arrow profile");
        OptionPickerField<QString>::Items items;
        items.options = {c.value};
        items.labelOf = [](const QString &v) { return v; };
        items.value = c.value;
        OptionPickerField<QString> picker(options, items);
        // The picker gets exactly the height it asks for at this width, so a wrong heightForWidth
        // shows up as cut text below.
        picker.resize(c.width, picker.heightForWidth(c.width));
        picker.show();
        QApplication::processEvents();
        auto *shown = picker.findChild<FieldValueText *>();
        ASSERT_NE(shown, nullptr);
        // U+2026 is the ellipsis: finding one means the value was shortened, expected only for the
        // tripled text.
        EXPECT_EQ(!shown->text().contains(QChar(0x2026)), c.whole) << c.value.toStdString() << " -> "
                                                               << shown->text().toStdString();
        EXPECT_LE(shown->text().count(QLatin1Char('\n')), 1);
        // Never cut: the lines shown fit the label's height.
        EXPECT_GE(shown->height() + 1, shown->heightForWidth(shown->width())) << c.value.toStdString();
    }
}

TEST(PolishLayoutGlossary, EveryCategoryChipShowsWholeAtTheSmallestWidth)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        GlossaryScreen screen(1); // the Terms tab
        screen.resize(460, 800);
        screen.show();
        QApplication::processEvents();
        const QList<QPushButton *> chips = screen.findChildren<QPushButton *>(QStringLiteral("categoryChip"));
        // Without this, an empty list would skip the loop and pass.
        ASSERT_GT(chips.size(), 3);
        for (QPushButton *chip : chips) {
            ASSERT_TRUE(chip->isVisible());
            const QRect inScreen(chip->mapTo(&screen, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(screen.rect().contains(inScreen)) << chip->text().toStdString();
            // Chips squeezed to fit the row would pass the containment check, so each must also
            // keep its preferred size.
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
            EXPECT_GE(chip->height(), chip->sizeHint().height()) << chip->text().toStdString();
        }
        // The picture is only for viewing; a failed save does not fail the test.
        screen.grab().save(testArtifactDir() + QLatin1Char('/')
                           + screenshotName(dark ? QStringLiteral("polish_glossary_chips_dark")
                                                 : QStringLiteral("polish_glossary_chips_light"),
                                            &screen));
    }
}

} // namespace
