#pragma once
// Speech recordings for the recogniser's tests, spoken by espeak-ng at run time.

#include <QByteArray>
#include <QString>

// `text` spoken by espeak-ng as 16-bit mono PCM at 44,100 Hz, the microphone's format,
// between the given stretches of silence. Empty when espeak-ng is missing. The voice is
// espeak-ng's Klatt voice: its stops are close enough to real speech for the en-us
// recogniser, where the default voice's are not.
QByteArray spokenPcm(const QString &text, int silenceBeforeMs = 300, int silenceAfterMs = 300);
// Silence of the same format.
QByteArray silencePcm(int ms);
