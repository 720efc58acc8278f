/*
 * Builds the surroundings in which a practice page can run inside a test. DrillServices opens a
 * database in a temporary folder and puts the repositories and the scripted audio and speech into
 * one registry, with a single stepped time behind the timers and the clock. DrillFixture puts a
 * page on a navigation stack and looks up its widgets by object name. A test adds an archer,
 * builds its page from the registry, passes it to host() and then clicks, or advances
 * services.time.
 */
#pragma once
// The stores, page table, time, audio engine and recogniser the practice pages use.

#include "common/stepped_time.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/input_memory.h"
#include "data/practice/practice_session_repository.h"
#include "data/profile_repository.h"
#include "platform/audio/scripted_audio_engine.h"
#include "platform/recording_haptics.h"
#include "platform/speech/scripted_speech_recognizer.h"
#include "support/service_registry.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct DrillServices
{
    // The archers come first because the profile repository takes a reference to them. The objects
    // passed to addExternal are members of this struct, so they have to outlive the registry's use
    // of them.
    DrillServices()
    {
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
        registry.addExternal(*database);
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*database, time.clock));
        archers.load();
        registry.add(std::make_unique<ProfileRepository>(*database, archers, time.clock)).load();
        registry.add(std::make_unique<PracticeSessionRepository>(*database, time.clock)).load();
        registry.add(std::make_unique<PhotoGroupRepository>(*database, time.clock)).load();
        registry.add(std::make_unique<PageBuilders>());
        registry.addExternal<TimerScheduler>(time);
        registry.addExternal<Clock>(time.clock);
        registry.addExternal<AudioEngine>(audio);
        registry.addExternal<SpeechRecognizer>(speech);
    }

    qint64 addArcher()
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer = registry.get<ArcherRepository>().save(archer);
        registry.get<ArcherRepository>().setActive(*archer.id);
        return *archer.id;
    }
    QList<PracticeSessionEntry> sessions() { return registry.get<PracticeSessionRepository>().entries(); }

    // Members are destroyed from the bottom up: the registry goes before the speech, audio, time
    // and database that it refers to, and the folder goes last, after the database that lives in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
    SteppedTime time;
    // The clips the build made: beside the test artifacts, in the build folder.
    ScriptedAudioEngine audio{time, {.root = QFileInfo(QStringLiteral(QUIVORA_TEST_ARTIFACTS)).path()}};
    ScriptedSpeechRecognizer speech{time};
    ServiceRegistry registry;
};

class DrillFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setBool(QStringLiteral("guided.introHeard"), true);
    }
    void TearDown() override
    {
        // The pages go first, while the services they were built on still exist.
        stack.reset();
        InputMemory::instance().init(nullptr);
    }

    // A navigation stack holding `page` over a root, shown at `size`.
    NavigationStack &host(QWidget *page, QSize size = QSize(480, 800))
    {
        stack = std::make_unique<NavigationStack>(new QWidget);
        stack->resize(size);
        stack->push(page);
        stack->show();
        QApplication::processEvents();
        return *stack;
    }
    // Prefers a visible match, since several widgets may share an object name. With none visible
    // it gives the first hidden match, or null.
    template<class T = QAbstractButton>
    T *button(QWidget *in, const QString &name)
    {
        for (T *b : in->findChildren<T *>(name)) {
            if (b->isVisible())
                return b;
        }
        return in->findChild<T *>(name);
    }
    QLabel *labelNamed(QWidget *in, const QString &name) { return in->findChild<QLabel *>(name); }
    QDialog *openDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }
    // Matches the button's exact text in the first visible dialog. A failed assertion here ends
    // only this helper, so the calling test goes on.
    void answer(const QString &button)
    {
        QDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == button) {
                b->click();
                QApplication::processEvents();
                // Leaves at once, because the click may have closed the dialog whose buttons are
                // being walked.
                return;
            }
        }
        FAIL() << "no button " << button.toStdString();
    }
    // Saves the top window as drill_<name>_<theme>.png.
    void shot(QWidget *widget, const QString &name, bool dark)
    {
        QApplication::processEvents();
        widget->window()->grab().save(testArtifactDir() + QStringLiteral("/drill_") + name
                                      + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }

    DrillServices services;
    RecordingHaptics haptics;
    std::unique_ptr<NavigationStack> stack;
};
