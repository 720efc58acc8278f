// "Create bow profile" on saving a tape without a bow: the bow form opens holding the
// bow's details typed on the tape screen, and the bow it stores carries them.

#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "frame/manual_scheduler.h"
#include "platform/print_service.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace firm_create_bow {

class FirmCreateBow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputMemory::instance().setScheduler(&memoryTimers);
        InputMemory::instance().init(services.database.get());
        setAppPrintService(&printer);
        setAppShareSheet(&sheet);
    }
    void TearDown() override
    {
        _looks.clear();
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setAppPrintService(nullptr);
        setAppShareSheet(nullptr);
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setScheduler(nullptr);
    }

    void type(TapeField f, const QString &text)
    {
        NumberField *field = screen->field(f);
        ASSERT_TRUE(field);
        field->lineEdit()->setText(text);
        emit field->lineEdit()->textEdited(text);
    }

    // A window the screen opened over itself (a dialog or a sheet) that `holds`.
    QWidget *openedWindow(const std::function<bool(QWidget *)> &holds) const
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != screen->window() && window->isVisible() && holds(window))
                return window;
        return nullptr;
    }
    static QPushButton *buttonIn(const QWidget *window, const QString &text)
    {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // Answers the next window that `holds` with `answer` once it shows, from whichever
    // event loop is running then (a dialog's or sheet's own loop while it is modal):
    // each look that finds nothing looks again on a later turn, never blocking a loop.
    void answerNext(const char *what, std::function<bool(QWidget *)> holds, std::function<void(QWidget *)> answer)
    {
        auto look = std::make_shared<std::function<void()>>();
        const std::weak_ptr<std::function<void()>> weak = look;
        const auto lookSoon = [weak](int ms) {
            QTimer::singleShot(ms, qApp, [weak] {
                if (const auto alive = weak.lock())
                    (*alive)();
            });
        };
        *look = [this, what, holds = std::move(holds), answer = std::move(answer), lookSoon,
                 deadline = QDeadlineTimer(waitLimitMs)] {
            if (QWidget *window = openedWindow(holds)) {
                ++answered;
                answer(window);
            } else if (deadline.hasExpired()) {
                ADD_FAILURE() << what << " did not open";
            } else {
                lookSoon(5);
            }
        };
        // The fixture holds the looks: one still waiting when the test ends does nothing.
        _looks.push_back(look);
        lookSoon(0);
    }

    ProfileServices services;
    ManualScheduler scheduler;
    ManualScheduler memoryTimers;
    RecordingPrintService printer;
    RecordingShareSheet sheet;
    std::unique_ptr<SightTapeScreen> screen;
    std::vector<std::shared_ptr<std::function<void()>>> _looks;
    int answered = 0;
};

// With no bow profile: speed 280 and sight radius 33 typed, Save, "Create bow profile":
// the bow form opens with them (and the peep height the tape used), in its own units,
// and the bow it stores carries them; the tape is saved against that bow.
TEST_F(FirmCreateBow, TheNewBowHoldsTheDetailsTyped)
{
    ASSERT_TRUE(services.profiles().bows().isEmpty());
    screen = std::make_unique<SightTapeScreen>(services.registry, &scheduler);
    screen->resize(1000, 900);
    screen->show();
    QApplication::processEvents();
    type(TapeField::speed, QStringLiteral("280"));
    type(TapeField::sightRadius, QStringLiteral("33"));
    screen->controller().scheduleLive();
    scheduler.advance(SightTapeController::liveDelayMs);
    QApplication::processEvents();
    ASSERT_TRUE(screen->controller().tape());
    const QString peep = screen->field(TapeField::peepHeight)->lineEdit()->text();
    ASSERT_FALSE(peep.isEmpty());

    std::map<QString, QString> formShowed;
    QString formTitle;
    answerNext(
        "the question",
        [this](QWidget *w) { return buttonIn(w, QStringLiteral("Create bow profile")) != nullptr; },
        [this, &formShowed, &formTitle](QWidget *question) {
            answerNext(
                "the bow form", [](QWidget *w) { return w->findChild<BowForm *>() != nullptr; },
                [this, &formShowed, &formTitle](QWidget *sheetWindow) {
                    auto *form = sheetWindow->findChild<BowForm *>();
                    for (const char *label : {"Arrow speed", "Sight radius", "Peep height", "Draw length"})
                        formShowed[QString::fromUtf8(label)] =
                            form->field(QString::fromUtf8(label))->lineEdit()->text();
                    for (QLabel *label : form->findChildren<QLabel *>())
                        if (label->text() == QLatin1String("New bow") || label->text() == QLatin1String("Edit bow"))
                            formTitle = label->text();
                    answerNext(
                        "the tape's name",
                        [](QWidget *w) { return w->findChild<QLineEdit *>() && buttonIn(w, QStringLiteral("Save")); },
                        [](QWidget *naming) { buttonIn(naming, QStringLiteral("Save"))->click(); });
                    form->nameField()->setText(QStringLiteral("Target bow"));
                    buttonIn(form, QStringLiteral("Save"))->click();
                });
            buttonIn(question, QStringLiteral("Create bow profile"))->click();
        });
    screen->button(QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitUntil([this] { return !services.profiles().tapes().isEmpty(); })) << "no tape saved";
    EXPECT_EQ(answered, 3) << "the question, the bow form and the tape's name";
    QApplication::processEvents();

    EXPECT_EQ(formTitle, QStringLiteral("New bow"));
    EXPECT_EQ(formShowed[QStringLiteral("Arrow speed")], QStringLiteral("280"));
    EXPECT_EQ(formShowed[QStringLiteral("Sight radius")], QStringLiteral("33.00"));
    EXPECT_EQ(parseDecimal(formShowed[QStringLiteral("Peep height")]), parseDecimal(peep));
    EXPECT_EQ(formShowed[QStringLiteral("Draw length")], QString()) << "nothing typed, nothing shown";

    const QList<BowProfile> bows = services.profiles().bows();
    ASSERT_EQ(bows.size(), 1);
    EXPECT_EQ(bows[0].name, QStringLiteral("Target bow"));
    EXPECT_EQ(bows[0].arrowSpeedFps, 280);
    EXPECT_EQ(bows[0].sightRadiusIn, 33);
    EXPECT_EQ(std::optional<double>(bows[0].peepHeightIn), parseDecimal(peep));
    EXPECT_EQ(screen->controller().bowId(), bows[0].id);
    EXPECT_EQ(services.profiles().tapes().value(0).bowId, bows[0].id.value_or(0));
}


// "Add a new bow..." in the tape's bow picker: the bow form opens once the press on the
// add entry is over, not inside it; a store change while the form is open rebuilds the
// tape form and the picker with it; the bow saved then becomes the tape's bow, shown by
// the rebuilt picker, which has the keys back.
class FirmAddFromPicker : public FirmCreateBow
{
};

TEST_F(FirmAddFromPicker, ABowAddedWhileTheFormRebuildsReachesTheTapeAndTheKeysComeBack)
{
    screen = std::make_unique<SightTapeScreen>(services.registry, &scheduler);
    screen->resize(1000, 900);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == screen.get(); }));
    const auto bowPicker = [this]() -> OptionPickerFieldBase * {
        for (OptionPickerFieldBase *field : screen->findChildren<OptionPickerFieldBase *>())
            if (field->accessibleName() == QLatin1String("Bow profile") && field->isVisible())
                return field;
        return nullptr;
    };
    const QPointer<OptionPickerFieldBase> opener = bowPicker();
    ASSERT_TRUE(opener);
    opener->setFocus(Qt::TabFocusReason);
    pressKey(opener, Qt::Key_Space);
    QWidget *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = openedWindow([](QWidget *w) { return w->findChild<QPushButton *>(QStringLiteral("addRow")); });
        return list != nullptr;
    })) << "the choice list did not open";

    bool inPress = false;
    bool openedInPress = false;
    answerNext(
        "the bow form", [](QWidget *w) { return w->findChild<BowForm *>() != nullptr; },
        [this, &inPress, &openedInPress, opener](QWidget *) {
            openedInPress = inPress;
            // A sync's pull stores another bow meanwhile: the tape form is built anew.
            BowProfile other;
            other.name = QStringLiteral("Synced bow");
            services.profiles().saveBow(other);
            answerNext(
                "the bow form after the rebuild",
                [opener](QWidget *w) { return !opener && w->findChild<BowForm *>() != nullptr; },
                [](QWidget *sheetWindow) {
                    auto *form = sheetWindow->findChild<BowForm *>();
                    form->nameField()->setText(QStringLiteral("Added bow"));
                    buttonIn(form, QStringLiteral("Save"))->click();
                });
        });
    inPress = true;
    list->findChild<QPushButton *>(QStringLiteral("addRow"))->click();
    inPress = false;

    const auto addedId = [this]() -> std::optional<qint64> {
        for (const BowProfile &bow : services.profiles().bows())
            if (bow.name == QLatin1String("Added bow"))
                return bow.id;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return addedId() && screen->controller().bowId() == addedId(); }))
        << "the added bow did not become the tape's bow";
    EXPECT_EQ(answered, 2);
    EXPECT_FALSE(openedInPress) << "the bow form ran inside the press on the add entry";
    EXPECT_FALSE(opener) << "the store change rebuilt the picker";
    ASSERT_TRUE(waitUntil([&] { return bowPicker() && bowPicker()->displayedText().contains(QLatin1String("Added bow")); }))
        << "the rebuilt picker does not show the added bow";
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == bowPicker(); }))
        << "the keys are on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                               : "nothing");
}

} // namespace firm_create_bow
