#pragma once
// Helpers of the hosted-service suites: a signed-in device on the stand-in backend
// whose waits run on a hand-driven scheduler.

#include "cloud/cloud_test_support.h"
#include "frame/manual_scheduler.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkReply>
#include <QThreadPool>

#include <memory>

struct HostedDevice
{
    explicit HostedDevice(DevBackend &backend) : device(backend, nullptr, &timers) {}
    BackendClient &client() { return *device.client; }
    ManualScheduler timers;
    TestDevice device;
};

// Whether `device` waits for something its scheduler does not bring: a reply on its
// way, work on a background thread, or a call posted to the event loop.
inline bool waitsBesidesItsTimers(HostedDevice &device)
{
    QCoreApplication::sendPostedEvents();
    const QList<QNetworkReply *> replies = device.client().findChildren<QNetworkReply *>();
    return std::any_of(replies.begin(), replies.end(), [](const QNetworkReply *r) { return r->isRunning(); })
           || QThreadPool::globalInstance()->activeThreadCount() > 0;
}

// How the scheduled waits of a run are let pass.
enum class HeldReplies {
    none,    // each once the device waits for nothing else: a slow reply stays in time
    outwait, // also while a reply is on its way: the backend holds it past its limit
};

// Runs the event loop and the manual scheduler until the future ends, letting the
// next scheduled wait pass whenever the run waits for nothing else.
template<class T>
T driveUntilDone(QFuture<T> future, HostedDevice &device, qint64 stepMs = 1000, HeldReplies held = HeldReplies::none,
                 int maxSteps = 400)
{
    for (int step = 0; step < maxSteps && !future.isFinished(); ++step) {
        if (held == HeldReplies::outwait)
            waitUntil([&] { return future.isFinished(); }, 150);
        else
            EXPECT_TRUE(waitUntil([&] { return future.isFinished() || !waitsBesidesItsTimers(device); }));
        if (!future.isFinished())
            device.timers.advance(stepMs);
    }
    return awaitResult(future, 100);
}

inline QByteArray jpegBytes(const QImage &image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A JPEG whose metadata says "rotate 90° clockwise to view" (orientation 6).
inline QByteArray withOrientationSix(const QByteArray &jpeg)
{
    const QByteArray tiff = QByteArray("MM\0\x2A\0\0\0\x08", 8) + QByteArray("\0\x01", 2)
                            + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}
