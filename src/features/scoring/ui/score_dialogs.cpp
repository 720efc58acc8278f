#include "features/scoring/ui/score_dialogs.h"

#include "data/shoot_repository.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/message_bar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QDialog *confirmAction(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                       std::function<void(bool confirmed)> onAnswer)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *text = new QLabel(message, dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setFlat(true);
    QPushButton *confirm = buttons->addButton(confirmLabel, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    whenDialogFinishes(dialog, context, [onAnswer = std::move(onAnswer)](int result) {
        onAnswer(result == QDialog::Accepted);
    });
    dialog->open();
    return dialog;
}

QString quotedName(const ShootRound &round)
{
    return QLatin1Char('"') + round.name + QLatin1Char('"');
}

void confirmDeleteRound(QWidget *context, const ShootRound &round, std::function<void(bool confirmed)> onAnswer)
{
    confirmDelete(context, QStringLiteral("Delete round?"),
                  quotedName(round) + QStringLiteral(" and all its scores will be removed."), std::move(onAnswer));
}

void showDeletedMessage(QWidget *area, ShootRepository &rounds, const DeletedRounds &token, const QString &text)
{
    QPointer<ShootRepository> store(&rounds);
    showMessageBar(area, text, undoMessageMs, MessageAction{QStringLiteral("Undo"), [store, token] {
                                                               if (store)
                                                                   store->restoreRounds(token);
                                                           }});
}

void deleteRoundsWithUndo(QWidget *context, ShootRepository &rounds, const QList<qint64> &roundIds,
                          const QString &label)
{
    const QPointer<QWidget> area(messageArea(context));
    const std::optional<DeletedRounds> token =
        roundIds.size() == 1 ? rounds.deleteRound(roundIds.first()) : rounds.deleteRounds(roundIds);
    if (!token || !area)
        return;
    showDeletedMessage(area, rounds, *token, QStringLiteral("Deleted ") + label);
}
