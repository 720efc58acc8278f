/*
 * Paints a picture fitted to the widget, enlarged by the zoom factor and shifted by the pan, and
 * builds a modal dialog around such a view. The wheel goes through setZoom(), which keeps the
 * factor in range; drags add to the pan only while zoomed in.
 */
#include "widgets/kit/zoom_view.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

ZoomView::ZoomView(QImage image, double maxZoom, QWidget *parent)
    : QWidget(parent)
    , _image(std::move(image))
    , _maxZoom(maxZoom)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomView::setZoom(double zoom)
{
    _zoom = std::clamp(zoom, 1.0, _maxZoom);
    // Back at fit size the drag offset is dropped, so the picture is centred again.
    if (_zoom == 1.0)
        _pan = {};
    update();
}

void ZoomView::paintEvent(QPaintEvent *)
{
    if (_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(_image.size()).scaled(size(), Qt::KeepAspectRatio) * _zoom;
    const QPointF topLeft = QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2) + _pan;
    painter.drawImage(QRectF(topLeft, fitted), _image);
}

void ZoomView::wheelEvent(QWheelEvent *event)
{
    // The factors are each other's inverse: one step in and one out takes 2 to 2.5 and back to 2.
    setZoom(_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
}

void ZoomView::mousePressEvent(QMouseEvent *event)
{
    _dragFrom = event->position();
}

void ZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (_zoom <= 1.0)
        return;
    _pan += event->position() - _dragFrom;
    _dragFrom = event->position();
    update();
}

QDialog *makePictureDialog(QWidget *parent, const QImage &image, const QColor &background)
{
    auto *dialog = new QDialog(parent);
    // Closing deletes the dialog, so it must live on the heap.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, background);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZoomView(image, 5, dialog));
    if (parent && parent->window())
        dialog->resize(parent->window()->size());
    return dialog;
}
