// The club directory and the preview tour: filtering, distances and order of 10,000
// entries for one keystroke (figure: under 5 ms), a keystroke to the repainted list
// at 1280 x 800 (under 16 ms), and one frame of a tour slide's spotlight animation
// at 1280 x 800 (under 8 ms).
#include "features/clubs/club_directory.h"
#include "features/clubs/ui/club_list_view.h"
#include "features/onboarding/ui/tour_painting.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>

namespace {

QList<ArcheryClub> directory(int count)
{
    // A fixed seed repeats the same coordinates on every run, so the distance filter has the same
    // work.
    QRandomGenerator random(7);
    static const char *const towns[] = {"Columbus, OH", "Dayton, OH", "Akron, OH", "Toledo, OH", "Erie, PA"};
    QList<ArcheryClub> clubs;
    clubs.reserve(count);
    for (int i = 0; i < count; ++i) {
        ArcheryClub club;
        club.id = QString::number(i);
        // The numbers run against the index: entry 0 is Club 10000 and the last entry is Club
        // 00001. The list is therefore in reverse name order before any sorting.
        club.name = QStringLiteral("Club %1 Archers").arg(count - i, 5, 10, QLatin1Char('0'));
        club.location = QString::fromLatin1(towns[i % 5]);
        club.kind = i % 7 == 0 ? ClubKind::shop : ClubKind::club;
        club.rangeTypes = {QStringLiteral("Indoor"), QStringLiteral("3D")};
        // Every tenth club has no coordinates, which puts 1,000 entries without a possible
        // distance among the 10,000.
        if (i % 10 != 0) {
            // Latitudes from 38 to 43 and longitudes from -86 to -80 surround the home position of
            // the query, so clubs fall on both sides of the radius.
            club.lat = 38 + random.generateDouble() * 5;
            club.lon = -86 + random.generateDouble() * 6;
        }
        clubs << club;
    }
    return clubs;
}

clubs::DirectoryQuery keystroke(int i)
{
    clubs::DirectoryQuery query;
    // Alternating the text makes each query differ from the one before. Ignoring case, 1,000 names
    // begin with the shorter text, 01000 to 01999, and 100 with the longer one, 01200 to 01299.
    query.query = i % 2 ? QStringLiteral("club 01") : QStringLiteral("club 012"); // names are zero-padded
    query.nearOnly = true;
    query.home = clubs::Position{40.0, -83.0};
    query.radiusMiles = 150;
    return query;
}

void BM_ClubsFilterKeystroke(benchmark::State &state)
{
    const QList<ArcheryClub> clubs = directory(10000);
    int i = 0;
    std::size_t shown = 0;
    // Only the count of the last query is kept, so the reported number depends on which of the two
    // texts came last.
    for (auto _ : state)
        shown = clubs::visibleClubs(clubs, keystroke(++i)).size();
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_ClubsFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_ClubsKeystrokeToRepaintedList(benchmark::State &state)
{
    const QList<ArcheryClub> clubs = directory(10000);
    ClubListModel model;
    ClubListModel::Marks marks;
    // Ids of two or four digits count as starred, which makes 9,090 of the 10,000 entries.
    marks.starred = [](const ArcheryClub &club) -> std::optional<bool> { return club.id->size() % 2 == 0; };
    marks.owned = [](const ArcheryClub &) { return false; };
    model.setMarks(marks);
    QListView view;
    view.setModel(&model);
    // A view does not take ownership of its delegate, so the view is passed as the parent that
    // deletes it.
    view.setItemDelegate(new ClubCardDelegate(&view));
    // With uniform sizes the view can measure one row and apply the result to the rest.
    view.setUniformItemSizes(true);
    view.resize(1280, 800);
    view.show();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const clubs::DirectoryQuery query = keystroke(++i);
        // The measured time covers the filtering, the model update and the painting. Rendering
        // into an image paints at once, without waiting for the event loop.
        model.setListings(clubs, clubs::visibleClubs(clubs, query));
        view.render(&frame);
    }
}
BENCHMARK(BM_ClubsKeystrokeToRepaintedList)->Unit(benchmark::kMillisecond);

void BM_TourSpotlightFrame(benchmark::State &state)
{
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const QRectF frame = tour::phoneRect(QRectF(0, 0, 1280, 800));
    QImage screenshot(1080, 2337, QImage::Format_RGB32);
    screenshot.fill(QColor(0xF4, 0xF6, 0xF2));
    {
        // The inner scope ends this painter before the image is read for scaling. The bars stand
        // in for the content of a screenshot, one every 120 pixels.
        QPainter p(&screenshot);
        for (int y = 0; y < 2337; y += 120)
            p.fillRect(40, y + 20, 1000, 80, QColor(0xDD, 0xE5, 0xDF));
    }
    // The slide scales its picture once per size; a frame only blends.
    const QImage picture = screenshot.scaled(frame.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    int i = 0;
    for (auto _ : state) {
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        // The phase steps through 0.01, 0.02 and on to 0.99, then 0, so 100 frames cover the whole
        // animation and no single moment decides the result.
        const double t = tour::focusT((++i % 100) / 100.0);
        tour::paintFocusedPhone(p, frame, 26, picture, QRectF(0.045, 0.52, 0.91, 0.255), t, QColor(0x2F, 0x6B, 0x4F),
                                QColor(0x70, 0x79, 0x73));
    }
}
BENCHMARK(BM_TourSpotlightFrame)->Unit(benchmark::kMillisecond);

} // namespace
