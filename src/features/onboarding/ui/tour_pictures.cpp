#include "features/onboarding/ui/tour_pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// Phone width in logical pixels; 2.5 device pixels each.
constexpr double scale = 2.5;

// `widget` laid out at `logical` size and drawn into exactly `pixels`.
QImage draw(QWidget *widget, QSize logical, QSize pixels)
{
    widget->resize(logical);
    widget->show();
    QApplication::processEvents();
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(widget->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels.width() / double(logical.width()), pixels.height() / double(logical.height()));
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TourPictureShot renderTourPicture(const TourPictureSource &source)
{
    const QSize logical(int(tourPictureWidth / scale), int(tourPictureHeight / scale));
    std::unique_ptr<QWidget> screen(source.screen());
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    TourPictureShot shot;
    shot.picture = draw(screen.get(), logical, QSize(tourPictureWidth, tourPictureHeight));
    QWidget *subject = source.subject ? source.subject(screen.get()) : nullptr;
    if (!subject)
        return shot;
    // The subject again, laid out at the spotlight's size, over its place.
    const QRectF target(source.spotlight.left() * tourPictureWidth, source.spotlight.top() * tourPictureHeight,
                        source.spotlight.width() * tourPictureWidth, source.spotlight.height() * tourPictureHeight);
    // The screen may rebuild the part's holder meanwhile: the part then goes with this call.
    const QPointer<QWidget> parent = subject->parentWidget();
    std::unique_ptr<QWidget> loose;
    subject->setParent(nullptr);
    subject->setAttribute(Qt::WA_DontShowOnScreen);
    subject->setMinimumSize(0, 0);
    subject->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QImage part = draw(subject, QSize(int(target.width() / scale), int(target.height() / scale)),
                            target.size().toSize());
    if (parent)
        subject->setParent(parent);
    else
        loose.reset(subject);
    QPainter painter(&shot.picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, part);
    shot.subject = QRectF(target.left() / tourPictureWidth, target.top() / tourPictureHeight,
                          part.width() / double(tourPictureWidth), part.height() / double(tourPictureHeight));
    return shot;
}
