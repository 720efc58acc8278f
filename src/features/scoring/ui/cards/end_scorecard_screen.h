#pragma once

#include "features/scoring/round_format.h"
#include "features/scoring/ui/cards/card_frame.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <optional>

#include <vector>

// The end-by-end card of a ring round: one end at a time, a card per archer with
// the end's arrows, value buttons and the face. Every entry is stored at once.
class EndScorecardScreen : public CardFrame
{
    Q_OBJECT
public:
    static constexpr int advanceMs = 300;

    EndScorecardScreen(ServiceRegistry &registry, qint64 roundId, QWidget *parent = nullptr);

    int currentEnd() const { return _currentEnd; }
    bool numbering() const { return _numbering; }

    // The actions of one archer's card (the widgets call these). An entry fills the
    // first empty place of the shown end; an edit stores into the arrow it names.
    void record(qint64 archerId, int value, bool x, std::optional<QPointF> hit = std::nullopt);
    void edit(qint64 archerId, int endIndex, int arrowIndex, int value, bool x);
    void removeLast(qint64 archerId);
    void pickArrowNo(qint64 archerId, std::optional<int> number);
    void setNumbering(bool on);
    void showEnd(int end);

protected:
    void build(const ShootRound &round, ScoreBarActions *bar, QMenu *menu, QVBoxLayout *body) override;
    void stepForward() override;
    int shownStep() const override { return _currentEnd; }
    bool archerOpen(const ShootRound &round, const RoundArcher &archer) const override;
    bool hasStepAfter(const ShootRound &round) const override;
    bool moveWaits() const override;

private:
    QWidget *archerCard(const ShootRound &round, const RoundArcher &archer, const RoundFormat &format,
                        QWidget *parent);
    void editArrow(qint64 archerId, int arrowIndex, const RoundFormat &format);
    void clearEnd();
    void endRound();

    int _currentEnd = 0;
    bool _startChosen = false;
    bool _numbering = false;
    QHash<qint64, int> _pendingArrowNo;
    // The open questions about an arrow, with the end each asks about.
    struct Question
    {
        QPointer<QDialog> dialog;
        int end = 0;
    };
    std::vector<Question> _questions;
    // The archer whose "Remove last arrow" the keys pressed last: it stays on that card
    // once the end is empty, doing nothing, so that a further press neither scores nor
    // asks about an arrow. A mouse press, an entry or another end lets it go.
    std::optional<qint64> _removeKeptFor;
};
