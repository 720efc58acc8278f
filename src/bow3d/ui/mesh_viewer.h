#pragma once

#include "bow3d/render/mesh_renderer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct ColorScheme;
class QToolButton;

// The interactive 3D panel: a white rounded frame that shows a mesh, turned by
// dragging, zoomed by the wheel or a pinch, reset by a double click or "Reset view",
// opened full screen as the "3D view" page, and, when the host sets a tap handler,
// reporting the part under a click.
class MeshViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minZoom = 0.4;
    static constexpr double maxZoom = 4.0;

    MeshViewer(std::shared_ptr<const TriList> tris, std::shared_ptr<const SegmentList> segments,
               std::shared_ptr<const PartColors> colors, double scale, const ColorScheme &scheme,
               QWidget *parent = nullptr);

    // Replaces the model; the current view (yaw, pitch, zoom) is kept.
    void setMesh(std::shared_ptr<const TriList> tris, std::shared_ptr<const SegmentList> segments,
                 std::shared_ptr<const PartColors> colors, double scale);
    void setScheme(const ColorScheme &scheme);
    // Height in pixels; 0 or less fills the space the layout gives.
    void setPanelHeight(int height);
    void setOnPartTap(std::function<void(Part)> onPartTap) { _onPartTap = std::move(onPartTap); }
    void setSelectedPart(std::optional<Part> part);
    // True when already full screen or the host offers its own button: no "Full screen" button.
    void setFullscreen(bool fullscreen);
    void setOverlay(MeshOverlay overlay);
    // The view at start and after a reset.
    void setInitialView(double yaw, double pitch);

    double yaw() const { return _yaw; }
    double pitch() const { return _pitch; }
    double zoom() const { return _zoom; }
    MeshPainter painter() const;

    void resetView();
    // Opens the "3D view" page on the nearest navigation stack (else in its own
    // window) and returns it.
    QWidget *openFullScreen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void gestureStart(const QPointF &focal);
    void gestureUpdate(const QPointF &focal, double scale, int pointers);
    void gestureEnd();
    void tap(const QPointF &position);
    void placeButtons();

    std::shared_ptr<const TriList> _tris;
    std::shared_ptr<const SegmentList> _segments;
    std::shared_ptr<const PartColors> _colors;
    double _scale;
    QColor _outline;
    std::function<void(Part)> _onPartTap;
    std::optional<Part> _selectedPart;
    bool _fullscreen = false;
    MeshOverlay _overlay;
    double _initialYaw = 0;
    double _initialPitch = 0;
    double _yaw = 0;
    double _pitch = 0;
    double _zoom = 1;
    double _zoomStart = 1;
    double _pinchScale = 1;
    std::optional<QPointF> _lastFocal;
    std::optional<QPointF> _pressAt;
    bool _dragged = false;
    QToolButton *_fullScreenButton;
    QToolButton *_resetButton;
};

// The "3D view" page: a title row with a back button and the viewer, 8 px in.
class MeshViewPage : public QWidget
{
    Q_OBJECT
public:
    explicit MeshViewPage(MeshViewer *viewer, QWidget *parent = nullptr);
    MeshViewer *viewer() const { return _viewer; }

private:
    MeshViewer *_viewer;
};
