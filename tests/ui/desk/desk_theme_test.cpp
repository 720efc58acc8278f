// The theme's colours and the look of focus and choices, in both themes.
#include "theme/app_theme.h"
#include "theme/text_color_pairs.h"
#include "widgets/keyboard/focus_ring.h"

#include "common/test_support.h"
#include "ui/desk/desk_checks.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Every text colour pair of both themes, written out as a table with its ratio.
TEST(DeskContrast, EveryTextPairMeetsAaInBothThemes)
{
    QFile table(testArtifactDir() + QStringLiteral("/desk_contrast_table.md"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&table);
    out << "| theme | text on background | text | background | ratio | needed |\n|---|---|---|---|---|---|\n";
    for (const bool dark : {false, true}) {
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        const std::vector<TextColorPair> pairs = textColorPairs(theme);
        // Guards the loop below: an empty or badly shortened list would otherwise pass without
        // checking anything.
        EXPECT_GE(pairs.size(), 20u);
        for (const TextColorPair &pair : pairs) {
            const double ratio = contrastRatio(pair.text, pair.background);
            // Large text needs less contrast: a pair at 3.60 passes when it is marked large and
            // fails when it is not.
            const double needed = pair.largeText ? 3.0 : 4.5;
            // The row is written before the check, and the check does not stop the test, so a
            // failing pair also appears in the table and the pairs after it are still measured.
            out << (dark ? "dark" : "light") << " | " << pair.name << " | " << pair.text.name() << " | "
                << pair.background.name() << " | " << QString::number(ratio, 'f', 2) << " | " << needed << " |\n";
            EXPECT_GE(ratio, needed) << (dark ? "dark: " : "light: ") << pair.name.toStdString() << " "
                                     << pair.text.name().toStdString() << " on "
                                     << pair.background.name().toStdString();
        }
        // The focus ring stands out from the page and the cards.
        EXPECT_GE(contrastRatio(focusRingColor(theme), theme.pageBackground()), 3.0);
        EXPECT_GE(contrastRatio(focusRingColor(theme), QColor::fromRgba(theme.scheme().surfaceContainerHigh)), 3.0);
    }
}

// A page of the shared controls: a filled, an outlined and a text button, a
// field, chips and segments.
struct ControlsPage
{
    // Parent of the controls below and held by value, so they are deleted with the page; the raw
    // pointers only give access and must not outlive it.
    QWidget window;
    QPushButton *filled, *text, *segmentOn, *segmentOff, *plainOn, *plainOff;
    QToolButton *chipOn, *chipOff;

    ControlsPage()
    {
        auto *column = new QVBoxLayout(&window);
        filled = new QPushButton(QStringLiteral("Save"), &window);
        column->addWidget(filled);
        text = new QPushButton(QStringLiteral("Create account with email"), &window);
        // Set before the window is first shown: a style sheet that selects on a dynamic property
        // does not restyle a widget by itself when the property changes later.
        text->setProperty("variant", QStringLiteral("text"));
        column->addWidget(text);
        column->addWidget(new QLineEdit(&window));
        auto *segments = new QHBoxLayout;
        segmentOn = new QPushButton(QStringLiteral("Yards"), &window);
        segmentOff = new QPushButton(QStringLiteral("Metres"), &window);
        plainOn = new QPushButton(QStringLiteral("ASA"), &window);
        plainOff = new QPushButton(QStringLiteral("IBO"), &window);
        // Only Yards and Metres get the variant; ASA and IBO keep the default look, so the chosen
        // state is tested on both kinds of button.
        for (QPushButton *b : {segmentOn, segmentOff})
            b->setProperty("variant", QStringLiteral("segment"));
        // Checkable has to come first, because setChecked() has no effect on a button that is not
        // checkable.
        for (QPushButton *b : {segmentOn, segmentOff, plainOn, plainOff}) {
            b->setCheckable(true);
            segments->addWidget(b);
        }
        // No button group links the pairs, so each chosen control is checked by hand and its
        // partner simply stays unchecked.
        segmentOn->setChecked(true);
        plainOn->setChecked(true);
        chipOn = new QToolButton(&window);
        chipOff = new QToolButton(&window);
        chipOn->setText(QStringLiteral("Sam Archer"));
        chipOff->setText(QStringLiteral("Robin"));
        for (QToolButton *b : {chipOn, chipOff}) {
            b->setCheckable(true);
            segments->addWidget(b);
        }
        chipOn->setChecked(true);
        segments->addStretch();
        column->addLayout(segments);
        column->addStretch();
        window.resize(640, 360);
    }
};

// The colour a control shows a few pixels in from its left edge, half-way down.
QColor fillOf(QWidget *control)
{
    // grab() renders the control itself rather than copying the screen, so another window lying
    // over it does not change the colour.
    const QImage shot = control->grab().toImage();
    return shot.pixelColor(QPoint(6, shot.height() / 2) * shot.devicePixelRatio());
}

// The parameter is true for the dark theme and false for the light one.
class DeskLook : public ::testing::TestWithParam<bool>
{
};

// The chosen one of a choice is plainly different: Yards/Metres, ASA/IBO and the
// archer chips, in both themes.
TEST_P(DeskLook, ChosenSegmentsAndChipsStandOut)
{
    const bool dark = GetParam();
    // Declared before the page, so the controls are built under this theme and destroyed before it
    // goes out of scope.
    ScopedAppTheme theme(dark);
    ControlsPage page;
    page.window.show();
    QApplication::processEvents();
    const std::pair<QWidget *, QWidget *> choices[] = {
        {page.segmentOn, page.segmentOff}, {page.plainOn, page.plainOff}, {page.chipOn, page.chipOff}};
    // Equal fills give a ratio of 1.0 and fail; 1.2 asks for a visible step in brightness, far
    // below what text needs. The check does not stop at the first failure, so one run reports each
    // weak pair.
    for (const auto &[on, off] : choices)
        EXPECT_GE(contrastRatio(fillOf(on), fillOf(off)), 1.2)
            << DeskChecks::describe(on).toStdString() << " " << fillOf(on).name().toStdString() << " vs "
            << fillOf(off).name().toStdString();
    page.window.grab().save(testArtifactDir() + (dark ? QStringLiteral("/desk_controls_dark.png")
                                                      : QStringLiteral("/desk_controls_light.png")));
}

// Tab reaches every control and each shows a ring of 3:1 against what was there.
TEST_P(DeskLook, EveryTabStopShowsTheFocusRing)
{
    const bool dark = GetParam();
    ScopedAppTheme theme(dark);
    // Has to exist while the page is checked: DeskChecksSelf below runs the same check without it
    // and expects a missing ring.
    FocusRing ring;
    ControlsPage page;
    page.window.show();
    QApplication::processEvents();
    const QStringList missing = DeskChecks::focusRingsMissing(&page.window);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    // The Tab reason matters, since the ring depends on how the focus arrived. Focusing this
    // button again also gives the screenshot a known state, wherever the round of checks left the
    // focus.
    page.text->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(FocusRing::isShownAround(page.text));
    page.window.grab().save(testArtifactDir() + (dark ? QStringLiteral("/desk_focus_ring_dark.png")
                                                      : QStringLiteral("/desk_focus_ring_light.png")));
    // A mouse click puts the focus on a control without the ring.
    page.filled->setFocus(Qt::MouseFocusReason);
    // The focus has moved to another button, so this asks whether the mouse focus drew a new ring
    // there, not whether the old one went away.
    QApplication::processEvents();
    EXPECT_FALSE(FocusRing::isShownAround(page.filled));
}

// Each DeskLook test runs twice, and the generator turns the parameter into the suffix "light" or
// "dark".
INSTANTIATE_TEST_SUITE_P(DeskThemes, DeskLook, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

// Without the ring, the check finds the buttons that show no focus.
TEST(DeskChecksSelf, FocusCheckFindsControlsWithoutARing)
{
    // No FocusRing is created here on purpose. Only the text button is required in the result, so
    // the test leaves open whether other controls show focus through their own style.
    ScopedAppTheme theme(false);
    ControlsPage page;
    page.window.show();
    QApplication::processEvents();
    const QStringList missing = DeskChecks::focusRingsMissing(&page.window);
    EXPECT_FALSE(missing.filter(QStringLiteral("Create account with email")).isEmpty()) << missing.join('\n').toStdString();
}

TEST(DeskChecksSelf, TextChecksFindLoneMnemonicsAndClippedTexts)
{
    ScopedAppTheme theme(false);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // In button text Qt reads a single & as the mark of a shortcut letter and draws && as one &.
    // The first button must therefore be reported, while the second, which shows "Tuning & setup",
    // must not.
    auto *lone = new QPushButton(QStringLiteral("Bow & equipment"), &window);
    auto *doubled = new QPushButton(QStringLiteral("Tuning && setup"), &window);
    auto *cut = new QLabel(QStringLiteral("Enter your speed at two distances to fill the tape"), &window);
    // Much narrower than the sentence on one line, so this label is cut in its width.
    cut->setFixedWidth(80);
    auto *fits = new QLabel(QStringLiteral("Speed"), &window);
    auto *wrapped = new QLabel(QStringLiteral("A long help line that wraps over several lines in a narrow column"), &window);
    wrapped->setWordWrap(true);
    // Wrapping solves the width, but 20 px leaves room for about one line of several, so this
    // label is cut in its height.
    wrapped->setFixedSize(120, 20);
    // The list type is spelled out because buttons and labels have different pointer types, from
    // which a plain braced list cannot deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{lone, doubled, cut, fits, wrapped})
        column->addWidget(w);
    // The layout gives the widgets their sizes once the window is shown, so the checks have to
    // come after this and the event round.
    window.show();
    QApplication::processEvents();

    const QStringList mnemonics = DeskChecks::loneMnemonics(&window);
    // Has to stop the test on failure, because front() below must not be called on an empty list.
    // The exact count also proves that the doubled ampersand was not reported.
    ASSERT_EQ(mnemonics.size(), 1) << mnemonics.join('\n').toStdString();
    EXPECT_TRUE(mnemonics.front().contains(QStringLiteral("Bow & equipment")));
    const QStringList clipped = DeskChecks::clippedTexts(&window);
    // The two are the label cut in width and the one cut in height; a third entry would mean that
    // "Speed" or a button was reported wrongly.
    EXPECT_EQ(clipped.size(), 2) << clipped.join('\n').toStdString();
    EXPECT_FALSE(clipped.filter(QStringLiteral("Enter your speed")).isEmpty());
    EXPECT_FALSE(clipped.filter(QStringLiteral("A long help line")).isEmpty());
}

} // namespace
