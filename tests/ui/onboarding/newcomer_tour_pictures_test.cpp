// The preview tour's pictures: made from the program's screens, each spotlight
// framing its subject, and shipped at 1080 x 2337.

#include "app/app_services.h"
#include "app/startup.h"
#include "app/tour_picture_sources.h"
#include "common/test_support.h"
#include "features/onboarding/ui/preview_tour_screen.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(NewcomerTourPictures, SpotlightsFrameTheirSubjects)
{
    TempDataDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("QUIVORA_BACKEND_URL", "http://127.0.0.1:9");
    {
        AppServices services;
        startServices(services);
        seedTourDemoData(services.registry);
        QStringList framed;
        for (const TourPictureSource &source : tourPictureSources(services.registry)) {
            const TourPictureShot shot = renderTourPicture(source);
            EXPECT_EQ(shot.picture.size(), QSize(1080, 2337)) << source.file.toStdString();
            if (shot.subject.isEmpty())
                continue;
            framed << source.file;
            EXPECT_NEAR(shot.subject.left(), source.spotlight.left(), 0.02) << source.file.toStdString();
            EXPECT_NEAR(shot.subject.top(), source.spotlight.top(), 0.02) << source.file.toStdString();
            EXPECT_NEAR(shot.subject.right(), source.spotlight.right(), 0.02) << source.file.toStdString();
            EXPECT_NEAR(shot.subject.bottom(), source.spotlight.bottom(), 0.02) << source.file.toStdString();
        }
        // The chronograph's arm button is there to frame; the others join as their subjects appear.
        EXPECT_TRUE(framed.contains(QStringLiteral("tour_chrono.jpg")));
    }
    qunsetenv("QUIVORA_BACKEND_URL");

    // The shipped pictures load, in phone shape.
    for (const TourPage &page : tourPages()) {
        if (!page.picture)
            continue;
        const QImage picture = tourPicture(*page.picture);
        EXPECT_EQ(picture.size(), QSize(1080, 2337)) << page.picture->toStdString();
    }
}
