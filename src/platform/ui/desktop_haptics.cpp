/*
 * Sounds the alert through Qt's application beep, keeping no state.
 */
#include "platform/ui/desktop_haptics.h"

#include <QApplication>

void DesktopHaptics::alertSound()
{
    QApplication::beep();
}
