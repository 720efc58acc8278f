#pragma once

#include <QIcon>
#include <QPalette>
#include <QWidget>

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

// A fixed square that paints `icon` whenever it paints. Unlike a label's pixmap, taken
// once when set, an icon that reads its colours when painted follows a theme switch.
class IconView : public QWidget
{
public:
    IconView(QIcon icon, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon _icon;
};
