// Buttons with the keys on them: one ring (the program's focus ring around the
// button), never the style's own focus frame drawn inside the button as well; and
// the expand tiles of the profile page (Appearance, Privacy) open and close with
// Enter and Space, as the program's other buttons press with them.

#include "theme/ui/desktop_style.h"
#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/expand_tile.h"
#include "widgets/keyboard/focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Checks two keyboard behaviours of the program's buttons. The parameterised test builds each
// button through its factory, puts it under a line edit in a bare window, moves focus in with Tab
// and out with Backtab, and compares the two pictures of the button pixel by pixel, in light and
// then dark. The other test starts the whole program as a guest archer and sends keys to the
// expand tiles, reading their expanded state. Both need an active window before any key is sent,
// and each waits for focus to arrive before going on.
struct FocusButton
{
    const char *name;
    std::function<QAbstractButton *()> make;
};

QPushButton *variantButton(const QString &text, const char *variant, bool checkable = false)
{
    // Made without a parent: adding it to the window's layout gives it one, and the window then
    // deletes it.
    auto *button = new QPushButton(text);
    // With a null variant the property stays unset, so the "Filled" case shows the style's default
    // button.
    if (variant)
        button->setProperty("variant", QString::fromLatin1(variant));
    button->setCheckable(checkable);
    return button;
}

// Pixels that differ between two pictures of the same size.
int differingPixels(const QImage &a, const QImage &b)
{
    // Pictures of unequal size count as wholly different; comparing them pixel by pixel could read
    // outside the smaller one.
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

class WholeOneFocusRing : public ::testing::TestWithParam<FocusButton>
{
};

// The button looks the same with the keys on it as without (the ring around it is
// drawn on its page, outside it), and the program's ring does show around it.
TEST_P(WholeOneFocusRing, TheStyleDrawsNoFrameInsideTheRing)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScopedAppTheme theme(dark);
        // The application owns the style and deletes the previous one when a new one is set, so
        // each pass hands over a fresh object.
        QApplication::setStyle(new DesktopStyle);
        FocusRing ring;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The margin leaves room on the page for the ring, which lies outside the button's own
        // rectangle.
        column->setContentsMargins(24, 24, 24, 24);
        // Gives focus a place to start, so that Tab lands on the button, and a place to return to
        // on Backtab.
        auto *before = new QLineEdit(&window);
        column->addWidget(before);
        QAbstractButton *button = GetParam().make();
        column->addWidget(button);
        column->addStretch();
        window.resize(360, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));

        before->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return before->hasFocus(); }));
        pressKey(before, Qt::Key_Tab);
        ASSERT_TRUE(waitUntil([&] { return button->hasFocus() && FocusRing::isShownAround(button); }));
        // Qt sets this attribute on a window once Tab has moved focus, and passes it to styles as
        // the keyboard-focus state. A style may hold back its focus frame until then, so without
        // it the comparison could pass with nothing tested.
        ASSERT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        // Grabbing the button renders it and its children only, so a ring drawn on the page around
        // it is not in this picture.
        const QImage with = button->grab().toImage();
        window.grab().save(testArtifactDir()
                           + QStringLiteral("/whole_focus_%1_%2.png")
                                 .arg(QLatin1String(GetParam().name), dark ? QLatin1String("dark") : QLatin1String("light")));
        // Leaving by key keeps the window in its keyboard-focus state, so focus on the button is
        // what differs between the two pictures.
        pressKey(button, Qt::Key_Backtab);
        ASSERT_TRUE(waitUntil([&] { return before->hasFocus(); }));
        const QImage without = button->grab().toImage();
        EXPECT_EQ(differingPixels(without, with), 0) << "a frame is drawn inside the focused button";
    }
}

// Each entry holds a function instead of a button because the values are built while tests are
// registered, when there may be no QApplication yet, and a widget needs one. The names go into
// test names and picture file names, so they stay plain letters.
INSTANTIATE_TEST_SUITE_P(
    WholeButtons, WholeOneFocusRing,
    ::testing::Values(
        FocusButton{"Filled", [] { return variantButton(QStringLiteral("Save"), nullptr); }},
        FocusButton{"Text", [] { return variantButton(QStringLiteral("Cancel"), "text"); }},
        FocusButton{"Outlined", [] { return variantButton(QStringLiteral("Add bow"), "outlined"); }},
        FocusButton{"Elevated", [] { return variantButton(QStringLiteral("Edit"), "elevated"); }},
        FocusButton{"Segment", [] { return variantButton(QStringLiteral("Recurve"), "segment", true); }},
        FocusButton{"Chip", [] { return variantButton(QStringLiteral("3D"), "chip", true); }},
        FocusButton{"ExpandTile",
                    [] { return new ExpandTile(QStringLiteral("Appearance"), QStringLiteral("Light, dark or follow the system")); }}),
    [](const auto &info) { return std::string(info.param.name); });

// On the profile page, each key flips the focused tile open and shut again.
TEST(WholeExpandTileKeys, EnterReturnAndSpaceOpenAndCloseTheProfileSections)
{
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.resize(1280, 800);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    typeKey(&window, Qt::Key_5, Qt::ControlModifier, QStringLiteral("5"));
    for (const QString &title : {QStringLiteral("Appearance"), QStringLiteral("Privacy")}) {
        SCOPED_TRACE(title.toStdString());
        ExpandTile *tile = nullptr;
        // The search runs again on every poll, since the page may not be showing yet right after
        // the shortcut. Visibility is checked as well as the title, so a hidden tile is not taken.
        ASSERT_TRUE(waitUntil([&] {
            for (ExpandTile *t : window.findChildren<ExpandTile *>())
                if (t->text() == title && t->isVisible())
                    tile = t;
            return tile != nullptr;
        }));
        struct Key
        {
            const char *name;
            int key;
            Qt::KeyboardModifiers modifiers;
            QString text;
        };
        // Qt reports the main Return key and the keypad's Enter as different key codes, so a
        // handler for one does not cover the other.
        const Key keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
                            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")},
                            {"Space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")}};
        for (const Key &key : keys) {
            SCOPED_TRACE(key.name);
            // Each key opens and then closes the tile, so the next key starts from a closed one
            // again.
            for (const bool opens : {true, false}) {
                tile->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(waitUntil([&] { return tile->hasFocus(); }));
                ASSERT_EQ(tile->isExpanded(), !opens);
                typeKey(&window, key.key, key.modifiers, key.text);
                EXPECT_TRUE(waitUntil([&] { return tile->isExpanded() == opens; }));
                // After a failed key press the state is set directly, so the assertion at the
                // start of the next pass still holds and the other keys get their turn.
                if (tile->isExpanded() != opens)
                    tile->setChecked(opens);
            }
        }
    }
}

} // namespace
