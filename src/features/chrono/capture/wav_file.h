#pragma once

#include <QByteArray>

#include <cstdint>
#include <stdexcept>
#include <vector>

// A WAV file that could not be read; the message is one of the fixed texts of `WavFile::parse`.
class WavFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A recording read from a WAV file: 16-bit samples, channels mixed down to one.
struct WavFile
{
    int sampleRate = 44100;
    std::vector<int16_t> samples;

    // Throws WavFormatError: "Not a WAVE file", "WAVE file has no data chunk" or
    // "Unsupported bit depth N".
    static WavFile parse(const QByteArray &bytes);
};
