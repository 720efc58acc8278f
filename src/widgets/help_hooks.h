#pragma once

#include <QString>

#include <functional>

class QWidget;

// The help controls that shared widgets place, filled in by the help system at
// start-up (installHelpControls). Unset entries place nothing. Each returned control
// hides itself (taking no space) while the help rules leave it out.
struct HelpHooks
{
    // The "?" button of a glossary term at an icon size.
    std::function<QWidget *(const QString &termKey, int iconSize, QWidget *parent)> helpTip;
    // The app-bar tutorial button for a tutorial key (none when no tutorial has the key).
    std::function<QWidget *(const QString &tutorialKey, QWidget *parent)> tutorialButton;
    // The app-bar terms button of a tool's help key.
    std::function<QWidget *(const QString &tool, QWidget *parent)> toolHelpButton;
};

HelpHooks &helpHooks();
