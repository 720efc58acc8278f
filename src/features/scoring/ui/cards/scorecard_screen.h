#pragma once

#include "features/scoring/ui/cards/card_frame.h"

#include <QPointF>

class CourseRepository;

// The target-by-target card of a 3D round: one target at a time with the course's
// details for it, and per archer the system's value chips and the animal.
class ScorecardScreen : public CardFrame
{
    Q_OBJECT
public:
    static constexpr int advanceMs = 280;

    ScorecardScreen(ServiceRegistry &registry, qint64 roundId, QWidget *parent = nullptr);

    int currentTarget() const { return _currentTarget; }

    // A value chip: the same value without a mark clears the score, else stores it.
    void tap(qint64 archerId, int value);
    void record(qint64 archerId, int value, std::optional<QPointF> hit);
    void showTarget(int target);
    // The totals sheet's widget (the sheet shows it).
    QWidget *totalsView(QWidget *parent) const;
    // Stores a new target count after the dialog; true when it was saved.
    void changeTargetCount(int count);
    void switchBonus();

protected:
    void build(const ShootRound &round, ScoreBarActions *bar, QMenu *menu, QVBoxLayout *body) override;
    void stepForward() override;
    int shownStep() const override { return _currentTarget; }
    bool archerOpen(const ShootRound &round, const RoundArcher &archer) const override;
    bool hasStepAfter(const ShootRound &round) const override;

private:
    QWidget *archerRow(const ShootRound &round, const RoundArcher &archer, QWidget *parent);
    void showTotals();
    void showTargetSheet(const QString &title, const std::optional<QString> &catalogId);
    void rename();
    void askTargetCount();
    void endRound();

    CourseRepository &_courses;
    int _currentTarget = 0;
    bool _startChosen = false;
};
