/*
 * Declares the leaderboard widget, which loads its data on construction and exposes the state of
 * the last pass through getters.
 */
#pragma once

#include "data/practice/leaderboard.h"

#include <QList>
#include <QWidget>

#include <optional>

class ServiceRegistry;

namespace coaching_parts {
class RebuildArea;
}

// Every linked athlete's recent rounds, pooled and ranked per day and round format.
class TeamLeaderboardScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TeamLeaderboardScreen(ServiceRegistry &registry, QWidget *parent = nullptr);

    void load();
    bool loading() const { return _loading; }
    std::optional<QList<LeaderboardEntry>> entries() const { return _entries; }
    std::optional<QString> error() const { return _error; }
    int failedAthletes() const { return _failed; }

private:
    // Totals of a pass still in progress, kept apart from the members until it is complete.
    struct Pass
    {
        QList<LeaderboardEntry> entries;
        int failed = 0;
    };
    void readNext(QList<QString> athletes, Pass pass);
    void rebuild();

    ServiceRegistry &_registry;
    coaching_parts::RebuildArea *_area;
    // Empty until a first pass finishes; an empty list inside means that no rounds were found.
    std::optional<QList<LeaderboardEntry>> _entries;
    std::optional<QString> _error;
    int _failed = 0;
    bool _loading = false;
};
