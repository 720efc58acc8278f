#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <map>

class QPainter;

// The pictures a bobbing icon badge is copied from, each drawn once: its soft shadow
// for each whole pixel the badge is raised by, and its face (the circle with its icon)
// for each fraction of a pixel. A frame of the bob is two copies.
class BadgePictures
{
public:
    // At t = 1 the badge is raised this many pixels.
    static constexpr int rise = 8;
    // The eased position t goes from 0 to 1 in this many steps, each raising the badge
    // a quarter pixel.
    static constexpr int stepsPerWay = 4 * rise;

    // What the pictures show, besides the step.
    struct Look
    {
        QString icon;
        int size = 0;
        QColor shadow;    // the colour of the shadow
        QColor under;     // the page under the badge
        QColor container; // the circle
        QColor ink;       // the icon
        qreal pixelRatio = 1;
        bool operator==(const Look &) const = default;
    };

    // The room left around the circle for the shadow, on each side.
    static constexpr int margin = 24;
    // The side of the square a badge of `size` fills, its shadow included.
    static constexpr int extent(int size) { return size + 40 + 2 * margin; }

    // Fills the square at the origin with the badge at `step` (0 to `stepsPerWay`, t =
    // step / stepsPerWay), over the page: the face raised `rise` t, over a shadow the
    // more spread and dark the higher it is. The shadow goes by whole pixels of the
    // raise; the softness hides the fraction.
    void paint(QPainter &painter, const Look &look, int step);
    // Draws every picture of a bob ahead.
    void prepare(const Look &look);
    // Lets every picture go; they are drawn again when next needed.
    void release();

    // How many shadows, and faces, were drawn so far.
    int shadowsDrawn() const { return _shadowsDrawn; }
    int facesDrawn() const { return _facesDrawn; }

private:
    static constexpr int stepsPerPixel = stepsPerWay / rise;

    // Draws the pictures anew from here on when `look` differs from theirs.
    void use(const Look &look);
    // The page under the square with the shadow of a badge raised `raised` pixels.
    const QPixmap &shadow(int raised);
    // The circle with its icon, in a picture a pixel wider than the circle on each
    // side, its centre `lowered` steps (under a pixel) below the middle.
    const QPixmap &face(int lowered);

    Look _look;
    std::map<int, QPixmap> _shadows;
    std::map<int, QPixmap> _faces;
    int _shadowsDrawn = 0;
    int _facesDrawn = 0;
};
