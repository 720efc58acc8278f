#pragma once

#include "features/scoring/arrow_detection/arrow_detection.h"

#include <QFuture>
#include <QSize>
#include <QString>

#include <exception>
#include <functional>

class QPushButton;
class QWidget;

// The on-device pass of a photo screen's auto-detect, run on a worker: the photo read
// and turned upright, then the finder with inputs taken from its upright size.
struct PhotoDetectionInputs
{
    QPointF centre;
    double shaftLength = 0;
    double shaftWidth = 0;
    double radius = 0;
};
struct PhotoDetection
{
    bool unreadable = false; // not a decodable photo
    QSize size;
    QList<ArrowShaft> records;
    std::exception_ptr error; // the file could not be read or the finder failed
    double meanConfidence() const;
};
using OnDeviceFinder = std::function<QList<ArrowShaft>(const QImage &, QPointF, double, double, double)>;

QFuture<PhotoDetection> detectPhotoOnWorker(const QString &path, std::function<PhotoDetectionInputs(QSize)> inputs,
                                            OnDeviceFinder finder);

// " (offline -- used the on-device detector, less accurate on tricky photos)" and the like.
QString onDeviceFallbackNote(bool fallback, bool offline);

// The busy cover of a photo area: a 45 % black layer with a card holding the waiting
// view ("Finding the arrows in your photo…") and the "Mark by hand instead" button.
// Hidden at first; the caller keeps it over the area.
QWidget *makeFindingArrowsLayer(QWidget *area, QPushButton **markByHand);
