/*
 * Covers the gear detail sheets, the waiting view with its overlay, and the pictures shown over
 * analysis results. Detail rules are tested first as plain data from a small made-up catalogue,
 * then through the widgets that show them. The waiting view is ticked by hand and its drawing
 * probed at computed points. Reduced motion, the gear screen builder and the history picture store
 * are shared by the whole process, so what a test or fixture sets there is put back afterwards.
 */
#include "cloud/history_pictures.h"
#include "data/catalog/catalog_data.h"
#include "platform/accessibility_settings.h"
#include "ui/kit/kit_test_support.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/kit/overlay_picture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QPair<QString, QString>>;

// Declared ahead because the first test needs it, while its definition comes after that test.
QString shaftId();

// Flattens the rows to one line such as "Cost=$25; Spine=500", so a failed comparison prints
// something readable. The order of the rows still counts.
std::string text(const Rows &rows)
{
    QStringList parts;
    for (const auto &[label, value] : rows)
        parts << label + "=" + value;
    return parts.join("; ").toStdString();
}

CatalogData gearCatalog()
{
    CatalogData catalog;
    CatalogGear sight;
    sight.brand = QStringLiteral("Kitsight");
    sight.model = QStringLiteral("Achieve XP");
    sight.category = QStringLiteral("sight");
    sight.image = QStringLiteral("https://example.invalid/achieve.png");
    sight.url = QStringLiteral("https://example.invalid/achieve");
    sight.weightG = 99.2;
    sight.priceUsd = 429.4;
    catalog.gear.append(sight);
    // Copied after the sight is filled in, so it shares the model and category; the price, weight
    // and picture then have to be removed again.
    CatalogGear odd = sight;
    odd.brand = QStringLiteral("Oddity");
    odd.url = QStringLiteral("javascript:alert(1)");
    odd.image.clear();
    odd.priceUsd.reset();
    odd.weightG.reset();
    catalog.gear.append(odd);
    CatalogArrow shaft;
    shaft.brand = QStringLiteral("Kitshaft");
    shaft.model = QStringLiteral("Pro 1");
    shaft.category = QStringLiteral("target");
    shaft.msrpUsd = 540;
    // An unverified shaft is what brings up the estimate note in the arrow's rows.
    shaft.verified = false;
    catalog.arrows.append(shaft);
    return catalog;
}

GearItem item(QString category, QString brand, QString model)
{
    GearItem g;
    g.category = std::move(category);
    g.brand = std::move(brand);
    g.model = std::move(model);
    return g;
}

TEST(KitGearDetails, PopupRows)
{
    const CatalogData catalog = gearCatalog();

    // The owner's figures come first and the catalogue adds the picture, the link and the maker's
    // price. The capital in "Sight" does not prevent the match. Weight is shown in both units (3.5
    // oz × 28.35 = 99.2, so 99 g), and prices are rounded to whole dollars: 399.6 gives $400 and
    // 429.4 gives $429.
    GearItem own = item("Sight", "Kitsight", "Achieve XP");
    own.weightOz = 3.5;
    own.costUsd = 399.6;
    own.retailer = QStringLiteral("Lancaster");
    own.notes = QStringLiteral("Scope on 4x");
    GearDetails details = GearDetailsRules::forGearItem(own, catalog);
    EXPECT_EQ(details.title, "Kitsight Achieve XP");
    EXPECT_EQ(details.subtitle, "Sight");
    EXPECT_EQ(details.photoUrl, "https://example.invalid/achieve.png");
    EXPECT_EQ(details.infoUrl, "https://example.invalid/achieve");
    EXPECT_EQ(details.notes, "Scope on 4x");
    EXPECT_EQ(text(details.specs), text(Rows{{"Weight", "3.5 oz / 99 g"}, {"Cost", "$400 · Lancaster"}, {"Maker's price", "$429"}}));

    // With no weight of its own the item takes the catalogue's 99.2 g, which is 3.5 oz, and the
    // label says it is an estimate. A cost of 0 counts as not given, so it gets no row.
    GearItem estimate = item("Sight", "Kitsight", "Achieve XP");
    estimate.costUsd = 0;
    EXPECT_EQ(GearDetailsRules::forGearItem(estimate, catalog).specs,
              (Rows{{"Weight (catalog estimate)", "3.5 oz / 99 g"}, {"Maker's price", "$429"}}));

    // Without brand and model the category moves up to be the title and leaves no subtitle. A cost
    // without a retailer has no trailing separator.
    GearItem bare = item("Quiver", "", "");
    bare.costUsd = 25;
    details = GearDetailsRules::forGearItem(bare, catalog);
    EXPECT_EQ(details.title, "Quiver");
    EXPECT_FALSE(details.subtitle);
    EXPECT_EQ(text(details.specs), text(Rows{{"Cost", "$25"}}));

    // Each figure has its own precision: three decimals for the diameter, two for the length, one
    // for GPI (8.24 gives 8.2) and none for the total weight (412.4 gives 412). The subtitle,
    // price and note come from the catalogue shaft.
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Indoor");
    arrow.diameterIn = 0.2;
    arrow.lengthIn = 28.5;
    arrow.totalWeightGrains = 412.4;
    arrow.spine = 500;
    arrow.gpi = 8.24;
    arrow.catalogId = shaftId();
    details = GearDetailsRules::forArrow(arrow, catalog);
    EXPECT_EQ(details.subtitle, "target");
    EXPECT_EQ(text(details.specs), text(Rows{{"Diameter", "0.200 in"}, {"Length", "28.50 in"}, {"Spine", "500"}, {"GPI", "8.2 gr/in"},
                                   {"Total weight", "412 gr"}, {"Maker's price", "$540 / dozen"},
                                   {"Note", "GPI is an estimate, not maker-verified"}}));
    // Cutting the catalogue link removes the subtitle, the price and the note. Missing spine and
    // GPI values drop their rows instead of leaving them blank.
    arrow.catalogId.reset();
    arrow.spine.reset();
    arrow.gpi.reset();
    details = GearDetailsRules::forArrow(arrow, catalog);
    EXPECT_FALSE(details.subtitle);
    EXPECT_EQ(text(details.specs), text(Rows{{"Diameter", "0.200 in"}, {"Length", "28.50 in"}, {"Total weight", "412 gr"}}));
}

QString shaftId()
{
    // The id comes from a catalogue built anew, yet it has to match the shaft in the test's own
    // copy.
    return gearCatalog().arrows.last().id();
}

TEST(KitGearDetails, SheetsAndCards)
{
    const CatalogData catalog = gearCatalog();
    // Only http and https maker pages get the button; nothing known says so.
    GearDetailsView odd(GearDetailsRules::forGearItem(item("Sight", "Oddity", "Achieve XP"), catalog));
    EXPECT_EQ(odd.makerButton(), nullptr);
    EXPECT_TRUE(odd.showsNoDetails());

    GearItem own = item("Sight", "Kitsight", "Achieve XP");
    own.notes = QStringLiteral("Scope on 4x");
    own.costUsd = 120;
    for (const bool dark : {false, true}) {
        auto *sheet = new GearDetailsView(GearDetailsRules::forGearItem(own, catalog));
        auto host = kitHost(dark, sheet, QSize(420, 520));
        ASSERT_NE(sheet->makerButton(), nullptr);
        EXPECT_FALSE(sheet->showsNoDetails());
        kitShot(host.get(), QStringLiteral("gear_popup_accessory"), dark);

        // No catalogue id is set, so this sheet shows the arrow's own three measurements.
        ArrowProfile arrow;
        arrow.name = QStringLiteral("Outdoor");
        arrow.diameterIn = 0.166;
        arrow.lengthIn = 29;
        arrow.totalWeightGrains = 300;
        auto *arrowSheet = new GearDetailsView(GearDetailsRules::forArrow(arrow, catalog));
        auto arrowHost = kitHost(dark, arrowSheet, QSize(420, 260));
        kitShot(arrowHost.get(), QStringLiteral("gear_popup_arrow"), dark);

        auto *cards = new QWidget;
        auto *layout = new QVBoxLayout(cards);
        // The first string decides the form: with an explanation the card is full, without one it
        // is compact, and with no text at all the card hides itself.
        auto *full = new GearNeededCard(GearNudgeText{"Add it under Profile > Gear and this will use it.", "Add your bow"});
        auto *compact = new GearNeededCard(GearNudgeText{QString(), "No active bow"});
        auto *none = new GearNeededCard(std::nullopt);
        layout->addWidget(full);
        layout->addWidget(compact);
        layout->addWidget(none);
        auto cardHost = kitHost(dark, cards, QSize(420, 260));
        kitShot(cardHost.get(), QStringLiteral("gear_needed"), dark);
        EXPECT_FALSE(full->isCompact());
        EXPECT_TRUE(compact->isCompact());
        // The host is already shown at this point, so being invisible means that the card itself
        // is hidden, not that its page has yet to appear.
        EXPECT_FALSE(none->isVisible());
        EXPECT_NE(full->findChild<OpenGearButton *>(), nullptr);
        auto buttons = compact->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.first()->text(), "Open Gear");
    }

    int opened = 0;
    setGearScreenBuilder([&] {
        ++opened;
        return new QLabel(QStringLiteral("Gear"));
    });
    auto *card = new GearNeededCard(GearNudgeText{QString(), "No active bow"});
    auto host = kitHost(false, card);
    card->findChild<QPushButton *>()->click();
    EXPECT_EQ(opened, 1);
    // The builder is kept outside the test and captures a local counter by reference, so it must
    // be removed before that counter goes out of scope.
    setGearScreenBuilder(nullptr);
}

class KitAnalysisProgress : public ::testing::Test
{
protected:
    // Runs even when an assertion ends a test early, so reduced motion cannot leak into later
    // tests.
    void TearDown() override { AccessibilitySettings::instance().setReducedMotion(false); }
};

TEST_F(KitAnalysisProgress, RemarksByTickAndLiveLabel)
{
    AnalysisProgress::Options options;
    options.message = QStringLiteral("Your coach is thinking…");
    // A fixed seed makes the choice of remarks repeatable, and without its own ticks the view
    // moves on when the test calls tick(), one call standing for one second.
    options.seed = 123457;
    options.ownTicks = false;
    AnalysisProgress view(options);
    EXPECT_EQ(view.stopButton(), nullptr);
    std::vector<std::optional<QString>> seen;
    for (int s = 1; s <= 60; ++s) {
        view.tick();
        // Entry i holds the remark after i + 1 ticks. The first remark thus comes at 10 s (entry
        // 9), stays through 29 s (entry 28) and changes at 30 s (entry 29).
        seen.push_back(view.remark());
    }
    EXPECT_FALSE(seen[8]);  // 9 s
    EXPECT_EQ(seen[9], "Lining up the shot. Almost there.");
    EXPECT_EQ(seen[28], seen[9]);
    EXPECT_NE(seen[29], seen[28]);
    EXPECT_EQ(seen[59], "Still here and still working. Please do not close the app.");
    EXPECT_EQ(view.liveLabel(), "Your coach is thinking… Still here and still working. Please do not close the app.");
    EXPECT_EQ(view.remarkLabel()->text(), *seen[59]);

    int stops = 0;
    // Giving a stop callback is what creates the button. The new view has not been ticked, so its
    // live label is the message alone, with no remark after it.
    options.onStop = [&] { ++stops; };
    AnalysisProgress stoppable(options);
    ASSERT_NE(stoppable.stopButton(), nullptr);
    EXPECT_EQ(stoppable.stopButton()->text(), "Stop waiting");
    stoppable.stopButton()->click();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(stoppable.liveLabel(), "Your coach is thinking…");

    // Seeds differ from one view to the next when not given.
    AnalysisProgress::Options free;
    std::set<quint32> seeds;
    for (int i = 0; i < 5; ++i)
        seeds.insert(AnalysisProgress(free).seed());
    // More than one distinct value among five is enough, so a chance repeat does not fail the
    // test.
    EXPECT_GT(seeds.size(), 1u);
}

TEST_F(KitAnalysisProgress, StillFrameRippleAndScreenshots)
{
    // Set before the views below are built, so they should come up on the still frame without
    // animating.
    AccessibilitySettings::instance().setReducedMotion(true);
    const ArrowTargetColors colors{Qt::black, Qt::red, Qt::gray};
    // Draws one moment of the animation on a white 240 × 96 canvas, away from any widget or theme,
    // so pixels can be compared exactly.
    auto frame = [&](double t) {
        return kitRender(QSize(240, 96), Qt::white, [&](QPainter &p) { paintArrowTarget(p, QSizeF(240, 96), t, colors); });
    };
    // Target radius 40.32 at (195.68, 48); at t = 0.62 the ripple (f = 0.28) has radius 22.26.
    const QImage still = frame(AnalysisProgress::stillFrame);
    const QColor ripple = pixel(still, 195.68, 48 - 22.26);
    // The ripple is red blended over white, so the test asks for red well above green rather than
    // an exact colour. At t = 0.9 the same point must be plain white again.
    EXPECT_GT(ripple.red(), ripple.green() + 40);
    EXPECT_EQ(pixel(frame(0.9), 195.68, 48 - 22.26), QColor(Qt::white));
    // The arrow is stuck: its head ends just left of the target centre, its shaft reaches back L = 62.4 px.
    EXPECT_EQ(pixel(still, 195.68 - 4.032 - 20, 48), QColor(Qt::black));
    EXPECT_EQ(pixel(frame(0.3), 195.68 - 4.032 - 20, 48), QColor(Qt::white));

    for (const bool dark : {false, true}) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        AnalysisProgress::Options compact;
        compact.message = QStringLiteral("Finding arrows…");
        compact.compact = true;
        compact.ownTicks = false;
        auto *small = new AnalysisProgress(compact);
        AnalysisProgress::Options full;
        full.message = QStringLiteral("Your coach is thinking…");
        full.seed = 2;
        full.ownTicks = false;
        full.onStop = [] {};
        auto *large = new AnalysisProgress(full);
        // Twelve ticks go past the 10 s mark, so the screenshot includes a remark.
        for (int i = 0; i < 12; ++i)
            large->tick();
        layout->addWidget(small);
        layout->addWidget(large);
        auto host = kitHost(dark, column, QSize(360, 320));
        // Ticks move the remarks on but not the drawing: after twelve of them the frame is still
        // 0.62.
        EXPECT_DOUBLE_EQ(large->frame(), 0.62);
        EXPECT_FALSE(large->animating());
        kitShot(host.get(), QStringLiteral("analysis_progress"), dark);
    }
    AccessibilitySettings::instance().setReducedMotion(false);
}

TEST_F(KitAnalysisProgress, OverlayOnlyWhileBusy)
{
    auto *overlay = new AnalysisOverlay(new QLabel(QStringLiteral("Page content")), QStringLiteral("Analysing…"));
    auto host = kitHost(false, overlay, QSize(320, 200));
    EXPECT_FALSE(overlay->isBusy());
    EXPECT_EQ(overlay->progress(), nullptr);
    // The progress view exists while the overlay is busy and is gone again afterwards, so the
    // pointer from progress() should be fetched anew each time. The overlay was given no stop
    // callback here, hence no button.
    overlay->setBusy(true);
    ASSERT_NE(overlay->progress(), nullptr);
    EXPECT_EQ(overlay->progress()->stopButton(), nullptr);
    kitShot(host.get(), QStringLiteral("analysis_overlay"), false);
    overlay->setBusy(false);
    EXPECT_EQ(overlay->progress(), nullptr);
}

class KitOverlayPictures : public ::testing::Test
{
protected:
    // Saves a plain picture with a white cross and returns its path. Painting ends before the
    // save, so the file has the finished image.
    QString picture(const QString &name, QColor color)
    {
        QImage image(160, 200, QImage::Format_ARGB32);
        image.fill(color);
        QPainter p(&image);
        p.setPen(QPen(Qt::white, 6));
        p.drawLine(80, 30, 80, 170);
        p.drawLine(30, 80, 130, 80);
        p.end();
        const QString path = dir.file(name);
        image.save(path);
        return path;
    }

    // The registered store is a local of the test body, so the shared pointer must be cleared
    // before another test can use it.
    void TearDown() override { HistoryPictures::setInstance(nullptr); }
    TempDataDir dir;
};

TEST_F(KitOverlayPictures, StatesAndGrid)
{
    HistoryPictures pictures;
    pictures.setCacheFolder(dir.file("cache"));
    HistoryPictures::setInstance(&pictures);

    OverlayPicture::Options missing;
    // The path leads to no file and no remote name is given, so there is nothing to wait for: the
    // widget is hidden straight away.
    missing.localPath = dir.file("gone.jpg");
    OverlayPicture nothing(missing);
    EXPECT_EQ(nothing.state(), OverlayPicture::State::none);
    EXPECT_TRUE(nothing.isHidden());

    // A remote name that is not cached (signed out): the placeholder, then nothing.
    missing.remoteName = QStringLiteral("form_0f8e2a4c-1b2d-4e5f-8a9b-0c1d2e3f4a5b.jpg");
    OverlayPicture remote(missing);
    EXPECT_EQ(remote.state(), OverlayPicture::State::loading);
    ASSERT_TRUE(waitUntil([&] { return remote.state() != OverlayPicture::State::loading; }));
    EXPECT_EQ(remote.state(), OverlayPicture::State::none);

    // A cached copy answers; a damaged file leaves an empty frame.
    QDir().mkpath(dir.file("cache"));
    // The folder must be made first, as QFile::copy does not create it. The cached name has "_0"
    // before the suffix of the remote name. The data is PNG under a .jpg name and still loads, so
    // the content decides the format. The local path stays missing, which leaves the cached copy
    // as the source.
    QFile::copy(picture("p.png", Qt::darkGreen), dir.file("cache/form_1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d_0.jpg"));
    missing.remoteName = QStringLiteral("form_1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d.jpg");
    OverlayPicture cached(missing);
    ASSERT_TRUE(waitUntil([&] { return cached.state() != OverlayPicture::State::loading; }));
    EXPECT_EQ(cached.state(), OverlayPicture::State::picture);
    QDialog *big = cached.enlarge();
    ASSERT_NE(big, nullptr);
    big->close();

    const QList<PhasePictureGrid::Phase> phases{{picture("a.png", Qt::darkBlue), "Draw start", {}},
                                                {picture("b.png", Qt::darkRed), "Mid-draw", {}},
                                                {picture("c.png", Qt::darkCyan), "Anchor", {}}};
    for (const bool dark : {false, true}) {
        auto *grid = new PhasePictureGrid(phases, 0);
        auto host = kitHost(dark, grid, QSize(424, 720));
        const auto shown = grid->pictures();
        ASSERT_EQ(shown.size(), 3);
        // Two columns with an 8 px gap: the host is 424 wide less 12 px margins, which leaves 400,
        // so each picture gets (400 - 8) / 2 = 196. The third one wraps to the second row, below
        // the first.
        const int w = (grid->width() - 8) / 2;
        EXPECT_NEAR(shown[0]->width(), w, 1);
        EXPECT_EQ(shown[0]->y(), shown[1]->y());
        EXPECT_GT(shown[2]->y(), shown[0]->y());
        EXPECT_EQ(shown[2]->x(), shown[0]->x());
        const QImage shot = kitShot(host.get(), QStringLiteral("phase_grid"), dark);
        // The caption chip sits 8 px in from the lower left corner of the frame.
        const QPoint chip = shown[0]->mapTo(host.get(), QPoint(14, shown[0]->heightForWidth(shown[0]->width()) - 14));
        // The picture's own dark blue (0, 0, 128) has a lightness of 64, so a value under 60 needs
        // the darker chip on top. The limit is the same in both themes.
        EXPECT_LT(shot.pixelColor(chip).lightness(), 60);
    }
    EXPECT_TRUE(PhasePictureGrid({}, 0).isHidden());
}

TEST_F(KitOverlayPictures, ThumbnailFallsBackToPlaceholder)
{
    HistoryPictures pictures;
    pictures.setCacheFolder(dir.file("cache"));
    HistoryPictures::setInstance(&pictures);
    // Builds a fresh label on every call, so no two thumbnails share a placeholder.
    auto makePlaceholder = [] {
        auto *label = new QLabel;
        label->setPixmap(stockIcon(QStringLiteral("camera_alt")).pixmap(20, 20));
        return label;
    };
    // This file exists but cannot be decoded, a different case from a missing path; it too must
    // leave the placeholder in view.
    QFile damaged(dir.file("bad.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    HistoryThumb good(picture("t.png", Qt::darkGreen), std::nullopt, 0, makePlaceholder());
    HistoryThumb bad(dir.file("bad.jpg"), std::nullopt, 0, makePlaceholder());
    // A remote name with no local path and nothing in the cache folder, so the placeholder has to
    // remain after the events are processed.
    HistoryThumb remote(std::nullopt, QStringLiteral("draw_z_1.jpg"), 0, makePlaceholder());
    QCoreApplication::processEvents();
    EXPECT_TRUE(good.showsPicture());
    EXPECT_FALSE(bad.showsPicture());
    EXPECT_FALSE(remote.showsPicture());
}

} // namespace
