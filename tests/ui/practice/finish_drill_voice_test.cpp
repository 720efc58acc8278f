// A voice drill on a desktop: no microphone is said as such, and a paused drill says
// what resumes it, the spoken word only while voice control listens.

#include "ui/practice/drill_test_support.h"
#include "data/practice/mental_routines.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/player/guided_player.h"

#include <QPushButton>

namespace {

using FinishDrillVoice = DrillFixture;

TEST_F(FinishDrillVoice, NoMicrophoneAndPausedSayWhatHolds)
{
    struct Case
    {
        bool microphone;
        QString error;
        QString paused;
    };
    // The first case expects an error and a pause text without a spoken word; the second expects
    // no error and names the word.
    const std::vector<Case> cases{
        {false, QStringLiteral("No microphone found, so voice control is off. Connect a microphone and turn voice "
                               "control on again."),
         QStringLiteral("Paused. Click Continue or the screen to go on")},
        {true, QString(), QStringLiteral("Paused. Say \"continue\", or click Continue or the screen")},
    };
    services.addArcher();
    for (const Case &c : cases) {
        // Set before the drill is built and voice control is turned on, so this pass already
        // starts with the right microphone state.
        services.speech.options().noMicrophone = !c.microphone;
        GuidedRoutine routine = *guidedRoutineByTitle(QStringLiteral("Bow grip check"));
        auto *drill = new GuidedDrillScreen(services.registry, routine);
        host(drill);
        GuidedSession *session = drill->player()->session();
        session->setNarration(false);
        session->setVoiceControl(true);
        button(drill, QStringLiteral("Play"))->click();
        QApplication::processEvents();

        QLabel *error = labelNamed(drill, QStringLiteral("voiceError"));
        ASSERT_NE(error, nullptr);
        // One check covers both cases: the label shows exactly when the case carries an error
        // text.
        EXPECT_EQ(error->isVisible(), !c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error->text(), c.error);
            // The message must not send a desktop user to settings or permissions when the
            // microphone itself is absent.
            EXPECT_FALSE(error->text().contains(QStringLiteral("device settings")));
            EXPECT_FALSE(error->text().contains(QStringLiteral("permission")));
        }
        // The first toggle pauses and the one at the end of the pass resumes, so the phase is
        // asserted before the text is read.
        session->togglePause();
        QApplication::processEvents();
        ASSERT_EQ(session->phase(), GuidedPhase::paused);
        QLabel *bar = labelNamed(drill, QStringLiteral("countdown-label"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), c.paused);
        if (!c.microphone)
            for (const bool dark : {false, true}) {
                ScopedAppTheme theme(dark);
                shot(drill, QStringLiteral("finish_no_microphone_paused"), dark);
            }
        session->togglePause();
        // Drops this pass's stack before the next drill is built on the same services.
        stack.reset();
    }
}

} // namespace
