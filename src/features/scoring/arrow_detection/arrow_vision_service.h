#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <stdexcept>

class BackendClient;

// A failed hosted arrow detection with its one message.
class ArrowVisionError : public std::runtime_error
{
public:
    explicit ArrowVisionError(const QString &message) : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// The photo exactly as it is sent, with the scale k from the caller's pixels to the sent ones.
struct ArrowVisionPhoto
{
    QByteArray bytes;
    double scale = 1.0;
};

// Asks the hosted AI function ("ai-coaching", mode "arrow-detect") for the arrow
// holes in a photo of a target face. Static operations without state; the calling
// screens fall back to the on-device finder on any failure.
class ArrowVisionService
{
public:
    static constexpr int maxWidth = 1024;

    // The holes in pixels of the upright photo of `size`. `client` defaults to the
    // process-wide backend client. Fails with ArrowVisionError, or with the backend
    // client's own errors unchanged.
    static QFuture<QList<QPointF>> detect(QPointF centre, QSize size, const QString &photoFile, double radiusX,
                                          double radiusY, BackendClient *client = nullptr);

    // What `detect` sends for the stored bytes of a photo: an untagged photo up to
    // 1024 wide byte for byte; a wider one, or one whose orientation tag turns it,
    // upright and at most 1024 wide as JPEG 85.
    static ArrowVisionPhoto _prepare(const QByteArray &bytes);
    // "Photo size: 1024x768 pixels. Calibration: ..." with every number times `scale`.
    static QString _calibrationText(QSize size, QPointF centre, double radiusX, double radiusY, double scale);
    // The function call: its reply's "text".
    static QFuture<QString> _included(const QString &text, const QString &base64Image, BackendClient *client = nullptr);
    // The points of a reply, in pixels of the sent image.
    static QList<QPointF> _parseArrows(const QString &reply);
};
