/*
 * Checks the arm button of the chrono screen by painting it into an image, sending it events
 * directly, and driving it inside the whole screen. The pixel tests build a bare button, read
 * colours at fixed offsets from its centre, and compare them with the fill and ink they set. The
 * phase test goes through ChronoRig instead: keys and clicks on the button change the screen
 * state's phase, and the phase in turn decides the button's look. Analysis is held there until the
 * test releases it, so the spinning look can be examined at leisure.
 */
#include "ui/chrono/chrono_test_support.h"

#include "features/chrono/ui/chrono_arm_button.h"
#include "platform/accessibility_settings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// DrawChildren without the window background leaves unpainted pixels transparent, so the alpha
// checks measure the button's own glow and not a backdrop.
QImage drawn(ChronoArmButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Pixels in `box` close to `ink`.
int inked(const QImage &image, const QRect &box, const QColor &ink)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Channel differences are summed and alpha is ignored: the
            // fill 0x226644 is 221 + 153 + 187 = 561 away from white, so only ink and its nearly
            // opaque edges count.
            n += std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 60;
        }
    }
    return n;
}

// Sends both halves of a keystroke straight to the target, whatever has focus. The release
// matters: a Qt button clicks on the release of Space, not on its press.
void key(QWidget *target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEST(ChronoScreenArmButton, LooksGlowAndRoundHitArea)
{
    const QColor fill(0x22, 0x66, 0x44), ink(Qt::white);
    ChronoArmButton button;
    button.setFill(fill);
    button.setInk(ink);
    // QRect::center() rounds down for even sizes, so a 100 pixel side gives 49. Adding 1 gives 50,
    // the true middle from which the offsets below are measured.
    const QPoint c = button.rect().center() + QPoint(1, 1);
    EXPECT_EQ(button.width(), ChronoArmButton::diameter + 2 * ChronoArmButton::glowRoom);

    struct Case
    {
        ChronoArmButton::Look look;
        const char *icon, *label, *name;
    };
    QImage icons[2];
    for (const Case &k : {Case{ChronoArmButton::Look::idle, "mic", "Arm", "Arm"},
                          Case{ChronoArmButton::Look::recording, "stop", "Stop", "Stop"},
                          Case{ChronoArmButton::Look::analyzing, "", "", "Analyzing"}}) {
        SCOPED_TRACE(k.name);
        button.setLook(k.look);
        EXPECT_EQ(button.iconName(), QLatin1String(k.icon));
        EXPECT_EQ(button.text(), QLatin1String(k.label));
        EXPECT_EQ(button.accessibleName(), QLatin1String(k.name));
        EXPECT_FALSE(button.spinning()); // never shown
        const QImage image = drawn(button);
        EXPECT_EQ(image.pixelColor(c + QPoint(0, 60)), fill);
        // The label's band covers rows 22 to 28 below the centre, clear of the icon's box, which
        // ends 7 rows below it.
        const int label = inked(image, QRect(c.x() - 40, c.y() + 22, 80, 7), ink);
        if (k.look == ChronoArmButton::Look::analyzing) {
            EXPECT_EQ(label, 0);
            EXPECT_EQ(image.pixelColor(c), fill);                   // a ring, empty in the middle
            EXPECT_GT(inked(image, QRect(c.x() + 16, c.y() - 2, 5, 5), ink), 4); // still: three quarters drawn
        } else {
            EXPECT_GT(label, 20);
            // The look's enumerator value is the index, so idle and recording must stay 0 and 1.
            // Analyzing never reaches this branch, which is why two slots are enough.
            icons[int(k.look)] = image.copy(c.x() - 20, c.y() - 32, 40, 40);
            EXPECT_GT(inked(icons[int(k.look)], icons[0].rect(), ink), 150);
        }
    }
    EXPECT_NE(icons[0], icons[1]);

    // The glow: the fill's colour, fading out smoothly to nothing at the widget's edge.
    const QImage image = drawn(button);
    const int edge = c.x() + ChronoArmButton::diameter / 2;
    const QColor near = image.pixelColor(edge + 3, c.y());
    EXPECT_GT(near.alphaF(), 0.1);
    EXPECT_LT(near.alphaF(), 0.35);
    EXPECT_NEAR(near.red(), fill.red(), 3);
    EXPECT_NEAR(near.green(), fill.green(), 3);
    // Starts one pixel inside the loop's first x, so that the first step is compared too. Alpha
    // runs from 0 to 255 here, unlike alphaF() above.
    int previous = image.pixelColor(edge + 2, c.y()).alpha();
    for (int x = edge + 3; x < image.width(); ++x) {
        const int alpha = image.pixelColor(x, c.y()).alpha();
        EXPECT_LE(alpha, previous) << x;
        EXPECT_LE(previous - alpha, 5) << x; // no hard steps
        previous = alpha;
    }
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);

    // Only the circle takes a click, not the glow around it.
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The second point is about 70.7 pixels from the centre (50 both ways) and the third is 68, so
    // a single click places the round edge between them. A square hit area would take both.
    for (const QPoint at : {QPoint(6, 6), c + QPoint(50, 50), c + QPoint(0, 68)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(&button, &press);
        QApplication::sendEvent(&button, &release);
    }
    EXPECT_EQ(clicks, 1);
}

TEST(ChronoScreenArmButton, TapsAndKeysFollowThePhase)
{
    ChronoRig rig;
    rig.shot();
    std::function<void()> release;
    rig.holdAnalysis(release);
    rig.open();
    // With spike detection on, the shot would end the recording before the 4 seconds below are
    // over, and Return would no longer be the key that stops it.
    rig.state().setAudioSpikeWanted(false);
    // Runs pending events first and looks the button up afresh, so each check sees the screen as
    // it is after the last phase change.
    const auto arm = [&rig] {
        QApplication::processEvents();
        return rig.screen->findChild<ChronoArmButton *>(QStringLiteral("armButton"));
    };
    EXPECT_EQ(arm()->look(), ChronoArmButton::Look::idle);
    EXPECT_EQ(arm()->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(arm()->spinning());

    key(arm(), Qt::Key_Space); // arms
    EXPECT_EQ(rig.state().phase(), ChronoPhase::recording);
    EXPECT_EQ(arm()->look(), ChronoArmButton::Look::recording);
    EXPECT_EQ(arm()->accessibleName(), QStringLiteral("Stop"));

    rig.time.advance(4000);
    key(arm(), Qt::Key_Return); // stops; the analysis waits for `release`
    ASSERT_EQ(rig.state().phase(), ChronoPhase::analyzing);
    // The same pointer serves until the release. The spinning checks below run no event loop, so
    // the state has to change within the setter, hide() or show() call itself.
    ChronoArmButton *spinner = arm();
    EXPECT_EQ(spinner->look(), ChronoArmButton::Look::analyzing);
    EXPECT_TRUE(spinner->spinning());
    spinner->click();
    key(spinner, Qt::Key_Enter);
    EXPECT_EQ(rig.state().phase(), ChronoPhase::analyzing); // no action while analysing

    // The spinner turns only while shown and motion is allowed.
    AccessibilitySettings::instance().setReducedMotion(true);
    EXPECT_FALSE(spinner->spinning());
    AccessibilitySettings::instance().setReducedMotion(false);
    EXPECT_TRUE(spinner->spinning());
    rig.screen->hide();
    EXPECT_FALSE(spinner->spinning());
    rig.screen->show();
    EXPECT_TRUE(spinner->spinning());

    release();
    EXPECT_EQ(rig.state().phase(), ChronoPhase::idle);
    EXPECT_EQ(arm()->look(), ChronoArmButton::Look::idle);
    arm()->click();
    EXPECT_EQ(rig.state().phase(), ChronoPhase::recording);
    rig.close();
}

TEST(ChronoScreenArmButton, FocusRingAndHoverOverTheCircleOnly)
{
    const QColor fill(0x22, 0x66, 0x44);
    QWidget host;
    auto *button = new ChronoArmButton(&host);
    button->setFill(fill);
    button->setInk(Qt::white);
    host.resize(button->size());
    host.show();
    const QPoint c = button->rect().center() + QPoint(1, 1);
    // Five pixels outside the circle, where the glow is only translucent. The colour equals the
    // opaque fill there only when the focus ring is drawn.
    const QPoint ring = c + QPoint(ChronoArmButton::diameter / 2 + 5, 0);
    EXPECT_NE(drawn(*button).pixelColor(ring), fill);
    // Activation goes through the window system's queue: keyboard focus needs it done.
    host.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
    button->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(drawn(*button).pixelColor(ring), fill);

    // Pointing at the glow leaves the circle as it is; pointing at the circle veils it.
    for (const auto &[at, veiled] : {std::pair{QPoint(4, 4), false}, std::pair{c + QPoint(30, 0), true}}) {
        QHoverEvent move(QEvent::HoverMove, at, button->mapToGlobal(at), at);
        QApplication::sendEvent(button, &move);
        // The sampled pixel lies away from both pointer positions, so it shows whether the circle
        // as a whole is veiled.
        EXPECT_EQ(drawn(*button).pixelColor(c + QPoint(0, 60)) != fill, veiled) << at.x();
    }
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), button->mapToGlobal(QPointF(-1, -1)), c);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(drawn(*button).pixelColor(c + QPoint(0, 60)), fill);
}
