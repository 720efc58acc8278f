// Group analysis without a face chosen: a click on a face opens the photo picker. The
// picker (a modal dialog with its own event loop) opens only once the face list has
// delivered its click, and the page goes on from the answer, cancelled or picked.

#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"
#include "ui/scoring/photo/photo_score_support.h"
#include "ui/scoring/score_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The picker of the test: a modal stand-in that notes whether it opened while the face
// list was still delivering the click.
class WatchingPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        ++opened;
        openedInsideClick = openedInsideClick || clickInDelivery;
        return runStandInDialog(parent, QStringLiteral("Choose a photo")) ? answer : std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *) override { return std::nullopt; }

    std::optional<QString> answer;
    bool clickInDelivery = false;
    bool openedInsideClick = false;
    int opened = 0;
};

void clickRow(QListWidget *list, int row, WatchingPicker &picker)
{
    const QPointF at = QRectF(list->visualItemRect(list->item(row))).center();
    QWidget *viewport = list->viewport();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    picker.clickInDelivery = true;
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    picker.clickInDelivery = false;
}

struct PickCase
{
    const char *name;
    bool picked;
};

class LastGroupPhotoPicker : public ::testing::TestWithParam<PickCase>
{
};

TEST_P(LastGroupPhotoPicker, AFaceOpensThePickerAfterTheClickAndGoesOnFromItsAnswer)
{
    TempDataDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    WatchingPicker picker;
    if (GetParam().picked) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString file = dir.file(QStringLiteral("face.png"));
        ASSERT_TRUE(image.save(file));
        picker.answer = file;
    }
    MediaPicker::setCurrent(&picker);
    auto screen = std::make_unique<GroupPhotoCaptureScreen>(std::nullopt, std::nullopt, ArrowFinders{},
                                                           [](const PhotoGroupResult &) {});
    screen->resize(700, 700);
    screen->show();
    settleEvents();
    QPointer<QListWidget> faces = screen->findChild<QListWidget *>(QStringLiteral("formats"));
    ASSERT_TRUE(faces);
    ASSERT_GT(faces->count(), 0);

    clickRow(faces, 0, picker);
    EXPECT_TRUE(waitUntil([&] { return picker.opened > 0; }));
    settleEvents();
    MediaPicker::setCurrent(nullptr);

    EXPECT_EQ(picker.opened, 1);
    EXPECT_FALSE(picker.openedInsideClick) << "the picker ran its loop inside the face list's click";
    if (GetParam().picked) {
        auto *line = screen->findChild<QLabel *>(QStringLiteral("instruction"));
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->text().startsWith(QStringLiteral("Tap the exact centre"))) << line->text().toStdString();
    } else {
        QListWidget *again = screen->findChild<QListWidget *>(QStringLiteral("formats"));
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(LastAnswers, LastGroupPhotoPicker,
                         ::testing::Values(PickCase{"cancelled", false}, PickCase{"picked", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
