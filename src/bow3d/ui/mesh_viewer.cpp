/*
 * Shows a 3D mesh in a rounded panel that can be turned, zoomed, tapped and opened full screen.
 * Mouse drags and native pinches both run through gestureStart, gestureUpdate and gestureEnd,
 * which work on _yaw, _pitch and _zoom and schedule a repaint; paintEvent then copies that state
 * into a fresh MeshPainter. A tap passes the same view values to pickPart, so picking and painting
 * must go on sharing them. The mesh is held through shared pointers to const data, which lets the
 * full-screen copy use it without duplicating it.
 */
#include "bow3d/ui/mesh_viewer.h"

#include "theme/app_theme.h"
#include "theme/color_scheme.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/theme_follower.h"
#include "widgets/drawn_icon.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// A drag of 100 pixels turns the view by 1.2, and about 117 pixels take the pitch from level to
// its limit of 1.4.
constexpr double turnPerPixel = 0.012;
constexpr double pitchLimit = 1.4;
constexpr double wheelStep = 1.1;
constexpr int defaultHeight = 340;
const QString hintText = QStringLiteral("Drag to orbit \u00B7 pinch or scroll to zoom");

QToolButton *iconButton(const QString &tip, IconDrawing drawing, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(drawnIcon(std::move(drawing), {QPalette::ButtonText, QPalette::ButtonText}));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void drawFullScreenIcon(QPainter &p, bool)
{
    QPen pen = p.pen();
    pen.setWidthF(2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
    p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
    p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
    p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
}

void drawRestartIcon(QPainter &p, bool)
{
    QPen pen = p.pen();
    pen.setWidthF(2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: this starts at 100 degrees and sweeps 300,
    // leaving a 60-degree gap at the arrowhead.
    p.drawArc(QRectF(5, 5, 14, 14), 100 * 16, 300 * 16);
    // The colour has to be read before NoPen replaces the pen that holds it.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{8, 2}, {13, 5.5}, {8, 9}}));
}

// The radius of 18 is half the fixed button size of 36, which makes the buttons round.
QString tonalButtonStyle(const ColorScheme &scheme)
{
    return QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 18px; }"
                          "QToolButton:hover { background: %3; }")
        .arg(QColor(scheme.secondaryContainer).name(), QColor(scheme.onSecondaryContainer).name(),
             QColor(scheme.secondaryContainer).darker(108).name());
}

} // namespace

MeshViewer::MeshViewer(std::shared_ptr<const TriList> tris, std::shared_ptr<const SegmentList> segments,
                       std::shared_ptr<const PartColors> colors, double scale, const ColorScheme &scheme,
                       QWidget *parent)
    : QWidget(parent), _tris(std::move(tris)), _segments(std::move(segments)), _colors(std::move(colors)),
      _scale(scale), _scheme(scheme)
{
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setFocusPolicy(Qt::StrongFocus);
    _fullScreenButton = iconButton(QStringLiteral("Full screen"), drawFullScreenIcon, this);
    _fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    _resetButton = iconButton(QStringLiteral("Reset view"), drawRestartIcon, this);
    _resetButton->setObjectName(QStringLiteral("resetViewButton"));
    connect(_fullScreenButton, &QToolButton::clicked, this, [this] { openFullScreen(); });
    connect(_resetButton, &QToolButton::clicked, this, &MeshViewer::resetView);
    // Needs both buttons to exist, since it styles them.
    setScheme(scheme);
    setPanelHeight(defaultHeight);
    // A theme switch recolours the open viewer.
    rebuildOnThemeChange(this, [this] {
        setScheme(themeOf(QApplication::palette()).scheme());
    });
}

// Swaps triangles, segments, colours and scale together before the repaint, so a frame never mixes
// old and new. The view angles and zoom are not touched.
void MeshViewer::setMesh(std::shared_ptr<const TriList> tris, std::shared_ptr<const SegmentList> segments,
                         std::shared_ptr<const PartColors> colors, double scale)
{
    _tris = std::move(tris);
    _segments = std::move(segments);
    _colors = std::move(colors);
    _scale = scale;
    update();
}

void MeshViewer::setScheme(const ColorScheme &scheme)
{
    _scheme = scheme;
    const QString style = tonalButtonStyle(scheme);
    QPalette buttonPalette = _resetButton->palette();
    // The icons are drawn in the palette's ButtonText role, so the palette is set along with the
    // style sheet's text colour.
    buttonPalette.setColor(QPalette::ButtonText, QColor::fromRgba(scheme.onSecondaryContainer));
    for (QToolButton *button : {_fullScreenButton, _resetButton}) {
        button->setStyleSheet(style);
        button->setPalette(buttonPalette);
    }
    update();
}

// A positive height pins the panel; zero or less lets it grow with its layout, as the full-screen
// page needs.
void MeshViewer::setPanelHeight(int height)
{
    if (height > 0) {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        // setFixedHeight sets both the minimum and the maximum, so both have to be released to
        // undo an earlier fixed height.
        setMinimumHeight(120);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
}

void MeshViewer::setSelectedPart(std::optional<Part> part)
{
    _selectedPart = part;
    update();
}

void MeshViewer::setFullscreen(bool fullscreen)
{
    _fullscreen = fullscreen;
    _fullScreenButton->setVisible(!fullscreen);
    placeButtons();
}

void MeshViewer::setOverlay(MeshOverlay overlay)
{
    _overlay = std::move(overlay);
    update();
}

// Jumps to the given angles at once and also makes them the target of later resets.
void MeshViewer::setInitialView(double yaw, double pitch)
{
    _initialYaw = yaw;
    _initialPitch = pitch;
    resetView();
}

MeshPainter MeshViewer::painter() const
{
    MeshPainter p;
    p.tris = _tris;
    p.segments = _segments;
    p.colors = _colors;
    p.scale = _scale;
    p.yaw = _yaw;
    p.pitch = _pitch;
    p.zoom = _zoom;
    p.overlay = _overlay;
    p.selectedPart = _selectedPart;
    return p;
}

void MeshViewer::resetView()
{
    _yaw = _initialYaw;
    _pitch = _initialPitch;
    _zoom = 1;
    update();
}

// The copy takes over the current angles as its initial view, so its reset button returns to the
// angle it was opened at. Zoom is not carried over and starts at 1. Later changes to this panel's
// mesh or callback do not reach the copy.
QWidget *MeshViewer::openFullScreen()
{
    auto *viewer = new MeshViewer(_tris, _segments, _colors, _scale, _scheme, nullptr);
    viewer->setOverlay(_overlay);
    viewer->setOnPartTap(_onPartTap);
    viewer->setSelectedPart(_selectedPart);
    viewer->setPanelHeight(0);
    viewer->setInitialView(_yaw, _pitch);
    viewer->setFullscreen(true);
    auto *page = new MeshViewPage(viewer);
    if (NavigationStack *stack = NavigationStack::of(this)) {
        stack->push(page);
    } else {
        // Without a navigation stack the page is a top-level window with no parent to delete it,
        // so it deletes itself when closed.
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->setWindowTitle(QStringLiteral("3D view"));
        if (window())
            page->resize(window()->size());
        page->show();
    }
    return page;
}

void MeshViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, 16, 16);
    p.setClipPath(clip);
    // White on a light page; the card colour on a dark one.
    const bool dark = QColor::fromRgba(_scheme.surface).lightness() < 128;
    p.fillRect(frame, dark ? QColor::fromRgba(_scheme.surfaceContainerHigh) : QColor(Qt::white));
    painter().paint(p, QSizeF(size()));

    QFont hintFont = font();
    // pointSizeF is -1 for a font sized in pixels, and the floor of 7 covers that case too; 10
    // points become 8.5.
    hintFont.setPointSizeF(std::max(7.0, hintFont.pointSizeF() * 0.85));
    hintFont.setWeight(QFont::Medium);
    p.setFont(hintFont);
    p.setPen(dark ? QColor::fromRgba(_scheme.onSurfaceVariant) : QColor::fromRgba(0xFF4A4A4A));
    const QFontMetricsF metrics(hintFont);
    p.drawText(QPointF(12, height() - 8 - metrics.descent()), hintText);

    // The border is drawn unclipped and inset by 0.75, half its pen width, so the whole stroke
    // falls inside the widget.
    p.setClipping(false);
    QPen border(QColor::fromRgba(_scheme.outline), 1.5);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
}

void MeshViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

// Works from the right edge: at a width of 400 the reset button lands at 356 and the full-screen
// button at 314.
void MeshViewer::placeButtons()
{
    int x = width() - 8 - _resetButton->width();
    _resetButton->move(x, 8);
    x -= 6 + _fullScreenButton->width();
    _fullScreenButton->move(x, 8);
}

// Remembers the zoom at the start, because gestureUpdate receives a scale relative to the whole
// gesture and not to the last step.
void MeshViewer::gestureStart(const QPointF &focal)
{
    _zoomStart = _zoom;
    _pinchScale = 1;
    _lastFocal = focal;
}

// Multiplying _zoomStart and not _zoom keeps repeated updates from compounding. Turning needs
// exactly one pointer, so a pinch zooms without rotating. The focal point is stored in both cases,
// which avoids a jump when the pointer count changes.
void MeshViewer::gestureUpdate(const QPointF &focal, double scale, int pointers)
{
    _zoom = std::clamp(_zoomStart * scale, minZoom, maxZoom);
    if (_lastFocal && pointers == 1) {
        const QPointF delta = focal - *_lastFocal;
        _yaw += delta.x() * turnPerPixel;
        _pitch = std::clamp(_pitch + delta.y() * turnPerPixel, -pitchLimit, pitchLimit);
    }
    _lastFocal = focal;
    update();
}

void MeshViewer::gestureEnd()
{
    // With no last point, an update that arrives before the next start cannot turn the view.
    _lastFocal.reset();
}

void MeshViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressAt = event->position();
    _dragged = false;
    gestureStart(event->position());
}

void MeshViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressAt || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // Once set, _dragged stays set until the next press, so returning to the start point does not
    // make a drag into a tap. Turning itself does not wait for this distance.
    if ((event->position() - *_pressAt).manhattanLength() >= QApplication::startDragDistance())
        _dragged = true;
    gestureUpdate(event->position(), 1.0, 1);
}

void MeshViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_pressAt)
        return QWidget::mouseReleaseEvent(event);
    gestureEnd();
    const bool wasTap = !_dragged;
    // Cleared before tap runs the callback, so code called from there finds no press in progress.
    _pressAt.reset();
    if (wasTap)
        tap(event->position());
}

// Qt sends a double click in place of the second press. The first click has already counted as a
// tap, while the second release finds _pressAt empty and picks nothing.
void MeshViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    resetView();
}

void MeshViewer::wheelEvent(QWheelEvent *event)
{
    // A horizontal-only scroll counts as scrolling down.
    const int up = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    // The step depends on the direction and not on the distance scrolled: two events up give 1.21
    // times the zoom, within the limits.
    _zoom = std::clamp(up > 0 ? _zoom * wheelStep : _zoom / wheelStep, minZoom, maxZoom);
    event->accept();
    update();
}

bool MeshViewer::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            gestureStart(gesture->position());
            break;
        case Qt::ZoomNativeGesture:
            // Each event carries a change relative to the previous one, so they are multiplied up:
            // 0.1 twice gives 1.21 for the gesture.
            _pinchScale *= 1 + gesture->value();
            // The lower bound of 2 covers devices that report fewer fingers, since a count of 1
            // would turn the view during a pinch.
            gestureUpdate(gesture->position(), _pinchScale, std::max(2, gesture->fingerCount()));
            break;
        case Qt::EndNativeGesture:
            gestureEnd();
            break;
        default:
            break;
        }
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// The mesh pointer may be null and is dereferenced below, hence the check. A tap that hits no part
// makes no call.
void MeshViewer::tap(const QPointF &position)
{
    if (!_onPartTap || !_tris || width() <= 0 || height() <= 0)
        return;
    const std::optional<Part> part = pickPart(QSizeF(size()), position, *_tris, _scale, _pitch, _yaw, _zoom);
    if (part)
        _onPartTap(*part);
}

// Puts a back bar above the viewer and takes ownership of it.
MeshViewPage::MeshViewPage(MeshViewer *viewer, QWidget *parent) : QWidget(parent), _viewer(viewer)
{
    setObjectName(QStringLiteral("meshViewPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setIcon(drawnIcon([](QPainter &p, bool) {
        QPen pen = p.pen();
        pen.setWidthF(2);
        p.setPen(pen);
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({{11, 6}, {5, 12}, {11, 18}}));
    }, {QPalette::WindowText, QPalette::WindowText}));
    // The stack is looked up on the click, because the page is not yet on one while it is being
    // constructed. Outside a stack, closing the window is the way back.
    connect(back, &QToolButton::clicked, this, [this] {
        if (NavigationStack *stack = NavigationStack::of(this))
            stack->requestPop();
        else
            close();
    });
    auto *title = new QLabel(QStringLiteral("3D view"), bar);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    barLayout->addWidget(back);
    barLayout->addWidget(title, 1);
    layout->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    // The viewer arrives without a parent from openFullScreen; from here on it is deleted with the
    // page.
    viewer->setParent(this);
    body->addWidget(viewer);
    // The stretch of 1 gives the viewer the height left by the bar, which it can fill once its own
    // height is not fixed.
    layout->addLayout(body, 1);
}
