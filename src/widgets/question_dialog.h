#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The two answers of a question dialog: `cancel` answers no, `action` answers yes.
// The variants are the button styles of setButtonVariant (empty: the plain filled
// button); the cancel button is the default one unless `actionIsDefault` and the
// action ends nothing (DestructiveControls).
struct QuestionButtons
{
    QString cancel;
    const char *cancelVariant = "text";
    QString action;
    const char *actionVariant = "destructive";
    bool flatAction = false;
    bool actionIsDefault = false;
};
// A modal question with a heading and a wrapped message. Opens without blocking and
// calls `onAnswer` with true only for the action; the cancel button and dismissing
// give false. Nothing is called once `context` is gone (the dialog then closes).
QDialog *askQuestion(QWidget *context, const QString &title, const QString &message, const QuestionButtons &buttons,
                     std::function<void(bool yes)> onAnswer);

// The answers of a question with a third button.
enum class QuestionAnswer { cancel, action, alternative };
// askQuestion with a third answer: `alternative`, a button in the `alternativeVariant`
// style at the start of the row (a "Discard" beside "Stay" and "Save").
QDialog *askQuestion(QWidget *context, const QString &title, const QString &message, const QuestionButtons &buttons,
                     const QString &alternative, const char *alternativeVariant,
                     std::function<void(QuestionAnswer answer)> onAnswer);
