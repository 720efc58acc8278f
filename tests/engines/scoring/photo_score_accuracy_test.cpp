// How well the arrow finder does on generated photos of a 122 cm face, per photo
// condition, at 12 MP and at the picker's 1600 px; the figures go to test-artifacts.

#include "common/arrow_photo_generator.h"
#include "common/test_support.h"
#include "features/scoring/arrow_detection/arrow_detection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// Counts summed over a set of photos: arrows really there, arrows reported, and reports that
// matched a real one.
struct Tally
{
    int holes = 0;
    int found = 0;
    int hits = 0;
    // Without holes nothing could be missed, so this is 1.0 and not a division by zero. The cast
    // keeps 3 of 4 at 0.75.
    double recall() const { return holes ? double(hits) / holes : 1.0; }
    double precision() const { return found ? double(hits) / found : 1.0; }
};

// Adds up the counts before any ratio is taken, so a photo with more arrows weighs more.
Tally runSet(int width, int height, const ArrowPhotoCondition &condition, int photos, bool hard, std::uint32_t seed0)
{
    Tally tally;
    for (int i = 0; i < photos; ++i) {
        ArrowPhotoSpec spec;
        spec.width = width;
        spec.height = height;
        spec.noiseSigma = condition.noiseSigma;
        spec.blurSigma = condition.blurSigma;
        spec.jpeg = condition.jpeg;
        spec.rotate = condition.rotate;
        spec.hard = hard;
        // A seed per photo makes a set repeatable: seed0 500 with 8 photos uses 500 to 507.
        spec.seed = seed0 + std::uint32_t(i);
        const ArrowPhoto photo = generateArrowPhoto(spec);
        // The finder is given the true centre, radius and shaft size, so the figures leave out
        // errors in locating the face.
        const auto records = detectArrowShafts(photo.image, photo.centre, photo.shaftLength, photo.shaftWidth,
                                               photo.radius);
        QList<QPointF> points;
        for (const ArrowShaft &r : records)
            points.append(r.point);
        const ArrowMatch m = matchArrows(photo.holes, points, photo.shaftWidth);
        tally.holes += m.holes;
        tally.found += m.found;
        tally.hits += m.hits;
    }
    return tally;
}

QString line(const QString &size, const QString &name, const Tally &t)
{
    return QStringLiteral("%1\t%2\tholes %3\tfound %4\thits %5\trecall %6\tprecision %7")
        .arg(size, name)
        .arg(t.holes)
        .arg(t.found)
        .arg(t.hits)
        .arg(t.recall(), 0, 'f', 3)
        .arg(t.precision(), 0, 'f', 3);
}

} // namespace

// Records figures and sets no minimum for them: poor recall doesn't fail this test.
TEST(PhotoScoreAccuracy, FiguresPerConditionAreWritten)
{
    QStringList lines;
    for (const ArrowPhotoCondition &condition : arrowPhotoConditions()) {
        // Each condition starts from the same seeds, so rows of one size differ by condition and
        // not by seed.
        lines << line(QStringLiteral("12MP"), condition.name, runSet(4000, 3000, condition, 2, false, 100));
        lines << line(QStringLiteral("1600"), condition.name, runSet(1600, 1200, condition, 8, false, 500));
    }
    lines << line(QStringLiteral("1600"), QStringLiteral("hard set"),
                  runSet(1600, 1200, arrowPhotoConditions().front(), 8, true, 900));
    // Opening a file for writing doesn't create its folder.
    QDir().mkpath(testArtifactDir());
    QFile file(QDir(testArtifactDir()).filePath(QStringLiteral("arrow_detection_figures.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The temporary stream flushes into the file when this statement ends.
    QTextStream(&file) << lines.join(u'\n') << '\n';
    for (const QString &l : lines)
        std::printf("%s\n", qPrintable(l));
}
