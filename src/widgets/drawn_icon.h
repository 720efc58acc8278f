#pragma once

#include <QIcon>
#include <QPalette>

#include <functional>

class QPainter;

// Icons drawn with painter paths on a 24 x 24 grid, sharp at every size and
// always in the current application palette (read when painted, so a theme
// switch recolours them). The painter comes with the pen and brush set to the
// icon colour; `on` is the checked (selected) state.
using IconDrawing = std::function<void(QPainter &painter, bool on)>;

struct DrawnIconColors
{
    QPalette::ColorRole off = QPalette::PlaceholderText;
    QPalette::ColorRole on = QPalette::WindowText;
};

QIcon drawnIcon(IconDrawing drawing, DrawnIconColors colors = {});

// The small stock glyphs of the shared controls.
enum class Glyph { expandMore, expandLess, unfoldMore };
QIcon glyphIcon(Glyph glyph);
