#include "features/onboarding/ui/tour_pictures.h"

#include "features/onboarding/ui/tour_painting.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Phone width in logical pixels; 2.5 device pixels each.
constexpr double scale = 2.5;
// A subject drawn smaller to keep its height stays readable; one much taller than
// its spotlight (a whole column) is drawn at the screen's scale and shows its top.
constexpr double minimumPartScale = 1.6;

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

// A phone shows no scroll bars.
void hideScrollBars(QWidget *screen)
{
    for (QAbstractScrollArea *area : screen->findChildren<QAbstractScrollArea *>()) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

QRect geometryIn(const QWidget *widget, const QWidget *screen)
{
    return QRect(widget->mapTo(screen, QPoint()), widget->size());
}

// The screen's rows taken by the subject and by whatever stands beside it, so a
// subject in a column takes its neighbours' rows with it.
std::pair<int, int> rowsOf(QWidget *subject, const QWidget *screen)
{
    const QRect own = geometryIn(subject, screen);
    int top = own.top();
    int bottom = own.top() + own.height();
    for (QWidget *child = subject; child && child != screen; child = child->parentWidget()) {
        const QWidget *holder = child->parentWidget();
        if (!holder)
            break;
        for (QWidget *sibling : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (sibling == child || !sibling->isVisible() || sibling->isWindow() || qobject_cast<QScrollBar *>(sibling))
                continue;
            const QRect beside = geometryIn(sibling, screen);
            if (beside.top() < bottom && beside.top() + beside.height() > top) {
                top = std::min(top, beside.top());
                bottom = std::max(bottom, beside.top() + beside.height());
            }
        }
    }
    return {top, bottom};
}

} // namespace

TourPictureShot renderTourPicture(const TourPictureSource &source)
{
    const QSize logical(int(tourPictureWidth / scale), int(tourPictureHeight / scale));
    const QSize pixels(tourPictureWidth, tourPictureHeight);
    std::unique_ptr<QWidget> screen(source.screen());
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    hideScrollBars(screen.get());
    TourPictureShot shot;
    // The screen stands between side bands of its own background as wide as the
    // slide's zoom takes out of the frame, so its edges (a section header's first
    // letter) still show when the slide has zoomed in.
    const auto [awayLeft, awayRight] = source.spotlight.isEmpty() ? std::pair(0.0, 0.0)
                                                                   : tour::zoomedAwaySides(source.spotlight);
    const int bandLeft = int(std::ceil(awayLeft * pixels.width()));
    const int innerWidth = pixels.width() - bandLeft - int(std::ceil(awayRight * pixels.width()));
    QImage full(pixels, QImage::Format_RGB32);
    full.fill(screen->palette().color(QPalette::Window));
    {
        const QImage inner = draw(screen.get(), QSize(int(innerWidth / scale), logical.height()),
                                  QSize(innerWidth, pixels.height()));
        QPainter(&full).drawImage(bandLeft, 0, inner);
    }
    QWidget *subject = source.subject ? source.subject(screen.get()) : nullptr;
    if (!subject) {
        shot.picture = full;
        return shot;
    }
    const QRect own = geometryIn(subject, screen.get());
    const auto [rowsTop, rowsBottom] = rowsOf(subject, screen.get());
    const bool column = rowsTop < own.top() || rowsBottom > own.top() + own.height();
    const int naturalTop = std::clamp(int(rowsTop * scale), 0, pixels.height());
    const int naturalBottom = std::clamp(int(rowsBottom * scale), naturalTop, pixels.height());
    const QRect ownPixels(bandLeft + int(own.left() * scale), int(own.top() * scale), int(own.width() * scale),
                          int(own.height() * scale));

    // The subject on its own at the spotlight's size, laid out no shorter than the
    // screen had it where that stays readable, so a card is drawn smaller, not cut.
    const QRectF target(source.spotlight.left() * tourPictureWidth, source.spotlight.top() * tourPictureHeight,
                        source.spotlight.width() * tourPictureWidth, source.spotlight.height() * tourPictureHeight);
    const double fit = target.height() / std::max(1, subject->height());
    const double partScale = fit < minimumPartScale ? scale : std::min(fit, scale);
    // The screen may rebuild the part's holder meanwhile: the part then goes with this call.
    const QPointer<QWidget> parent = subject->parentWidget();
    std::unique_ptr<QWidget> loose;
    subject->setParent(nullptr);
    subject->setAttribute(Qt::WA_DontShowOnScreen);
    subject->setMinimumSize(0, 0);
    subject->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    hideScrollBars(subject);
    const QImage part = draw(subject, QSize(int(target.width() / partScale), int(target.height() / partScale)),
                            target.size().toSize());
    if (parent)
        subject->setParent(parent);
    else
        loose.reset(subject);

    // Composed so the subject shows once, at the spotlight. A subject in a row of its
    // own: the rows above it end where the spotlight starts (scrolled up when they do
    // not fit, the screen's own background between otherwise), the rows below start
    // where it ends. A subject in a column beside others: the screen stays whole with
    // the subject's place left empty, and the subject stands over it at the spotlight.
    const QColor background = screen->palette().color(QPalette::Window);
    shot.picture = QImage(pixels, QImage::Format_RGB32);
    shot.picture.fill(background);
    QPainter painter(&shot.picture);
    if (column) {
        painter.drawImage(QPoint(0, 0), full);
        painter.fillRect(ownPixels, background);
    } else {
        const int aboveHeight = std::min(naturalTop, qRound(target.top()));
        painter.drawImage(QPoint(0, 0), full, QRect(0, naturalTop - aboveHeight, pixels.width(), aboveHeight));
        painter.drawImage(QPoint(0, qRound(target.bottom())), full,
                          QRect(0, naturalBottom, pixels.width(), pixels.height() - naturalBottom));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, part);
    shot.subject = QRectF(target.left() / tourPictureWidth, target.top() / tourPictureHeight,
                          part.width() / double(tourPictureWidth), part.height() / double(tourPictureHeight));
    return shot;
}
