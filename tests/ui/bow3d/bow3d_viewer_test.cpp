/*
 * Sends hand-built mouse, wheel and gesture events to the 3D bow view and checks the yaw, pitch
 * and zoom that result, and the part a click reports. The helpers deliver through sendEvent, which
 * returns after the event is handled, so the state can be read on the next line without waiting.
 * The start view of yaw 0.75, pitch 0.18 and zoom 1 is the base for the expected numbers. The last
 * two tests follow the view into its full-screen page and save pictures in both themes.
 */
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/render/mesh_renderer.h"
#include "bow3d/ui/bow_viewer.h"
#include "bow3d/ui/mesh_viewer.h"
#include "common/test_support.h"
#include "theme/app_theme.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// The click test projects and picks with this same size, so the viewer has to be exactly this
// large for its pixel to match.
constexpr QSize panelSize{400, 340};

// The caller must keep the returned pointer for the whole test, since the MeshViewer taken from it
// is only borrowed.
std::unique_ptr<BowViewer> shownViewer(const BowSpec &spec = {})
{
    auto viewer = std::make_unique<BowViewer>(spec, AppTheme::light().scheme());
    viewer->resize(panelSize);
    viewer->show();
    return viewer;
}

void mouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // Qt separates the button that caused an event from the buttons held during it. A move is
    // caused by none, and a release names the left button while none is held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The whole distance is covered by a single move event, so the turn comes from one step.
void drag(QWidget *target, QPointF from, QPointF to)
{
    mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(target, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Press and release share one point with no move between them, which sets a click apart from a
// drag.
void click(QWidget *target, QPointF at)
{
    mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// The angle is in eighths of a degree, so 120 is one notch of a common wheel. The pixel delta
// stays empty.
void wheel(QWidget *target, QPoint angle)
{
    const QPointF at(100, 100);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
}

// A pinch is sent as begin, one or more zooms, then end. The value has a meaning only for the zoom
// events.
void pinch(QWidget *target, Qt::NativeGestureType type, double value = 0)
{
    const QPointF at(200, 170);
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, target->mapToGlobal(at),
                              value, QPointF());
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(Bow3dViewer, DragTurnsAndPitchStopsAtItsLimits)
{
    auto bow = shownViewer();
    MeshViewer *v = bow->meshViewer();
    EXPECT_DOUBLE_EQ(v->yaw(), 0.75);
    EXPECT_DOUBLE_EQ(v->pitch(), 0.18);
    drag(v, {100, 100}, {200, 100});
    // 100 pixels to the right add 1.2, which is 0.012 per pixel.
    EXPECT_NEAR(v->yaw(), 0.75 + 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(v->zoom(), 1);
    // Dragging down raises the pitch and dragging up lowers it. The drags ask for more than the
    // range holds, so the pitch must end exactly on 1.4 and then on -1.4.
    drag(v, {100, 10}, {100, 330});
    drag(v, {100, 10}, {100, 330});
    EXPECT_DOUBLE_EQ(v->pitch(), 1.4);
    for (int i = 0; i < 3; ++i)
        drag(v, {100, 330}, {100, 10});
    EXPECT_DOUBLE_EQ(v->pitch(), -1.4);
}

TEST(Bow3dViewer, WheelAndPinchZoomWithinLimits)
{
    auto bow = shownViewer();
    MeshViewer *v = bow->meshViewer();
    for (int i = 0; i < 5; ++i)
        wheel(v, {0, -120});
    // Each notch down divides the zoom by 1.1, and 1 / 1.1^5 is 0.6209.
    EXPECT_NEAR(v->zoom(), 0.6209, 1e-4);
    wheel(v, {120, 0}); // horizontal only: counts as down
    EXPECT_NEAR(v->zoom(), 0.6209 / 1.1, 1e-4);
    // Unlimited, 30 more notches would bring the zoom to about 0.03, and 60 notches up from 0.4 to
    // about 122, so both results come from the limits 0.4 and 4.
    for (int i = 0; i < 30; ++i)
        wheel(v, {0, -120});
    EXPECT_DOUBLE_EQ(v->zoom(), 0.4);
    for (int i = 0; i < 60; ++i)
        wheel(v, {0, 120});
    EXPECT_DOUBLE_EQ(v->zoom(), 4.0);

    // Puts the zoom back to 1, so that the pinch below gives exactly 1 * (1 + 1.0) = 2.
    v->resetView();
    pinch(v, Qt::BeginNativeGesture);
    pinch(v, Qt::ZoomNativeGesture, 1.0); // twice the spread
    pinch(v, Qt::EndNativeGesture);
    EXPECT_DOUBLE_EQ(v->zoom(), 2.0);
    const double yaw = v->yaw();
    pinch(v, Qt::BeginNativeGesture);
    // Doubling 2 lands exactly on the limit of 4, and the next zoom event has no room left to add
    // to it.
    pinch(v, Qt::ZoomNativeGesture, 1.0);
    EXPECT_DOUBLE_EQ(v->zoom(), 4.0);
    pinch(v, Qt::ZoomNativeGesture, 0.5);
    EXPECT_DOUBLE_EQ(v->zoom(), 4.0);
    pinch(v, Qt::EndNativeGesture);
    EXPECT_DOUBLE_EQ(v->yaw(), yaw); // a pinch does not turn

    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(50, 50), v->mapToGlobal(QPointF(50, 50)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The double click is sent only after this drag. With the view turned and the zoom still at 4
    // from the pinch, a reset that did nothing would show.
    drag(v, {100, 100}, {150, 140});
    QApplication::sendEvent(v, &doubleClick);
    EXPECT_DOUBLE_EQ(v->yaw(), 0.75);
    EXPECT_DOUBLE_EQ(v->pitch(), 0.18);
    EXPECT_DOUBLE_EQ(v->zoom(), 1.0);
}

TEST(Bow3dViewer, ClickOnTheGripReportsLimbOnlyWithATapHandler)
{
    const BowSpec spec;
    auto bow = shownViewer(spec);
    MeshViewer *v = bow->meshViewer();
    ASSERT_EQ(v->size(), panelSize);
    // The grip block's string-side face, seen from the start view.
    const auto mesh = buildBowMesh(spec);
    // The pixel is computed from a model point with the viewer's own angles and size instead of
    // being written down, so it follows changes to the start view.
    const QPointF grip = projectPoint({0, -1, 1.05}, QSizeF(panelSize), spec.ataIn, v->pitch(), v->yaw(), 1).point;
    // Makes sure the pixel really hits the limb; otherwise a wrong tap below could be the fault of
    // the aim.
    ASSERT_EQ(pickPart(QSizeF(panelSize), grip, *mesh->tris, spec.ataIn, v->pitch(), v->yaw(), 1), Part::limb);

    std::vector<Part> taps;
    click(v, grip); // no handler: ignored
    bow->setOnPartTap([&taps](Part part) { taps.push_back(part); });
    click(v, grip);
    click(v, {5, 330}); // empty background
    // Of the three clicks only the second counts: the first came before the handler was set and
    // the third hit no part.
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps.front(), Part::limb);
}

TEST(Bow3dViewer, FullScreenPageStartsFromTheCurrentView)
{
    auto *root = new QWidget;
    NavigationStack stack(root);
    stack.resize(500, 700);
    auto *bow = new BowViewer(BowSpec{}, AppTheme::light().scheme());
    root->setLayout(new QVBoxLayout);
    root->layout()->addWidget(bow);
    stack.show();
    MeshViewer *v = bow->meshViewer();
    auto *fullButton = v->findChild<QToolButton *>(QStringLiteral("fullScreenButton"));
    ASSERT_NE(fullButton, nullptr);
    EXPECT_TRUE(fullButton->isVisible());
    // Both the angles and the zoom are moved off their start values, so the checks can tell what
    // the new page takes over: yaw and pitch are copied, the zoom begins at 1.
    drag(v, {100, 100}, {160, 130});
    wheel(v, {0, 120});
    fullButton->click();
    ASSERT_EQ(stack.depth(), 2);
    auto *page = qobject_cast<MeshViewPage *>(stack.top());
    ASSERT_NE(page, nullptr);
    MeshViewer *full = page->viewer();
    EXPECT_DOUBLE_EQ(full->yaw(), v->yaw());
    EXPECT_DOUBLE_EQ(full->pitch(), v->pitch());
    EXPECT_DOUBLE_EQ(full->zoom(), 1.0);
    // isVisibleTo asks whether the button would show if the page did, so the answer does not
    // depend on the page being on screen yet.
    EXPECT_FALSE(full->findChild<QToolButton *>(QStringLiteral("fullScreenButton"))->isVisibleTo(full));
    EXPECT_TRUE(full->findChild<QToolButton *>(QStringLiteral("resetViewButton"))->isVisibleTo(full));
    // Its reset goes back to the view it opened with.
    drag(full, {100, 100}, {200, 200});
    // The target is the turned view, a yaw of 0.75 + 60 * 0.012 = 1.47, and not the usual 0.75.
    full->resetView();
    EXPECT_DOUBLE_EQ(full->yaw(), v->yaw());
    page->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(stack.depth(), 1);
}

TEST(Bow3dViewer, ScreenshotsLightAndDark)
{
    for (const bool dark : {false, true}) {
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        QWidget page;
        page.setPalette(theme.palette());
        // Without this the widget would not paint its palette's background, and the theme would be
        // missing around the panel.
        page.setAutoFillBackground(true);
        page.resize(440, 380);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(20, 20, 20, 20);
        BowSpec spec;
        spec.make = QStringLiteral("Hoyt");
        spec.model = QStringLiteral("Carbon RX-9");
        spec.stringColors = {0xFFB3261E, 0xFF1B1B1D};
        spec.accessories = {{AccessoryKind::sight, std::nullopt}, {AccessoryKind::frontStabilizer, 12.0}};
        auto *bow = new BowViewer(spec, theme.scheme());
        layout->addWidget(bow);
        page.show();
        // Lets the pending layout and paint events run, so the viewer has its final size before
        // the picture and the sample point are taken.
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        shot.save(testArtifactDir() + (dark ? QStringLiteral("/bow3d_viewer_dark.png")
                                            : QStringLiteral("/bow3d_viewer_light.png")));
        // The panel is white in light; in dark it takes the theme's card colour.
        const QPoint inside = bow->mapTo(&page, QPoint(20, bow->height() / 2));
        // The sample lies 20 pixels in from the left edge at half height. White is compared
        // exactly, while dark only has to be darker than grey 96.
        if (dark)
            EXPECT_LT(qGray(shot.pixel(inside)), 96);
        else
            EXPECT_EQ(shot.pixel(inside), qRgb(255, 255, 255));

        // The "3D view" page it opens.
        std::unique_ptr<QWidget> fullPage(bow->meshViewer()->openFullScreen());
        // No navigation stack surrounds the viewer in this test, so the test holds the page itself
        // and gives it a theme and a size.
        fullPage->setPalette(theme.palette());
        fullPage->setAutoFillBackground(true);
        fullPage->resize(520, 640);
        QApplication::processEvents();
        fullPage->grab().save(testArtifactDir() + (dark ? QStringLiteral("/bow3d_view_page_dark.png")
                                                        : QStringLiteral("/bow3d_view_page_light.png")));
        EXPECT_EQ(fullPage->windowTitle(), QStringLiteral("3D view"));
        // The unique_ptr deletes the page, so closing it must not delete it as well.
        fullPage->setAttribute(Qt::WA_DeleteOnClose, false);
    }
}
