#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The button at the end of a message bar; pressing it runs `run` and hides the bar.
struct MessageAction
{
    QString label;
    std::function<void()> run;
};

// A short message along the bottom of the window holding `context`, gone after `durationMs`.
// A newer message replaces the one shown.
void showMessageBar(QWidget *context, const QString &text, int durationMs = 4000,
                    std::optional<MessageAction> action = std::nullopt);

// The room a message takes at the foot of `window` while one shows there (its height
// and the gap under it), so that what the user must see can be kept above it; 0 when
// no message shows.
int messageBarRoom(const QWidget *window);

// The window whose bottom edge holds the messages of `context`. Keep it (in a QPointer)
// before work that may close `context`, and hand it to showMessageBar afterwards.
QWidget *messageArea(QWidget *context);
