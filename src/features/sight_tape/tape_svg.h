#pragma once

#include "features/sight_tape/tape_layout.h"

#include <QString>

// A sight tape as an SVG document for laser engravers, at true size in inches: the
// outline to cut in a red hairline (group "cut"), everything to engrave in black
// (group "engrave").
class TapeSvg
{
public:
    static QString build(const TapeLayout &layout, const QString &title);
    // The file name for a title: runs of characters other than letters, digits, "_" and "-" become "_".
    static QString fileName(const QString &title);

    static QString _n(double value);
    // Escapes & < > and the double quote, and drops characters XML does not allow.
    static QString _escape(const QString &text);
    static QString _fontFamily(TapeFont font);
};
