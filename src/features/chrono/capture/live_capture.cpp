/*
 * Collects the recorder's byte chunks as samples in a growing buffer and feeds each stored sample
 * to a peak meter. A successful start subscribes to the chunks, and stopping or destroying the
 * object ends the subscription.
 */
#include "features/chrono/capture/live_capture.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

LiveCapture::LiveCapture(Microphone &recorder) : _recorder(recorder), _buffer(std::size_t(initialCapacity)) {}

LiveCapture::~LiveCapture()
{
    QObject::disconnect(_subscription);
}

void LiveCapture::start(const std::optional<AudioInputDevice> &device, std::function<void(double)> onLevel)
{
    _onLevel = std::move(onLevel);
    _session.begin();
    // The inner handler retries only on a recorder error. The outer one ends the session on
    // whatever still escapes, before passing it on.
    try {
        try {
            _recorder.startStream(device, MicrophoneSource::unprocessed);
        } catch (const MicrophoneError &) {
            _recorder.startStream(device, MicrophoneSource::standard);
        }
    } catch (...) {
        _session.end();
        throw;
    }
    // The lambda holds this object but lives with the recorder, so the destructor has to
    // disconnect it.
    _subscription = QObject::connect(&_recorder, &Microphone::bytes, &_recorder,
                                     [this](const QByteArray &chunk) { onBytes(chunk); });
}

void LiveCapture::onBytes(const QByteArray &incoming)
{
    QByteArray chunk = incoming;
    if (_pending) {
        chunk.prepend(*_pending);
        _pending.reset();
    }
    // A chunk may split a sample. Five bytes give two samples, and the fifth byte is put in front
    // of the next chunk.
    if (chunk.size() % 2) {
        _pending = chunk.back();
        chunk.chop(1);
    }
    const int64_t n = chunk.size() / 2;
    // A chunk that would pass the cap is dropped whole, not trimmed.
    if (n == 0 || _count + n > sampleCap)
        return;
    // The vector's size is the room available and _count the part filled. Growing may move the
    // data, which invalidates spans handed out earlier by snapshot().
    if (_count + n > int64_t(_buffer.size()))
        _buffer.resize(std::size_t(std::max<int64_t>(2 * int64_t(_buffer.size()), _count + n)));
    const char *p = chunk.constData();
    for (int64_t i = 0; i < n; ++i) {
        const int16_t s = qFromLittleEndian<qint16>(p + 2 * i);
        _buffer[std::size_t(_count++)] = s;
        if (const std::optional<double> level = _meter.add(s)) {
            _levels.push_back(*level);
            if (_onLevel)
                _onLevel(*level);
        }
    }
}

std::vector<int16_t> LiveCapture::stop()
{
    QObject::disconnect(_subscription);
    _subscription = {};
    try {
        _recorder.stop();
    } catch (const MicrophoneError &) {
        // the samples stored so far stand
    }
    _session.end();
    return {_buffer.begin(), _buffer.begin() + std::ptrdiff_t(_count)};
}
