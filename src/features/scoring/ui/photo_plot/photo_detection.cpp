/*
 * Runs the on-device arrow finder away from the GUI thread and builds the small UI pieces shown
 * around that run. The worker reads and decodes the photo first, because the finder's inputs
 * depend on the upright size. A photo that can't be read or searched comes back as a flag or a
 * stored exception inside the result, so the caller checks those before it uses the records. The
 * busy layer and the fallback note hold no state of their own.
 */
#include "features/scoring/ui/photo_plot/photo_detection.h"

#include "support/upright_image.h"
#include "widgets/kit/analysis_progress.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <QFile>
#include <QtConcurrent>

double PhotoDetection::meanConfidence() const
{
    // An empty list gives 0 instead of dividing by zero, so it can't pass a confidence threshold.
    if (records.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const ArrowShaft &r : records)
        sum += r.confidence;
    return sum / records.size();
}

QFuture<PhotoDetection> detectPhotoOnWorker(const QString &path, std::function<PhotoDetectionInputs(QSize)> inputs,
                                            OnDeviceFinder finder)
{
    // Captures by value, since the worker may outlive the caller's arguments.
    return QtConcurrent::run([path, inputs, finder] {
        PhotoDetection result;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = std::make_exception_ptr(std::runtime_error("unreadable file"));
            return result;
        }
        const QImage upright = decodeUpright(file.readAll());
        if (upright.isNull()) {
            result.unreadable = true;
            return result;
        }
        result.size = upright.size();
        // Covers both callbacks: a throw from either keeps the size already set and leaves the
        // records empty.
        try {
            const PhotoDetectionInputs in = inputs(result.size);
            result.records = finder(upright, in.centre, in.shaftLength, in.shaftWidth, in.radius);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
}

QString onDeviceFallbackNote(bool fallback, bool offline)
{
    if (!fallback)
        return {};
    return QStringLiteral(" (") + (offline ? QStringLiteral("offline -- used") : QStringLiteral("used"))
           + QStringLiteral(" the on-device detector, less accurate on tricky photos)");
}

QWidget *makeFindingArrowsLayer(QWidget *area, QPushButton **markByHand)
{
    auto *layer = new QWidget(area);
    layer->setObjectName(QStringLiteral("busyLayer"));
    layer->setAttribute(Qt::WA_StyledBackground);
    layer->setStyleSheet(QStringLiteral("#busyLayer { background: rgba(0, 0, 0, 115); }"));
    auto *layout = new QVBoxLayout(layer);
    auto *card = new QWidget(layer);
    card->setObjectName(QStringLiteral("busyCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // Takes the card colour from the area's palette, so it follows the theme in force when the
    // layer is made.
    const QColor surface = area->palette().color(QPalette::Base);
    card->setStyleSheet(QStringLiteral("#busyCard { background: rgba(%1, %2, %3, 235); border-radius: 16px; }")
                            .arg(surface.red())
                            .arg(surface.green())
                            .arg(surface.blue()));
    auto *cardLayout = new QVBoxLayout(card);
    AnalysisProgress::Options progress;
    progress.message = QStringLiteral("Finding the arrows in your photo…");
    cardLayout->addWidget(new AnalysisProgress(progress, card));
    auto *button = new QPushButton(QStringLiteral("Mark by hand instead"), card);
    button->setObjectName(QStringLiteral("markByHand"));
    button->setFlat(true);
    cardLayout->addWidget(button, 0, Qt::AlignCenter);
    layout->addWidget(card, 0, Qt::AlignCenter);
    layer->hide();
    *markByHand = button;
    return layer;
}
