// The form tools in the running program, by clicks: the form check with a picked photo,
// its coaching notes, history and deletion; the draw-cycle analysis of a recorded clip
// with hosted phases, notes, the overlay video and deletion; the level and the replay.

#include "app/app_shell.h"
#include "common/dev_backend.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/app_database.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "features/form/pose/pose_estimator.h"
#include "features/form/ui/delay_replay_screen.h"
#include "features/form/ui/draw_cycle_screen.h"
#include "features/form/ui/form_analysis_screen.h"
#include "features/tools/ui/level/level_screen.h"
#include "features/form/ui/phase_section.h"
#include "features/form/ui/score_widgets.h"
#include "features/form/video/video_tool.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_share_sheet.h"
#include "platform/ui/media_picker.h"
#include "sensors/device_sensors.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/road_support.h"
#include "widgets/expandable_section.h"
#include "widgets/expand_tile.h"
#include "widgets/navigation_stack.h"
#include "test_paths.h"
#include "ui/form/stand_in_picker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test model where the program looks for the pose model, for the life of the object.
class PlacedModel
{
public:
    PlacedModel() : _path(PoseEstimator::bundledModelPath())
    {
        // Remembers whether the place was empty. A model that is already there is neither replaced
        // now nor removed by the destructor.
        _placed = !QFileInfo::exists(_path);
        // QFile::copy does not create missing folders, so the folder has to exist first.
        QDir().mkpath(QFileInfo(_path).path());
        if (_placed)
            QFile::copy(QStringLiteral(QUIVORA_TEST_MODELS "/pose_test.onnx"), _path);
    }
    ~PlacedModel()
    {
        if (_placed)
            QFile::remove(_path);
    }

private:
    QString _path;
    bool _placed = false;
};

// Stands in for the motion sensor: it hands the program a stream and keeps a pointer to it,
// through which the test delivers readings.
class Sensors final : public SensorSource
{
public:
    std::unique_ptr<SensorStream> accelerometer() override
    {
        auto stream = std::make_unique<SensorStream>();
        // Taken before the return gives ownership to the caller. The QPointer turns null when that
        // stream is destroyed, so a stream of the light pass cannot be mistaken for one of the
        // dark pass.
        last = stream.get();
        return stream;
    }
    std::unique_ptr<SensorStream> barometer() override { return nullptr; }
    QPointer<SensorStream> last;
};

// Skips hidden widgets of the same name, such as those on a page further down the stack. It gives
// null when none is visible, which lets the waits below poll it until the widget appears.
template<class T = QPushButton>
T *shownNamed(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// The coaching hub's visible entry card called `title`.
QWidget *hubEntry(QWidget *root, const QString &title)
{
    // The class is matched by its name as text, so the card's own header is not needed here.
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->inherits("coaching_parts::TapCard") && w->accessibleName() == title && w->isVisible())
            return w;
    return nullptr;
}

// Looks in the active modal dialog alone, so a button with the same text on the page behind it is
// not found. Null means that no dialog is open yet or that it has no such button.
QPushButton *dialogButton(const QString &text)
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog)
        return nullptr;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Makes the clip that the media picker hands out and returns its path, or an empty string when
// FFmpeg fails. It dereferences ffmpegPath(), so the caller must first check that FFmpeg was
// found.
QString recordedClip(const QString &folder)
{
    const QString clip = QDir(folder).filePath(QStringLiteral("draw.mp4"));
    // Ten seconds at 30 frames a second: a dark 180 × 420 block on a plain 720 × 1280 ground. The
    // block stands at x = 120 until second 3, moves right at 180 pixels a second and stands at 480
    // from second 5 on; at second 4 it is at 120 + 180 = 300. The inner quotes keep the commas of
    // the expression from splitting the filter chain.
    const ToolRun run = runTool(
        *ffmpegPath(),
        {"-y", "-f", "lavfi", "-i", "color=c=0x8a9a8a:s=720x1280:r=30:d=10", "-f", "lavfi", "-i",
         "color=c=0x303840:s=180x420:r=30:d=10", "-filter_complex",
         "[0][1]overlay=x='if(between(t,3,5),120+(t-3)*180,if(gt(t,5),480,120))':y=420", "-t", "10", "-pix_fmt",
         "yuv420p", "-c:v", "libx264", clip},
        waitLimitMs);
    return run.succeeded() ? clip : QString();
}

// Gives codec, width and height of the first video stream as one line, such as "h264,720,1280";
// trimming removes the line break at its end.
QString probe(const QString &video)
{
    const ToolRun run = runTool(QStringLiteral("ffprobe"),
                                {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=codec_name,width,height", "-of", "csv=p=0", video},
                                waitLimitMs);
    return run.standardOutput.trimmed();
}

// The road's stand-ins for the picker, the share sheet and the motion sensor, in place
// for the life of the object: a test that ends early leaves no pointer to them behind.
class StandIns
{
public:
    StandIns()
    {
        MediaPicker::setCurrent(&picker);
        setAppShareSheet(&sheet);
        DeviceSensors::instance().setSource(&sensors);
    }
    ~StandIns()
    {
        DeviceSensors::instance().setSource(nullptr);
        setAppShareSheet(nullptr);
        MediaPicker::setCurrent(nullptr);
    }
    // The program holds the addresses of this object's members, and a copy's destructor would
    // clear them while the first object is still in use.
    StandIns(const StandIns &) = delete;
    StandIns &operator=(const StandIns &) = delete;

    StandInPicker picker;
    RecordingShareSheet sheet;
    Sensors sensors;
};

} // namespace

TEST(FormScreensRoad, FormCheckDrawCycleLevelAndReplayByClicks)
{
    // Has to come before recordedClip(), which uses the path without checking it.
    if (!ffmpegPath())
        GTEST_SKIP() << "FFmpeg is not installed";
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    // Points the program at the local backend for the length of the test; set before the program
    // is built.
    const ScopedVariable url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    const ScopedVariable key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    const PlacedModel model;
    QTemporaryDir media;

    // A 720 × 1280 photo, so that the test model's joints lie inside it.
    QImage photo(720, 1280, QImage::Format_RGB32);
    photo.fill(QColor(150, 170, 160));
    QPainter(&photo).fillRect(QRect(300, 600, 200, 420), QColor(50, 60, 70));
    StandIns standIns;
    StandInPicker &picker = standIns.picker;
    RecordingShareSheet &sheet = standIns.sheet;
    Sensors &sensors = standIns.sensors;
    picker.photo = QDir(media.path()).filePath(QStringLiteral("full_draw.jpg"));
    photo.save(picker.photo, "jpg", 90);
    picker.video = recordedClip(media.path());
    // An empty path means the clip could not be made, and the draw-cycle part would have nothing
    // to analyse.
    ASSERT_FALSE(picker.video.isEmpty());

    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The answers are queued in the order in which the road asks for them: the form check's
        // note, the phase boundaries, then the draw cycle's note.
        backend.queueAi({{"mode", ""}, {"body", QJsonObject{{"text", "Draw elbow a touch higher; the rest is sound."}}}});
        backend.queueAi({{"mode", "draw-cycle-phases"},
                         {"body", QJsonObject{{"text", "```json\n{\"drawStartEndsAt\": 3, \"midDrawEndsAt\": 6, "
                                                       "\"anchorEndsAt\": 10}\n```"}}}});
        backend.queueAi({{"mode", ""}, {"body", QJsonObject{{"text", "Hold the anchor a beat longer."}}}});
        // The recording sheet is shared by both passes. Without this, the file exported in the
        // light pass would already satisfy the dark pass's wait for an export.
        sheet.files.clear();

        RunningProgram program({seedGuestArcher, {}, {}, {}});
        MainWindow &window = program.window();
        window.resize(1280, 800);
        QApplication::processEvents();
        // The window with `focus` scrolled into view and an open sheet drawn where it stands.
        const auto snap = [&](const char *step, const std::function<QWidget *()> &focus = {}) {
            // Pending rebuilds and their scroll restores first: they would undo the scrolling.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            // The widget is looked up here rather than by the caller, because the rebuilds just
            // processed may have replaced it.
            QWidget *target = focus ? focus() : nullptr;
            // Climbs from the widget to the nearest scroll area around it and stops there, leaving
            // outer areas as they are.
            for (QWidget *w = target; w; w = w->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(w)) {
                    area->ensureWidgetVisible(target, 0, 40);
                    break;
                }
            QPixmap shot = window.grab();
            // Grabbing the window does not include a dialog, which is a window of its own. It is
            // painted on top at its place on the screen, over a dimmed background.
            if (QWidget *sheet = QApplication::activeModalWidget()) {
                QPainter painter(&shot);
                painter.fillRect(shot.rect(), QColor(0, 0, 0, 90));
                painter.drawPixmap(window.mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0))), sheet->grab());
            }
            EXPECT_TRUE(shot.save(
                testArtifactDir() + QStringLiteral("/form_road_%1_%2.png").arg(QString::fromLatin1(step), themeName)));
        };
        AppDatabase &db = program.registry().get<AppDatabase>();

        // Coaching → Form check → Add photo.
        pressKey(&window, Qt::Key_2, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return hubEntry(&window, QStringLiteral("Form check")) != nullptr; }));
        road::click(hubEntry(&window, QStringLiteral("Form check")));
        auto *check = road::shown<FormAnalysisScreen>(&window);
        ASSERT_TRUE(check);
        road::click(shownNamed(check, QStringLiteral("addPhoto")));
        // Waits for the saved entry as well as for the end of the analysis, since the checks below
        // read it from the repository. On a timeout the run's own error is printed.
        ASSERT_TRUE(waitUntil([&] { return !check->run().state().analysing && check->run().state().savedEntryId; }))
            << check->run().state().error.value_or(QString()).toStdString();
        ASSERT_TRUE(check->run().state().result);
        snap("1_scores", [&] { return road::shown<OverallScoreCard>(check); });
        ASSERT_TRUE(waitUntil([&] { return shownNamed(check, QStringLiteral("getCoaching")) != nullptr; }));
        road::click(shownNamed(check, QStringLiteral("getCoaching")));
        ASSERT_TRUE(waitUntil([&] { return check->run().state().coachingNote.has_value(); }))
            << check->run().state().coachingError.value_or(QString()).toStdString();
        snap("2_notes", [&] { return shownNamed<QWidget>(check, QStringLiteral("coachingCard")); });
        FormCheckRepository &forms = program.registry().get<FormCheckRepository>();
        // Asserted rather than expected, because first() on an empty list is not allowed.
        ASSERT_EQ(forms.all().size(), 1);
        // A copy, so that the thumbnail's path can still be checked after the entry has been
        // deleted.
        const FormCheckEntry saved = forms.all().first();
        EXPECT_EQ(saved.coachingNote, QStringLiteral("Draw elbow a touch higher; the rest is sound."));
        ASSERT_TRUE(saved.thumbnailPath);
        EXPECT_TRUE(QFileInfo::exists(*saved.thumbnailPath));
        EXPECT_EQ(program.registry().get<CoachingLogRepository>().entries().size(), 1);

        ASSERT_TRUE(waitUntil([&] { return shownNamed<QWidget>(check, QStringLiteral("formHistoryRow")) != nullptr; }));
        road::click(shownNamed<QWidget>(check, QStringLiteral("formHistoryRow")));
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        snap("3_sheet");
        // The sheet is modal and would keep the delete button behind it from being used.
        QApplication::activeModalWidget()->close();
        QApplication::processEvents();
        road::click(shownNamed<QWidget>(check, QStringLiteral("deleteCheck")));
        ASSERT_TRUE(waitUntil([] { return dialogButton(QStringLiteral("Delete")) != nullptr; }));
        EXPECT_TRUE(dialogButton(QStringLiteral("Keep it")));
        road::click(dialogButton(QStringLiteral("Delete")));
        ASSERT_TRUE(waitUntil([&] { return forms.all().isEmpty(); }));
        EXPECT_FALSE(QFileInfo::exists(*saved.thumbnailPath)) << "the skeleton copy goes with its check";
        EXPECT_TRUE(check->run().state().result) << "the result on screen stays";

        // Coaching → (More analysis) → Draw-cycle analysis → Add video.
        program.shell()->currentStack()->pop();
        QApplication::processEvents();
        // The entry may be folded away under the further section; that section is opened just when
        // the entry is not visible.
        if (!hubEntry(&window, QStringLiteral("Draw-cycle analysis"))) {
            auto *more = road::shown<MoreSection>(&window);
            ASSERT_TRUE(more);
            road::click(more->tile());
        }
        ASSERT_TRUE(hubEntry(&window, QStringLiteral("Draw-cycle analysis")));
        road::click(hubEntry(&window, QStringLiteral("Draw-cycle analysis")));
        auto *draw = road::shown<DrawCycleScreen>(&window);
        ASSERT_TRUE(draw);
        road::click(shownNamed(draw, QStringLiteral("addVideo")));
        ASSERT_TRUE(waitUntil([&] { return !draw->run().state().analysing && draw->run().state().savedEntryId; }))
            << draw->run().state().error.value_or(QString()).toStdString();
        const DrawCycleState &s = draw->run().state();
        EXPECT_TRUE(s.trimNote);
        ASSERT_TRUE(s.entry);
        // Three boundaries cut the draw into four phases.
        EXPECT_EQ(s.entry->phases.size(), 4);
        EXPECT_GE(s.thumbs.size(), 2);
        snap("4_draw_result", [&] { return road::shown<PhaseSection>(draw); });
        road::click(shownNamed(draw, QStringLiteral("getCoaching")));
        ASSERT_TRUE(waitUntil([&] { return draw->run().state().coachingNote.has_value(); }));
        // Answers 3, 6 and 10 of the twelve frames sent stand for frames 7, 18 and 32 of 40.
        EXPECT_EQ(s.frames.size(), 40);
        // The numbers fit twelve frames spread evenly over indexes 0 to 39, with the answers
        // counted from 1: (3 - 1) × 39 / 11 = 7.1 gives 7, (6 - 1) × 39 / 11 = 17.7 gives 18, and
        // (10 - 1) × 39 / 11 = 31.9 gives 32.
        EXPECT_EQ(s.boundaries, (QList<int>{7, 18, 32}));
        snap("5_draw_notes", [&] { return shownNamed<QWidget>(draw, QStringLiteral("coachingCard")); });
        road::click(shownNamed(draw, QStringLiteral("exportOverlay")));
        // Both conditions are needed: before the export begins the first may already hold, and the
        // file shows that it reached the share sheet.
        ASSERT_TRUE(waitUntil([&] { return !draw->run().state().exporting && !sheet.files.isEmpty(); }));
        // The sheet recorded the video as bytes, while ffprobe reads a file, so it is written out
        // first.
        const QString exported = QDir(media.path()).filePath(sheet.files.first().fileName);
        QFile out(exported);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(sheet.files.first().bytes);
        // Closing flushes the bytes to disk before ffprobe opens the file.
        out.close();
        EXPECT_EQ(sheet.files.first().mimeType, QStringLiteral("video/mp4"));
        // The overlay video keeps the size of the recorded clip.
        EXPECT_EQ(probe(exported), QStringLiteral("h264,720,1280"));

        DrawCycleRepository &draws = program.registry().get<DrawCycleRepository>();
        ASSERT_EQ(draws.all().size(), 1);
        // Copied for the same reason as the form check: the image paths are needed after the
        // deletion.
        const DrawCycleEntry stored = draws.all().first();
        EXPECT_EQ(stored.coachingNote, QStringLiteral("Hold the anchor a beat longer."));
        EXPECT_EQ(stored.phases.size(), 4);
        for (const DrawPhaseResult &phase : stored.phases)
            EXPECT_TRUE(phase.imagePath && QFileInfo::exists(*phase.imagePath));
        // The second entry is the draw cycle's note. The first is still counted, so deleting the
        // form check did not take its note out of the log.
        EXPECT_EQ(program.registry().get<CoachingLogRepository>().entries().size(), 2);
        road::click(shownNamed<QWidget>(draw, QStringLiteral("deleteAnalysis")));
        ASSERT_TRUE(waitUntil([&] { return draws.all().isEmpty(); }));
        // The phase images must go with their analysis. The loop uses the copied paths, as the
        // repository is empty by now.
        for (const DrawPhaseResult &phase : stored.phases)
            EXPECT_FALSE(QFileInfo::exists(*phase.imagePath));
        snap("6_draw_deleted");

        // Tools → Level → Zero here; Tools → Delay replay → 20 s.
        pressKey(&window, Qt::Key_4, Qt::ControlModifier);
        QApplication::processEvents();
        road::click(road::tileOf(&window, QStringLiteral("Level")));
        auto *level = road::shown<LevelScreen>(&window);
        ASSERT_TRUE(level);
        // The stream exists once the level has asked the sensor source for it; a reading can be
        // delivered from then on.
        ASSERT_TRUE(waitUntil([&] { return sensors.last != nullptr; }));
        // Nearly all of gravity lies on the third axis, as for a device lying on its back, with a
        // slight tilt on the other two. This is why the zero is looked up under the "flat" setting
        // below.
        sensors.last->deliver({0.4, 0.2, 9.8});
        ASSERT_TRUE(waitUntil([&] { return shownNamed(level, QStringLiteral("zeroHere")) != nullptr; }));
        road::click(shownNamed(level, QStringLiteral("zeroHere")));
        EXPECT_TRUE(db.getSetting(QStringLiteral("level.zeroRoll.flat")));
        // Collects the texts of the visible message bars; hidden ones are left out, as they may
        // remain in the window.
        const auto shownMessages = [&window] {
            QStringList texts;
            for (QLabel *bar : window.findChildren<QLabel *>(QStringLiteral("messageBar")))
                if (bar->isVisible())
                    texts << bar->text();
            return texts;
        };
        // Exactly one message is required, which also makes the call to first() below valid.
        ASSERT_EQ(shownMessages().size(), 1);
        EXPECT_TRUE(shownMessages().first().startsWith(QStringLiteral("Zeroed.")));
        snap("7_level");
        program.shell()->currentStack()->pop();
        QApplication::processEvents();
        road::click(road::tileOf(&window, QStringLiteral("Delay replay")));
        auto *replay = road::shown<DelayReplayScreen>(&window);
        ASSERT_TRUE(replay);
        // The button is found by its text. If it were missing, nothing would be clicked and the
        // check of the delay below would fail.
        for (QPushButton *b : replay->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("20 s"))
                road::click(b);
        EXPECT_EQ(replay->replay().delay(), std::chrono::seconds(20));
        EXPECT_EQ(shownMessages(), QStringList()) << "the level's message stays with the level";
        snap("8_replay");
    }
}
