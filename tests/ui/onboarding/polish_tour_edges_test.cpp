// The preview tour's pictures keep what must be read clear of the sides its zoom
// takes out of the phone frame, so a header keeps its first letter once a slide
// has focused.

#include "app/app_services.h"
#include "app/startup.h"
#include "app/tour_picture_sources.h"
#include "common/test_support.h"
#include "features/onboarding/ui/preview_tour_screen.h"
#include "features/onboarding/ui/tour_painting.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Rows of `picture` outside `skip` (fractions) whose pixels in the columns
// [from, to) differ from the row's first pixel of that range by more than `tolerance`.
QList<int> busyRows(const QImage &picture, int from, int to, const QRectF &skip, int tolerance)
{
    QList<int> rows;
    const int skipTop = int((skip.top() - 0.01) * picture.height());
    const int skipBottom = int((skip.bottom() + 0.01) * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        if (y >= skipTop && y <= skipBottom)
            continue;
        const QColor first = picture.pixelColor(from, y);
        for (int x = from; x < to; ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - first.red()) > tolerance || std::abs(c.green() - first.green()) > tolerance
                || std::abs(c.blue() - first.blue()) > tolerance) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// Both side bands a focused slide loses, in whole pixels of `width`, less `margin`.
std::pair<std::pair<int, int>, std::pair<int, int>> lostBands(const QRectF &spotlight, int width, int margin)
{
    const auto [left, right] = tour::zoomedAwaySides(spotlight);
    return {{0, std::max(0, int(left * width) - margin)}, {width - std::max(0, int(right * width) - margin), width}};
}

TEST(PolishTourEdges, TheShippedPicturesKeepTheirSidesPlain)
{
    for (const TourPage &page : tourPages()) {
        if (!page.picture || !page.spotlight)
            continue;
        const QImage picture = tourPicture(*page.picture);
        ASSERT_FALSE(picture.isNull()) << page.picture->toStdString();
        // JPEG blurs a few pixels across an edge and shades flat colour a little.
        const auto [left, right] = lostBands(*page.spotlight, picture.width(), 10);
        for (const auto &[from, to] : {left, right}) {
            const QList<int> rows = busyRows(picture, from, to, *page.spotlight, 48);
            EXPECT_TRUE(rows.isEmpty()) << page.picture->toStdString() << ": " << rows.size() << " rows from y "
                                        << (rows.isEmpty() ? 0 : rows.first()) << " in columns " << from << "-" << to;
        }
    }
}

TEST(PolishTourEdges, AScreensEdgesStayClearOfTheZoomedAwaySides)
{
    // A screen whose header starts right at its left edge, over the full width.
    TourPictureSource source;
    source.file = QStringLiteral("probe.jpg");
    source.screen = [] {
        auto *screen = new QWidget;
        screen->setAutoFillBackground(true);
        QPalette palette = screen->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        screen->setPalette(palette);
        auto *column = new QVBoxLayout(screen);
        column->setContentsMargins(0, 0, 0, 0);
        auto *header = new QLabel(QStringLiteral("ACTIVE GEAR"));
        header->setObjectName(QStringLiteral("header"));
        column->addWidget(header);
        auto *subject = new QFrame;
        subject->setObjectName(QStringLiteral("subject"));
        subject->setFixedHeight(80);
        column->addWidget(subject);
        column->addStretch();
        return screen;
    };
    source.subject = [](QWidget *screen) { return screen->findChild<QWidget *>(QStringLiteral("subject")); };
    source.spotlight = QRectF(0.045, 0.52, 0.91, 0.255);
    const TourPictureShot shot = renderTourPicture(source);
    ASSERT_EQ(shot.picture.size(), QSize(1080, 2337));
    const auto [left, right] = lostBands(source.spotlight, shot.picture.width(), 0);
    for (const auto &[from, to] : {left, right})
        EXPECT_TRUE(busyRows(shot.picture, from, to, source.spotlight, 0).isEmpty()) << from << "-" << to;
    // The header is drawn: inside the part of the picture that stays in the frame.
    EXPECT_FALSE(busyRows(shot.picture, left.second, right.first, source.spotlight, 0).isEmpty());

    // The first slide fully focused, as the archer sees it.
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        TourSlide slide(tourPages().first());
        slide.resize(420, 760);
        slide.show();
        slide.setFocus(1.0);
        QApplication::processEvents();
        slide.grab().save(testArtifactDir() + QStringLiteral("/polish_tour_slide0_")
                          + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png"));
    }
}

} // namespace
