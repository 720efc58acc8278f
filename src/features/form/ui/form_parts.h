#pragma once

#include "widgets/kit/analysis_progress.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// Pieces shared by the form check and the draw-cycle screens.
namespace form_parts {

// A row of two or more segments, `current` checked; `pick` gets a newly chosen index.
QWidget *segments(const QStringList &labels, int current, const QString &name, std::function<void(int)> pick);
// Wrapping plain text: small and muted, or in the error colour.
QLabel *smallMuted(const QString &text);
QLabel *errorText(const QString &text, bool small = false);
// Body text in the primary colour.
QLabel *primaryText(const QString &text);
// A card in the secondary-container colours: "Coaching notes" with a "Clear" button,
// the caveat and the note (without a clear action: no button, a review icon).
QFrame *coachingCard(const std::optional<QString> &caveat, const QString &note, std::function<void()> onClear);
// A card holding one text in the medium body style.
QFrame *textCard(const QString &text);
// "Dec 13, 2026 7:05 PM": the abbreviated date and the hour-and-minute time.
QString stamp(const QDateTime &when);
// An outlined button with an icon that starts a piece of work (RunState): while
// `busy` it shows it at work and ignores presses. Its work is connected to its
// RunState's `run`.
QPushButton *actionButton(const QString &text, const QString &icon, bool busy, QWidget *parent = nullptr);

// The picture version of a stored row: its update time in epoch milliseconds (0 without one).
qint64 pictureVersion(const std::optional<QDateTime> &updatedAt);
// A muted stock icon centred in its box, the placeholder of a missing picture.
QWidget *placeholderIcon(const QString &icon, int size);

// One row of a history list: a 40 × 40 thumbnail, the title over the time, a review
// icon when the entry has a coaching note, and a delete button; a click opens it.
struct HistoryRowParts
{
    QString name;
    QWidget *thumb = nullptr;
    QString title;
    QDateTime recordedAt;
    bool noted = false;
    QString deleteName;
    QString deleteTooltip;
    std::function<void()> open;
    std::function<void()> remove;
};
QFrame *historyRow(const HistoryRowParts &parts);

// Keeps one waiting view alive across rebuilds of a page, so its asides keep time.
class ProgressSlot
{
public:
    // The waiting view with `message`, made on first use.
    AnalysisProgress *take(const AnalysisProgress::Options &options);
    // Shows `message` in the view there is; false without one.
    bool setMessage(const QString &message);
    // Drops the view (the wait is over).
    void reset();

private:
    QPointer<AnalysisProgress> _progress;
    QString _message;
};

// The compact wait shown while coaching notes are written, kept in `slot` (dropped when
// not `coaching`); its Stop calls `stop`.
void addCoachingWait(QVBoxLayout *column, ProgressSlot &slot, bool coaching, const QString &message,
                     std::function<void()> stop);
// What came of asking for notes: the failure text, or the notes card with `caveat`
// whose Clear calls `clear`.
void addCoachingOutcome(QVBoxLayout *column, const std::optional<QString> &error, const std::optional<QString> &note,
                        const QString &caveat, std::function<void()> clear);

} // namespace form_parts
