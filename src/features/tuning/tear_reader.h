#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

struct ArrowProfile;

// The four cardinal tear directions the guide and the system drawings pick from.
enum class TearDir { nockLeft, nockRight, nockHigh, nockLow };
// "Nock left", "Nock right", "Nock high", "Nock low".
QString tearDirText(TearDir dir);

// The tear labels, in order; also the label set a hosted read may answer with.
const QStringList &tearLabels();

// The active arrow's vanes, so that the slits they cut are not taken for a tear.
struct Fletching
{
    std::optional<int> vaneCount;
    std::optional<QString> vaneStyle; // "straight", "offset" or "helical"
    std::optional<int> helicalDegrees;

    static Fletching fromArrow(const std::optional<ArrowProfile> &arrow);
    // Offset and helical vanes spin the arrow.
    bool spins() const;
    // "3 vanes, helical 2°"; empty when nothing is known.
    QString summary() const;
    std::optional<QString> readingNote() const;
    // The fletching paragraph of a hosted tear read.
    QString promptContext() const;

    bool operator==(const Fletching &) const = default;
};

struct TearReading
{
    std::optional<QString> note;
    QString label;
    double lengthDia = 0; // arrow widths
    double angleDeg = 0;  // from the point hole toward the nock end, counter-clockwise, up = 90
    double confidence = 0;

    // One sentence for the user; the caller passes 0.3 in when the arrow has no diameter.
    QString describe(double shaftDiameterIn) const;

    bool operator==(const TearReading &) const = default;
};

// A photo file that could not be read.
class TearPhotoError : public std::runtime_error
{
public:
    explicit TearPhotoError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Reads a paper-tear photo on the device: finds the hole, decides whether there is a
// tear and gives its direction, length, angle and a confidence. Pure: no state.
class TearReader
{
public:
    // What the vane-aware pass found on the hole.
    struct VaneAware
    {
        double angleDeg = 0;
        bool noTear = false;
        double lengthDia = 0;
        bool countAgrees = false;

        bool operator==(const VaneAware &) const = default;
    };

    // Reads the file now (a file that cannot be read throws TearPhotoError), then
    // decodes it, stands it upright by its orientation tag and reads it on a worker
    // thread. Nothing for a file that is no image.
    QFuture<std::optional<TearReading>> read(const QString &photoPath, const Fletching &fletching) const;
    // The decode, orientation and reading of `read`, on the calling thread.
    static std::optional<TearReading> readBytes(const QByteArray &bytes, const Fletching &fletching);
    std::optional<TearReading> readImage(const QImage &image, const Fletching &fletching) const;

    // The size a photo is read at: both sides divided by ceil(longer side / 480).
    static QSize _workingSize(QSize photo);
    static QString _directionLabel(double angleDeg);
    // `labels` is the blob label of every working pixel (row-major, width W, height H).
    static std::optional<VaneAware> _vaneAware(const Fletching &fletching, int height, int label,
                                               const std::vector<int> &labels, int width);
};
