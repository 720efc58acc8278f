// A paper step's photo picked again by keys while its first photo is still being read
// (the hosted read held at the stand-in backend): the read ends and the step page is built
// anew with the file picker open over it. The picker's stand-in is parented to the widget
// the program hands it and runs its own event loop until the page it opened from has gone,
// as the real file dialog would.
#include "cloud/feedback_service.h"
#include "cloud/hosted/hosted_test_support.h"
#include "common/tear_image_generator.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "platform/ui/media_picker.h"
#include "ui/tuning/tune_fixture.h"
#include "ui/ui_test_support.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_keeper.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QJsonObject>
#include <QTimer>

#include <functional>

namespace {

// The file picker's stand-in: a modal dialog parented to the widget it is given, as the
// system's file dialog is, which runs its own loop until `answerWhen` holds and then
// hands over `photo`. `onOpen` runs on the loop's first turn.
class LoopingPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        ++opened;
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("standInDialog"));
        dialog.setWindowTitle(QStringLiteral("Choose a photo"));
        QElapsedTimer limit;
        limit.start();
        QTimer turn;
        turn.setInterval(2);
        bool first = true;
        QObject::connect(&turn, &QTimer::timeout, &dialog, [&] {
            if (std::exchange(first, false) && onOpen)
                onOpen();
            if (answerWhen && !answerWhen() && limit.elapsed() < waitLimitMs)
                return;
            answeredInTime = !answerWhen || answerWhen();
            dialog.accept();
        });
        turn.start();
        const bool accepted = dialog.exec() == QDialog::Accepted;
        return accepted ? std::optional(photo) : std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *) override { return std::nullopt; }

    QString photo;
    std::function<void()> onOpen;
    std::function<bool()> answerWhen;
    int opened = 0;
    bool answeredInTime = false;
};

QJsonObject tearReply(const QString &label)
{
    const QString text = QStringLiteral("{\"label\": \"%1\", \"confidence\": 0.9, \"reasoning\": \"Slit.\"}").arg(label);
    return {{"mode", "tear-read"}, {"status", 200}, {"body", QJsonObject{{"text", text}}}};
}

class FirmPickerOverRebuild : public TuneFixture
{
protected:
    FirmPickerOverRebuild() : device(backend), installed(device.client()), feedback(&device.client())
    {
        device.device.signUp(backend, QStringLiteral("archer@example.test"));
        registry.addExternal(feedback);
        addArcher();
        bow = addBow();
        MediaPicker::setCurrent(&picker);
        for (int i : {1, 2}) {
            photos << dir.file(QStringLiteral("tear%1.jpg").arg(i));
            generateTearImage(randomTearSpec(i, QStringLiteral("Nock left"), 0, 3.0, 3.4), i)
                .save(photos.last(), "JPEG", 92);
        }
    }
    ~FirmPickerOverRebuild() override { MediaPicker::setCurrent(nullptr); }

    // A paper-tuning session in a window that keeps the keys as the program's does.
    TuningSessionScreen *open()
    {
        TuningSessionScreen *screen = openSessionBesideRail(*bow.id, QStringLiteral("paper"), window, stack);
        new FocusKeeper(window.get());
        return screen;
    }
    QString storedPhoto(const TuningSessionScreen *screen) const
    {
        return tuningsteps::entryOf(screen->draft().steps, QStringLiteral("distance"))
            .value_or(StepEntry{})
            .value(QStringLiteral("photo"));
    }
    static QPushButton *pickButton(TuningSessionScreen *screen)
    {
        auto *field = screen->page() ? screen->page()->findChild<QWidget *>(QStringLiteral("photo-field")) : nullptr;
        return field ? field->findChild<QPushButton *>(QStringLiteral("pickPhoto")) : nullptr;
    }

    struct Installed
    {
        explicit Installed(BackendClient &client) { BackendClient::setInstance(&client); }
        ~Installed() { BackendClient::setInstance(nullptr); }
    };

    DevBackend backend;
    HostedDevice device;
    Installed installed;
    FeedbackService feedback;
    ScopedAppTheme theme{false};
    DesktopKeys keys;
    LoopingPicker picker;
    BowProfile bow;
    QStringList photos;
    std::unique_ptr<QWidget> window;
    NavigationStack *stack = nullptr;
};

TEST_F(FirmPickerOverRebuild, APhotoPickedWhileTheReadEndsIsKeptAndRead)
{
    TuningSessionScreen *screen = open();
    QPushButton *add = pickButton(screen);
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);

    // Enter on "Add photo": the first photo is picked at once and its read waits.
    backend.holdNext(QStringLiteral("/functions/v1/ai-coaching"), 1);
    backend.queueAi(tearReply(QStringLiteral("Nock left")));
    backend.queueAi(tearReply(QStringLiteral("Nock right")));
    picker.photo = photos[0];
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->readingStep() && !storedPhoto(screen).isEmpty(); }));
    settle();
    const QString first = storedPhoto(screen);
    QPushButton *replace = pickButton(screen);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->text(), QStringLiteral("Replace photo"));
    ASSERT_EQ(QApplication::focusWidget(), replace) << "the keys left the photo's button";

    // Enter again, where the keys are: the picker opens while the read runs, and the read
    // ends under it, which builds the step page anew without the field that opened it.
    const QPointer<QWidget> opener = replace;
    bool readingWhenOpened = false;
    picker.photo = photos[1];
    picker.onOpen = [&] {
        readingWhenOpened = screen->readingStep().has_value();
        backend.releaseHeld();
    };
    picker.answerWhen = [&] { return !opener && !screen->readingStep(); };
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return picker.opened == 2 && storedPhoto(screen) != first; }));
    EXPECT_TRUE(readingWhenOpened);
    EXPECT_TRUE(picker.answeredInTime) << "the step page was never built anew under the picker";

    // The photo picked there is the step's, and it is read in its turn.
    const QString second = storedPhoto(screen);
    EXPECT_TRUE(QFileInfo(second).isFile());
    EXPECT_EQ(QFileInfo(second).size(), QFileInfo(photos[1]).size());
    ASSERT_TRUE(waitUntil([&] { return !screen->readingStep() && !screen->fading(); }));
    settle();
    EXPECT_EQ(storedPhoto(screen), second);
    EXPECT_EQ(picker.opened, 2);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus == pickButton(screen)) << "the keys are not on the photo's button";
}

} // namespace
