// The preview tour's pictures: made from the program's screens, each spotlight
// framing its subject, and shipped at 1080 x 2337.

#include "app/app_services.h"
#include "app/startup.h"
#include "app/tour_picture_sources.h"
#include "common/test_support.h"
#include "features/onboarding/ui/preview_tour_screen.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

// Renders the tour's pictures and checks that the subject lands where the spotlight will be. The
// first test starts the real services with demo data, renders each source and compares the
// subject's rectangle with the spotlight, then loads the shipped pictures and checks their size.
// The second replaces the screen with three flat colour blocks, so single pixels tell where each
// part ended up. Spotlights are given as fractions of the picture, not pixels.
TEST(NewcomerTourPictures, SpotlightsFrameTheirSubjects)
{
    TempDataDir data;
    // Both variables are set before the services start, so these find the temporary data folder
    // and a local backend address from the outset.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("QUIVORA_BACKEND_URL", "http://127.0.0.1:9");
    {
        // The inner scope ends the services before the backend variable is removed below.
        AppServices services;
        startServices(services);
        seedTourDemoData(services.registry);
        QStringList framed;
        for (const TourPictureSource &source : tourPictureSources(services.registry)) {
            const TourPictureShot shot = renderTourPicture(source);
            EXPECT_EQ(shot.picture.size(), QSize(1080, 2337)) << source.file.toStdString();
            // An empty subject means there is nothing to frame, so such a picture is checked for
            // size alone.
            if (shot.subject.isEmpty())
                continue;
            framed << source.file;
            // The tolerance is a fraction too: 0.02 is about 22 pixels across the width of 1080
            // and about 47 down the height of 2337.
            EXPECT_NEAR(shot.subject.left(), source.spotlight.left(), 0.02) << source.file.toStdString();
            EXPECT_NEAR(shot.subject.top(), source.spotlight.top(), 0.02) << source.file.toStdString();
            EXPECT_NEAR(shot.subject.right(), source.spotlight.right(), 0.02) << source.file.toStdString();
            EXPECT_NEAR(shot.subject.bottom(), source.spotlight.bottom(), 0.02) << source.file.toStdString();
        }
        // Keeps the loop honest: if subjects stopped being found, each picture would take the
        // early continue and the edge checks would pass without running.
        EXPECT_EQ(framed.size(), 4) << framed.join(u' ').toStdString();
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

// The subject shows once, at the spotlight; the screen's rows above and below it
// keep their order around it.
TEST(NewcomerTourPictures, SubjectShowsOnceAtTheSpotlight)
{
    const auto block = [](QWidget *parent, const char *name, Qt::GlobalColor colour, int height) {
        auto *frame = new QFrame(parent);
        frame->setObjectName(QString::fromLatin1(name));
        // Without this the frame would not paint its Window colour, and the pixel checks would see
        // the parent's background.
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, colour);
        frame->setPalette(palette);
        frame->setFixedHeight(height);
        return frame;
    };
    TourPictureSource source;
    source.file = QStringLiteral("probe.jpg");
    source.screen = [block] {
        auto *screen = new QWidget;
        auto *column = new QVBoxLayout(screen);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(block(screen, "above", Qt::blue, 60));
        column->addWidget(block(screen, "subject", Qt::red, 80));
        column->addWidget(block(screen, "below", Qt::green, 60));
        column->addStretch();
        return screen;
    };
    source.subject = [](QWidget *screen) { return screen->findChild<QWidget *>(QStringLiteral("subject")); };
    // Covers y from 0.6 to 0.8, which is rows 1402 to 1870 of 2337.
    source.spotlight = QRectF(0.1, 0.6, 0.8, 0.2);

    const TourPictureShot shot = renderTourPicture(source);
    ASSERT_EQ(shot.picture.size(), QSize(1080, 2337));
    const auto colourAt = [&](double y) { return QColor(shot.picture.pixel(540, int(y * 2337))); };
    const auto redRows = [&] {
        int rows = 0;
        // Each comparison adds 0 or 1, so this counts the red pixels down the middle column. With
        // 0.2 * 2337 = 467.4 and a tolerance of 3, 465 to 470 rows pass; a second copy of the
        // subject would go well over.
        for (int y = 0; y < shot.picture.height(); ++y)
            rows += QColor(shot.picture.pixel(540, y)) == QColor(Qt::red);
        return rows;
    }();
    // Red only inside the spotlight, where the subject now stands.
    EXPECT_NEAR(redRows, 0.2 * 2337, 3);
    EXPECT_EQ(colourAt(0.7), QColor(Qt::red));
    // In the plain layout the subject's middle is at 60 + 80 / 2 = 100, which times 2.5 is row 250
    // of the picture.
    EXPECT_NE(colourAt(100 * 2.5 / 2337), QColor(Qt::red)); // its old place
    // Above: the blue rows at the top, the background down to the spotlight; below: green.
    EXPECT_EQ(colourAt(0.01), QColor(Qt::blue));
    EXPECT_NE(colourAt(0.5), QColor(Qt::blue));
    // 0.81 is row 1892, just under the spotlight's lower edge at 1870, so the row below the
    // subject must follow it directly.
    EXPECT_EQ(colourAt(0.81), QColor(Qt::green));
}
