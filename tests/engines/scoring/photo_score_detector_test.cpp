// The arrow finder's own rules: empty inputs, the vote of the seven runs, the run gap,
// the peak limit, narrow photos and determinism (on a worker too).

#include "common/arrow_photo_generator.h"
#include "features/scoring/arrow_detection/arrow_detection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QPainter>
#include <QtConcurrent>

using namespace arrow_detection_detail;

namespace {

QImage uniform(int w, int h, QColor c = QColor(200, 200, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

} // namespace

TEST(PhotoScoreDetector, UniformPhotoGivesNothing)
{
    EXPECT_TRUE(detectArrowShafts(uniform(400, 300), QPointF(200, 150), 60, 4, 100).isEmpty());
    // The window empties when the centre lies far outside the photo.
    WorkingImage work = workingImage(uniform(400, 300), 2.0);
    EXPECT_TRUE(detectAtScale(work, QPointF(-5000, -5000), 60, 2, 10).isEmpty());
}

TEST(PhotoScoreDetector, MergeKeepsWhatFourOfSevenRunsFound)
{
    const QPointF hole(100, 100);
    QList<QList<QPointF>> runs(7);
    for (int i = 0; i < 3; ++i)
        runs[i].append(hole);
    EXPECT_TRUE(mergeRuns(runs, 400, 300, 4).isEmpty());
    runs[3].append(hole + QPointF(1, 0));
    const QList<ArrowShaft> found = mergeRuns(runs, 400, 300, 4);
    ASSERT_EQ(found.size(), 1);
    EXPECT_DOUBLE_EQ(found[0].confidence, 4.0 / 7.0);
    // Two holes closer than three widths come out as one record at their mean.
    QList<QList<QPointF>> close(7, QList<QPointF>{QPointF(50, 50), QPointF(58, 50)});
    const QList<ArrowShaft> merged = mergeRuns(close, 400, 300, 4);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_DOUBLE_EQ(merged[0].point.x(), 54.0);
    EXPECT_DOUBLE_EQ(merged[0].confidence, 1.0);
    // Points outside the photo never count.
    QList<QList<QPointF>> outside(7, QList<QPointF>{QPointF(-2, 50)});
    EXPECT_TRUE(mergeRuns(outside, 400, 300, 4).isEmpty());
}

TEST(PhotoScoreDetector, DrawnShaftWithShortGapJoinsLongGapSplits)
{
    // A dark shaft 2 px wide at full scale with a light gap; a 30 px run is needed.
    for (const auto &[gap, expectFound] : {std::pair{6, true}, std::pair{8, false}}) {
        QImage image = uniform(300, 300);
        {
            QPainter p(&image);
            p.fillRect(QRect(149, 100, 2, 18), QColor(20, 20, 20));
            p.fillRect(QRect(149, 118 + gap, 2, 18), QColor(20, 20, 20));
        }
        const WorkingImage work = workingImage(image, 2.0);
        const QList<QPointF> tips = detectAtScale(work, QPointF(150, 250), 90, 2, 80);
        EXPECT_EQ(!tips.isEmpty(), expectFound) << "gap " << gap;
    }
}

TEST(PhotoScoreDetector, SupportStepsOfSixStayOneRunSevenSplit)
{
    struct Case
    {
        std::vector<double> support;
        double first, last;
    };
    const Case cases[] = {
        {{0, 1, 2, 8, 14}, 0, 14},                  // steps of 6 join
        {{0, 1, 2, 9, 10}, 0, 2},                   // a step of 7 splits; the earlier run is longer
        {{0, 7, 8, 9}, 7, 9},                       // the longer run comes later
        {{0, 2, 9, 11}, 0, 2},                      // equal lengths: the earliest wins
        {{5}, 5, 5},                                // a single value is a run of length 0
    };
    for (const Case &c : cases) {
        const LongestRun run = longestRun(c.support);
        EXPECT_EQ(run.first, c.first);
        EXPECT_EQ(run.last, c.last);
        EXPECT_EQ(run.length, c.last - c.first);
    }
    EXPECT_LT(longestRun({}).length, 0);
}

TEST(PhotoScoreDetector, PeakSearchKeepsSixtyOneAndClearsNeighbours)
{
    // 70 separate cells above the floor, each weaker than the one before: the search
    // records the 61 strongest in order and never the rest.
    const int bins = 400;
    std::vector<int> votes(std::size_t(180) * bins, 0);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 70; ++i) {
        const int k = (i % 10) * 18, bin = 10 + (i / 10) * 20;
        cells.emplace_back(k, bin);
        votes[std::size_t(k) * bins + bin] = 1000 - i;
    }
    std::vector<int> copy = votes;
    const auto peaks = findPeaks(copy, bins, 5, 2);
    ASSERT_EQ(peaks.size(), 61u);
    EXPECT_TRUE(std::equal(peaks.begin(), peaks.end(), cells.begin()));

    // Cells under the floor are never peaks; equal counts go to the earlier angle, then bin;
    // a peak at angle 2 clears angles 174..179 and 0..10 within m bins, and nothing else.
    votes.assign(std::size_t(180) * bins, 0);
    const auto set = [&](int k, int bin, int n) { votes[std::size_t(k) * bins + bin] = n; };
    set(2, 100, 50);
    set(2, 50, 50);      // same count, earlier bin: first
    set(174, 52, 40);    // cleared by the peak at (2, 50) across the wrap
    set(173, 52, 40);    // one degree too far: kept
    set(10, 48, 30);     // cleared (8 degrees, 2 bins away)
    set(11, 48, 30);     // kept
    set(60, 60, 4);      // under the floor of 5
    const auto found = findPeaks(votes, bins, 5, 2);
    const std::vector<std::pair<int, int>> expected{{2, 50}, {2, 100}, {173, 52}, {11, 48}};
    EXPECT_EQ(found, expected);
}

TEST(PhotoScoreDetector, PassStopsAfterTheSixtyFirstPeak)
{
    // 80 shafts whose ends line up: the long rows of their ends hold the most votes, and a
    // pass records at most 61 lines, so it never gets to the shafts' own weaker lines.
    QImage image = uniform(1200, 300);
    {
        QPainter p(&image);
        for (int i = 0; i < 80; ++i)
            p.fillRect(QRect(20 + i * 14, 60, 6, 180), QColor(10, 10, 10));
    }
    const WorkingImage work = workingImage(image, 3.0);
    const QList<QPointF> tips = detectAtScale(work, QPointF(600, 150), 200, 3, 600);
    EXPECT_LE(tips.size(), 61);
}

TEST(PhotoScoreDetector, NarrowPhotos)
{
    // A thin expected shaft keeps the full photo, however narrow.
    EXPECT_NO_THROW(detectArrowShafts(uniform(40, 40), QPointF(20, 20), 10, 2, 15));
    // A wide one would have to shrink it under 64 px: the finder fails.
    EXPECT_THROW(detectArrowShafts(uniform(40, 40), QPointF(20, 20), 100, 30, 15), ArrowDetectionError);
    // Never below 64 px wide.
    EXPECT_EQ(workingWidth(100, 300), 64);
    EXPECT_EQ(workingWidth(1000, 3), 1000);
}

TEST(PhotoScoreDetector, SameListEveryTimeAndOnAWorker)
{
    ArrowPhotoSpec spec;
    spec.seed = 7;
    spec.noiseSigma = 8;
    const ArrowPhoto photo = generateArrowPhoto(spec);
    const auto run = [&] {
        return detectArrowShafts(photo.image, photo.centre, photo.shaftLength, photo.shaftWidth, photo.radius);
    };
    const QList<ArrowShaft> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(QtConcurrent::run(run).result(), first);
}
