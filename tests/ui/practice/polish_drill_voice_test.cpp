// A drill on a machine without a microphone says so as it starts and plays on.

#include "ui/practice/drill_test_support.h"
#include "data/practice/mental_routines.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/player/guided_player.h"

#include <QPushButton>

namespace {

using PolishDrillVoice = DrillFixture;

// Turns voice control on with no microphone present and checks that the error takes the place of
// the status line, without stopping the drill.
TEST_F(PolishDrillVoice, NoMicrophoneIsSaidAtOnce)
{
    services.addArcher();
    // Has to precede setVoiceControl(true) and Play, so that the recogniser lacks a microphone
    // from the start.
    services.speech.options().noMicrophone = true;
    GuidedRoutine routine = *guidedRoutineByTitle(QStringLiteral("Bow grip check"));
    auto *drill = new GuidedDrillScreen(services.registry, routine);
    host(drill);
    GuidedSession *session = drill->player()->session();
    session->setNarration(false);
    session->setVoiceControl(true);
    button(drill, QStringLiteral("Play"))->click();
    QApplication::processEvents();

    QLabel *status = labelNamed(drill, QStringLiteral("voiceStatus"));
    QLabel *error = labelNamed(drill, QStringLiteral("voiceError"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(error, nullptr);
    // Prints the status text on failure, which shows what the drill claimed to be doing.
    EXPECT_FALSE(status->isVisible()) << status->text().toStdString();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), GuidedSession::noMicrophoneMessage);
    // Three seconds of stepped time later the session must still be under way and the status line
    // still hidden.
    services.time.advance(3000);
    EXPECT_NE(session->phase(), GuidedPhase::idle);
    EXPECT_FALSE(status->isVisible());
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        shot(drill, QStringLiteral("polish_no_microphone"), dark);
    }
}

} // namespace
