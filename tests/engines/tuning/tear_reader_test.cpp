/*
 * Checks how TearReader turns a picture of a paper tear into a label, angle, length and
 * confidence, and how Fletching and TearReading word the result. Simple shapes come from
 * picture(), and fuller tears come from generateTearImage() with a fixed spec and seed, so exact
 * figures can be expected. An empty Fletching exercises the plain reading, while one with vanes
 * brings in the vane-aware pass. The last part builds a set of labelled images with
 * generatedSet(), which one test scores against a pass mark and another rereads on several
 * threads.
 */
#include "common/tear_image_generator.h"
#include "common/test_support.h"
#include "data/models/arrow_profile.h"
#include "features/tuning/tear_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent>

#include <cmath>
#include <map>

namespace {

// A plain picture: paper grey, a dark band along the bottom edge and what `draw` adds.
template<class Draw>
QImage picture(int width, int height, Draw draw, int paper = 200, int dark = 30)
{
    // The band matters to the reader as well as to the eye: it supplies dark pixels even when draw
    // adds nothing, and it can be picked as a blob itself when no inner one qualifies.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(paper, paper, paper));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(dark, dark, dark));
    // The rectangle runs one row past the image and is clipped, so the band touches the bottom
    // edge. At height 150 it starts at row 143, since 150 / 20 is 7 in whole numbers.
    painter.drawRect(QRect(0, height - height / 20, width, height / 20 + 1));
    // The painter is handed over with no pen and the dark brush set, so shapes come out filled at
    // their exact size unless draw changes the brush.
    draw(painter);
    return image;
}

Fletching vanes(int count, const char *style = "straight")
{
    return Fletching{count, QString::fromLatin1(style), std::nullopt};
}

TEST(TuningKnowledgeTearReader, DirectionLabelsAndBoundaries)
{
    // Angles run counter-clockwise with 0 to the right and 90 up, and whole turns fold away: 725
    // is read as 5. The four main directions reach 25 degrees to either side, limits included,
    // which leaves the diagonals the narrower gap: 25 is still right, 26 to 64 is high-right, 65
    // is high. NaN belongs to no sector and must give Diagonal.
    const std::pair<double, const char *> rows[] = {
        {90, "Nock high"},       {-90, "Nock low"},       {270, "Nock low"},       {0, "Nock right"},
        {360, "Nock right"},     {180, "Nock left"},      {-180, "Nock left"},     {25, "Nock right"},
        {26, "Nock high-right"}, {65, "Nock high"},       {64, "Nock high-right"}, {115, "Nock high"},
        {155, "Nock left"},      {154, "Nock high-left"}, {205, "Nock left"},      {245, "Nock low"},
        {225, "Nock low-left"},  {295, "Nock low"},       {335, "Nock right"},     {315, "Nock low-right"},
        {-0.0000001, "Nock right"}, {725, "Nock right"},  {std::nan(""), "Diagonal"},
    };
    for (const auto &[angle, label] : rows)
        EXPECT_EQ(TearReader::_directionLabel(angle), QString::fromLatin1(label)) << angle;
    EXPECT_EQ(tearLabels().size(), 10);
    EXPECT_EQ(tearLabels().first(), QStringLiteral("Bullet hole"));
    EXPECT_EQ(tearDirText(TearDir::nockHigh), QStringLiteral("Nock high"));
}

TEST(TuningKnowledgeTearReader, FletchingTexts)
{
    // No arrow at all is a normal input: the texts come out empty and the note is absent, so
    // callers need no special case.
    const Fletching none = Fletching::fromArrow(std::nullopt);
    EXPECT_TRUE(none.summary().isEmpty());
    EXPECT_FALSE(none.spins());
    EXPECT_FALSE(none.readingNote());
    EXPECT_TRUE(none.promptContext().isEmpty());

    // The vane count has its own field, while style and helical degrees arrive as strings in the
    // components map.
    ArrowProfile arrow;
    arrow.vaneCount = 3;
    arrow.components.insert(QStringLiteral("vaneStyle"), QStringLiteral("helical"));
    arrow.components.insert(QStringLiteral("helicalDegrees"), QStringLiteral("2"));
    const Fletching helical = Fletching::fromArrow(arrow);
    EXPECT_EQ(helical.vaneCount, 3);
    EXPECT_TRUE(helical.spins());
    EXPECT_EQ(helical.summary(), QStringLiteral("3 vanes, helical 2°"));
    // With value_or a missing note fails as a text mismatch instead of reading an empty optional.
    EXPECT_EQ(helical.readingNote().value_or(QString()),
              QStringLiteral("Allowing for the 3 helical vanes (the small slits they cut are ignored; helical vanes spin "
                             "the arrow, so judge by the long cut)."));
    // Only the start and the end of the helical prompt are pinned. The start carries the slit
    // spacing, 360 / 3 = 120 degrees, and the end carries the advice that goes with spinning
    // vanes.
    EXPECT_TRUE(helical.promptContext().startsWith(
        QLatin1String("The arrow has 3 vanes (helical), so the vanes cut three short slits about 120 degrees apart around")));
    EXPECT_TRUE(helical.promptContext().endsWith(
        QLatin1String("judge the tear from the longest straight cut, not from the curl of the vane slits.")));

    // A straight style does not spin, so the note stops after the slits and the prompt has no
    // closing remark about curl. This prompt is compared in full.
    const Fletching two = vanes(2);
    EXPECT_EQ(two.summary(), QStringLiteral("2 vanes, straight"));
    EXPECT_EQ(two.readingNote().value_or(QString()),
              QStringLiteral("Allowing for the 2 vanes (the small slits they cut are ignored)."));
    EXPECT_EQ(two.promptContext(),
              QStringLiteral("The arrow has 2 vanes (straight), so the vanes cut two slits opposite each other around the "
                             "round point hole. Those short, similar slits are normal and are NOT the tear: ignore them. A "
                             "clean tune is a round hole with only those equal vane slits, which is a Bullet hole. The tear "
                             "is the one extra cut that runs clearly longer than the vane slits, in the direction the nock "
                             "went."));
    // Six vanes also get the cross wording, and a missing style does not prevent the prompt from
    // being built.
    EXPECT_TRUE(Fletching({6, std::nullopt, std::nullopt}).promptContext().contains(QLatin1String("like a cross")));
    EXPECT_EQ(Fletching({4, QStringLiteral("offset"), std::nullopt}).summary(), QStringLiteral("4 vanes, offset"));
    // A single vane gives no summary at all, the same as having no arrow.
    EXPECT_EQ(Fletching({1, std::nullopt, std::nullopt}).summary(), QString());
}

TEST(TuningKnowledgeTearReader, Describe)
{
    // The length is held in arrow widths, so describe() needs the arrow diameter to give inches: 2
    // widths * 0.3 in = 0.6 in. The angle is rounded to whole degrees with halves going up, hence
    // 90.5 prints as 91.
    TearReading reading{std::nullopt, QStringLiteral("Nock high"), 2, 90.5, 0.8};
    EXPECT_EQ(reading.describe(0.3), QStringLiteral("Nock high tear about 0.6 in (2.0 arrow widths), nock end at 91°."));
    // A negative angle is printed as it stands and not folded to 270.
    reading.angleDeg = -90;
    reading.label = QStringLiteral("Nock low");
    EXPECT_EQ(reading.describe(0.3), QStringLiteral("Nock low tear about 0.6 in (2.0 arrow widths), nock end at -90°."));
    // The label alone selects the short sentence: length 2 and angle -90 are still set here, yet
    // neither may show up in the text.
    reading.label = QStringLiteral("Bullet hole");
    EXPECT_EQ(reading.describe(0.3), QStringLiteral("Bullet hole -- no tear to speak of."));
}

TEST(TuningKnowledgeTearReader, ContrastAndNoReading)
{
    const TearReader reader;
    // Paper and dark parts must differ enough before anything is read. One flat grey has a spread
    // of 0, and paper 200 with a band of 165 is still too close, whereas the spread of 60 used
    // further down is accepted.
    QImage even(200, 150, QImage::Format_RGB32);
    even.fill(qRgb(180, 180, 180));
    EXPECT_FALSE(reader.readImage(even, {}));
    EXPECT_FALSE(reader.readImage(picture(200, 150, [](QPainter &) {}, 200, 165), {})); // spread 35
    EXPECT_FALSE(reader.readImage(QImage(), {}));
    EXPECT_FALSE(reader.readImage(QImage(2000, 1, QImage::Format_RGB32), {})); // working height 0
    const auto hole = [](int grey) {
        return [grey](QPainter &painter) {
            // Replaces the brush set by picture(), so that the hole and the band can have
            // different greys.
            painter.setBrush(QColor(grey, grey, grey));
            painter.drawEllipse(QPointF(100, 60), 12, 12);
        };
    };
    // Spread 60 gives T = 40 (limit 160); spread 100 gives T = 55 (limit 145). A hole one
    // grey level above the limit is not dark: only the edge band is, and its reading is halved.
    struct Row
    {
        // The band is the darkest part of each picture and so fixes the spread, 200 - 140 = 60 or
        // 200 - 100 = 100. The hole is lighter and only probes the limit.
        int band, holeGrey;
        bool holeFound;
    };
    // The limit itself counts as dark. With band 140 a hole of 160 is found and one of 161 is
    // lost, and with band 100 the same switch lies between 145 and 146.
    for (const Row &row : {Row{140, 161, false}, Row{140, 160, true}, Row{100, 146, false}, Row{100, 145, true}}) {
        const std::optional<TearReading> reading = reader.readImage(picture(200, 150, hole(row.holeGrey), 200, row.band), {});
        // A reading is expected in both cases, because the band is still there when the hole is
        // missed. Stopping here keeps the dereferences below valid.
        ASSERT_TRUE(reading) << row.band << " " << row.holeGrey;
        if (row.holeFound) {
            EXPECT_EQ(reading->label, QStringLiteral("Bullet hole"));
            EXPECT_GT(reading->confidence, 0.6);
        } else {
            EXPECT_NE(reading->label, QStringLiteral("Bullet hole"));
            EXPECT_LT(reading->confidence, 0.5);
        }
    }
}

TEST(TuningKnowledgeTearReader, WorkingSizeAndEdgeBlobs)
{
    // The sizes fit a whole divisor, the longer side over 480 rounded up, with fractions dropped.
    // 1000 / 480 gives 3, so 1000 x 750 becomes 333 x 250; 481 already needs 2 and becomes 240 x
    // 5, while 480 stays as it is.
    EXPECT_EQ(TearReader::_workingSize(QSize(1000, 750)), QSize(333, 250));
    EXPECT_EQ(TearReader::_workingSize(QSize(480, 300)), QSize(480, 300));
    EXPECT_EQ(TearReader::_workingSize(QSize(481, 10)), QSize(240, 5));
    EXPECT_EQ(TearReader::_workingSize(QSize(4000, 3000)), QSize(444, 333));
    const TearReader reader;
    // A tail pointing up: "Nock high" near 90; pointing down: "Nock low" near -90.
    const auto tail = [](double dy) {
        // Image rows count downwards, so a negative dy draws the tail up the picture. The reader
        // has to turn the sign round: dy -110 must read as +90 degrees.
        return [dy](QPainter &painter) {
            painter.drawEllipse(QPointF(500, 375), 24, 24);
            painter.drawPolygon(QPolygonF{QPointF(484, 375), QPointF(516, 375), QPointF(500, 375 + dy)});
        };
    };
    const std::optional<TearReading> up = reader.readImage(picture(1000, 750, tail(-110)), {});
    ASSERT_TRUE(up);
    EXPECT_EQ(up->label, QStringLiteral("Nock high"));
    EXPECT_NEAR(up->angleDeg, 90, 3);
    const std::optional<TearReading> down = reader.readImage(picture(1000, 750, tail(110)), {});
    ASSERT_TRUE(down);
    EXPECT_EQ(down->label, QStringLiteral("Nock low"));
    // Without vanes a downward tear is reported near -90. The vane-aware readings further down are
    // held to 0 up to 360 instead, so code that compares angles must allow for both forms.
    EXPECT_NEAR(down->angleDeg, -90, 3);
    EXPECT_TRUE(down->describe(0.3).endsWith(QStringLiteral("nock end at -90°.")));
    // Read at full size: a 12-pixel inner line counts, an 11-pixel one does not (the
    // edge band is read instead, halved).
    const auto line = [](int pixels) {
        // One pixel wide, so the line's length is also its pixel count, and 480 x 300 is not
        // scaled down, so that count reaches the reader unchanged.
        return [pixels](QPainter &painter) { painter.drawRect(QRect(100, 100, 1, pixels)); };
    };
    const std::optional<TearReading> twelve = reader.readImage(picture(480, 300, line(12)), {});
    const std::optional<TearReading> eleven = reader.readImage(picture(480, 300, line(11)), {});
    ASSERT_TRUE(twelve && eleven);
    // An even vertical line has no heavier end to show where the nock went, so this expectation
    // also pins which direction is reported in such a tie.
    EXPECT_EQ(twelve->label, QStringLiteral("Nock low"));
    // 12 / 22 is about 0.545, which lies above the 0.5 that the halved reading of the edge band
    // has to stay under.
    EXPECT_DOUBLE_EQ(twelve->confidence, 12.0 / 22.0);
    EXPECT_NE(eleven->label, QStringLiteral("Nock low"));
    EXPECT_LT(eleven->confidence, 0.5);
    // A hole touching the edge is skipped for a smaller inner blob.
    const std::optional<TearReading> edge = reader.readImage(picture(480, 300,
                                                                     [](QPainter &painter) {
                                                                         // The centre lies on the left border, so only half
                                                                         // of this disc is visible. That half is still far
                                                                         // larger than the inner hole of radius 6, which
                                                                         // shows that size does not win over touching the
                                                                         // edge.
                                                                         painter.drawEllipse(QPointF(0, 100), 40, 40);
                                                                         painter.drawEllipse(QPointF(240, 120), 6, 6);
                                                                     }),
                                                             {});
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->label, QStringLiteral("Bullet hole"));
    EXPECT_GT(edge->confidence, 0.5);
}

TEST(TuningKnowledgeTearReader, ElongationAndLengthFloors)
{
    const TearReader reader;
    // An ellipse 1.3 times as long as wide: elongation below 1.45.
    const std::optional<TearReading> round = reader.readImage(
        picture(480, 300, [](QPainter &painter) { painter.drawEllipse(QPointF(240, 120), 26, 20); }), {});
    ASSERT_TRUE(round);
    EXPECT_EQ(round->label, QStringLiteral("Bullet hole"));
    // The plain reading keeps a measured length even for a Bullet hole, unlike the vane-aware
    // pass, which reports 0 for one.
    EXPECT_GT(round->lengthDia, 0);
    // A long bar reads as a tear along it.
    const std::optional<TearReading> bar = reader.readImage(
        picture(480, 300, [](QPainter &painter) { painter.drawRect(QRectF(200, 115, 90, 10)); }), {});
    ASSERT_TRUE(bar);
    EXPECT_NE(bar->label, QStringLiteral("Bullet hole"));
    EXPECT_GE(bar->lengthDia, 0.6);
}

TEST(TuningKnowledgeTearReader, VaneAwareConfidences)
{
    const TearReader reader;
    TearImageSpec clean;
    clean.holeRadius = 10;
    clean.vanes = 3;
    clean.vanePhaseDeg = 20;
    // Without noise the spikes found depend on the drawn shape alone, which is what allows exact
    // confidences below.
    clean.noise = 0;
    const QImage cleanImage = generateTearImage(clean, 1);
    const std::optional<TearReading> straight = reader.readImage(cleanImage, vanes(3));
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->label, QStringLiteral("Bullet hole"));
    // The three slits match the three vanes, so nothing is left over as a tear and the length is
    // exactly 0.
    EXPECT_EQ(straight->lengthDia, 0);
    EXPECT_DOUBLE_EQ(straight->confidence, 0.9);
    EXPECT_EQ(straight->note, vanes(3).readingNote());
    // The same pixels are read again and only the style differs, so the drop from 0.9 to 0.765
    // comes from the spinning vanes alone.
    const std::optional<TearReading> helical = reader.readImage(cleanImage, vanes(3, "helical"));
    ASSERT_TRUE(helical);
    EXPECT_DOUBLE_EQ(helical->confidence, 0.9 * 0.85);

    // Copies the clean hole and adds one long cut to the left. Three slits and the tear make four
    // spikes, one more than the vanes, which still counts as agreeing.
    TearImageSpec torn = clean;
    torn.tearAngleDeg = 180;
    torn.tearReach = 3.4;
    const std::optional<TearReading> tear = reader.readImage(generateTearImage(torn, 1), vanes(3));
    ASSERT_TRUE(tear);
    EXPECT_EQ(tear->label, QStringLiteral("Nock left"));
    EXPECT_DOUBLE_EQ(tear->confidence, 0.9); // 4 spikes against 3 vanes
    EXPECT_GT(tear->lengthDia, 0.3);
    EXPECT_GE(tear->angleDeg, 0);
    EXPECT_LT(tear->angleDeg, 360);

    // A single long cut, no slits: a tear, the count does not agree.
    TearImageSpec single = torn;
    // The picture has no slits while the reader is still told to expect three vanes. The direction
    // must survive the mismatch, and only the confidence falls, from 0.9 to 0.65.
    single.vanes = 0;
    const std::optional<TearReading> lone = reader.readImage(generateTearImage(single, 1), vanes(3));
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->label, QStringLiteral("Nock left"));
    EXPECT_DOUBLE_EQ(lone->confidence, 0.65);

    // A tiny hole (inscribed distance below 2): the moment method decides.
    const std::optional<TearReading> tiny = reader.readImage(
        picture(480, 300, [](QPainter &painter) { painter.drawRect(QRect(200, 120, 2, 30)); }), vanes(3));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->label, QStringLiteral("Nock low"));
    // Full confidence also shows which method answered, since the vane-aware readings above give
    // 0.9 at most.
    EXPECT_DOUBLE_EQ(tiny->confidence, 1.0);

    // A fallback blob read by the vane-aware pass keeps its halving (0.9 becomes 0.45).
    TearImageSpec edge;
    // A hole of radius 6 centred 6 pixels from the left border reaches that border, so no inner
    // blob is available and the fallback is taken.
    edge.width = 60;
    edge.height = 40;
    edge.backdrop = false;
    edge.holeRadius = 6;
    edge.centreX = 6;
    edge.centreY = 20;
    edge.vanes = 3;
    edge.vanePhaseDeg = 0;
    edge.noise = 0;
    const std::optional<TearReading> halved = reader.readImage(generateTearImage(edge, 1), vanes(3));
    ASSERT_TRUE(halved);
    // Both halves are accepted, 0.9 / 2 when the spike count agrees and 0.65 / 2 when it does not.
    // Halving a double only changes its exponent, so comparing with == is exact here.
    EXPECT_TRUE(halved->confidence == 0.45 || halved->confidence == 0.325) << halved->confidence;
}

TEST(TuningKnowledgeTearReader, VaneAwareOnALabelArray)
{
    // A disc of radius 6 with one spike to the right: a tear at 0 degrees.
    const int width = 60, height = 40;
    // One label per pixel, stored row by row: the spike tip at x 40, y 20 sits at index 20 * 60 +
    // 40 = 1240. Pixels outside the shape stay 0.
    std::vector<int> labels(size_t(width * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The disc is centred on 20, 20 and ends at x 26. The spike is three rows high and
            // runs on to x 40, so it stands 14 pixels clear of the disc.
            const double dx = x - 20, dy = y - 20;
            if (dx * dx + dy * dy <= 36 || (y >= 19 && y <= 21 && x >= 20 && x <= 40))
                labels[size_t(y * width + x)] = 7;
        }
    const std::optional<TearReader::VaneAware> pass = TearReader::_vaneAware(vanes(3), height, 7, labels, width);
    ASSERT_TRUE(pass);
    EXPECT_FALSE(pass->noTear);
    EXPECT_FALSE(pass->countAgrees); // one spike against three vanes
    // A direction of 0 may come out slightly below 360, so both sides of the wrap are accepted.
    EXPECT_TRUE(pass->angleDeg < 5 || pass->angleDeg > 355) << pass->angleDeg;
    EXPECT_GT(pass->lengthDia, 0.5);
    // An empty label gives nothing.
    EXPECT_FALSE(TearReader::_vaneAware(vanes(3), height, 3, labels, width));
}

TEST(TuningKnowledgeTearReader, JpegWithOrientationTagReadsUpright)
{
    // The tear points up in the upright picture, so a turn by a quarter changes the label and
    // cannot go unnoticed.
    TearImageSpec spec;
    spec.tearAngleDeg = 90;
    spec.holeRadius = 10;
    spec.noise = 0;
    const QImage upright = generateTearImage(spec, 3);
    const QByteArray jpeg = jpegWithOrientationTag(upright);
    const std::optional<TearReading> read = TearReader::readBytes(jpeg, {});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->label, QStringLiteral("Nock high"));
    // The stored pixels lie turned: read without the tag they point left.
    QImageReader plain;
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the bytes have to go in before open().
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    plain.setDevice(&buffer);
    // Keeps the reader from applying the orientation tag, so plain.read() returns the pixels as
    // stored.
    plain.setAutoTransform(false);
    const std::optional<TearReading> stored = TearReader().readImage(plain.read(), {});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->label, QStringLiteral("Nock left"));

    // Through a file, on a worker; a missing file throws, a file that is no image gives nothing.
    TempDataDir dir;
    QFile file(dir.file("tear.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    // Closing flushes the bytes to disk before the worker opens the same path.
    file.close();
    QFuture<std::optional<TearReading>> future = TearReader().read(dir.file("tear.jpg"), {});
    future.waitForFinished();
    ASSERT_TRUE(future.result());
    EXPECT_EQ(future.result()->label, QStringLiteral("Nock high"));
    // The result is never asked for, so the error has to come from the read() call itself and not
    // from the worker through the future.
    EXPECT_THROW(TearReader().read(dir.file("missing.jpg"), {}), TearPhotoError);
    QFile text(dir.file("note.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFuture<std::optional<TearReading>> nothing = TearReader().read(dir.file("note.jpg"), {});
    nothing.waitForFinished();
    // Unreadable content is not an error: the future finishes normally and holds an empty
    // optional.
    EXPECT_FALSE(nothing.result());
}

// ---- the generated set

struct SetImage
{
    QString label;
    int vanes;
    double reach;
    std::uint32_t seed;
    TearImageSpec spec;
};

std::vector<SetImage> generatedSet()
{
    static const QStringList labels = {"Bullet hole",     "Nock high",     "Nock low",      "Nock left",     "Nock right",
                                       "Nock high-left", "Nock high-right", "Nock low-left", "Nock low-right"};
    std::vector<SetImage> set;
    // Fixed seeds make the set identical on every run. They are raised before use, so 9 labels * 3
    // vane counts * 16 pictures take 1001 to 1432.
    std::uint32_t seed = 1000;
    for (const QString &label : labels)
        for (const int vaneCount : {0, 3, 4})
            for (int i = 0; i < 16; ++i) {
                ++seed;
                // Two in three reach clearly past the vane slits; the rest are shorter tears.
                const bool longTear = i % 3 != 2;
                const TearImageSpec spec =
                    randomTearSpec(seed, label, vaneCount, longTear ? 2.8 : 2.0, longTear ? 4.5 : 2.8);
                set.push_back({label, vaneCount, spec.tearReach, seed, spec});
            }
    return set;
}

std::optional<TearReading> readOne(const SetImage &image)
{
    // A count of 0 becomes an empty Fletching, so those pictures go through the reader without any
    // vane information.
    const Fletching fletching = image.vanes ? Fletching{image.vanes, QStringLiteral("straight"), std::nullopt} : Fletching{};
    return TearReader().readImage(generateTearImage(image.spec, image.seed), fletching);
}

TEST(TuningKnowledgeTearReaderSet, GeneratedTearsReadTheirLabel)
{
    const std::vector<SetImage> set = generatedSet();
    std::map<QString, std::pair<int, int>> recall; // label -> (right, total), long tears and bullet holes
    std::map<QString, int> confusions;
    int right = 0, total = 0, shortRight = 0, shortTotal = 0, bulletWrong = 0;
    for (const SetImage &image : set) {
        const std::optional<TearReading> reading = readOne(image);
        const QString got = reading ? reading->label : QStringLiteral("(none)");
        const bool ok = got == image.label;
        const bool isBullet = image.label == QLatin1String("Bullet hole");
        if (isBullet && !ok)
            ++bulletWrong;
        // Bullet holes are scored whatever their reach. Tears below 2.8 go into a separate count
        // that is printed but has no pass mark.
        if (isBullet || image.reach >= 2.8) {
            ++total;
            // A bool adds 1 or 0, so this counts the correct readings.
            right += ok;
            recall[image.label].first += ok;
            ++recall[image.label].second;
        } else {
            ++shortTotal;
            shortRight += ok;
        }
        if (!ok)
            ++confusions[image.label + QStringLiteral(" -> ") + got + (isBullet || image.reach >= 2.8 ? "" : " (short)")];
    }
    std::printf("[tear set] long tears and bullet holes: %d/%d (%.1f %%); shorter tears: %d/%d (%.1f %%)\n", right, total,
                100.0 * right / total, shortRight, shortTotal, 100.0 * shortRight / std::max(shortTotal, 1));
    for (const auto &[label, counts] : recall)
        std::printf("[tear set] recall %-16s %d/%d\n", qPrintable(label), counts.first, counts.second);
    for (const auto &[pair, count] : confusions)
        std::printf("[tear set] confusion %s: %d\n", qPrintable(pair), count);
    // Stricter than the overall mark below: a share of 98 % alone would let a few clean holes be
    // read as tears, and here not one may be.
    EXPECT_EQ(bulletWrong, 0);
    EXPECT_GE(double(right) / total, 0.98);
}

TEST(TuningKnowledgeTearReaderSet, ReadingsAreDeterministicAcrossRunsAndThreads)
{
    std::vector<SetImage> set = generatedSet();
    // Every fourth image keeps the test quick; the set covers every label and vane count.
    std::vector<SetImage> sample;
    // Each label and vane count fills 16 places in a row, so a step of 4 takes places 0, 4, 8 and
    // 12 of every group: 108 pictures, with place 8 being one of the shorter tears.
    for (size_t i = 0; i < set.size(); i += 4)
        sample.push_back(set[i]);
    // Drawn once and shared by all runs, so a difference can only come from the reading and not
    // from the drawing.
    std::vector<QImage> images;
    for (const SetImage &image : sample)
        images.push_back(generateTearImage(image.spec, image.seed));
    const auto readAll = [&] {
        std::vector<std::optional<TearReading>> readings;
        // A new TearReader for each picture means that no state can be carried in an object from
        // one reading to the next.
        for (size_t i = 0; i < images.size(); ++i)
            readings.push_back(TearReader().readImage(images[i], Fletching{sample[i].vanes, std::nullopt, std::nullopt}));
        return readings;
    };
    const auto first = readAll();
    EXPECT_EQ(readAll(), first);
    // Four threads of its own let the four runs overlap without waiting for other work in the
    // global pool. The runs use images and sample by reference, so both must outlive them;
    // result() waits for each run.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QList<QFuture<std::vector<std::optional<TearReading>>>> runs;
    for (int t = 0; t < 4; ++t)
        runs << QtConcurrent::run(&pool, readAll);
    for (auto &run : runs)
        EXPECT_EQ(run.result(), first);
}

} // namespace
