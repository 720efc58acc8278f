#pragma once

#include "data/models/shoot_round.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class ShootRepository;
struct DeletedRounds;

class QDialog;

// A neutral yes/no question: "Cancel" (false) and a filled button with `confirmLabel`
// (true); closing it any other way gives false. Opens without blocking; nothing is
// called once `context` is gone.
QDialog *confirmAction(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                       std::function<void(bool confirmed)> onAnswer);

// "Delete round?" for one round; `onAnswer` gets true only when confirmed.
void confirmDeleteRound(QWidget *context, const ShootRound &round, std::function<void(bool confirmed)> onAnswer);

// Deletes the rounds (one or several, under one stamp) and, when anything was
// deleted, shows "Deleted " + label with "Undo" for 8 seconds in the window's
// message area, taken before the delete so the message shows even when `context`
// goes away with the round.
void deleteRoundsWithUndo(QWidget *context, ShootRepository &rounds, const QList<qint64> &roundIds,
                          const QString &label);

// The undo message of a deletion, in `area` (a window from messageArea).
void showDeletedMessage(QWidget *area, ShootRepository &rounds, const DeletedRounds &token, const QString &text);

// The label of a round in messages: its name between double quotes.
QString quotedName(const ShootRound &round);

// How long the undo of a deletion stays offered.
inline constexpr int undoMessageMs = 8000;
