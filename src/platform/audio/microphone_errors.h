#pragma once

#include "platform/audio/microphone.h"

// There is no audio input device at all.
class NoMicrophoneError : public MicrophoneError
{
public:
    using MicrophoneError::MicrophoneError;
};
