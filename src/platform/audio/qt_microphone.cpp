/*
 * Records from an input device and passes on the converted samples. Both start methods go through
 * open(), which closes an earlier source, picks device and format, and connects the new source to
 * read(). There, whether _file is set decides where the data goes: into the WAV file with peak
 * levels, or out as a signal. stop() completes the file and hands over its path, while dispose()
 * and destruction remove a file still being recorded.
 */
#include "platform/audio/microphone.h"
#include "platform/audio/microphone_errors.h"
#include "platform/audio/pcm_converter.h"
#include "platform/audio/wav_writer.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

// A sample format without a case of its own, Unknown among them, is read as 16-bit.
PcmConverter::Format formatOf(QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8: return PcmConverter::Format::uint8;
    case QAudioFormat::Int32: return PcmConverter::Format::int32;
    case QAudioFormat::Float: return PcmConverter::Format::float32;
    default: return PcmConverter::Format::int16;
    }
}

// The system's input devices over QAudioSource. Qt 6.4 has no permission request:
// permission counts as granted and a device that will not open fails the start.
// Both modes read the source; a file recording writes the converted bytes to a WAV
// file itself and reports the peak level of each 50 ms.
class QtMicrophone final : public Microphone
{
public:
    using Microphone::Microphone;
    ~QtMicrophone() override { dispose(); }

    bool hasPermission() override { return true; }

    QList<AudioInputDevice> devices() override
    {
        QList<AudioInputDevice> list;
        for (const QAudioDevice &d : QMediaDevices::audioInputs())
            list.append({QString::fromUtf8(d.id()), d.description()});
        return list;
    }

    void startStream(const std::optional<AudioInputDevice> &device, MicrophoneSource) override
    {
        open(device);
    }

    void startFile(const QString &path, const std::optional<AudioInputDevice> &device) override
    {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw MicrophoneError("The recording file could not be created.");
        // A header for zero data bytes fills the first 44 bytes until stop() knows the length and
        // writes over them.
        file->write(WavWriter::header(0, sampleRate, 1));
        _file = std::move(file);
        _path = path;
        _dataBytes = 0;
        // A failed open must not leave a file with nothing but a header, and _file must be empty
        // again because read() and stop() tell the mode by it.
        try {
            open(device);
        } catch (...) {
            dropFile();
            throw;
        }
    }

    std::optional<QString> stop() override
    {
        closeSource();
        if (!_file)
            return std::nullopt;
        // The new header is as long as the first one, so the samples behind it stay untouched.
        _file->seek(0);
        _file->write(WavWriter::header(_dataBytes, sampleRate, 1));
        _file->close();
        const bool ok = _file->error() == QFileDevice::NoError;
        _file.reset();
        const QString path = std::exchange(_path, QString());
        if (!ok)
            return std::nullopt;
        return path;
    }

    void dispose() override
    {
        // The source closes first, so no more samples arrive for the file being removed.
        closeSource();
        dropFile();
    }

private:
    void open(const std::optional<AudioInputDevice> &device)
    {
        closeSource();
        QAudioDevice chosen = QMediaDevices::defaultAudioInput();
        // A requested device that is not in the list raises no error: the default input stays
        // chosen.
        if (device) {
            for (const QAudioDevice &d : QMediaDevices::audioInputs()) {
                if (QString::fromUtf8(d.id()) == device->id)
                    chosen = d;
            }
        }
        if (chosen.isNull())
            throw NoMicrophoneError("No microphone is available.");
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // If the device cannot deliver the wanted format, its preferred one is used and the
        // converter makes up the difference, for example from 48,000 Hz stereo float.
        if (!chosen.isFormatSupported(format))
            format = chosen.preferredFormat();
        _source = std::make_unique<QAudioSource>(chosen, format);
        // Built anew for each opening, since a converter carries leftovers and a position from its
        // own stream.
        _converter = std::make_unique<PcmConverter>(format.sampleRate(), format.channelCount(),
                                                    formatOf(format.sampleFormat()));
        _io = _source->start();
        if (!_io || _source->error() != QAudio::NoError) {
            closeSource();
            throw MicrophoneError("The microphone could not be opened.");
        }
        connect(_io, &QIODevice::readyRead, this, [this] { read(); });
    }

    void read()
    {
        // closeSource() clears _io, so a late call after closing reads nothing.
        if (!_io)
            return;
        const QByteArray converted = _converter->convert(_io->readAll());
        if (converted.isEmpty())
            return;
        if (!_file) {
            emit bytes(converted);
            return;
        }
        _file->write(converted);
        _dataBytes += converted.size();
        // Two bytes make a sample: with an empty meter, 10,000 bytes are 5,000 samples, which fill
        // two blocks of 2,205 and leave 590 waiting for the next chunk.
        for (qsizetype i = 0; i + 1 < converted.size(); i += 2) {
            if (const std::optional<double> level = _meter.add(qFromLittleEndian<qint16>(converted.constData() + i)))
                emit amplitude(*level);
        }
    }

    void closeSource()
    {
        if (_source) {
            _source->stop();
            _source.reset();
        }
        // The device returned by start() belongs to the source, so the pointer must not outlive
        // it.
        _io = nullptr;
        // Samples of an unfinished block would otherwise count towards the first level of the next
        // recording.
        _meter = PeakMeter();
    }

    void dropFile()
    {
        if (!_file)
            return;
        _file->close();
        _file->remove();
        _file.reset();
        _path.clear();
    }

    std::unique_ptr<QAudioSource> _source;
    std::unique_ptr<PcmConverter> _converter;
    QIODevice *_io = nullptr;
    std::unique_ptr<QFile> _file;
    QString _path;
    // Sample bytes behind the header, from which stop() fills in the size fields.
    qint64 _dataBytes = 0;
    PeakMeter _meter;
};

} // namespace

std::unique_ptr<Microphone> makeSystemMicrophone(QObject *parent)
{
    return std::make_unique<QtMicrophone>(parent);
}
