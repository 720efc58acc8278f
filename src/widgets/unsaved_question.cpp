/*
 * Picks the wording for quitting or closing a sheet, then opens one of two questions: stay or
 * discard when nothing can save the input, and stay, save or discard otherwise. Both report
 * through the same QuestionAnswer values, so callers need not know which one was shown.
 */
#include "widgets/unsaved_question.h"

#include <QString>

QDialog *askAboutUnsavedInput(QWidget *over, Leaving leaving, bool canSave,
                              std::function<void(QuestionAnswer answer)> onAnswer)
{
    const bool quit = leaving == Leaving::quit;
    const QString title = quit ? QStringLiteral("Quit with unsaved changes?") : QStringLiteral("Close with unsaved changes?");
    const QString discard = quit ? QStringLiteral("Discard and quit") : QStringLiteral("Discard and close");
    if (!canSave)
        return askQuestion(over, title, QStringLiteral("What you entered hasn't been saved and will be lost."),
                           {.cancel = QStringLiteral("Stay"), .action = discard},
                           [onAnswer = std::move(onAnswer)](bool yes) {
                               // Here the dialog's action is the discard, so a yes must become
                               // `alternative`; passing it on as `action` would tell the caller to
                               // save.
                               onAnswer(yes ? QuestionAnswer::alternative : QuestionAnswer::cancel);
                           });
    const QString text = quit ? QStringLiteral("What you entered hasn't been saved. Save it before Quivora closes, or "
                                               "discard it.")
                              : QStringLiteral("What you entered hasn't been saved. Save it before this closes, or "
                                               "discard it.");
    // This form takes `onAnswer` as it is, since it already answers with a QuestionAnswer.
    return askQuestion(over, title, text,
                       {.cancel = QStringLiteral("Stay"),
                        .action = quit ? QStringLiteral("Save and quit") : QStringLiteral("Save and close"),
                        .actionVariant = "filled",
                        .actionIsDefault = true},
                       discard, "destructiveText", std::move(onAnswer));
}
