/*
 * Builds a modal question from a heading, a message and two or three buttons, and hands the answer
 * to a callback. Both askQuestion overloads go through openQuestion; the yes/no one wraps its
 * callback to turn the answer into a bool. Each button ends the dialog with a result code, which
 * is mapped to a QuestionAnswer once the dialog finishes.
 */
#include "widgets/question_dialog.h"

#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/keyboard/destructive_controls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog's result for the alternative answer (next to Rejected and Accepted).
constexpr int alternativeResult = 2;

QDialog *openQuestion(QWidget *context, const QString &title, const QString &message, const QuestionButtons &answers,
                      const QString &alternative, const char *alternativeVariant,
                      std::function<void(QuestionAnswer)> onAnswer)
{
    // The dialog belongs to the window around the context, not to the context widget itself; with
    // no context it has no parent.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("question"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *text = new QLabel(message, dialog);
    text->setWordWrap(true);
    // A word-wrapped label can shrink to a narrow column, so a minimum width keeps the message
    // readable.
    text->setMinimumWidth(320);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(dialog);
    if (!alternative.isEmpty()) {
        QPushButton *other = buttons->addButton(alternative, QDialogButtonBox::DestructiveRole);
        other->setFlat(true);
        setButtonVariant(other, alternativeVariant);
        other->setObjectName(QStringLiteral("confirmAlternative"));
        // The button box emits neither accepted nor rejected for a button of the destructive role,
        // so this one ends the dialog itself with its own result code.
        QObject::connect(other, &QPushButton::clicked, dialog, [dialog] { dialog->done(alternativeResult); });
    }
    QPushButton *cancel = buttons->addButton(answers.cancel, QDialogButtonBox::RejectRole);
    cancel->setFlat(true);
    setButtonVariant(cancel, answers.cancelVariant);
    QPushButton *confirm = buttons->addButton(answers.action, QDialogButtonBox::AcceptRole);
    confirm->setFlat(answers.flatAction);
    setButtonVariant(confirm, answers.actionVariant);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    // The answer Enter gives: never one that ends something.
    (answers.actionIsDefault && !DestructiveControls::isDestructive(confirm) ? confirm : cancel)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Registered before the dialog opens. Any result other than Accepted or the alternative counts
    // as cancel, so Escape and closing the window answer like the cancel button.
    whenDialogFinishes(dialog, context, [onAnswer = std::move(onAnswer)](int result) {
        if (onAnswer)
            onAnswer(result == QDialog::Accepted      ? QuestionAnswer::action
                     : result == alternativeResult ? QuestionAnswer::alternative
                                                   : QuestionAnswer::cancel);
    });
    // open() returns at once, so the caller gets the dialog while the question is still
    // unanswered.
    dialog->open();
    return dialog;
}

} // namespace

QDialog *askQuestion(QWidget *context, const QString &title, const QString &message, const QuestionButtons &answers,
                     std::function<void(bool yes)> onAnswer)
{
    // The empty alternative leaves the third button out, so its null variant is never used.
    return openQuestion(context, title, message, answers, {}, nullptr,
                        [onAnswer = std::move(onAnswer)](QuestionAnswer answer) {
                            // The wrapper itself is never empty, so openQuestion's own check
                            // passes and an empty callback has to be caught here.
                            if (onAnswer)
                                onAnswer(answer == QuestionAnswer::action);
                        });
}

QDialog *askQuestion(QWidget *context, const QString &title, const QString &message, const QuestionButtons &answers,
                     const QString &alternative, const char *alternativeVariant,
                     std::function<void(QuestionAnswer answer)> onAnswer)
{
    return openQuestion(context, title, message, answers, alternative, alternativeVariant, std::move(onAnswer));
}
