#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

#include <stdexcept>
#include <vector>

// One arrow found in a photo: its hole in photo pixels (x right, y down) and the
// share of the seven jittered runs that found it (4/7, 5/7, 6/7 or 1).
struct ArrowShaft
{
    double confidence = 0.0;
    QPointF point;

    bool operator==(const ArrowShaft &other) const = default;
};

// A photo the detector cannot work on (too narrow to shrink to the working scale).
class ArrowDetectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Finds the arrow shafts that stick out of a target face: straight dark bands near
// the face, each followed to its end nearest the centre. `photo` is upright; the
// centre, the visible shaft length `a`, the shaft width `b` and the face radius `r`
// are in photo pixels. Pure and deterministic; records come in the order their
// clusters were first met. Throws ArrowDetectionError for a photo under 64 px wide
// that would need shrinking.
QList<ArrowShaft> detectArrowShafts(const QImage &photo, QPointF centre, double a, double b, double r);

namespace arrow_detection_detail {

// Row-major luminance of a working image, 0.299 R + 0.587 G + 0.114 B.
struct Luma
{
    int width = 0;
    int height = 0;
    std::vector<double> values;

    double at(int x, int y) const;
    // Nearest pixel of each coordinate (halves away from zero), clamped to the image.
    double sample(double x, double y) const;
};

// The working image of a pass whose shaft width is `b`: the photo shrunk by
// nearest-neighbour sampling so that a shaft is about 3 pixels wide (never enlarged,
// never under 64 wide), with its factor d = working width / photo width.
struct WorkingImage
{
    Luma luma;
    double d = 1.0;
};
WorkingImage workingImage(const QImage &photo, double b);
// The working width for a photo `width` wide and a shaft `b` wide; `width` itself when
// no shrinking is needed. Throws ArrowDetectionError when it cannot be given.
int workingWidth(int width, double b);

// The strongest cells of a vote table (180 angles x `bins`) with at least `needed`
// votes, strongest first (earlier angle, then bin, on ties); each clears the cells within
// 8 degrees (wrapping) and `m` bins of it. Stops after the 61st.
std::vector<std::pair<int, int>> findPeaks(std::vector<int> &votes, int bins, int needed, int m);
// The longest stretch of ascending support values with no step over 6 (the earliest on
// equal lengths); length -1 when there are none.
struct LongestRun
{
    double first = 0.0;
    double last = 0.0;
    double length = -1.0;
};
LongestRun longestRun(const std::vector<double> &support);

// One detection pass over a prepared working image; holes in photo pixels.
QList<QPointF> detectAtScale(const WorkingImage &work, QPointF centre, double a, double b, double r);
bool isDarkBand(const Luma &luma, QPointF foot, QPointF dir, QPointF normal, double t1, double t2, double halfWidth);
QPointF walkTowardCenter(const Luma &luma, QPointF start, QPointF centre, QPointF dir, double e, double longest);
// Step 2 to 5 of the merge: the runs' points pooled into records.
QList<ArrowShaft> mergeRuns(const QList<QList<QPointF>> &runs, int width, int height, double b);

} // namespace arrow_detection_detail
