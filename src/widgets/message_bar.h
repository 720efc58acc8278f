#pragma once

#include <QString>

class QWidget;

// A short message along the bottom of the window holding `context`, gone after `durationMs`.
void showMessageBar(QWidget *context, const QString &text, int durationMs = 4000);
