#pragma once

#include <QImage>
#include <QWidget>

// A picture scaled to fit and centred, which the wheel zooms (1x to `maxZoom`) and a
// drag pans while zoomed.
class ZoomView : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomView(QImage image, double maxZoom = 5, QWidget *parent = nullptr);

    double zoom() const { return _zoom; }
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage _image;
    double _maxZoom;
    double _zoom = 1;
    QPointF _pan;
    QPointF _dragFrom;
};

// Opens `image` large in a modal dialog on `background` with a pan-and-zoom view.
class QDialog;
QDialog *makePictureDialog(QWidget *parent, const QImage &image, const QColor &background);
