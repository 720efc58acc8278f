#include "features/practice/ui/player/leave_practice_dialog.h"

#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDialog *openQuestion(QWidget *context, const QString &title, const QString &message, const QString &go,
                      const char *goVariant, std::function<void(bool go)> onAnswer)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("practiceQuestion"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *text = new QLabel(message, dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *stay = buttons->addButton(QStringLiteral("Keep going"), QDialogButtonBox::RejectRole);
    stay->setObjectName(QStringLiteral("keepGoing"));
    stay->setFlat(true);
    setButtonVariant(stay, "text");
    stay->setDefault(true);
    QPushButton *leave = buttons->addButton(go, QDialogButtonBox::AcceptRole);
    leave->setObjectName(QStringLiteral("goAction"));
    leave->setFlat(true);
    setButtonVariant(leave, goVariant);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    whenDialogFinishes(dialog, context, [onAnswer = std::move(onAnswer)](int result) {
        if (onAnswer)
            onAnswer(result == QDialog::Accepted);
    });
    dialog->open();
    return dialog;
}

} // namespace

QDialog *askLeavePractice(QWidget *context, const QString &message,
                          std::function<void(std::optional<LeaveChoice>)> onAnswer)
{
    return openQuestion(context, QStringLiteral("Leave this session?"), message, QStringLiteral("Leave"),
                        "destructiveText", [onAnswer = std::move(onAnswer)](bool leave) {
                            if (onAnswer)
                                onAnswer(leave ? std::optional<LeaveChoice>(LeaveChoice::discard) : std::nullopt);
                        });
}

QDialog *askFinishNow(QWidget *context, const QString &message, std::function<void(bool finish)> onAnswer)
{
    return openQuestion(context, QStringLiteral("Finish now?"), message, QStringLiteral("Finish and log"), "text",
                        std::move(onAnswer));
}
