// The ring values of every face keep apart at every size the face is drawn.

#include "features/scoring/face_painter.h"
#include "features/scoring/ui/face_target.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// Compares neighbours in the order valueLabels() gives, so the check relies on labels listed from
// left to right.
TEST(PolishFaceLabels, RingValuesNeverTouch)
{
    for (const RoundFormat &format : RoundFormat::all()) {
        // A format with no rings has no values to draw and would fail the non-empty check below.
        if (format.rings().empty())
            continue;
        for (const double radius : {40.0, 90.0, 140.0, 230.0}) {
            const FacePainter painter(format, {}, QPointF(250, 250), radius, Qt::black);
            const std::vector<FaceValueLabel> labels = painter.valueLabels();
            ASSERT_FALSE(labels.empty()) << format.id().toStdString();
            // A label ending at x = 100 lets the next begin at 103 or later; 102 leaves a gap of 2
            // and fails.
            for (size_t i = 1; i < labels.size(); ++i)
                EXPECT_GE(labels[i].box.left() - labels[i - 1].box.right(), 3.0)
                    << format.id().toStdString() << " at " << radius << ": " << labels[i - 1].text.toStdString()
                    << " and " << labels[i].text.toStdString();
        }
    }
    // A large face has room for every value.
    const RoundFormat &wa18 = RoundFormat::byId(u"wa18");
    // One label per ring is asked for here; the loop above lets a face drop values as long as one
    // remains.
    EXPECT_EQ(FacePainter(wa18, {}, QPointF(250, 250), 230, Qt::black).valueLabels().size(), wa18.rings().size());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        FaceTarget target(wa18, {});
        target.resize(220, 220);
        target.grab().save(testArtifactDir() + QLatin1Char('/')
                           + screenshotName(dark ? QStringLiteral("polish_face_small_dark")
                                                 : QStringLiteral("polish_face_small_light"),
                                            &target));
    }
}

} // namespace
