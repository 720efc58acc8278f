#pragma once

#include "features/scoring/results/results_export.h"
#include "features/scoring/results/standings.h"

#include <QWidget>

class ChoiceRow;
class Clock;
class QVBoxLayout;
class ServiceRegistry;
class ShootRepository;

// Personal standings over the finished rounds, by total, average or best, for all
// time, this year or the last 90 days, every round or the best 3, 5 or 8.
class StandingsScreen : public QWidget
{
    Q_OBJECT
public:
    StandingsScreen(ServiceRegistry &registry, const Clock &clock, QWidget *parent = nullptr);

    // The earliest start counted for a period (0 all time, 1 this year, 2 last 90 days).
    static std::optional<QDateTime> since(int period, const QDateTime &now);
    void exportResults(ResultsFile file);

private:
    QList<ShootRound> finishedRounds() const;
    void rebuild();

    ShootRepository &_rounds;
    const Clock &_clock;
    ChoiceRow *_order = nullptr;
    ChoiceRow *_period = nullptr;
    ChoiceRow *_count = nullptr;
    QWidget *_tables = nullptr;
    QVBoxLayout *_tablesColumn = nullptr;
};
