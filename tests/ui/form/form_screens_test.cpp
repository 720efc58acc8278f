// The form score views and the form, draw-cycle, level and replay screens, headless,
// with screenshots in light and dark.

#include "cloud/history_pictures.h"
#include "engines/form/form_screens_test_support.h"
#include "features/form/ui/delay_replay_screen.h"
#include "features/form/ui/draw_cycle_screen.h"
#include "features/form/ui/form_analysis_screen.h"
#include "features/tools/ui/level/level_screen.h"
#include "features/form/ui/phase_section.h"
#include "features/form/ui/score_widgets.h"
#include "frame/manual_scheduler.h"
#include "ui/form/stand_in_picker.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/list_parts.h"
#include "widgets/photo_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A picture of a person-shaped figure at full draw, 400 × 600, as JPEG.
QString writeFigure(const QString &path)
{
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(QColor(196, 210, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 70, 80), 26, Qt::SolidLine, Qt::RoundCap));
    const Pose pose = fullDraw();
    // The joints' coordinates are used as pixel positions without scaling, so the picture shows
    // the very pose that fullDraw() reports.
    for (const auto &[a, b] : skeletonBones)
        p.drawLine(QPointF(pose.at(a).x, pose.at(a).y), QPointF(pose.at(b).x, pose.at(b).y));
    p.setBrush(QColor(60, 70, 80));
    p.drawEllipse(QPointF(205, 55), 30, 34);
    // Painting has to end before the image is saved; left to the destructor, the painter would
    // still be active on the image while it is written out.
    p.end();
    image.save(path, "jpg", 90);
    return path;
}

// Searches the whole tree below root and returns the first match, or null when there is none. Many
// callers use the result directly, so a renamed widget shows up as a crash rather than a failed
// expectation.
template<class T = QWidget>
T *named(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// isVisibleTo(root) asks whether a label would show if root did. Labels on hidden pages are left
// out, and the answer does not depend on root itself being on screen.
QStringList texts(QWidget *root)
{
    QStringList all;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            all << label->text();
    return all;
}

// A case-sensitive substring match within a single label; a sentence split over two labels is not
// found.
bool shows(QWidget *root, const QString &text)
{
    for (const QString &t : texts(root))
        if (t.contains(text))
            return true;
    return false;
}

// With "history" and dark set this gives form_history_dark.png in the artifact folder. The name is
// the whole key, so two shots with the same name and theme would overwrite each other.
QString shotPath(const QString &name, bool dark)
{
    return testArtifactDir() + QStringLiteral("/form_") + name + (dark ? QStringLiteral("_dark.png")
                                                                    : QStringLiteral("_light.png"));
}

} // namespace

TEST(FormScreensViews, ScoreColoursAndDials)
{
    QWidget host;
    // Set before the scheme is looked up, because both the expected colours and the tested ones
    // are asked for through this widget.
    host.setPalette(themePalette(false));
    const ColorScheme &scheme = listparts::schemeOf(&host);
    struct Case
    {
        double score;
        QRgb colour;
    };
    // Both sides of each limit are pinned: 80 is primary but 79.99 secondary, 60 is secondary but
    // 59.99 error. Scores outside 0 to 100 still get the colour of the nearest band, and NaN
    // counts as an error.
    const Case cases[] = {{80, scheme.primary},   {79.99, scheme.secondary}, {60, scheme.secondary},
                          {59.99, scheme.error},  {100, scheme.primary},     {150, scheme.primary},
                          {-5, scheme.error},     {std::nan(""), scheme.error}};
    for (const Case &c : cases)
        EXPECT_EQ(scoreColor(&host, c.score).rgba(), c.colour) << c.score;

    struct Dial
    {
        double score;
        double fraction;
        const char *label;
    };
    // The arc is clamped to 0..1 but the label is not: 150 fills the dial and still reads "150",
    // and -5 leaves it empty and reads "-5". The label is rounded to a whole number while the arc
    // keeps the fraction, so 84.5 gives 0.845 and "85".
    for (const Dial d : {Dial{150, 1, "150"}, Dial{-5, 0, "-5"}, Dial{84.5, 0.845, "85"}}) {
        ScoreDial dial({d.score, 44, 5, {}, {}, {}}, &host);
        EXPECT_DOUBLE_EQ(dial.fraction(), d.fraction);
        EXPECT_EQ(dial.label(), QString::fromLatin1(d.label));
    }
}

TEST(FormScreensViews, SkeletonWidthsAndMissingJoints)
{
    // The width is the shorter side divided by 110, held between 3 and 8. 500 / 110 is about 4.5
    // and stays; 200 / 110 is about 1.8 and is raised to 3; 1500 / 110 is about 13.6 and is cut to
    // 8.
    EXPECT_NEAR(SkeletonPainter::baseWidth({1000, 500}), 500.0 / 110, 1e-9);
    EXPECT_EQ(SkeletonPainter::baseWidth({200, 200}), 3);
    EXPECT_EQ(SkeletonPainter::baseWidth({2000, 1500}), 8);

    // Picture and canvas are both 200 × 200, so a landmark's coordinates are also its pixel. The
    // background is fully transparent, which lets a pixel's alpha tell whether anything was
    // painted there.
    const auto render = [](const Landmarks &landmarks) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        SkeletonPainter painter(std::make_shared<const Landmarks>(landmarks), {200, 200}, Qt::yellow, Qt::red);
        QPainter p(&image);
        painter.paintInto(p, {200, 200});
        return image;
    };
    const QImage empty = render({});
    // Samples a grid of 29 × 29 points instead of every pixel. ASSERT stops at the first painted
    // one, where EXPECT could report hundreds.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);
    // One shoulder and its elbow's partner missing: a dot, no bone toward the other shoulder.
    const QImage lone = render({{Joint::leftShoulder, {50, 100}}});
    // The dot takes the second colour handed to the painter. The pixel 70 to the right at the same
    // height lies where a line across the shoulders would run, and it must stay clear.
    EXPECT_EQ(QColor(lone.pixel(50, 100)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(lone.pixel(120, 100)), 0);
}

TEST(FormScreensViews, StripHighlightsOnlyAnOfferedFrame)
{
    // Frame 1 is selected but the strip offers only 0 and 3, so nothing is highlighted and frame 1
    // has no tile. The second strip selects frame 3, which is offered.
    ThumbnailStrip strip({"a", "b", "c", "d"}, {0, 3}, {50, 60, 70, 80}, 1, [](int) {});
    EXPECT_FALSE(strip.highlighted());
    EXPECT_TRUE(strip.tileFor(3));
    EXPECT_FALSE(strip.tileFor(1));
    ThumbnailStrip chosen({"a", "b", "c", "d"}, {0, 3}, {50, 60, 70, 80}, 3, [](int) {});
    EXPECT_EQ(chosen.highlighted(), 3);
}

// Replaces the slow steps in `n` with callables that answer at once, so a run started by a test
// can finish during settle(). Tests override single callables, such as the estimate, to force one
// state. The stored* helpers need addArcher() first, because they dereference the active archer's
// id.
class FormScreensUi : public FormRunFixture
{
protected:
    void SetUp() override
    {
        FormRunFixture::SetUp();
        photo = writeFigure(dir.file(QStringLiteral("photo.jpg")));
        for (int i = 0; i < 12; ++i)
            frames << writeFigure(dir.file(QStringLiteral("frame%1.jpg").arg(i)));
        // Returns the twelve drawn frames whatever path is asked for, so no test needs a real
        // clip. The caption "Frame 1 of 12" depends on this count.
        n.readClip = [this](const QString &) {
            return ready(ClipFrames{ActiveWindow{1000, 5000, 8'000'000}, FrameSet{frames, 333, false}});
        };
        n.saveBestFrame = [this](const QStringList &, const QList<double> &) { return std::optional<QString>(photo); };
        // Answers that no boundaries were found; the run still has to come up with its four
        // phases.
        n.phaseBoundaries = [](const QStringList &, const QList<double> &) {
            return ready(std::optional<QList<int>>());
        };
        n.exportOverlay = [](std::chrono::microseconds, const QStringList &, const QList<Landmarks> &) {
            return ready(EncodeResult{});
        };
        n.saveOverlay = [this](const QString &, const Landmarks &, const QString &, const QString &) {
            return ready(std::optional<QString>(photo));
        };
        // The frames of the clip read a little differently each.
        for (int i = 0; i < frames.size(); ++i) {
            // The wrist offset repeats every 4 frames (0, 6, 12, 18) and the elbow offset every 3
            // (0, -4, -8). The pair therefore repeats only after 12 frames, and no two frames of
            // the clip share a pose.
            Pose pose = fullDraw(0.9);
            pose[Joint::leftWrist].y += 6 * (i % 4);
            pose[Joint::rightElbow].y -= 4 * (i % 3);
            poses[frames[i]] = pose;
        }
    }

    // Grabs `page` (and an open sheet) as form_<name>_{light,dark}.png.
    static void save(QWidget *page, const QString &name, bool dark)
    {
        // Lets pending results and layout finish first, or the shot could show a half-built page.
        settle();
        EXPECT_TRUE(page->grab().save(shotPath(name, dark)));
    }
    // The sheet is found as the active modal widget, so it must be open already and no other
    // dialog may lie above it. It is closed again afterwards, so that the next lookup doesn't find
    // it. A failed ASSERT leaves this helper only; the calling test carries on.
    static void saveSheet(const QString &name, bool dark)
    {
        settle();
        QWidget *sheet = QApplication::activeModalWidget();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->grab().save(shotPath(name, dark)));
        sheet->close();
        settle();
    }
    FormCheckEntry storedCheck(int daysAgo, double overall, std::optional<QString> note = std::nullopt)
    {
        FormCheckEntry entry;
        entry.archerId = *archers->active()->id;
        entry.overall = overall;
        entry.metrics = sixMetrics(overall);
        // Pulls one metric 12 below the others so that the check has a clear weak spot: an overall
        // of 58 gives five metrics built from 58 and one at 46.
        entry.metrics[4].score = overall - 12;
        entry.recordedAt = clock.now().addDays(-daysAgo);
        entry.sourcePath = photo;
        entry.thumbnailPath = photo;
        entry.coachingNote = note;
        return forms->add(entry);
    }
    DrawCycleEntry storedAnalysis(int daysAgo, double overall, const QString &weakest)
    {
        DrawCycleEntry entry;
        entry.archerId = *archers->active()->id;
        entry.overall = overall;
        entry.recordedAt = clock.now().addDays(-daysAgo);
        for (const char *name : {"Draw start", "Mid-draw", "Anchor", "Release"}) {
            const QString phase = QString::fromLatin1(name);
            // One phase drops by 15 and three rise by 5, so the four still average to the overall:
            // 61 gives 46, 66, 66 and 66. A `weakest` that matches none of the names would leave
            // all four at overall + 5.
            const double score = phase == weakest ? overall - 15 : overall + 5;
            entry.phases << DrawPhaseResult{phase, score, QStringLiteral("Stance"), score - 4, sixMetrics(score), photo};
        }
        entry.coachingNote = QStringLiteral("Hold the anchor a beat longer before the release.");
        return draws->add(entry);
    }

    // A fresh copy of the photo, as the picker stores one: the analysis owns it.
    QString picked()
    {
        // The counter gives each pick a new path. QFile::copy refuses to overwrite, and a run that
        // deletes its picture must not take the shared photo with it.
        const QString copy = dir.file(QStringLiteral("picked_%1.jpg").arg(++picks));
        QFile::copy(photo, copy);
        return copy;
    }

    QString photo;
    QStringList frames;
    int picks = 0;
};

TEST_F(FormScreensUi, FormCheckStatesInLightAndDark)
{
    addArcher();
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        // Waiting for the pose.
        Pending<PoseEstimate> slow;
        // The answer stays open until finish() is called below, which holds the screen in its
        // waiting state for the shot.
        n.estimate = [&](const QString &) { return slow.future(); };
        {
            FormAnalysisScreen screen(n);
            screen.resize(480, 1000);
            screen.show();
            screen.run().analyse(picked());
            save(&screen, QStringLiteral("check_waiting"), dark);
            EXPECT_EQ(named<QPushButton>(&screen, QStringLiteral("addPhoto"))->accessibleName(), QStringLiteral("Working"));
            screen.run().stopAnalysing();
        }
        // The answer arrives after the run was stopped and its screen destroyed; settle() gives it
        // the chance to be delivered before the next state is set up.
        slow.finish(PoseEstimate{});
        settle();

        // `second` is what the rescue request answers with: the first case gets six metrics back,
        // the other two get nothing. `pose` is what the estimator reports for the picture.
        struct State
        {
            const char *name;
            double jointScore;
            std::optional<QList<FormMetric>> second;
            std::optional<Pose> pose;
        };
        Pose hidden = fullDraw();
        // Only the shoulders drop to 0.1; the other joints keep their scores, so the issue comes
        // from two unsure joints and not from an empty pose.
        hidden[Joint::leftShoulder].score = hidden[Joint::rightShoulder].score = 0.1;
        const State states[] = {{"check_rescued", 0.5, sixMetrics(84), fullDraw(0.5)},
                                {"check_unsure", 0.5, std::nullopt, fullDraw(0.5)},
                                {"check_issue", 0.9, std::nullopt, hidden}};
        for (const State &state : states) {
            n.estimate = [&](const QString &) { return ready(PoseEstimate{state.pose, kPictureSize}); };
            rescueAnswer = [&](const QString &) { return ready(state.second); };
            FormAnalysisScreen screen(n);
            screen.resize(480, 2000);
            screen.show();
            screen.run().analyse(picked());
            settle();
            save(&screen, QString::fromLatin1(state.name), dark);
        }
        n.estimate = [](const QString &) { return ready(PoseEstimate{fullDraw(), kPictureSize}); };
        FormAnalysisScreen screen(n);
        screen.resize(480, 2400);
        screen.show();
        screen.run().analyse(picked());
        settle();
        screen.run().getCoaching();
        settle();
        EXPECT_TRUE(shows(&screen, QStringLiteral("Keep the bow arm still.")));
        save(&screen, QStringLiteral("check_notes"), dark);
        // Empties the history so that the dark pass starts from the same content as the light one.
        for (FormCheckEntry entry : forms->all())
            forms->remove(*entry.id);
    }
}

TEST_F(FormScreensUi, FormHistoryListSheetAndDelete)
{
    addArcher();
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        // Two stored checks plus the one analysed below make three, the number at which the
        // analysis card is expected.
        storedCheck(9, 58);
        storedCheck(5, 66, QStringLiteral("Keep the bow shoulder down and let the draw elbow come around."));
        FormAnalysisScreen screen(n);
        screen.resize(480, 1400);
        screen.show();
        screen.run().analyse(picked());
        settle();
        ASSERT_TRUE(screen.run().state().savedEntryId);
        EXPECT_TRUE(named(&screen, QStringLiteral("formAnalysisCard"))) << "three checks make an analysis";
        save(&screen, QStringLiteral("history"), dark);

        const QList<FormCheckEntry> saved = forms->all();
        // The list is expected newest first: index 0 is the check just made and index 1 the one
        // from five days ago, which has a coaching note to show in the sheet.
        screen.showHistoryDetail(saved[1]);
        saveSheet(QStringLiteral("history_sheet"), dark);

        // Deleting the check on screen keeps the result shown.
        const FormCheckEntry current = saved.first();
        // Confirms that the newest entry really is the one on screen; otherwise the deletion below
        // would test an ordinary row.
        EXPECT_EQ(current.id, screen.run().state().savedEntryId);
        screen.askDelete(current);
        settle();
        // This depends on askDelete() returning while its dialog is still open. If it waited for
        // the answer, the click below would never be reached.
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        QPushButton *confirm = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Delete"))
                confirm = button;
        bool keepIt = false;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            keepIt = keepIt || button->text() == QStringLiteral("Keep it");
        EXPECT_TRUE(keepIt);
        ASSERT_TRUE(confirm);
        confirm->click();
        settle();
        // Three checks become two in the store and in the list, while the result on screen
        // outlives its own entry.
        EXPECT_EQ(forms->all().size(), 2);
        EXPECT_TRUE(screen.run().state().result);
        EXPECT_EQ(screen.findChildren<QWidget *>(QStringLiteral("formHistoryRow")).size(), 2);
        for (FormCheckEntry entry : forms->all())
            forms->remove(*entry.id);
    }
}

TEST_F(FormScreensUi, DrawCycleResultHistoryAndSheet)
{
    addArcher();
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        // Both stored analyses are weakest in the same phase and lie on different days, which
        // gives the trend card a history to draw on beside the new run.
        storedAnalysis(6, 61, QStringLiteral("Release"));
        storedAnalysis(3, 66, QStringLiteral("Release"));
        DrawCycleScreen screen(n);
        screen.resize(480, 3200);
        screen.show();
        // The path need not exist, since the replaced readClip ignores it.
        screen.run().analyse(QStringLiteral("/support/draw_cycle_videos/clip.mp4"));
        settle();
        const DrawCycleState &s = screen.run().state();
        ASSERT_TRUE(s.entry) << s.error.value_or(QString()).toStdString();
        EXPECT_EQ(named<QLabel>(&screen, QStringLiteral("frameCaption"))->text(),
                  QStringLiteral("Frame 1 of 12 -- Draw start"));
        EXPECT_TRUE(named(&screen, QStringLiteral("thumbnailStrip")));
        screen.run().getCoaching();
        settle();
        save(&screen, QStringLiteral("draw_result"), dark);
        EXPECT_EQ(screen.findChildren<PhaseSection *>().size(), 4);
        EXPECT_TRUE(named(&screen, QStringLiteral("drawTrendCard")));

        screen.showDetail(draws->all().last());
        saveSheet(QStringLiteral("draw_sheet"), dark);

        // Deleting a row: gone at once.
        const int rows = int(screen.findChildren<QWidget *>(QStringLiteral("drawHistoryRow")).size());
        // Takes the first button of this name. No dialog is looked up or answered here, unlike the
        // form check's deletion, so the click alone has to remove the row.
        named<QAbstractButton>(&screen, QStringLiteral("deleteAnalysis"))->click();
        settle();
        EXPECT_EQ(screen.findChildren<QWidget *>(QStringLiteral("drawHistoryRow")).size(), rows - 1);
        for (DrawCycleEntry entry : draws->all())
            draws->remove(*entry.id);
    }
}

// Runs the level tool without a sensor: readings are emitted by hand on the stream, and time moves
// only when the manual scheduler is advanced.
class FormScreensLevelScreen : public ::testing::Test
{
protected:
    void SetUp() override { db = AppDatabase::openFile(dir.file(QStringLiteral("level.db"))); }
    std::unique_ptr<LevelScreen> open()
    {
        auto tool = std::make_unique<LevelTool>(*db, timers, [this](LevelOrientation o) {
            auto stream = std::make_unique<LevelStream>(nullptr, o);
            // The tool takes ownership of the stream; this is a borrowed pointer to the latest one
            // created, for read() to emit on. It must not be used once that stream is gone.
            stream_ = stream.get();
            return stream;
        });
        auto screen = std::make_unique<LevelScreen>(std::move(tool));
        screen->resize(480, 1100);
        screen->show();
        settle();
        return screen;
    }
    void read(double roll, double pitch)
    {
        // LevelReading takes pitch first, the reverse of this helper's own order.
        emit stream_->reading(LevelReading{pitch, roll});
        settle();
    }

    // Declared before the database so that it is destroyed after it: the file is closed before its
    // folder is removed.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> db;
    ManualScheduler timers;
    LevelStream *stream_ = nullptr;
};

TEST_F(FormScreensLevelScreen, WaitingReadingAndNoReadings)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        auto screen = open();
        EXPECT_TRUE(named(screen.get(), QStringLiteral("levelWaiting")));
        EXPECT_TRUE(shows(screen.get(), QStringLiteral("Waiting for the tilt sensor...")));
        EXPECT_TRUE(shows(screen.get(), QStringLiteral("Phone lying flat on the sight bar or riser shelf.")));
        settle();
        EXPECT_TRUE(screen->grab().save(shotPath(QStringLiteral("level_waiting"), dark)));

        // Rounding to one decimal keeps the sign, so -0.04 reads "-0.0°". A pitch of 5 is under
        // the 10° limit and must not raise the warning; the roll of 12 below must.
        read(-0.04, 5);
        EXPECT_TRUE(shows(screen.get(), QStringLiteral("-0.0°")));
        EXPECT_FALSE(shows(screen.get(), QStringLiteral("Tilted more than 10°")));
        read(12, 0);
        EXPECT_TRUE(shows(screen.get(), QStringLiteral("Tilted more than 10°")));
        named<QPushButton>(screen.get(), QStringLiteral("zeroHere"))->click();
        settle();
        EXPECT_TRUE(named(screen.get(), QStringLiteral("clearZero")));
        // The zero is saved with one decimal under a key that names the phone's position, here
        // flat.
        EXPECT_EQ(db->getSetting(QStringLiteral("level.zeroRoll.flat")), QStringLiteral("12.0"));
        named<QPushButton>(screen.get(), QStringLiteral("hold"))->click();
        settle();
        EXPECT_EQ(named<QPushButton>(screen.get(), QStringLiteral("hold"))->text(), QStringLiteral("Resume"));
        read(14.3, 0);
        // 14.3 was emitted while on hold, so the raw roll stays at the 12.0 read before.
        EXPECT_EQ(screen->tool().rawRoll(), 12.0);
        EXPECT_TRUE(screen->grab().save(shotPath(QStringLiteral("level_reading"), dark)));
        // The zero lives in the database that both passes share. Left there, it would carry into
        // the dark pass, whose first reading is expected to show as -0.0°.
        named<QPushButton>(screen.get(), QStringLiteral("clearZero"))->click();
        settle();
        // Destroyed before the next screen opens, so that advancing the timers concerns the silent
        // screen alone.
        screen.reset();

        auto silent = open();
        // Moves the scheduler by exactly the watchdog's limit with no reading emitted, so the
        // message appears without any real waiting.
        timers.advance(LevelTool::watchdogMs);
        settle();
        EXPECT_TRUE(shows(silent.get(), QStringLiteral("No tilt readings")));
        EXPECT_TRUE(silent->grab().save(shotPath(QStringLiteral("level_no_readings"), dark)));
        named<QPushButton>(silent.get(), QStringLiteral("tryAgain"))->click();
        settle();
        EXPECT_TRUE(named(silent.get(), QStringLiteral("levelWaiting")));
    }
}

TEST(FormScreensReplayScreen, TenSecondsByDefaultAndStartStaysOff)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        auto screen = std::make_unique<DelayReplayScreen>();
        screen->resize(480, 760);
        screen->show();
        settle();
        // Holds `screen` by reference, so after the pointer is replaced below it reads the new
        // screen. With no button checked it returns an empty string, which fails the comparison
        // legibly.
        const auto checked = [&] {
            for (QPushButton *b : named(screen.get(), QStringLiteral("replayDelay"))->findChildren<QPushButton *>())
                if (b->isChecked())
                    return b->text();
            return QString();
        };
        EXPECT_EQ(checked(), QStringLiteral("10 s"));
        EXPECT_FALSE(named<QPushButton>(screen.get(), QStringLiteral("startReplay"))->isEnabled());
        EXPECT_TRUE(screen->grab().save(shotPath(QStringLiteral("replay"), dark)));
        for (QPushButton *b : named(screen.get(), QStringLiteral("replayDelay"))->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("20 s"))
                b->click();
        settle();
        EXPECT_EQ(checked(), QStringLiteral("20 s"));
        EXPECT_EQ(screen->replay().delay(), std::chrono::seconds(20));
        // A second screen in the same process starts at 10 s again although 20 s was chosen
        // before, so the choice belongs to one screen only.
        screen = std::make_unique<DelayReplayScreen>();
        settle();
        EXPECT_EQ(checked(), QStringLiteral("10 s")) << "the delay is not kept";
    }
}

namespace {

// Another device's history: only the backend holds the pictures. Records the versions asked for.
class RecordingPictures final : public HistoryPictures
{
public:
    void resolve(const std::optional<QString> &, const std::optional<QString> &remoteName, qint64 version,
                 const QObject *, FileHandler done) override
    {
        // Requests without a remote name are not recorded. The answer is given before returning
        // and says there is no picture.
        if (remoteName)
            versions << version;
        done(std::nullopt);
    }
    QList<qint64> versions;
};

} // namespace

// The form screens over a data folder of their own, with the picker's stand-in in place.
class MendFormScreens : public FormScreensUi
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it creates the photo and frames handed to the
        // picker. A still frame can serve as the video because readClip is replaced and never
        // opens it.
        FormScreensUi::SetUp();
        picker.photo = photo;
        picker.video = frames.first();
        MediaPicker::setCurrent(&picker);
    }
    void TearDown() override
    {
        // Both settings are static and point at objects belonging to a single test, so they are
        // cleared to keep later tests from reaching a destroyed one.
        MediaPicker::setCurrent(nullptr);
        HistoryPictures::setInstance(nullptr);
        FormScreensUi::TearDown();
    }
    QStringList stored(const char *folder) const
    {
        // Lists plain file names. A folder that does not exist also gives an empty list, so "no
        // copy left" holds whether or not the folder was ever created.
        return QDir(QDir(AppDatabase::supportDirectory()).filePath(QString::fromLatin1(folder))).entryList(QDir::Files);
    }

    // Order matters: the folder must exist before the variable below takes its path, and it is
    // removed only after the variable has been restored. Both are in place before SetUp() runs.
    TempDataDir data;
    ScopedVariable dataHome{"XDG_DATA_HOME", data.path().toUtf8()};
    StandInPicker picker;
};

TEST_F(MendFormScreens, APickTheModelCannotReadLeavesNoCopy)
{
    addArcher();
    n.estimate = [](const QString &) {
        return failing<PoseEstimate>(PoseEstimatorError(
            PoseEstimatorError::Kind::modelMissing,
            QStringLiteral("Form analysis isn't available on this installation: the pose model file is missing.")));
    };
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        {
            FormAnalysisScreen screen(n);
            screen.resize(480, 1000);
            screen.show();
            named<QPushButton>(&screen, QStringLiteral("addPhoto"))->click();
            settle();
            EXPECT_TRUE(shows(&screen, QStringLiteral("the pose model file is missing")));
            // The picked photo was to be analysed, but a failed estimate must leave nothing behind
            // in the support folder.
            EXPECT_EQ(stored("form_photos"), QStringList{});
            save(&screen, QStringLiteral("mend_check_no_model"), dark);
        }
        DrawCycleScreen screen(n);
        screen.resize(480, 1000);
        screen.show();
        named<QPushButton>(&screen, QStringLiteral("addVideo"))->click();
        settle();
        EXPECT_TRUE(shows(&screen, QStringLiteral("the pose model file is missing")));
        EXPECT_EQ(stored("draw_cycle_videos"), QStringList{});
        save(&screen, QStringLiteral("mend_draw_no_model"), dark);
    }
    EXPECT_TRUE(forms->all().isEmpty());
    EXPECT_TRUE(draws->all().isEmpty());

    // With the model in place, the entry keeps its copy.
    n.estimate = [](const QString &) { return ready(PoseEstimate{fullDraw(), kPictureSize}); };
    FormAnalysisScreen screen(n);
    screen.show();
    named<QPushButton>(&screen, QStringLiteral("addPhoto"))->click();
    settle();
    ASSERT_EQ(forms->all().size(), 1);
    EXPECT_EQ(stored("form_photos").size(), 1);
    // The counts alone would not show that the entry and the file belong together; this checks
    // that the saved path leads to a real file.
    EXPECT_TRUE(QFileInfo::exists(*forms->all().first().sourcePath));
}

TEST_F(MendFormScreens, HistoryPicturesAskForTheWholeUpdateTime)
{
    RecordingPictures pictures;
    HistoryPictures::setInstance(&pictures);
    addArcher();
    FormCheckEntry check;
    check.archerId = *archers->active()->id;
    check.overall = 70;
    check.metrics = sixMetrics(70);
    check.recordedAt = clock.now();
    // No such file exists here, as for an entry made on another device, so the screen has to ask
    // HistoryPictures for it.
    check.thumbnailPath = QStringLiteral("/elsewhere/form_photos/overlay_1.jpg");
    // The returned entry is kept because it carries the update time that the requests are compared
    // with.
    const FormCheckEntry storedCheck = forms->add(check);
    DrawCycleEntry draw;
    draw.archerId = check.archerId;
    draw.overall = 70;
    draw.recordedAt = clock.now();
    draw.phases << DrawPhaseResult{QStringLiteral("Draw start"), 70, QStringLiteral("Stance"), 66, sixMetrics(70),
                                   QStringLiteral("/elsewhere/draw_cycle_videos/phase_0_1.jpg")};
    const DrawCycleEntry storedDraw = draws->add(draw);
    struct Case
    {
        const char *screen;
        std::function<std::unique_ptr<QWidget>()> open;
        std::optional<QDateTime> updatedAt;
    };
    const Case cases[] = {
        {"form check", [this] { return std::make_unique<FormAnalysisScreen>(n); }, storedCheck.updatedAt},
        {"draw cycle", [this] { return std::make_unique<DrawCycleScreen>(n); }, storedDraw.updatedAt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        ASSERT_TRUE(c.updatedAt);
        // 2147483647 is the largest signed 32-bit value. A version squeezed through an int on its
        // way would no longer equal the full time, so the comparison below would catch it.
        ASSERT_GT(c.updatedAt->toMSecsSinceEpoch(), qint64(2147483647)) << "a time past 32 bits";
        // Drops the previous screen's requests, which carry the other entry's time.
        pictures.versions.clear();
        const std::unique_ptr<QWidget> screen = c.open();
        screen->show();
        settle();
        // Without a single request the loop below would pass with nothing checked.
        ASSERT_FALSE(pictures.versions.isEmpty());
        for (const qint64 version : pictures.versions)
            EXPECT_EQ(version, c.updatedAt->toMSecsSinceEpoch());
    }
}
