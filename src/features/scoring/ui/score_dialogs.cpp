/*
 * Asks before a round is deleted, deletes rounds and offers to take the deletion back. The
 * questions only pass an answer to a callback and delete nothing themselves. The delete is a
 * separate call, and the token it gives back travels into the Undo action of the message.
 */
#include "features/scoring/ui/score_dialogs.h"

#include "data/shoot_repository.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/message_bar.h"
#include "widgets/question_dialog.h"

#include <QDialog>
#include <QPointer>

QDialog *confirmAction(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                       std::function<void(bool confirmed)> onAnswer)
{
    return askQuestion(context, title, message,
                       {.cancel = QStringLiteral("Cancel"), .cancelVariant = "", .action = confirmLabel,
                        .actionVariant = "", .actionIsDefault = true},
                       std::move(onAnswer));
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
    // The message can outlast both the caller and the repository, so the action holds its own copy
    // of the token and a guarded pointer. Pressing Undo after the repository is gone does nothing.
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
    // Without a token there is nothing to undo. If the area went away during the delete, the
    // deletion stands and no undo is offered.
    if (!token || !area)
        return;
    showDeletedMessage(area, rounds, *token, QStringLiteral("Deleted ") + label);
}
