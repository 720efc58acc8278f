#pragma once

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The answer of the leave dialog: `discard` leaves and drops the unfinished routine.
enum class LeaveChoice { discard };

// "Leave this session?" with the caller's message: "Keep going" (no answer) or
// "Leave" (discard). Dismissing it gives no answer. Opens without blocking; nothing is
// called once `context` is gone.
QDialog *askLeavePractice(QWidget *context, const QString &message,
                          std::function<void(std::optional<LeaveChoice>)> onAnswer);

// "Finish now?" on a running drill: "Keep going" (false) or "Finish and log" (true).
QDialog *askFinishNow(QWidget *context, const QString &message, std::function<void(bool finish)> onAnswer);
