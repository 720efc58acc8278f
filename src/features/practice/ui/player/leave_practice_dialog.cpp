/*
 * Words the two questions about ending a session and passes them to askQuestion(), which reports
 * the answer later through a callback.
 */
#include "features/practice/ui/player/leave_practice_dialog.h"

#include "widgets/question_dialog.h"

QDialog *askLeavePractice(QWidget *context, const QString &message,
                          std::function<void(std::optional<LeaveChoice>)> onAnswer)
{
    return askQuestion(context, QStringLiteral("Leave this session?"), message,
                       {.cancel = QStringLiteral("Keep going"), .action = QStringLiteral("Leave"),
                        .actionVariant = "destructiveText", .flatAction = true},
                       [onAnswer = std::move(onAnswer)](bool leave) {
                           // The yes-or-no answer becomes an optional: true gives discard, false
                           // gives an empty value. An empty callback is skipped.
                           if (onAnswer)
                               onAnswer(leave ? std::optional<LeaveChoice>(LeaveChoice::discard) : std::nullopt);
                       });
}

// Here the plain bool is already the answer, so the callback is handed on unchanged.
QDialog *askFinishNow(QWidget *context, const QString &message, std::function<void(bool finish)> onAnswer)
{
    return askQuestion(context, QStringLiteral("Finish now?"), message,
                       {.cancel = QStringLiteral("Keep going"), .action = QStringLiteral("Finish and log"),
                        .actionVariant = "text", .flatAction = true},
                       std::move(onAnswer));
}
