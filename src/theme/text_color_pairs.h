#pragma once

#include "theme/app_theme.h"

#include <QColor>
#include <QString>

#include <vector>

// A colour of text over the colour it is drawn on, as the theme uses it.
struct TextColorPair
{
    QString name; // "on surface variant on card"
    QColor text;
    QColor background;
    bool largeText = false; // large or bold text, held to 3:1 instead of 4.5:1
};

// Every text colour pair `theme` draws: each meets 4.5:1 (large text 3:1).
std::vector<TextColorPair> textColorPairs(const AppTheme &theme);

// The colour of the focus ring around a focused control (the palette's highlight).
QColor focusRingColor(const AppTheme &theme);
