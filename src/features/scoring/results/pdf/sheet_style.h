#pragma once

#include <QColor>

// The grey of captions and small print on every printed sheet and scorecard.
inline const QColor kCaptionGrey(0x61, 0x61, 0x61);
